/*
 * Works the commission rule windows as a user would and checks what ends up in the database. Rows
 * are inserted with SQL, a window is typed into or clicked, and the table is read back, because
 * refused input must leave the stored value alone as well as show a message. The rates window
 * works on the current row of the rules grid and the ladder window on that of the rates grid, so
 * the row is selected before the next window is made. Answers to questions are scripted before the
 * click that raises them. The upgrade walk and the ladder text are also checked by direct calls.
 */
#include "main/TestMain.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/Ladder.h"
#include "commissions/Rules.h"
#include "commissions/frmEmpGongZi_PriceTC.h"
#include "commissions/frmEmpGongZi_PriceTC_List.h"
#include "commissions/frmEmpGongZi_PriceTC_NSet.h"

#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QAccessible>
#include <QClipboard>
#include <QtTest>

using namespace Qt::StringLiterals;

// The commission rules, their groups and item rates, and the ladders.
class TstRules : public QObject, public WindowTest<frmEmpGongZi_PriceTC> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCommissionsWindows(); }
    void init()
    {
        WindowTest::init(u"007"_s);
        windowSize = {800, 450};
    }
    void cleanup()
    {
        // The windows opened over the shared ones go first, then the shared ones, then the base
        // class clears up. A test that opened neither leaves both pointers null, and deleting null
        // does nothing.
        delete m_rates;
        delete m_ladders;
        Windows::unloadAll();
        WindowTest::cleanup();
    }
    void upgradeTargets();
    void upgradeThreshold_data();
    void upgradeThreshold();
    void deleteGuardAndCascade();
    void seedItemRates();
    void optionSetting();
    void members();
    void paiZhongCopy_data();
    void paiZhongCopy();
    void ladderText_data();
    void ladderText();
    void ladderSave();
    void ladderSaveAfterFault();
    void ladderChecks_data();
    void ladderChecks();
    void ladderKeys();

private:
    // Inserts a rule head and returns its ID. Heads, members and item rates share one table: a
    // head has an ItemName and no SourceID, while a member row (EmpCode) or a rate row (PriceID)
    // carries the head's ID in SourceID. Arguments left out are bound as null, which means no
    // upgrade.
    static int rule(const QString &name, const QVariant &target = QVariant(), const QVariant &num = QVariant())
    {
        return int(DBConn().insertIdentity(
            u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) values (?,?,?)"_s, {name, target, num}));
    }
    // Reads one column straight from the table, past whatever the grid shows. The column name is
    // pasted into the SQL, as a name cannot be a bound parameter, so callers pass fixed names.
    static QVariant field(int id, const QString &f)
    {
        return DBConn().scalar(u"select %1 from EmpGongZi_PriceTC where ID=?"_s.arg(f), {id});
    }
    // the rules window as the shared instance, on the rule's row, and the rates window over it
    frmEmpGongZi_PriceTC_List *openRates(int ruleId);
    frmEmpGongZi_PriceTC_NSet *openLadders(int ruleId, int rateRow);
    static void clickButton(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == text)
                return b->click();
        QFAIL("no such button");
    }
    // These QPointers turn null when their window is destroyed elsewhere, so cleanup() cannot
    // delete it twice.
    QPointer<frmEmpGongZi_PriceTC_List> m_rates;
    QPointer<frmEmpGongZi_PriceTC_NSet> m_ladders;
};

// The rates window is given no rule id. The current row of the shared rules grid tells it which
// rule to show, so that row is set before the load; members() sees the effect in the window title.
frmEmpGongZi_PriceTC_List *TstRules::openRates(int ruleId)
{
    auto *rules = qobject_cast<frmEmpGongZi_PriceTC *>(Windows::load(u"frmEmpGongZi_PriceTC"_s));
    rules->grid()->setCurrentRow(rowOf(rules->grid(), u"ID"_s, QString::number(ruleId)));
    m_rates = qobject_cast<frmEmpGongZi_PriceTC_List *>(Windows::load(u"frmEmpGongZi_PriceTC_List"_s));
    m_rates->resize(1000, 450);
    verifyExposed(m_rates);
    return m_rates;
}

// The constructor takes no arguments, so the current row of the rates grid is what names the rate
// row whose ladders are edited. It is set after openRates() and before the window is made.
frmEmpGongZi_PriceTC_NSet *TstRules::openLadders(int ruleId, int rateRow)
{
    frmEmpGongZi_PriceTC_List *rates = openRates(ruleId);
    rates->grid()->setCurrentRow(rowOf(rates->grid(), u"ID"_s, QString::number(rateRow)));
    m_ladders = new frmEmpGongZi_PriceTC_NSet;
    verifyExposed(m_ladders);
    return m_ladders;
}

void TstRules::upgradeTargets()
{
    // Builds the chain A -> B -> C: A moves up to B at 100 clocks, B to C at 200, and C ends it.
    // Targets are inserted first because their ids are needed by the rules pointing at them.
    const int c = rule(u"C"_s);
    const int b = rule(u"B"_s, c, 200);
    const int a = rule(u"A"_s, b, 100);
    open();
    const int rowC = rowOf(u"规则名称"_s, u"C"_s);
    const int rowB = rowOf(u"规则名称"_s, u"B"_s);
    QCOMPARE(w->grid()->textAt(rowC, u"升级后规则名"_s), u"(无升级)"_s);
    QCOMPARE(offered(w->grid(), u"升级后规则名"_s), QStringList({u"(无升级)"_s, u"A"_s, u"B"_s, u"C"_s}));

    // C -> A would close the loop C -> A -> B -> C. The column stays null and the cell goes back
    // to the text for no upgrade.
    GridDriver::chooseIn(w->grid(), rowC, u"升级后规则名"_s, u"A"_s);
    QCOMPARE(Messages::lastText(), u"系统发现升级规则出现死循环,操作无效！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(field(c, u"AutoUp_TargetID"_s).isNull());
    QCOMPARE(w->grid()->textAt(rowC, u"升级后规则名"_s), u"(无升级)"_s);
    // its own id is refused without a word
    Messages::clear();
    GridDriver::chooseIn(w->grid(), rowC, u"升级后规则名"_s, u"C"_s);
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(field(c, u"AutoUp_TargetID"_s).isNull());

    // Taking B's target away also clears its threshold of 200. A number typed afterwards is
    // dropped without a message: neither the table nor the cell keeps 300.
    QVERIFY(GridDriver::chooseIn(w->grid(), rowB, u"升级后规则名"_s, u"(无升级)"_s));
    QVERIFY(field(b, u"AutoUp_TargetID"_s).isNull());
    QVERIFY(field(b, u"AutoUp_Num"_s).isNull());
    GridDriver::typeInto(w->grid(), rowB, u"升级应达到钟数"_s, u"300"_s);
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(field(b, u"AutoUp_Num"_s).isNull());
    QCOMPARE(w->grid()->textAt(rowB, u"升级应达到钟数"_s), QString());

    // now C may upgrade into A (A -> B stops at B), and takes a threshold
    QVERIFY(GridDriver::chooseIn(w->grid(), rowC, u"升级后规则名"_s, u"A"_s));
    QCOMPARE(field(c, u"AutoUp_TargetID"_s).toInt(), a);
    GridDriver::typeInto(w->grid(), rowC, u"升级应达到钟数"_s, u"50"_s);
    QCOMPARE(field(c, u"AutoUp_Num"_s).toDouble(), 50.0);

    // a stored cycle that does not pass the edited rule cannot hang the walk
    QHash<int, int> cyclic{{1, 2}, {2, 3}, {3, 2}, {9, 0}};
    // The map goes from a rule to its target, with 0 for none. From 1 the walk runs 2, 3, 2 and so
    // on without meeting 9, so it has to end by itself and accept.
    QCOMPARE(Rules::checkTarget(9, 1, cyclic), Rules::TargetCheck::Accept);
    // Here 3 is the edited rule, and 1 -> 2 -> 3 leads back to it.
    QCOMPARE(Rules::checkTarget(3, 1, cyclic), Rules::TargetCheck::Cycle);
    // 7 is not a key of the map, so it is no known rule.
    QCOMPARE(Rules::checkTarget(9, 7, cyclic), Rules::TargetCheck::RefuseSilently);
}

// the clocks a technician reaches before the higher rule pays: a clock count, none below zero or finer
// than two decimals (every technician of the rule would pass it)
void TstRules::upgradeThreshold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    QTest::newRow("12.5") << u"12.5"_s << QString();
    QTest::newRow("-50") << u"-50"_s << u"升级应达到钟数不能为负数，请重输！"_s;
    QTest::newRow("0.001") << u"0.001"_s << u"升级应达到钟数最多只能有2位小数，请重输！"_s;
}

void TstRules::upgradeThreshold()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    const int a = rule(u"A"_s);
    const int b = rule(u"B"_s, a, 100);
    open();
    GridDriver::typeInto(w->grid(), rowOf(u"规则名称"_s, u"B"_s), u"升级应达到钟数"_s, typed);
    // Asks for the row to be written even after a refusal: a refused value that lingered in the
    // row would reach the table and break the check for 100.
    w->grid()->writeRow();
    if (refusal.isEmpty()) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(field(b, u"AutoUp_Num"_s).toString(), typed);
    } else {
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(field(b, u"AutoUp_Num"_s).toDouble(), 100.0);
    }
}

void TstRules::deleteGuardAndCascade()
{
    const int b = rule(u"B"_s);
    const int a = rule(u"A"_s, b, 10);
    // B, its member row and its rate row make three, and A is the fourth: the count of 4 checked
    // as long as nothing may be deleted.
    DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '001')"_s, {b});
    DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID) values (?, 'P01')"_s, {b});
    open();
    w->grid()->setCurrentRow(rowOf(u"规则名称"_s, u"B"_s));
    w->grid()->deleteCurrentRow();
    QCOMPARE(Messages::lastText(), u"请注意：该规则已被其它规则作为升级对象，请取消升级后再删除"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpGongZi_PriceTC"_s).toInt(), 4);

    // Lifts the upgrade with SQL behind the open window. The next delete must get past the guard
    // although the test does not reload the grid.
    DBConn().exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=null, AutoUp_Num=null where ID=?"_s, {a});
    // The answer is queued first because the question is asked inside the delete call.
    Messages::script({Messages::AnsNo});
    w->grid()->deleteCurrentRow();
    QCOMPARE(Messages::lastText(), u"请注意：删除该记录将会把提成规则和技师分组一起删除，是否继续？"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpGongZi_PriceTC"_s).toInt(), 4);
    Messages::script({Messages::AnsYes});
    w->grid()->deleteCurrentRow();
    // Yes takes B together with its member and rate rows. B is gone from the offered targets too,
    // so the list is refreshed by the delete.
    QCOMPARE(TestDb::rows(u"select ItemName from EmpGongZi_PriceTC"_s), QStringList{u"A"_s});
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(offered(w->grid(), u"升级后规则名"_s), QStringList({u"(无升级)"_s, u"A"_s}));
}

// A click on the item rates button adds a rate row for an enabled item that has none in this rule,
// filled from the catalogue. EmpSumPrice goes into both PaiZhongTC and DianZhongTC, CardPrice_Emp
// into CardPrice_EmpTC, and a missing price becomes 0, while CallZhongTC stays null.
void TstRules::seedItemRates()
{
    DBConn().exec(u"insert into Prices (PriceID, PriceName, TcEnable, EmpSumPrice, CardPrice_Emp) values "
                  "('I1', '推拿', 1, null, 45), ('I2', '足浴', 0, 30, null)"_s);
    const int r = rule(u"A"_s);
    open();
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls;
        return true;
    });
    GridDriver::clickCellButton(w->grid(), 0, u"项目提成设置"_s);
    QCOMPARE(opened, QStringList{u"frmEmpGongZi_PriceTC_List"_s});
    const QString cols = u"PriceID, PaiZhongTC, DianZhongTC, CardPrice_EmpTC, GroupPrice_EmpTC, FeePrice_EmpTC, "
                         "Card_PriceMoneyTC, Card_FreePriceMoneyTC, CallZhongTC from EmpGongZi_PriceTC where SourceID=? "
                         "and PriceID is not null order by ID"_s;
    QCOMPARE(TestDb::rows(u"select "_s + cols, {r}), QStringList{u"I1 0 0 45 0 0 0 0 null"_s});
    // I2 was skipped while disabled. Once enabled, the second click adds it with 30 in both clock
    // rates, and I1 is not doubled.
    DBConn().exec(u"update Prices set TcEnable=1 where PriceID='I2'"_s);
    GridDriver::clickCellButton(w->grid(), 0, u"项目提成设置"_s);
    QCOMPARE(TestDb::rows(u"select "_s + cols, {r}),
             QStringList({u"I1 0 0 45 0 0 0 0 null"_s, u"I2 30 30 0 0 0 0 0 null"_s}));
}

// The stored 2 is neither 0 nor 1: the box shows it as checked, and opening the window already
// rewrites it as 1. The query returns one row throughout, so the click changes the setting in
// place instead of adding a second row.
void TstRules::optionSetting()
{
    DBConn().exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value) values ('统计提成', '技师超出一个钟部分计作点钟', '2')"_s);
    open();
    QVERIFY(w->optionBox()->isChecked());
    const QString sql = u"select Item_Value from System_Setup where Main_Item='统计提成'"_s;
    QCOMPARE(TestDb::rows(sql), QStringList{u"1"_s});
    w->optionBox()->click();
    QCOMPARE(TestDb::rows(sql), QStringList{u"0"_s});
}

void TstRules::members()
{
    // Inserted out of order, so the sorted list below cannot come from the insertion order.
    for (const char *c : {"005", "001", "002", "003", "004"})
        DBConn().exec(u"insert into Employee (EmpCode, EmpName) values (?, 'x')"_s, {QString::fromLatin1(c)});
    const int r = rule(u"A"_s);
    const int other = rule(u"B"_s);
    DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '003'), (?, '001'), (?, '004')"_s,
                  {r, r, other});
    auto *rates = openRates(r);
    QCOMPARE(rates->windowTitle(), u"技师提成规则设置 ---- A"_s);
    QStringList shown;
    for (int i = 0; i < rates->members()->count(); ++i)
        shown << rates->members()->item(i)->text()
                     + (rates->members()->item(i)->checkState() == Qt::Checked ? u" [x]"_s : QString());
    // The rule's own members come first, checked, then the technicians in no rule, both parts
    // sorted by code. 004 belongs to B and is not offered.
    QCOMPARE(shown, QStringList({u"001   已分组 [x]"_s, u"003   已分组 [x]"_s, u"002"_s, u"005"_s}));

    auto clickItem = [&](int i) {
        QListWidget *l = rates->members();
        const QRect r = l->visualItemRect(l->item(i));
        // the check box sits at the item's left edge
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    };
    // Unchecking 001 deletes its member row; 004, a member of the other rule, is not touched.
    clickItem(0);
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpGongZi_PriceTC where EmpCode is not null order by EmpCode"_s),
             QStringList({u"003"_s, u"004"_s}));
    // Index 2 is still 002, as the list is not sorted again after the first click. Checking it
    // inserts a member row for this rule.
    clickItem(2);
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpGongZi_PriceTC where SourceID=? and EmpCode is not null "
                          "order by EmpCode"_s,
                          {r}),
             QStringList({u"002"_s, u"003"_s}));
}

// The expected text follows the column order of the query in paiZhongCopy(), with the typed rate
// first. A rate above zero is copied to the other seven only while they are all null or 0. With 25
// in the card rate, 30 stays in its own column; 0 and -5 are stored but not copied.
void TstRules::paiZhongCopy_data()
{
    QTest::addColumn<QVariant>("card");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("others empty or 0") << QVariant() << u"30"_s << u"30 30 30 30 30 30 30 30"_s;
    QTest::newRow("a member rate set") << QVariant(25) << u"30"_s << u"30 0 null 25 0 0 0 0"_s;
    QTest::newRow("zero") << QVariant() << u"0"_s << u"0 0 null null 0 0 0 0"_s;
    QTest::newRow("negative") << QVariant() << u"-5"_s << u"-5 0 null null 0 0 0 0"_s;
}

void TstRules::paiZhongCopy()
{
    QFETCH(QVariant, card);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const int r = rule(u"A"_s);
    // CallZhongTC is left out of the insert and starts as null, so the result shows whether the
    // copy reached it.
    const int row = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC, CardPrice_EmpTC, GroupPrice_EmpTC, "
        "FeePrice_EmpTC, Card_PriceMoneyTC, Card_FreePriceMoneyTC) values (?, 'P01', 10, 0, ?, 0, 0, 0, 0)"_s,
        {r, card}));
    auto *rates = openRates(r);
    QVERIFY(GridDriver::typeInto(rates->grid(), 0, u"排钟提成"_s, typed));
    QCOMPARE(TestDb::rows(u"select PaiZhongTC, DianZhongTC, CallZhongTC, CardPrice_EmpTC, GroupPrice_EmpTC, "
                          "FeePrice_EmpTC, Card_PriceMoneyTC, Card_FreePriceMoneyTC from EmpGongZi_PriceTC where ID=?"_s,
                          {row}),
             QStringList{expected});
}

void TstRules::ladderText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clocks");
    QTest::addColumn<QString>("amount");
    // An entry is a clock level, a dash and an amount, between commas. A lookup wants the exact
    // level: 1 finds 35, while 1.5 in the same text finds nothing and does not fall back to 35.
    QTest::newRow("exact level") << u",0.5-15,1-35,"_s << u"1"_s << u"35"_s;
    QTest::newRow("no closing comma") << u",0.5-15,1-35"_s << u"1"_s << u"35"_s;
    QTest::newRow("missing level") << u",0.5-15,1-35,"_s << u"1.5"_s << u"none"_s;
    // Empty entries and one without a dash are passed over, and the good entry after them is still
    // found.
    QTest::newRow("malformed entries") << u",,x,1.5-20.5,"_s << u"1.5"_s << u"20.5"_s;
    // A lone dot counts as an amount of 0, which is not the same as having no entry.
    QTest::newRow("dot amount") << u",0.5-.,"_s << u"0.5"_s << u"0"_s;
}

void TstRules::ladderText()
{
    QFETCH(QString, text);
    QFETCH(QString, clocks);
    QFETCH(QString, amount);
    const auto got = Ladder::amountFor(text, *Money::fromText(clocks));
    QCOMPARE(got ? got->plainText() : u"none"_s, amount);
    // Units are ten-thousandths, so 555000 is 55.5. Position i stands for (i + 1) / 2 clocks.
    // Writing stops at the Money() in fourth place, so the single unit at level 2.5 is left out.
    QCOMPARE(Ladder::write({Money::fromUnits(200000), Money::fromUnits(400000), Money::fromUnits(555000), Money(),
                            Money::fromUnits(1)}),
             u",0.5-20,1-40,1.5-55.5,"_s);
}

void TstRules::ladderSave()
{
    const int r = rule(u"A"_s);
    // CardPrice_EmpTC_List is left null, since the save copies the typed ladder only to kinds that
    // have none.
    const int row = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC_List, GroupPrice_EmpTC_List, DianZhongTC_List) "
        "values (?, 'P01', ',0.5-10,16-80,', ',0.5-99,', ',0.5-7,')"_s,
        {r}));
    DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01', '足浴')"_s);
    auto *d = openLadders(r, row);
    QCOMPARE(d->windowTitle(), u"技师提成规则按同一次上钟数明细定义  -----  足浴"_s);
    // laid out whole as it first shows: no box or option squeezed
    for (QWidget *box : d->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(box) || qobject_cast<QRadioButton *>(box)) && box->isVisible())
            QVERIFY2(box->height() >= box->minimumSizeHint().height(), qPrintable(box->accessibleName()));
    QCOMPARE(d->amountBox(0)->text(), u"10"_s);
    // Box 29 is level 15, so the stored 16-80 has no box. The save below writes what the boxes
    // hold, and level 16 is gone from the stored text.
    QVERIFY(d->amountBox(29)->text().isEmpty());
    for (int i = 0; i < 3; ++i) {
        d->amountBox(i)->clear();
        QTest::keyClicks(d->amountBox(i), QStringList({u"25"_s, u"25"_s, u"30"_s}).at(i));
    }
    Messages::script({Messages::AnsYes});
    d->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"保存成功!"_s);
    QVERIFY(!d->saveButton()->isEnabled());
    // The typed ladder goes to its own column and to the empty CardPrice_EmpTC_List; the two
    // columns that had ladders keep theirs. Equal amounts at 0.5 and 1 are accepted.
    QCOMPARE(TestDb::rows(u"select PaiZhongTC_List, CardPrice_EmpTC_List, GroupPrice_EmpTC_List, DianZhongTC_List "
                          "from EmpGongZi_PriceTC where ID=?"_s,
                          {row}),
             QStringList{u",0.5-25,1-25,1.5-30, ,0.5-25,1-25,1.5-30, ,0.5-99, ,0.5-7,"_s});

    // clearing: an empty 0.5 box and Yes sets only the chosen kind's ladder to Null
    d->kindButton(1)->click();
    // Switching the kind loads its ladder into the same boxes, here the 7 of DianZhongTC_List.
    QCOMPARE(d->amountBox(0)->text(), u"7"_s);
    d->amountBox(0)->clear();
    Messages::script({Messages::AnsYes});
    d->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"是否要清除当前的设置（0.5个钟提成=0）？"_s);
    QCOMPARE(TestDb::rows(u"select DianZhongTC_List, PaiZhongTC_List from EmpGongZi_PriceTC where ID=?"_s, {row}),
             QStringList{u"null ,0.5-25,1-25,1.5-30,"_s});

    // exit with unsaved changes asks
    QTest::keyClicks(d->amountBox(0), u"5"_s);
    Messages::script({Messages::AnsNo});
    d->exitButton()->click();
    QCOMPARE(Messages::lastText(), u"是否不保存所作的修改而退出？"_s);
    QVERIFY(d->isVisible());
}

// The copy of the ladder to the kinds without one fails after the kind's own ladder was written (a
// deadlock on the server): nothing stays, and the next save writes the ladder typed and its copies.
void TstRules::ladderSaveAfterFault()
{
    const int r = rule(u"A"_s);
    const int row = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC_List) values (?, 'P01', ',0.5-10,')"_s, {r}));
    DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01', '足浴')"_s);
    // The trigger fires only on an update of CardPrice_EmpTC_List. SQLite's raise(abort) undoes
    // just the failing statement, so getting ',0.5-10,' back depends on the save's own
    // transaction.
    DBConn().execScript(u"create trigger NoCopy before update of CardPrice_EmpTC_List on EmpGongZi_PriceTC "
                        "begin select raise(abort, 'deadlock'); end"_s);
    auto *d = openLadders(r, row);
    d->amountBox(0)->clear();
    QTest::keyClicks(d->amountBox(0), u"25"_s);
    const QString ladders = u"select PaiZhongTC_List, CardPrice_EmpTC_List from EmpGongZi_PriceTC where ID=?"_s;
    Messages::script({Messages::AnsYes});
    d->saveButton()->click();
    QVERIFY2(Messages::lastText().contains(u"deadlock"_s), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows(ladders, {row}), QStringList{u",0.5-10, null"_s});

    DBConn().execScript(u"drop trigger NoCopy"_s);
    Messages::script({Messages::AnsYes});
    // Nothing is typed again: the click works only if the failed save left the button enabled and
    // the 25 in its box.
    d->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"保存成功!"_s);
    QCOMPARE(TestDb::rows(ladders, {row}), QStringList{u",0.5-25, ,0.5-25,"_s});
}

void TstRules::ladderChecks_data()
{
    // The amounts fill the boxes from level 0.5 upward. The level column is the index of the box
    // that must get the focus, or -1 when the checks pass and the save question comes up.
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::newRow("gap") << QStringList({u"20"_s, u"40"_s, u""_s, u"60"_s}) << 2
                         << u"请注意：钟数级别（1.5）的提成金额不可以为空"_s;
    QTest::newRow("falling") << QStringList({u"40"_s, u"30"_s}) << 1
                             << u"请注意：钟数级别（1.0）的提成金额比前一级的小!请修改后再保存"_s;
    QTest::newRow("too large") << QStringList({u"20"_s, u"30"_s, u"40"_s, u"10001"_s}) << 3
                               << u"请注意：钟数级别（2.0）的提成金额太大,请修改后再保存"_s;
    // 20000 passes at the first level although 10001 is too large at the fourth, so that check
    // does not cover the first box.
    QTest::newRow("large first level") << QStringList({u"20000"_s}) << -1 << u"是否保存当前的修改？"_s;
    QTest::newRow("equal levels") << QStringList({u"20"_s, u"20"_s}) << -1 << u"是否保存当前的修改？"_s;
    // past the key filter: pasted
    QTest::newRow("pasted below zero") << QStringList({u"paste:-5"_s}) << 0
                                       << u"钟数级别（0.5）的提成金额不能为负数，请重输！"_s;
    // Money keeps four decimals; 20.00001 has five and is refused rather than rounded.
    QTest::newRow("pasted finer than a ten-thousandth") << QStringList({u"10"_s, u"paste:20.00001"_s}) << 1
                                                        << u"钟数级别（1.0）的提成金额最多只能有4位小数，请重输！"_s;
}

void TstRules::ladderChecks()
{
    QFETCH(QStringList, amounts);
    QFETCH(int, level);
    QFETCH(QString, message);
    const int r = rule(u"A"_s);
    const int row = int(DBConn().insertIdentity(u"insert into EmpGongZi_PriceTC (SourceID, PriceID) values (?, 'P01')"_s, {r}));
    auto *d = openLadders(r, row);
    for (int i = 0; i < amounts.size(); ++i) {
        // The key filter drops a typed minus sign, so such amounts go in through the clipboard.
        // mid(6) cuts off the prefix.
        if (amounts.at(i).startsWith(u"paste:"_s)) {
            QGuiApplication::clipboard()->setText(amounts.at(i).mid(6));
            d->amountBox(i)->paste();   // as the box's menu pastes
            QCOMPARE(d->amountBox(i)->text(), amounts.at(i).mid(6));
        } else {
            QTest::keyClicks(d->amountBox(i), amounts.at(i));
        }
    }
    // Where the checks pass, this No answers the save question, so the column must still be null
    // at the end of every data row.
    Messages::script({Messages::AnsNo});
    d->saveButton()->click();
    QCOMPARE(Messages::lastText(), message);
    if (level >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(d->amountBox(level)->hasFocus(), kLongWait);
    QVERIFY(field(row, u"PaiZhongTC_List"_s).isNull());
}

void TstRules::ladderKeys()
{
    const int r = rule(u"A"_s);
    const int row = int(DBConn().insertIdentity(u"insert into EmpGongZi_PriceTC (SourceID, PriceID) values (?, 'P01')"_s, {r}));
    auto *d = openLadders(r, row);
    // Box 29 is the last one, and Return there wraps round to box 0.
    d->amountBox(29)->setFocus();
    QTest::keyClicks(d->amountBox(29), u"1a2.-5"_s);
    QCOMPARE(d->amountBox(29)->text(), u"12.5"_s);
    QTest::keyClick(d->amountBox(29), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(d->amountBox(0)->hasFocus(), kLongWait);
    QTest::keyClick(d->amountBox(0), Qt::Key_Return);   // empty: stays
    QVERIFY(d->amountBox(0)->hasFocus());
    // Delete and the moving keys edit as in any box
    d->amountBox(1)->setText(u"20"_s);
    d->amountBox(1)->setFocus();
    // With the cursor in front of 20, the first Delete leaves 0 and the second an empty box, so
    // the key filter must let these keys through.
    QTest::keyClick(d->amountBox(1), Qt::Key_Home);
    QTest::keyClick(d->amountBox(1), Qt::Key_Delete);
    QCOMPARE(d->amountBox(1)->text(), u"0"_s);
    QTest::keyClick(d->amountBox(1), Qt::Key_Delete);
    QCOMPARE(d->amountBox(1)->text(), QString());
    // screen readers read the title the window shows
    QCOMPARE(QAccessible::queryAccessibleInterface(d)->text(QAccessible::Name), d->windowTitle());
}

QB_TEST_MAIN(TstRules)
#include "tst_rules.moc"
