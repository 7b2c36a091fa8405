#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/OtherStation.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "sysparams/SysParamsWindows.h"
#include "sysparams/Sys_Setup_DPSHBSet.h"
#include "sysparams/Sys_Setup_PaiType.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The extra clock-tag categories and the merged-shift rules.
class TstClockRules : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSysParamsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void priceNames_data();
    void priceNames();
    void categoriesAddedOnce();
    void itemPickerAndSave();
    void blankNameClears();
    void skillsPicker();
    void failedWriteKeepsPanel();
    void refusedSaveKeepsTheRowAsRead();
    void rulesAndLines();
    void noLinesUnderAnUnwrittenRule();
    void deleteRuleWithLines();
    void renamedElsewhere();

private:
    Sys_Setup_PaiType *openPaiType()
    {
        auto *x = new Sys_Setup_PaiType;
        w = x;
        verifyExposed(x);
        return x;
    }
    Sys_Setup_DPSHBSet *openRules()
    {
        auto *x = new Sys_Setup_DPSHBSet;
        w = x;
        verifyExposed(x);
        return x;
    }
    static QStringList rows(const char *sql) { return TestDb::rows(QString::fromUtf8(sql)); }
};

void TstClockRules::init()
{
    WindowTest::init();
    DBConn().exec(u"insert into Prices(PriceID,PriceName,TcEnable) values ('01','足浴',1),('05','按摩',1),('03','修脚',0)"_s);
}

void TstClockRules::priceNames_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("names");
    QTest::newRow("two") << u",01,05,"_s << u"足浴,按摩"_s;
    QTest::newRow("unknown in the middle") << u",01,99,05,"_s << u"足浴,,按摩"_s;
    QTest::newRow("unknown first") << u",99,01,"_s << u"足浴"_s;
    QTest::newRow("no commas") << u"05"_s << u"按摩"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TstClockRules::priceNames()
{
    QFETCH(QString, list);
    QFETCH(QString, names);
    const QHash<QString, QString> known{{u"01"_s, u"足浴"_s}, {u"05"_s, u"按摩"_s}};
    QCOMPARE(Sys_Setup_PaiType::PriceNamesOfList(list, known), names);
}

void TstClockRules::categoriesAddedOnce()
{
    DBConn().exec(u"insert into QzPaiType(TypeIndex,TypeName) values (3,'附加三')"_s);
    auto *x = openPaiType();
    QCOMPARE(x->grid()->rowCount(), 5);
    QCOMPARE(rows("select TypeIndex, TypeName, SpecialList, PriceList, PaiRule, DianZhongLast from QzPaiType "
                  "order by TypeIndex"),
             (QStringList{u"1    null null"_s, u"2    null null"_s, u"3 附加三 null null null null"_s,
                          u"4    null null"_s, u"5    null null"_s}));
    delete w;
    openPaiType();
    QCOMPARE(rows("select count(*) from QzPaiType"), QStringList{u"5"_s});
}

void TstClockRules::itemPickerAndSave()
{
    auto *x = openPaiType();
    x->grid()->setCurrentRow(0);
    x->toolBar()->actions().at(0)->trigger();
    QVERIFY(x->editPanel()->isVisible());
    QCOMPARE(x->editPanel()->findChildren<QComboBox *>().at(0)->currentText(), u"(无定义)"_s);
    x->editPanel()->findChildren<QLineEdit *>().at(0)->setText(u"附加一"_s);
    x->itemsButton()->click();
    PickListPanel *pick = x->picker();
    QVERIFY(pick->isVisible());
    QCOMPARE(pick->codes(0), (QStringList{u"01"_s, u"05"_s}));
    QCOMPARE(pick->list(0)->item(0)->text(), u"01   足浴"_s);
    pick->select(0, {u"01"_s, u"05"_s});
    pick->okButton()->click();
    QVERIFY(!pick->isVisible());
    x->editPanel()->okButton()->click();
    QVERIFY(!x->editPanel()->isVisible());
    QCOMPARE(rows("select TypeName, PriceList, PaiRule, DianZhongLast, UserCode from QzPaiType where TypeIndex=1"),
             QStringList{u"附加一 ,01,05, null null %1"_s.arg(loginUser())});
    QVERIFY(!rows("select ModiTime from QzPaiType where TypeIndex=1").at(0).contains(u"null"_s));
    QCOMPARE(x->grid()->textAt(0, u"包含项目"_s), u"足浴,按摩"_s);

    // an empty confirm stores an empty text, not null
    x->toolBar()->actions().at(0)->trigger();
    x->itemsButton()->click();
    QCOMPARE(pick->selectedCodes(0), (QStringList{u"01"_s, u"05"_s}));
    pick->select(0, {});
    pick->okButton()->click();
    x->editPanel()->okButton()->click();
    QCOMPARE(rows("select PriceList from QzPaiType where TypeIndex=1"), QStringList{QString()});
}

void TstClockRules::blankNameClears()
{
    DBConn().exec(u"insert into QzPaiType(TypeIndex,TypeName,SpecialList,PriceList,PaiRule) values (2,'旧','推拿',',01,',1)"_s);
    auto *x = openPaiType();
    if (x->grid()->rowCount() == 0)
        QFAIL("no rows");
    x->grid()->setCurrentRow(1);
    x->toolBar()->actions().at(0)->trigger();
    QLineEdit *name = x->editPanel()->findChildren<QLineEdit *>().at(0);
    QCOMPARE(x->editPanel()->findChildren<QComboBox *>().at(0)->currentText(), u"大轮排"_s);
    name->setText(u"   "_s);
    Messages::script({Messages::AnsNo});
    x->editPanel()->okButton()->click();
    QCOMPARE(Messages::lastText(), u"类别名称为空时，该类别将会无效并且设置会清空，是否继续？"_s);
    QVERIFY(x->editPanel()->isVisible());
    QCOMPARE(name->text(), QString());
    Messages::script({Messages::AnsYes});
    x->editPanel()->okButton()->click();
    QVERIFY(!x->editPanel()->isVisible());
    QCOMPARE(rows("select TypeName, SpecialList, PriceList, PaiRule, DianZhongLast, UserCode from QzPaiType "
                  "where TypeIndex=2"),
             QStringList{u"   null null %1"_s.arg(loginUser())});
}

void TstClockRules::skillsPicker()
{
    DBConn().exec(u"insert into Employee(EmpCode,EmpName,Special) values ('1','甲','足疗，推拿、刮痧'),('2','乙','推拿')"_s);
    auto *x = openPaiType();
    x->grid()->setCurrentRow(0);
    x->toolBar()->actions().at(0)->trigger();
    QLineEdit *skills = x->editPanel()->findChildren<QLineEdit *>().at(1);
    skills->setText(u"推拿,无人会"_s);
    x->skillsButton()->click();
    PickListPanel *pick = x->picker();
    // skill texts in the shared collation's order (tui before zu), each skill once
    QCOMPARE(pick->codes(0), (QStringList{u"推拿"_s, u"足疗"_s, u"刮痧"_s}));
    QCOMPARE(pick->selectedCodes(0), QStringList{u"推拿"_s});
    pick->cancelButton()->click();
    QCOMPARE(skills->text(), u"推拿,无人会"_s);
    x->skillsButton()->click();
    pick->okButton()->click();
    QCOMPARE(skills->text(), u"推拿"_s);
}

void TstClockRules::failedWriteKeepsPanel()
{
    auto *x = openPaiType();
    {
        Database::EmbeddedOnly own;
        DBConn().exec(u"create trigger refuse_pai before update on QzPaiType "
                      "begin select raise(abort,'categories locked'); end"_s);
    }
    x->grid()->setCurrentRow(0);
    x->toolBar()->actions().at(0)->trigger();
    x->editPanel()->findChildren<QLineEdit *>().at(0)->setText(u"附加一"_s);
    x->editPanel()->okButton()->click();
    QVERIFY(Messages::lastText().contains(u"categories locked"_s));
    QVERIFY(x->editPanel()->isVisible());
    QCOMPARE(rows("select TypeName from QzPaiType where TypeIndex=1"), QStringList{QString()});
}

// a save refused because another station changed the category shows it anew: the next save keeps the
// other station's skills and writes only what the operator typed; a save refused by the database
// leaves the row as read
void TstClockRules::refusedSaveKeepsTheRowAsRead()
{
    DBConn().exec(u"insert into QzPaiType(TypeIndex,TypeName,SpecialList,PriceList) values (1,'甲','推拿','')"_s);
    auto *x = openPaiType();
    x->grid()->setCurrentRow(0);
    x->toolBar()->actions().at(0)->trigger();
    QLineEdit *name = x->editPanel()->findChildren<QLineEdit *>().at(0);
    QLineEdit *skills = x->editPanel()->findChildren<QLineEdit *>().at(1);
    QCOMPARE(skills->text(), u"推拿"_s);
    OtherStation other(db->path());
    QCOMPARE(other.exec(u"update QzPaiType set TypeName='乙', SpecialList='足疗' where TypeIndex=1"_s), 1);
    name->setText(u"丙"_s);
    x->editPanel()->okButton()->click();
    QVERIFY(Messages::lastText().contains(Recordset::conflictText()));
    QVERIFY(x->editPanel()->isVisible());
    QCOMPARE(skills->text(), u"足疗"_s);
    QCOMPARE(name->text(), u"乙"_s);   // the typing collided: the stored name shows
    name->setText(u"丙"_s);
    x->editPanel()->okButton()->click();
    QVERIFY(!x->editPanel()->isVisible());
    QCOMPARE(rows("select TypeName, SpecialList from QzPaiType where TypeIndex=1"), QStringList{u"丙 足疗"_s});

    // refused by the database, then left: the row holds what was read, and no later save writes the refusal
    {
        Database::EmbeddedOnly own;
        DBConn().exec(u"create trigger refuse_pai before update on QzPaiType when new.TypeName='丁' "
                      "begin select raise(abort,'categories locked'); end"_s);
    }
    x->toolBar()->actions().at(0)->trigger();
    name->setText(u"丁"_s);
    x->editPanel()->okButton()->click();
    QVERIFY(Messages::lastText().contains(u"categories locked"_s));
    QCOMPARE(x->grid()->textAt(0, u"类别名称"_s), u"丙"_s);
    name->setText(u"戊"_s);
    x->editPanel()->okButton()->click();
    QCOMPARE(rows("select TypeName, SpecialList from QzPaiType where TypeIndex=1"), QStringList{u"戊 足疗"_s});
}

void TstClockRules::rulesAndLines()
{
    DBConn().exec(u"insert into C_RollType(TypeId,TypeName,WorkStart) values "
                  "(1,'晚班','1900-01-01 18:00:00'),(2,'早班','1900-01-01 08:00:00'),(3,null,'1900-01-01 01:00:00')"_s);
    DBConn().exec(u"insert into QZClassHBSet(HBType,HBName,Tno) values (1,'别的',1)"_s);
    auto *x = openRules();
    DataGrid *rules = x->rules();
    DataGrid *lines = x->lines();
    QCOMPARE(rules->rowCount(), 0);
    QVERIFY(typeInto(rules, 0, u"规则名称"_s, u"规则一"_s));
    QVERIFY(!lines->allowAdd());
    QVERIFY(rules->writeRow());
    QCOMPARE(rows("select HBType, HBName, SourceID, UserCode from QZClassHBSet where HBName='规则一'"),
             QStringList{u"0 规则一 null %1"_s.arg(loginUser())});
    // the lines unlock once the written rule is made current again
    QVERIFY(typeInto(rules, 1, u"规则名称"_s, u"规则二"_s));
    clickCell(rules, 0, u"规则名称"_s);
    QVERIFY(lines->allowAdd());
    QCOMPARE(offered(lines, u"班别"_s), (QStringList{u"早班"_s, u"晚班"_s}));
    QVERIFY(chooseIn(lines, 0, u"班别"_s, u"早班"_s));
    QVERIFY(typeInto(lines, 0, u"最少排钟数"_s, u"3"_s));
    QVERIFY(lines->writeRow());
    const QString ruleId = rows("select ID from QZClassHBSet where HBName='规则一'").at(0);
    QCOMPARE(rows("select HBType, SourceID, RollTypeID, DPSBaseNum from QZClassHBSet where SourceID is not null"),
             QStringList{u"0 %1 2 3"_s.arg(ruleId)});
    clickCell(rules, 1, u"规则名称"_s);
    QCOMPARE(lines->rowCount(), 0);
    clickCell(rules, 0, u"规则名称"_s);
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->textAt(0, u"班别"_s), u"早班"_s);
}

void TstClockRules::noLinesUnderAnUnwrittenRule()
{
    DBConn().exec(u"insert into QZClassHBSet(HBType,HBName,Tno) values (0,'R1',1)"_s);
    auto *x = openRules();
    DataGrid *rules = x->rules();
    DataGrid *lines = x->lines();
    clickCell(rules, 0, u"规则名称"_s);
    QVERIFY(lines->model()->hasNewRowLine());
    // a rule typed into the new row is not written yet: its lines offer no new row and take no typing
    QVERIFY(typeInto(rules, 1, u"序号"_s, u"2"_s));
    QVERIFY(typeInto(rules, 1, u"规则名称"_s, u"R2"_s));
    QCOMPARE(lines->model()->rowCount(), 0);
    QVERIFY(!typeInto(lines, 0, u"最少排钟数"_s, u"7"_s));
    clickCell(rules, 0, u"规则名称"_s);
    QCOMPARE(rows("select count(*) from QZClassHBSet where SourceID is not null"), QStringList{u"0"_s});
    QCOMPARE(rows("select HBName from QZClassHBSet order by Tno"), (QStringList{u"R1"_s, u"R2"_s}));
    // written while current, the rule opens its lines at once
    QVERIFY(typeInto(rules, 2, u"规则名称"_s, u"R3"_s));
    QVERIFY(!lines->model()->hasNewRowLine());
    QVERIFY(rules->writeRow());
    QVERIFY(lines->model()->hasNewRowLine());
    QVERIFY(typeInto(lines, 0, u"最少排钟数"_s, u"7"_s));
    QVERIFY(lines->writeRow());
    QCOMPARE(rows("select b.HBName from QZClassHBSet a join QZClassHBSet b on b.ID=a.SourceID where a.DPSBaseNum=7"),
             QStringList{u"R3"_s});
}

void TstClockRules::deleteRuleWithLines()
{
    const qint64 rule = DBConn().insertIdentity(u"insert into QZClassHBSet(HBType,HBName,Tno) values (0,'规则一',1)"_s);
    DBConn().exec(u"insert into QZClassHBSet(HBType,SourceID,Tno) values (0,?,1),(0,?,2)"_s, {rule, rule});
    DBConn().exec(u"insert into QZClassHBSet(HBType,HBName,Tno) values (0,'规则二',2)"_s);
    auto *x = openRules();
    x->rules()->setCurrentRow(0);
    QCOMPARE(x->lines()->rowCount(), 2);
    Messages::script({Messages::AnsNo});
    QVERIFY(!x->rules()->deleteCurrentRow());
    QCOMPARE(rows("select count(*) from QZClassHBSet"), QStringList{u"4"_s});
    Messages::script({Messages::AnsYes});
    QVERIFY(x->rules()->deleteCurrentRow());
    QCOMPARE(rows("select HBName from QZClassHBSet"), QStringList{u"规则二"_s});
}

void TstClockRules::renamedElsewhere()
{
    DBConn().exec(u"insert into QZClassHBSet(HBType,HBName,Tno) values (0,'规则一',1)"_s);
    auto *x = openRules();
    QVERIFY(typeInto(x->rules(), 0, u"规则名称"_s, u"我的名字"_s));
    DBConn().exec(u"update QZClassHBSet set HBName='别处改的'"_s);
    QVERIFY(!x->rules()->writeRow());
    QVERIFY(!Messages::lastText().isEmpty());
    QCOMPARE(rows("select HBName from QZClassHBSet"), QStringList{u"别处改的"_s});
}

QB_TEST_MAIN(TstClockRules)
#include "tst_clockrules.moc"
