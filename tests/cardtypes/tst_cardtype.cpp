/*
 * Works the card type register as an operator would, with mouse clicks and key presses, and
 * compares what the cells show, what messages appear and what the database holds. init() seeds
 * roles, three types and one card before each test, and openRegister() then opens the window on
 * them, so changes made to the tables before that call are what the window reads first. A value
 * typed into a cell is queried after leaveRow() has moved to another row, while the panels write
 * on their OK button. Row indexes 0 to 2 stand for the seeded types 01, 02 and 03, so the seed and
 * the indexes must change together.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardtypes/CardTypesWindows.h"
#include "cardtypes/frmCard_Type.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The card type register through its grid and its three panels.
class TstCardType : public QObject, public WindowTest<frmCard_Type> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(); typeInUseIsGuarded() relies on the
    // registration when it asks Windows::isRegistered().
    void initTestCase() { registerCardTypesWindows(); }
    void init();
    // Qt Test looks for cleanup() through the meta-object, which the base's plain member is not
    // part of, so the call is forwarded from a slot here.
    void cleanup() { WindowTest::cleanup(); }
    void typeInUseIsGuarded();
    void failingInUseQueryRefuses();
    void spaceAndFills();
    void blankInACodeToldOnce_data();
    void blankInACodeToldOnce();
    void ratesToTwoDecimals_data();
    void ratesToTwoDecimals();
    void renameCarriesTheTypesRows();
    void deletion();
    void limitPanel();
    void limitCountRefused_data();
    void limitCountRefused();
    void rolePanel();
    void inputPanel();
    void failedPanelWriteKeepsThePanel();
    void detailButton();

private:
    frmCard_Type *openRegister();
    // a click on the box's indicator, where a wide check box always takes it
    static void clickBox(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Clicking a cell of another row makes the grid commit the row being edited, so toRow must
    // differ from that row.
    void leaveRow(frmCard_Type *w, int toRow) { clickCell(w->grid(), toRow, u"名称"_s); }
    // Gives the first row of the result, its columns joined by one blank, as in "01 金卡A". A query
    // without rows gives an empty string, which differs from the "0" of a count.
    static QString one(const QString &sql, const QVariantList &params = {})
    {
        return TestDb::rows(sql, params).value(0);
    }
};

// Runs before each test function and each of its data rows, so a test may drop a table or rename a
// type without touching the next one.
void TstCardType::init()
{
    // The operator code given here is the "007" that the tests later expect in UserCode.
    WindowTest::init(u"007"_s);
    windowSize = QSize(1300, 600);
    auto &c = DBConn();
    // Role id 1 is also the first digit of 12, so a search by text fragment would mix the two up;
    // rolePanel() depends on that pair.
    c.exec("insert into Roles (RoleId, RoleName) values (1,'经理'),(3,'收银'),(12,'前台')");
    // TimesLimit holds a period and a count: "2,5" shows as 每周 5 次, and "7,5" as 每日 5 次. Type 02
    // has nulls for its limit and both role lists and so covers the empty cells, and 03 names role
    // 99, which Roles lacks.
    c.exec("insert into CardTypes (CardType, CardName, ValiMonth, BrokeRate, TimesLimit, TimesLimitRole, InputCardNoRole)"
           " values ('01','金卡',12,0.8,'2,5',',12,','NoPay/InputRole,3,'),('02','银卡',24,0.9,null,null,null),"
           "('03','铜卡',36,1,'7,5',',3,99,',null)");
    // one unissued blank card of type 01
    c.exec("insert into Cards (CardNo, CardType) values ('A0001','01')");
}

// Activates the window after opening it, because keyboard focus belongs to the active window and
// the tests send keys to the grid and the boxes.
frmCard_Type *TstCardType::openRegister()
{
    auto *x = open();
    x->activateWindow();
    return x;
}

// The single seeded card is enough to lock the code of type 01 and to prevent its deletion,
// although the card is unissued. The name stays free to change.
void TstCardType::typeInUseIsGuarded()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(w->windowTitle(), u"贵宾卡类型设置"_s);
    QVERIFY(Windows::isRegistered(u"frmCard_Type"_s));
    // the replacement type list: an empty entry, then every type with a code and a name
    QCOMPARE(offered(grid, u"结余不足时折扣代替的贵宾卡类型"_s), (QStringList{QString(), u"金卡"_s, u"银卡"_s, u"铜卡"_s}));
    // The counter shows the current row and the number of rows.
    QCOMPARE(w->counterLabel()->text(), u"1/3"_s);
    // A true result from typeInto() does not mean the value was taken: here the cell is back at 01
    // afterwards.
    QVERIFY(typeInto(grid, 0, u"编号"_s, u"09"_s));
    QCOMPARE(Messages::lastText(), u"该卡类型已发行卡，不可以更改卡编号"_s);
    QCOMPARE(Messages::shown().last().title, u"贵宾卡类型设置"_s);
    QCOMPARE(grid->textAt(0, u"编号"_s), u"01"_s);
    // the name of a type in use may change
    QVERIFY(typeInto(grid, 0, u"名称"_s, u"金卡A"_s));
    leaveRow(w, 1);
    QCOMPARE(one("select CardType, CardName from CardTypes where CardName like '金卡%'"), u"01 金卡A"_s);

    // Cleared so that the count of one below covers the deletion attempt alone. No answer is
    // scripted, since no question is expected.
    Messages::clear();
    clickCell(grid, 0, u"名称"_s);
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"该卡类型已发行卡，不可以删除"_s);
    QCOMPARE(Messages::shown().size(), 1);   // refused before the question
    QCOMPARE(one("select count(*) from CardTypes"), u"3"_s);
}

// Type 02 has no cards, so its code could normally be changed and its row deleted. With the Cards
// table gone the in-use query fails, and the failure has to count as a refusal, not as "no cards
// found".
void TstCardType::failingInUseQueryRefuses()
{
    auto *w = openRegister();
    DBConn().exec("drop table Cards");
    QVERIFY(typeInto(w->grid(), 1, u"编号"_s, u"09"_s));
    QVERIFY(Messages::lastText().contains(u"no such table"_s, Qt::CaseInsensitive));
    QCOMPARE(w->grid()->textAt(1, u"编号"_s), u"02"_s);
    // The refused edit leaves row 1 current, so Delete is aimed at type 02 as well.
    QTest::keyClick(w->grid()->view(), Qt::Key_Delete);
    QVERIFY(Messages::lastText().contains(u"no such table"_s, Qt::CaseInsensitive));
    QCOMPARE(one("select count(*) from CardTypes where CardType='02'"), u"1"_s);
}

// Covers the blank last line of the grid, whose index equals rowCount(), and the values the window
// fills in by itself.
void TstCardType::spaceAndFills()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    // a new row: the code runs no in-use test, only the space test
    QVERIFY(typeInto(grid, 3, u"编号"_s, u"A B"_s));
    QCOMPARE(Messages::lastText(), u"编号不可以包含空格"_s);
    // The refused code must not leave a half-made row behind, so the grid still has its three
    // types.
    QCOMPARE(grid->rowCount(), 3);
    // the first edit of a new row fills the six values and stamps it
    Messages::clear();
    QVERIFY(typeInto(grid, 3, u"名称"_s, u"钻石卡"_s));
    // The code comes after the name; the row is still being edited, and both values are stored
    // together when it is left.
    QVERIFY(typeInto(grid, 3, u"编号"_s, u"01X"_s));
    QVERIFY(Messages::shown().isEmpty());
    leaveRow(w, 0);
    // Read in column order: rebate 1, validity 360, four zeros, the operator's code, and 1 for a
    // ModiTime that is set.
    QCOMPARE(one("select BrokeRate, ValiMonth, JiFen_Multiple, Sell_Price, Valinum, GiftMoneyPayRate, UserCode,"
                 " ModiTime is not null from CardTypes where CardType='01X'"),
             u"1 360 0 0 0 0 007 1"_s);
    // an emptied validity is put back on the committed edit
    const int row = rowOf(u"编号"_s, u"02"_s);
    // The row is looked up by its code because 01X has joined the grid. The 360 is expected in the
    // cell before the row is left, so the fill happens when the cell is committed, not when the
    // row is saved.
    QVERIFY(typeInto(grid, row, u"有效月数"_s, QString()));
    QCOMPARE(grid->textAt(row, u"有效月数"_s), u"360"_s);
    leaveRow(w, 0);
    QCOMPARE(one("select ValiMonth, UserCode from CardTypes where CardType='02'"), u"360 007"_s);
    // a card sold below nothing would be a refund: refused in the column's name, nothing stored
    Messages::clear();
    typeInto(grid, row, u"售价"_s, u"-50"_s);
    QCOMPARE(Messages::lastText(), u"售价不能为负数，请重输！"_s);
    leaveRow(w, 0);
    // The seed gives 02 no selling price, so the check rules out -50 and does not demand a
    // particular value.
    QVERIFY(one("select Sell_Price from CardTypes where CardType='02'") != u"-50"_s);
}

// The words are matched by hand in blankInACodeToldOnce(): "click" and "tab" are compared and
// anything else is sent as Return, so a row with a new word would silently test Return again.
void TstCardType::blankInACodeToldOnce_data()
{
    QTest::addColumn<QString>("after");   // what the manager does after typing the code
    QTest::newRow("Tab") << u"tab"_s;
    QTest::newRow("Return") << u"return"_s;
    QTest::newRow("a click on another row") << u"click"_s;
}

// a blank inside a code typed into the new line is refused once, whatever follows; blanks at its ends are
// taken off
void TstCardType::blankInACodeToldOnce()
{
    QFETCH(QString, after);
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    // The index rowCount() is one past the last type, which is the line for a new one.
    clickCell(grid, grid->rowCount(), u"编号"_s);
    // Cleared before the typing, so the count at the end covers the whole sequence and not just
    // its last step.
    Messages::clear();
    keys(w, u"A B"_s);
    if (after == u"click"_s)
        clickCell(grid, 0, u"名称"_s);
    else
        key(w, after == u"tab"_s ? Qt::Key_Tab : Qt::Key_Return);
    // Lets queued events run, so that a second message raised with a delay is counted too.
    QCoreApplication::processEvents();
    // The moves from here on, to another row, twice Escape and back, each give the refused editor
    // a chance to complain again.
    clickCell(grid, 1, u"名称"_s);
    key(w, Qt::Key_Escape);
    key(w, Qt::Key_Escape);
    clickCell(grid, 0, u"名称"_s);
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"编号不可以包含空格"_s);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(one("select count(*) from CardTypes"), u"3"_s);

    // The line must be usable after the refusal. The brackets in the query make blanks at the ends
    // of the stored code visible.
    Messages::clear();
    QVERIFY(typeInto(grid, 3, u"编号"_s, u" 04 "_s));
    QVERIFY(typeInto(grid, 3, u"名称"_s, u"钻石卡"_s));
    leaveRow(w, 0);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(one("select '[' || CardType || ']' from CardTypes where CardName='钻石卡'"), u"[04]"_s);
    QCOMPARE(grid->textAt(rowOf(u"名称"_s, u"钻石卡"_s), u"编号"_s), u"04"_s);
}

// the points multiple and the share of a gift balance paid by itself, rates to two decimals
void TstCardType::ratesToTwoDecimals_data()
{
    // Accepted values are compared as text with what the database returns, so they are written
    // without trailing zeros: 1.5, not 1.50.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    QTest::newRow("points multiple") << u"积分倍率"_s << u"JiFen_Multiple"_s << u"1.5"_s << QString();
    QTest::newRow("points multiple finer") << u"积分倍率"_s << u"JiFen_Multiple"_s << u"0.001"_s
                                           << u"积分倍率最多只能有2位小数，请重输！"_s;
    QTest::newRow("gift pay rate") << u"赠送金额自动支付比例"_s << u"GiftMoneyPayRate"_s << u"0.25"_s << QString();
    QTest::newRow("gift pay rate finer") << u"赠送金额自动支付比例"_s << u"GiftMoneyPayRate"_s << u"0.001"_s
                                         << u"赠送金额自动支付比例最多只能有2位小数，请重输！"_s;
}

void TstCardType::ratesToTwoDecimals()
{
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    auto *w = openRegister();
    // A column name cannot be a bound parameter, so it is put into the text. The value before the
    // edit is kept because a refusal has to leave exactly that behind, even if it is null.
    const QString before = one(u"select %1 from CardTypes where CardType='02'"_s.arg(field));
    QVERIFY(typeInto(w->grid(), 1, column, typed));
    leaveRow(w, 0);
    const QString stored = one(u"select %1 from CardTypes where CardType='02'"_s.arg(field));
    if (refusal.isEmpty()) {
        QCOMPARE(stored, typed);
    } else {
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(stored, before);
    }
}

// Checks that the rows of five dependent tables follow a changed code, that a code already taken
// moves nothing, and that an apostrophe in a code does no harm.
void TstCardType::renameCarriesTheTypesRows()
{
    auto &c = DBConn();
    c.exec("insert into Prices (PriceID, PriceName) values ('001','足浴')");
    // The extra row of type 01 must stay where it is; it would show an update that lacks a
    // condition on the type.
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, PriceType) values ('02','001','保健'),('01','001','保健')");
    c.exec("insert into CardTypes_Item_Rebate (CardType, PriceType, Rebate_Rate) values ('02','保健',0.5)");
    c.exec("insert into CardTypes_JFPaymentRate (CardType, JFRate, PayMentCode) values ('02',2,'01')");
    c.exec("insert into CardTypes_Item_GiftPayRate (CardType, PriceList, PayRate) values ('02',',001,',0.3)");
    c.exec("insert into CardTypes_PayRate (CardType, PayRate, PriceList) values ('02',0.2,',001,')");
    auto *w = openRegister();
    QVERIFY(typeInto(w->grid(), 1, u"编号"_s, u" 05 "_s));   // its rows follow the code as it is written
    leaveRow(w, 0);
    QCOMPARE(one("select count(*) from CardTypes where CardType='05'"), u"1"_s);
    // Zero rows under the old code and one under the new proves a move: a copy would leave the old
    // row, and a deletion would leave none.
    for (const char *t : {"CardTypes_Item_Prices", "CardTypes_Item_Rebate", "CardTypes_JFPaymentRate",
                          "CardTypes_Item_GiftPayRate", "CardTypes_PayRate"}) {
        QCOMPARE(one(u"select count(*) from %1 where CardType='02'"_s.arg(QLatin1String(t))), u"0"_s);
        QCOMPARE(one(u"select count(*) from %1 where CardType='05'"_s.arg(QLatin1String(t))), u"1"_s);
    }
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices where CardType='01'"), u"1"_s);

    // a duplicate code: refused in words naming the type that holds it, the row stays edited and nothing moves
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, PriceType) values ('03','001','保健')");
    Messages::clear();
    const int row = rowOf(u"编号"_s, u"03"_s);
    QVERIFY(typeInto(w->grid(), row, u"编号"_s, u"01"_s));
    leaveRow(w, 0);
    QVERIFY(!Messages::shown().isEmpty());
    // Compared up to the opening quotation mark, after which the name of the type holding the code
    // follows.
    QVERIFY2(Messages::lastText().startsWith(u"已有编号为 01 的卡类型“"_s), qPrintable(Messages::lastText()));
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices where CardType='03'"), u"1"_s);
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices where CardType='01'"), u"1"_s);

    // a code with an apostrophe moves as well
    Messages::clear();
    // The refused row is still being edited at the same index, so the new code replaces the
    // rejected 01.
    QVERIFY(typeInto(w->grid(), row, u"编号"_s, u"O'K"_s));
    leaveRow(w, 0);
    QVERIFY(Messages::shown().isEmpty());
    // The code is bound as a parameter here, so its apostrophe needs no doubling.
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices where CardType=?", {u"O'K"_s}), u"1"_s);
}

// Goes through three outcomes in turn: answered No, refused because pay-ratio rows still use the
// type, and carried out together with the dependent rows.
void TstCardType::deletion()
{
    auto &c = DBConn();
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, PriceType) values ('02','001','保健'),('03','001','保健')");
    c.exec("insert into CardTypes_Item_Rebate (CardType, PriceType) values ('02','保健'),('03','保健')");
    c.exec("insert into CardTypes_JFPaymentRate (CardType, PayMentCode) values ('02','01')");
    c.exec("insert into CardTypes_Item_GiftPayRate (CardType, PriceList, PayRate) values ('03',',001,',0.3)");
    auto *w = openRegister();
    DataGrid *grid = w->grid();

    // No keeps the type
    clickCell(grid, 1, u"名称"_s);
    // Answers are queued before the key press, because the question is raised and answered while
    // the key is being handled.
    Messages::script({Messages::AnsNo});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"是否确认删除此类型？"_s);
    QCOMPARE(grid->rowCount(), 3);

    // pay-ratio rows still name 03: refused, nothing removed
    clickCell(grid, 2, u"名称"_s);
    // Yes is at hand, yet the type stays: consent does not override the pay-ratio rows that name
    // it.
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"卡类型 03 铜卡 正被下列设置使用，不能删除：\n"
                                   "贵宾卡类型明细定义：赠送金额自动支付项目明细定义 1 行\n"
                                   "请先在这些设置中改用其他卡类型或删除它们。"_s);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(one("select count(*) from CardTypes where CardType='03'"), u"1"_s);
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices where CardType='03'"), u"1"_s);
    QCOMPARE(one("select count(*) from CardTypes_Item_Rebate where CardType='03'"), u"1"_s);

    // 02 goes with its item, rule and points rows
    clickCell(grid, 1, u"名称"_s);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(one("select count(*) from CardTypes where CardType='02'"), u"0"_s);
    for (const char *t : {"CardTypes_Item_Prices", "CardTypes_Item_Rebate", "CardTypes_JFPaymentRate"})
        QCOMPARE(one(u"select count(*) from %1 where CardType='02'"_s.arg(QLatin1String(t))), u"0"_s);
    // The one row left belongs to 03, so deleting 02 did not reach into another type.
    QCOMPARE(one("select count(*) from CardTypes_Item_Prices"), u"1"_s);
}

// Follows the stored limit into the panel and back. Options 0, 1 and 2 are no limit, 每日 and 每周; a
// stored first number of 7 also selects option 1.
void TstCardType::limitPanel()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, u"消费次数限制"_s), u"每周 5 次"_s);
    QCOMPARE(grid->textAt(2, u"消费次数限制"_s), u"每日 5 次"_s);

    clickCellButton(grid, 0, u"消费次数限制"_s);
    QVERIFY(w->limitPanel()->isVisible());
    // The grid is disabled while the panel is open, so the row being edited cannot change under
    // it.
    QVERIFY(!grid->isEnabled());
    QVERIFY(w->periodOption(2)->isChecked());
    QCOMPARE(w->countBox()->text(), u"5"_s);
    QTest::mouseClick(w->limitPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(grid->isEnabled());

    clickCellButton(grid, 2, u"消费次数限制"_s);
    QVERIFY(w->periodOption(1)->isChecked());
    QCOMPARE(w->countBox()->text(), u"5"_s);
    QTest::mouseClick(w->limitPanel()->cancelButton(), Qt::LeftButton);

    // an empty cell: no limit and 1; confirming 每日 3 writes "1,3" at once, stamped, shown at once
    clickCellButton(grid, 1, u"消费次数限制"_s);
    QVERIFY(w->periodOption(0)->isChecked());
    QCOMPARE(w->countBox()->text(), u"1"_s);
    clickBox(w->periodOption(1));
    // Emptied first so that the typed 3 does not join the 1 already in the box.
    w->countBox()->clear();
    QTest::keyClicks(w->countBox(), u"3"_s);
    QTest::mouseClick(w->limitPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->limitPanel()->isVisible());
    QVERIFY(grid->isEnabled());
    QCOMPARE(one("select TimesLimit, UserCode, ModiTime is not null from CardTypes where CardType='02'"),
             u"1,3 007 1"_s);
    QCOMPARE(grid->textAt(1, u"消费次数限制"_s), u"每日 3 次"_s);

    // 无限制 writes an empty text whatever the count box holds
    clickCellButton(grid, 0, u"消费次数限制"_s);
    clickBox(w->periodOption(0));
    // setText() puts in a letter without going through the keyboard. With no limit chosen the
    // count is not checked, so OK still succeeds.
    w->countBox()->setText(u"x"_s);
    QTest::mouseClick(w->limitPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->limitPanel()->isVisible());
    // The brackets tell an empty text from null: joining null with text gives null in SQL, and
    // "[]" would not appear.
    QCOMPARE(one("select '[' || TimesLimit || ']' from CardTypes where CardType='01'"), u"[]"_s);
    QCOMPARE(grid->textAt(0, u"消费次数限制"_s), QString());
}

void TstCardType::limitCountRefused_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-2";
    QTest::newRow("fraction") << "2.5";
    QTest::newRow("empty") << "";
}

// A refused count has to leave the panel open, the grid disabled and the stored null untouched.
// The empty case types nothing, so the box stays as clear() left it.
void TstCardType::limitCountRefused()
{
    QFETCH(QString, count);
    auto *w = openRegister();
    clickCellButton(w->grid(), 1, u"消费次数限制"_s);
    clickBox(w->periodOption(1));
    w->countBox()->clear();
    QTest::keyClicks(w->countBox(), count);
    QTest::mouseClick(w->limitPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"次数必须为大于零的整数"_s);
    QCOMPARE(Messages::shown().last().title, u"贵宾卡类型设置"_s);
    QVERIFY(w->limitPanel()->isVisible());
    QVERIFY(!w->grid()->isEnabled());
    QCOMPARE(one("select TimesLimit is null from CardTypes where CardType='02'"), u"1"_s);
}

void TstCardType::rolePanel()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    // The list ",12," yields one name; matching by fragment would add 经理 for role 1.
    QCOMPARE(grid->textAt(0, u"消费次数超出授权"_s), u"前台"_s);
    QCOMPARE(grid->textAt(2, u"消费次数超出授权"_s), u"收银"_s);   // role 99 is unknown

    // ",12," ticks role 12, not role 1
    clickCellButton(grid, 0, u"消费次数超出授权"_s);
    PickListPanel *p = w->rolePanel();
    QVERIFY(p->isVisible());
    QCOMPARE(p->listLabel(0)->text(), u"消费次数超出授权"_s);
    QCOMPARE(ticked(p->list(0)), QStringList{u"12"_s});
    QCOMPARE(p->list(0)->item(0)->text(), u"1  经理"_s);
    // "全选" ticks every role
    clickBox(p->selectAllBox(0));
    QCOMPARE(ticked(p->list(0)).size(), 3);
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    // The ids are joined in list order with a comma at both ends, which lets ",1," be found
    // without hitting 12.
    QCOMPARE(one("select TimesLimitRole, UserCode from CardTypes where CardType='01'"), u",1,3,12, 007"_s);
    QCOMPARE(grid->textAt(0, u"消费次数超出授权"_s), u"经理/收银/前台"_s);

    // a role id that Roles no longer lists is kept after the ticked ones
    clickCellButton(grid, 2, u"消费次数超出授权"_s);
    QCOMPARE(ticked(p->list(0)), QStringList{u"3"_s});
    // tick() sets the list to exactly the codes given, so 3 has to be named again to stay ticked.
    // Role 99 has no entry to tick and comes back from the stored text.
    tick(p->list(0), {u"1"_s, u"3"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(one("select TimesLimitRole from CardTypes where CardType='03'"), u",1,3,99,"_s);
}

// The stored text has a flag before the slash and roles after it: "NoPay/InputRole,3," ticks the
// first input box and role 3.
void TstCardType::inputPanel()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, u"手工录入卡号权限"_s), u"收银、禁止付款消费"_s);
    clickCellButton(grid, 0, u"手工录入卡号权限"_s);
    PickListPanel *p = w->inputPanel();
    QVERIFY(p->isVisible());
    QVERIFY(!grid->isEnabled());
    QVERIFY(!w->smsBox()->isChecked());
    QVERIFY(w->inputRoleBox(0)->isChecked());
    QVERIFY(!w->inputRoleBox(1)->isChecked());
    QVERIFY(!w->inputRoleBox(2)->isChecked());
    QCOMPARE(ticked(p->list(0)), QStringList{u"3"_s});
    // nothing ticked: an empty text, the row stamped (it had no stamp before)
    QCOMPARE(one("select UserCode is null, ModiTime is null from CardTypes where CardType='01'"), u"1 1"_s);
    clickBox(w->inputRoleBox(0));
    // An empty set unticks everything, which removes role 3.
    tick(p->list(0), {});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(grid->isEnabled());
    QCOMPARE(one("select '[' || InputCardNoRole || ']', UserCode, ModiTime is not null from CardTypes "
                 "where CardType='01'"), u"[] 007 1"_s);
    QCOMPARE(grid->textAt(0, u"手工录入卡号权限"_s), QString());

    // text-message verification and role 3
    clickCellButton(grid, 1, u"手工录入卡号权限"_s);
    QVERIFY(ticked(p->list(0)).isEmpty());
    clickBox(w->smsBox());
    tick(p->list(0), {u"3"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(one("select InputCardNoRole from CardTypes where CardType='02'"), u"SMS/InputRole,3,"_s);
    // The text-message flag is shown ahead of the roles, whereas the NoPay wording of row 0 came
    // after them.
    QCOMPARE(grid->textAt(1, u"手工录入卡号权限"_s), u"短信、收银"_s);
}

void TstCardType::failedPanelWriteKeepsThePanel()
{
    auto *w = openRegister();
    // another station changes the limit meanwhile: the write is refused with its text
    DBConn().exec("update CardTypes set TimesLimit='3,9' where CardType='02'");
    // The window read a null limit before the update, so its picture of the row is out of date
    // when OK writes.
    clickCellButton(w->grid(), 1, u"消费次数限制"_s);
    clickBox(w->periodOption(2));
    QTest::mouseClick(w->limitPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), Recordset::conflictText());
    QVERIFY(w->limitPanel()->isVisible());
    QCOMPARE(one("select TimesLimit from CardTypes where CardType='02'"), u"3,9"_s);
    QTest::mouseClick(w->limitPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(w->grid()->isEnabled());
}

// Records which window the button asks for and what g().FormParam holds at that moment, without
// needing the real detail window.
void TstCardType::detailButton()
{
    // The doubled apostrophe is SQL for a single one. The row goes in before the register opens so
    // that the grid reads it.
    DBConn().exec("insert into CardTypes (CardType, CardName) values ('O''K','撇号卡')");
    QStringList opened;
    QVariant param;
    intercept([&](const QString &cls, Windows::Mode mode) {
        opened << cls;
        param = g().FormParam;
        return mode == Windows::Modal;
    });
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    clickCellButton(grid, 1, u"明细定义"_s);
    QCOMPARE(opened, QStringList{u"frmCard_Type_Detail"_s});
    QCOMPARE(param.toString(), u"02"_s);
    // Looked up by code, since the position of the added type among the others is not assumed.
    clickCellButton(grid, rowOf(u"编号"_s, u"O'K"_s), u"明细定义"_s);
    QCOMPARE(param.toString(), u"O'K"_s);
    // a row without a code opens nothing, and neither do the panels
    opened.clear();
    clickCellButton(grid, grid->rowCount(), u"明细定义"_s);
    clickCellButton(grid, grid->rowCount(), u"消费次数限制"_s);
    QVERIFY(opened.isEmpty());
    QVERIFY(!w->limitPanel()->isVisible());
}

// The class with Q_OBJECT lives in this source file, so its generated meta-object code has to be
// included below; without it the program does not link.
QB_TEST_MAIN(TstCardType)
#include "tst_cardtype.moc"
