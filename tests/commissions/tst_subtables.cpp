#include "main/TestMain.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_List.h"
#include "commissions/frmEmpGongZi_TCADD.h"
#include "commissions/frmEmpGongZi_TCEdit.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The sub-table keys of the sheet window and the manual-row dialogs.
class TstSubTables : public QObject, public WindowTest<frmEmpGongZi_List> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCommissionsWindows(); }
    void init();
    void cleanup();
    void lockGuardsEveryOperation();
    void deleteWithRows();
    void deleteRefusedWhileCounted();
    void renameAndRun();
    void sheetRowsAfterRun();
    void addDialog();
    void addDialogClosedWithoutRows();
    void addDialogByKeys();
    void editDialog();

private:
    void openSheet()
    {
        w = qobject_cast<frmEmpGongZi_List *>(Windows::load(u"frmEmpGongZi_List"_s));
        w->resize(1100, 600);
        verifyExposed(w);
    }
    void clickNode(int index)
    {
        QTreeWidget *t = w->tree();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(index)).center());
    }
    void click(const QString &key) { w->toolButton(key)->click(); }
    static void press(QWidget *d, const QString &text)
    {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == text)
                return b->click();
        QFAIL("no such button");
    }
    int m_sheet = 0, m_s1 = 0, m_s2 = 0;
};

void TstSubTables::init()
{
    WindowTest::init(u"U1"_s);
    QFile::remove(PrivateProfile::sysIniPath());
    Database &db = DBConn();
    db.exec(u"insert into TimeKind (TimeType, TimeName) values (1,'排钟'),(2,'点钟')"_s);
    db.exec(u"insert into Employee (EmpCode, EmpName) values ('001', 'O''Neil'), ('002', '乙')"_s);
    db.exec(u"insert into Prices (PriceID, PriceName, EmpSumPrice, TcEnable) values ('P01', '足浴', 50, 1)"_s);
    m_sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    m_s1 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) values "
                                 "(?, 'S1', '2024-05-01 08:00:00', '2024-05-02 07:59:59')"_s,
                                 {m_sheet}));
    m_s2 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) values "
                                 "(?, 'S2', '2024-05-02 08:00:00', '2024-05-03 07:59:59')"_s,
                                 {m_sheet}));
    g().FormParam = m_sheet;
    g().FormParam2 = u"五月"_s;
}

void TstSubTables::cleanup()
{
    w = nullptr;
    Windows::unloadAll();
    QFile::remove(PrivateProfile::sysIniPath());
    WindowTest::cleanup();
}

void TstSubTables::lockGuardsEveryOperation()
{
    openSheet();
    clickNode(1);
    click(u"lock"_s);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_s1}).toString(), u"U1"_s);
    QCOMPARE(w->toolAction(u"lock"_s)->text(), u"子表解锁"_s);
    QCOMPARE(w->tree()->topLevelItem(1)->data(0, frmEmpGongZi_List::PictureRole).toString(), u"locked"_s);

    g().LoginUserCode = u"U2"_s;
    clickNode(1);
    const QList<std::pair<QString, QString>> refusals{
        {u"lock"_s, u"子表是:U1 加锁的，你不可以解锁"_s},
        {u"SumTC"_s, u"该子表已被加锁，不允许统计提成。"_s},
        {u"AddRecord"_s, u"此子表已加锁，不可以新增记录！"_s},
        {u"del"_s, u"此子表已加锁，不可以删除！"_s},
    };
    for (const auto &[key, text] : refusals) {
        click(key);
        QCOMPARE(Messages::lastText(), text);
    }
    w->allowEditBox()->click();
    QCOMPARE(Messages::lastText(), u"该子表已被加锁，不允许修改。"_s);
    QCOMPARE(DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_s1}).toString(), u"U1"_s);

    // U2's window showed S2 unlocked; U1 locks it meanwhile: U2's toggle changes nothing
    clickNode(2);
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode='U1' where ID=?"_s, {m_s2});
    click(u"lock"_s);
    QCOMPARE(Messages::lastText(), u"子表是:U1 加锁的，你不可以解锁"_s);
    QCOMPARE(w->toolAction(u"lock"_s)->text(), u"子表加锁"_s);
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode=null where ID=?"_s, {m_s2});

    g().LoginUserCode = u"U1"_s;
    clickNode(1);
    Messages::script({Messages::AnsNo});
    click(u"lock"_s);
    QCOMPARE(Messages::lastText(), u"是否对当前子表解锁？"_s);
    QVERIFY(!DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_s1}).isNull());
    Messages::script({Messages::AnsYes});
    click(u"lock"_s);
    QVERIFY(DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_s1}).isNull());
    QCOMPARE(w->toolAction(u"lock"_s)->text(), u"子表加锁"_s);
    QCOMPARE(w->tree()->topLevelItem(1)->data(0, frmEmpGongZi_List::PictureRole).toString(), u"open"_s);
}

void TstSubTables::deleteWithRows()
{
    DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, BillCode, PriceName) values (?, '9', '算'), (?, null, '手')"_s,
                  {m_s2, m_s2});
    DBConn().exec(u"insert into EmpGongZi_Sum (Bill_SourceID, Sub_SourceID) values (?, ?), (?, null)"_s,
                  {m_sheet, m_s2, m_sheet});
    openSheet();
    clickNode(2);
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(u"del"_s);
    QStringList texts;
    for (const Messages::Shown &s : Messages::shown())
        texts << s.text;
    QCOMPARE(texts, QStringList({u"该子表已有提成记录，是否继续执行删除操作？"_s, u"是否要删除此子表？（此操作不可恢复）。"_s,
                                 u"已完成删除子表的操作"_s}));
    QCOMPARE(TestDb::rows(u"select count(*) from EmpGongZi_OrderList"_s), QStringList{u"0"_s});
    QCOMPARE(TestDb::rows(u"select Sub_SourceID from EmpGongZi_Sum"_s), QStringList{u"null"_s});
    QCOMPARE(TestDb::rows(u"select ItemName from EmpGongZi_Bills where SourceID=?"_s, {m_sheet}), QStringList{u"S1"_s});
    QCOMPARE(w->tree()->topLevelItemCount(), 2);
    QCOMPARE(w->tree()->currentItem(), w->tree()->topLevelItem(1));
    QCOMPARE(w->selectedSubTable(), m_s1);
}

void TstSubTables::deleteRefusedWhileCounted()
{
    DBConn().exec(u"insert into Emp_ShangZhongShu_List (Bill_SourceID, Sub_SourceID, EmpCode, ItemNum) values (?, ?, '001', 0)"_s,
                  {m_sheet, m_s1});
    openSheet();
    clickNode(1);
    click(u"del"_s);
    QCOMPARE(Messages::lastText(), u"该子表已有技师总钟数统计记录，请撤消总钟数统计后再执行删除操作？"_s);
    click(u"SumTC"_s);
    QCOMPARE(Messages::lastText(), u"该子表已统计技师上钟总数，请把上钟数统计撤消后再重新统计！"_s);
    QCOMPARE(w->tree()->topLevelItemCount(), 3);
}

void TstSubTables::renameAndRun()
{
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode='U9' where ID=?"_s, {m_s1});
    openSheet();
    clickNode(1);
    Messages::scriptInput(u"S2"_s);
    click(u"edit"_s);
    QCOMPARE(w->tree()->topLevelItem(1)->text(0), u"S2   05-01 08:00至05-02 07:59"_s);
    QCOMPARE(DBConn().scalar(u"select ItemName from EmpGongZi_Bills where ID=?"_s, {m_s1}).toString(), u"S2"_s);

    // the run of S2 (the second node): manual rows stay, the grid shows the new rows
    const int ticket = int(DBConn().insertIdentity(u"insert into Center_Bills (HandCode) values ('A1')"_s));
    DBConn().exec(u"insert into Center_Orders (SourceId, EmpCode, HandCode, PriceID, ItemNum, WorkSele, ModiTime) values "
                  "(?, '002', 'A1', 'P01', 2, 1, '2024-05-02 09:00:00')"_s,
                  {ticket});
    clickNode(2);
    Messages::script({Messages::AnsNo});
    click(u"SumTC"_s);
    QCOMPARE(Messages::lastText(), u"是否对当前子表的技师提成进行统计？"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from EmpGongZi_OrderList"_s), QStringList{u"0"_s});
    Messages::script({Messages::AnsYes});
    click(u"SumTC"_s);
    QCOMPARE(TestDb::rows(u"select EmpName, ItemNum, EmpSumMoney from EmpGongZi_OrderList"_s), QStringList{u"乙 2 100"_s});
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->column(u"提成金额"_s).footerText, u"100.00"_s);
    QVERIFY(!w->progressBar()->isVisible());
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(u"SumTC"_s);
    QCOMPARE(Messages::shown().at(Messages::shown().size() - 2).text, u"该子表已有提成记录，重新统计会将先前记录删除,是否继续？"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from EmpGongZi_OrderList"_s), QStringList{u"1"_s});
}

// a run reads back its own sub-table's rows; the root and the other sub-table then show theirs
void TstSubTables::sheetRowsAfterRun()
{
    Database &db = DBConn();
    for (const auto &[sub, emp] : {std::pair{m_s1, u"001"_s}, std::pair{m_s1, u"002"_s}, std::pair{m_s2, u"002"_s}})
        db.exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum, EmpSumMoney) "
                "values (?, ?, '外来', 1, 1, 5)"_s,
                {sub, emp});
    const int ticket = int(db.insertIdentity(u"insert into Center_Bills (HandCode) values ('A1')"_s));
    db.exec(u"insert into Center_Orders (SourceId, EmpCode, HandCode, PriceID, ItemNum, WorkSele, ModiTime) values "
            "(?, '002', 'A1', 'P01', 2, 1, '2024-05-02 09:00:00')"_s,
            {ticket});
    openSheet();
    clickNode(2);
    QCOMPARE(w->grid()->rowCount(), 1);
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(u"SumTC"_s);
    QCOMPARE(w->grid()->rowCount(), 2);   // the manual row and the run's
    QCOMPARE(w->grid()->column(u"提成金额"_s).footerText, u"105.00"_s);
    // a technician typed before the root is clicked narrows the whole sheet's rows
    w->filterBox(0)->setCurrentText(u"002"_s);
    clickNode(0);
    QCOMPARE(w->filterBox(0)->currentText(), u"002"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->column(u"提成金额"_s).footerText, u"110.00"_s);
    w->filterBox(0)->setCurrentIndex(0);
    w->filterButton()->click();
    QCOMPARE(w->grid()->rowCount(), 4);
    clickNode(1);
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->column(u"提成金额"_s).footerText, u"10.00"_s);
}

void TstSubTables::addDialog()
{
    openSheet();
    click(u"AddRecord"_s);
    QCOMPARE(Messages::lastText(), u"请选择子表后再新增记录"_s);
    clickNode(2);
    int reloads = 0;
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"frmEmpGongZi_TCADD"_s)
            return false;
        ++reloads;
        frmEmpGongZi_TCADD d;
        verifyExposed(&d);
        auto fill = [&](const QString &code, const QString &item, const QString &qty, const QString &rate) {
            d.empBox()->setEditText(code);
            d.itemBox()->setEditText(item);
            d.quantityBox()->setText(qty);
            d.rateBox()->setText(rate);
            press(&d, u"确 认"_s);
            return Messages::lastText();
        };
        Messages::script({Messages::AnsYes, Messages::AnsYes});
        [&] {
            QCOMPARE(fill(u"002"_s, u"足浴"_s, u"abc"_s, u"5"_s), u"数量应大于零"_s);
            QCOMPARE(fill(u"009"_s, u"足浴"_s, u"1"_s, u"5"_s), u"技师号不存在"_s);
            QCOMPARE(fill(u"002"_s, u"足浴"_s, u"1"_s, u"0"_s), u"单价不能为零"_s);
            QCOMPARE(fill(u"002"_s, u"足'浴"_s, u"1"_s, u"5"_s), u"技师号或项目名不能包括  ' 号"_s);
            // clocks and the rate are counted to the hundredth
            QCOMPARE(fill(u"002"_s, u"足浴"_s, u"0.001"_s, u"10"_s), u"数量最多只能有2位小数，请重输！"_s);
            QCOMPARE(fill(u"002"_s, u"足浴"_s, u"1"_s, u"0.001"_s), u"单价最多只能有2位小数，请重输！"_s);
            QCOMPARE(fill(u"002"_s, u"足浴"_s, u"2ab"_s, u"-5"_s), u"新增已确认"_s);
            QCOMPARE(d.quantityBox()->text(), u"1"_s);
            QCOMPARE(fill(u"001"_s, u"刮痧"_s, u"1.5"_s, u"20"_s), u"新增已确认"_s);
        }();
        d.close();
        return true;
    });
    click(u"AddRecord"_s);
    QCOMPARE(g().EditRecordPos, m_s2);
    QCOMPARE(TestDb::rows(u"select SourceID, EmpName, PriceName, ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, BillCode, "
                          "WorkSele, UserCode from EmpGongZi_OrderList order by ID"_s),
             QStringList({u"%1 乙 足浴 2 2 -5 -10 null null U1"_s.arg(m_s2),
                          u"%1 O'Neil 刮痧 1.5 1.5 20 30 null null U1"_s.arg(m_s2)}));
    QCOMPARE(w->grid()->rowCount(), 2);   // reloaded
}

void TstSubTables::addDialogClosedWithoutRows()
{
    openSheet();
    clickNode(1);
    w->grid()->recordset();
    DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName) values (?, '002', '外来')"_s, {m_s1});
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"frmEmpGongZi_TCADD"_s)
            return false;
        frmEmpGongZi_TCADD d;
        verifyExposed(&d);
        d.close();
        return true;
    });
    click(u"AddRecord"_s);
    QCOMPARE(g().EditRecordPos, 0);
    QCOMPARE(w->grid()->rowCount(), 0);   // not reloaded
}

// Enter goes from box to box to 确 认, and Enter there confirms
void TstSubTables::addDialogByKeys()
{
    frmEmpGongZi_TCADD d;
    verifyExposed(&d);
    QCOMPARE(d.focusWidget(), d.empBox());
    QTest::keyClicks(d.empBox(), u"009"_s);
    QTest::keyClick(d.empBox(), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.itemBox());
    QTest::keyClick(d.itemBox(), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.quantityBox());
    QTest::keyClick(d.quantityBox(), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.rateBox());
    QTest::keyClicks(d.rateBox(), u"5"_s);
    QTest::keyClick(d.rateBox(), Qt::Key_Return);
    auto *ok = qobject_cast<QPushButton *>(d.focusWidget());
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"确 认"_s);
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(Messages::lastText(), u"项目不能为空"_s);
}

void TstSubTables::editDialog()
{
    const int row = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, "
        "UserCode, ModiTime) values (?, '002', '足浴', 3, 3, 15, 45, 'X1', '2024-01-01 10:00:00')"_s,
        {m_s2}));
    openSheet();
    clickNode(2);
    w->allowEditBox()->click();
    QVERIFY(w->allowEditBox()->isChecked());
    w->grid()->setCurrentRow(0);

    // no key yet: the empty key is written, the row's item shown
    {
        frmEmpGongZi_TCEdit d;
        verifyExposed(&d);
        QCOMPARE(d.itemBox()->count(), 0);
        QCOMPARE(d.itemBox()->currentText(), u"足浴"_s);
        QCOMPARE(d.quantityBox()->text(), u"3"_s);
        QCOMPARE(PrivateProfile::getString(u"提成项目列表"_s, u"提成项目列表"_s, u"missing"_s), QString());
    }
    QVERIFY(PrivateProfile::writeString(u"提成项目列表"_s, u"提成项目列表"_s, u",推拿,,刮痧 ,"_s));
    frmEmpGongZi_TCEdit d;
    verifyExposed(&d);
    QStringList offered;
    for (int i = 0; i < d.itemBox()->count(); ++i)
        offered << d.itemBox()->itemText(i);
    QCOMPARE(offered, QStringList({u"推拿"_s, u"刮痧 "_s}));
    d.rateBox()->setText(u"-5"_s);
    press(&d, u"确 认"_s);
    QCOMPARE(Messages::lastText(), u"提成单价应大于零！"_s);
    d.rateBox()->setText(u"2x"_s);
    press(&d, u"确 认"_s);
    QCOMPARE(Messages::lastText(), u"提成单价应为数字"_s);
    d.rateBox()->setText(u"0.001"_s);
    press(&d, u"确 认"_s);
    QCOMPARE(Messages::lastText(), u"提成单价最多只能有2位小数，请重输！"_s);
    // an amount money cannot hold is refused before the question, not after it is answered
    d.quantityBox()->setText(u"2"_s);
    d.rateBox()->setText(u"500000000000000"_s);
    Messages::clear();
    press(&d, u"确 认"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"金额的数值过大，请重输！"_s);

    // locked meanwhile: refused
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode='U7' where ID=?"_s, {m_s2});
    d.rateBox()->setText(u"20"_s);
    press(&d, u"确 认"_s);
    QCOMPARE(Messages::lastText(), u"该子表已被加锁，不允许修改。"_s);
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode=null where ID=?"_s, {m_s2});

    d.itemBox()->setEditText(u"刮痧 "_s);
    d.quantityBox()->setText(u"1.5"_s);
    Messages::script({Messages::AnsYes});
    press(&d, u"确 认"_s);
    QCOMPARE(TestDb::rows(u"select PriceName, ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, UserCode, ModiTime "
                          "from EmpGongZi_OrderList where ID=?"_s,
                          {row}),
             QStringList{u"刮痧  3 1.5 20 30 X1 2024-01-01 10:00:00"_s});
}

QB_TEST_MAIN(TstSubTables)
#include "tst_subtables.moc"
