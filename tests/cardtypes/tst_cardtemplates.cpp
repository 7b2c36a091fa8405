/*
 * Checks the templates for card top-ups and points exchanges, the items attached to them, and the
 * rules that refuse a bad entry. Apart from the direct calls of TemplateItems::check, the tests
 * open a window, act on it with simulated clicks and keys, and compare the last message and the
 * stored rows. init() seeds one filled template and one whose amounts are null; tests find them in
 * the grid by name. An items window learns its template from g().FormParam, which must be set
 * before it is constructed.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardtypes/CardTypesWindows.h"
#include "cardtypes/TemplateItems.h"
#include "cardtypes/frmCard_AC_Template.h"
#include "cardtypes/frmCard_AC_Template_Price.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include <tuple>
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;
using TemplateItems::Kind;

// The top-up and points-exchange templates and the items they grant.
class TstCardTemplates : public QObject, public WindowTest<frmCard_AC_Template> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardTypesWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void itemChecks_data();
    void itemChecks();
    void picker();
    void pickerRefusals();
    void fillsAndUpgradeType();
    void offersThatPayOut_data();
    void offersThatPayOut();
    void cashierSetting();
    void deleteTemplate();
    void itemsButton();
    void topUpItems();
    void pointsExchangeItems();
    void pointsExchangeTemplate();

private:
    static QStringList rows(const QString &sql, const QVariantList &params = {}) { return TestDb::rows(sql, params); }
    // Clicks near the left edge, where the indicator sits. A check box or radio button reacts on
    // its indicator and text, so a click in the middle of a wide one could miss.
    static void clickBox(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Sends real key strokes after clearing, so validators and textEdited handlers run as they do
    // for a user; setText() would pass them by.
    static void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    // Home goes to the first entry, then index steps down: index 1 is the second entry. Keys raise
    // the signals of a user's choice, which setCurrentIndex() does not do in full. An index past
    // the end stops at the last entry.
    static void choose(QComboBox *box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    // FormParam is set before the window is constructed, since the window takes its template ID
    // from there. The returned pointer is owned by m_items and is valid until the next openItems()
    // or init().
    template <class X> X *openItems(qint64 id)
    {
        g().FormParam = id;
        auto *x = new X;
        m_items.reset(x);
        verifyExposed(x);
        x->activateWindow();
        return x;
    }
    // Holds the items window opened last; resetting it deletes the one before.
    std::unique_ptr<QWidget> m_items;
};

void TstCardTemplates::init()
{
    // Deletes an items window left by the previous test before the base class prepares the next
    // one.
    m_items.reset();
    WindowTest::init(u"007"_s);
    windowSize = QSize(1100, 500);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡'),('03','铜卡'),('04','钻卡')");
    c.exec("insert into Prices (PriceID, PriceName) values ('001','足浴'),('002','按摩')");
    // Template 1 stores its card types as ",02,,01,", with an empty piece between the codes that
    // the picker has to cope with. Template 2 has null in every amount, which the filling of empty
    // amounts and the zero-price rules need.
    c.exec("insert into Card_AC_Template (Tno, TempLate_Name, Sell_Price, Gain_Money, Gain_GiftMoney, Gain_JF, "
           "SetValidity, SetCardType, Apply_CardType) values (1,'充500送50',500,500,50,0,12,'02',',02,,01,'),"
           "(2,'空模板',null,null,null,null,null,null,null)");
}

// Each row is one entry of the item panel and the refusal expected for it; an empty message means
// accepted. Unit -1 is "no unit chosen" and period 0 "no limit per period", so a row sets just the
// fields its rule looks at.
void TstCardTemplates::itemChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    // The kinds travel as int because the column is declared as int; itemChecks() casts them back.
    const int T = int(Kind::TopUp), P = int(Kind::PointsExchange);
    QTest::newRow("quantity 0") << T << "0" << "10" << "" << "" << -1 << 0 << "" << "数量应大于零！";
    QTest::newRow("price empty") << T << "1" << "" << "" << "" << -1 << 0 << "" << "标准单价不可以为空或小于零！";
    QTest::newRow("book text") << T << "1" << "10" << "abc" << "" << -1 << 0 << "" << "帐面金额必须为数字格式！";
    QTest::newRow("book negative") << T << "1" << "10" << "-1" << "" << -1 << 0 << "" << "帐面金额必须大于0！";
    // Zero is the lowest book amount taken, here and for the exchange below; the two kinds differ
    // in the wording for a negative one.
    QTest::newRow("book 0 accepted") << T << "1" << "10" << "0" << "" << -1 << 0 << "" << "";
    // A unit is chosen in this row and the next two, so the refusal can come from the count alone
    // and not from a missing unit.
    QTest::newRow("expiry text") << T << "1" << "10" << "" << "x" << 1 << 0 << "" << "有效期必须为数字格式！";
    QTest::newRow("expiry 0") << T << "1" << "10" << "" << "0" << 1 << 0 << "" << "有效期必须大于0！";
    QTest::newRow("expiry 1.5") << T << "1" << "10" << "" << "1.5" << 1 << 0 << "" << "有效期必须为整数！";
    // The reverse case: a good count of 3, but nothing says 3 of what.
    QTest::newRow("expiry without unit") << T << "1" << "10" << "" << "3" << -1 << 0 << "" << "请选择有效期单位！";
    QTest::newRow("period count 0") << T << "1" << "10" << "" << "" << -1 << 2 << "0" << "次数必须为大于零的整数";
    QTest::newRow("exchange book negative") << P << "1" << "10" << "-1" << "" << -1 << 0 << "" << "帐面金额不可以小于零！";
    QTest::newRow("exchange book text") << P << "1" << "10" << "abc" << "" << -1 << 0 << "" << "帐面金额必须为数字格式！";
    QTest::newRow("exchange book 0") << P << "1" << "10" << "0" << "" << -1 << 0 << "" << "";
    // the amounts as their columns hold them, named by their boxes
    QTest::newRow("quantity finer than its column") << T << "0.00001" << "10" << "" << "" << -1 << 0 << ""
                                                    << "数量最多只能有2位小数，请重输！";
    // 0.001 is above zero, so it gets past the "greater than zero" rule and is refused for its
    // third decimal place.
    QTest::newRow("exchange quantity finer") << P << "0.001" << "10" << "" << "" << -1 << 0 << ""
                                             << "数量最多只能有2位小数，请重输！";
    QTest::newRow("price finer than a fen") << T << "1" << "10.001" << "" << "" << -1 << 0 << ""
                                            << "标准单价最多只能有2位小数，请重输！";
    // 1e308 is still a finite double, so it parses as a number and must be caught by its size. The
    // twenty nines in the next two rows do the same for price and book amount.
    QTest::newRow("exchange quantity 1e308") << P << "1e308" << "10" << "" << "" << -1 << 0 << "" << "数量的数值过大，请重输！";
    QTest::newRow("price beyond its column") << T << "1" << "99999999999999999999" << "" << "" << -1 << 0 << ""
                                             << "标准单价的数值过大，请重输！";
    QTest::newRow("exchange book beyond its column") << P << "1" << "10" << "99999999999999999999" << "" << -1 << 0 << ""
                                                     << "帐面金额的数值过大，请重输！";
}

// Builds an Input from the data row and calls the check directly, with no window in between.
void TstCardTemplates::itemChecks()
{
    QFETCH(int, kind);
    TemplateItems::Input in;
    // Marks an item as chosen, so a missing item cannot be what refuses the row.
    in.itemChosen = true;
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, book);
    QFETCH(QString, expiry);
    QFETCH(int, unit);
    QFETCH(int, period);
    QFETCH(QString, count);
    QFETCH(QString, message);
    in.quantity = quantity;
    in.price = price;
    in.book = book;
    in.expiryCount = expiry;
    in.expiryUnit = unit;
    in.period = period;
    in.periodCount = count;
    // The result is empty when the input is accepted. That is turned into an empty string, which
    // compares equal to the empty message of the data row.
    const Check r = TemplateItems::check(Kind(kind), in);
    QCOMPARE(r ? r->message : QString(), message);
}

void TstCardTemplates::picker()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    QCOMPARE(w->windowTitle(), u"定义贵宾卡充值模板"_s);
    const int row = rowOf(u"模板名称"_s, u"充500送50"_s);
    clickCellButton(grid, row, u"适用卡类型"_s);
    PickListPanel *p = w->picker();
    QVERIFY(p->isVisible());
    QVERIFY(!grid->isEnabled());
    // The stored codes lead in their stored order, 02 then 01, and the types not stored follow.
    // Reading the list by position therefore depends on the template.
    QCOMPARE(p->codes(0), (QStringList{u"02"_s, u"01"_s, u"03"_s, u"04"_s}));
    QCOMPARE(p->list(0)->item(0)->text(), u"银卡"_s);
    QCOMPARE(ticked(p->list(0)), (QStringList{u"02"_s, u"01"_s}));
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(grid->isEnabled());
    // OK with the ticks untouched still rewrites the text: ",02,,01," becomes ",02,01,", without
    // the empty piece. The row gets the operator and a time as well.
    QCOMPARE(rows("select Apply_CardType, UserCode, ModiTime is not null from Card_AC_Template where Tno=1"),
             QStringList{u",02,01, 007 1"_s});
    // nothing ticked: an empty text
    clickCellButton(grid, row, u"适用卡类型"_s);
    tick(p->list(0), {});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    // The brackets tell an empty text from null: in SQL, joining null to a text gives null, and
    // "[]" would not appear.
    QCOMPARE(rows("select '[' || Apply_CardType || ']' from Card_AC_Template where Tno=1"), QStringList{u"[]"_s});
    // a type code that no longer names a type is kept after the ticked ones
    DBConn().exec("update Card_AC_Template set Apply_CardType=',09,03,' where Tno=2");
    const int other = rowOf(u"模板名称"_s, u"空模板"_s);
    // The row was changed behind the grid's back, so the grid has to read it again before the
    // picker opens on it.
    grid->requery();
    clickCellButton(grid, other, u"适用卡类型"_s);
    // 09 names no card type, so it has no line to tick and shows up again just in the text written
    // below.
    QCOMPARE(ticked(p->list(0)), QStringList{u"03"_s});
    tick(p->list(0), {u"03"_s, u"04"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(rows("select Apply_CardType from Card_AC_Template where Tno=2"), QStringList{u",03,04,09,"_s});
    // a row not yet written ignores both buttons
    clickCellButton(grid, grid->rowCount(), u"适用卡类型"_s);
    // rowCount() is the index just past the stored rows, the line for a new record.
    QVERIFY(!p->isVisible());
}

void TstCardTemplates::pickerRefusals()
{
    auto &c = DBConn();
    // Seventy more types with three-character codes. With all 74 ticked the text takes 70 x 4 + 4
    // x 3 + 1 = 293 characters, beyond the 200 that the message names.
    for (int i = 10; i < 80; ++i)
        c.exec("insert into CardTypes (CardType, CardName) values (?,?)", {u"T%1"_s.arg(i), u"类型%1"_s.arg(i)});
    auto *w = open();
    const int row = rowOf(u"模板名称"_s, u"充500送50"_s);
    clickCellButton(w->grid(), row, u"适用卡类型"_s);
    tick(w->picker()->list(0), w->picker()->codes(0));
    QTest::mouseClick(w->picker()->okButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"200"_s));
    QVERIFY(w->picker()->isVisible());
    // The refused text was not written, not even shortened: the seeded value stands with its
    // doubled comma.
    QCOMPARE(rows("select Apply_CardType from Card_AC_Template where Tno=1"), QStringList{u",02,,01,"_s});
    // a failed write: the database's text, the panel stays open
    c.exec("update Card_AC_Template set UserCode='x' where Tno=1");   // another station's edit meanwhile
    // The window still holds the row as read before that update. Its write must find the
    // difference and report a conflict instead of overwriting the other edit.
    tick(w->picker()->list(0), {u"03"_s});
    QTest::mouseClick(w->picker()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), Recordset::conflictText());
    QVERIFY(w->picker()->isVisible());
    QCOMPARE(rows("select Apply_CardType from Card_AC_Template where Tno=1"), QStringList{u",02,,01,"_s});
}

void TstCardTemplates::fillsAndUpgradeType()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    // The first choice stands for "no upgrade". Picking it below stores null, not an empty code.
    QCOMPARE(offered(grid, u"升级卡类型"_s).first(), u"(无)"_s);
    const int row = rowOf(u"模板名称"_s, u"充500送50"_s);
    QCOMPARE(grid->textAt(row, u"升级卡类型"_s), u"银卡"_s);
    QVERIFY(chooseIn(grid, row, u"升级卡类型"_s, u"(无)"_s));
    QCOMPARE(rows("select SetCardType is null, UserCode from Card_AC_Template where Tno=1"), QStringList{u"1 007"_s});
    // a row with empty amounts gets 0 in all five on any edit, and the stamp
    const int empty = rowOf(u"模板名称"_s, u"空模板"_s);
    QVERIFY(typeInto(grid, empty, u"序号"_s, u"5"_s));
    // Going to another row is what makes the grid write the edited one, so the database is read
    // after this click.
    clickCell(grid, row, u"模板名称"_s);
    // Looked up by name, because the edit has just changed Tno from 2 to 5.
    QCOMPARE(rows("select Tno, Sell_Price, Gain_Money, Gain_GiftMoney, Gain_JF, SetValidity, UserCode, "
                  "ModiTime is not null from Card_AC_Template where TempLate_Name='空模板'"),
             QStringList{u"5 0 0 0 0 0 007 1"_s});
    // a top-up sold below nothing, or a fraction of a month, is refused in the column's name, nothing stored
    for (const auto &[column, typed, told] : {std::tuple{u"售价"_s, u"-50"_s, u"售价不能为负数，请重输！"_s},
                                             {u"有效期延长月数"_s, u"1.5"_s, u"有效期延长月数应为整数，请重输！"_s}}) {
        // Clears the earlier messages, so lastText() can be about this entry alone.
        Messages::clear();
        // The return value is left unchecked, as this entry is meant to be refused.
        typeInto(grid, empty, column, typed);
        QCOMPARE(Messages::lastText(), told);
        // Leaves the row, which would write a value that had slipped through; the query then still
        // has to find zeros.
        clickCell(grid, row, u"模板名称"_s);
        QCOMPARE(rows("select Sell_Price, SetValidity from Card_AC_Template where TempLate_Name='空模板'"),
                 QStringList{u"0 0"_s});
    }
    // an apostrophe in a name
    QVERIFY(typeInto(grid, empty, u"模板名称"_s, u"O'Neil"_s));
    clickCell(grid, row, u"模板名称"_s);
    // The name is bound as a parameter, so its apostrophe cannot end the SQL text.
    QCOMPARE(rows("select count(*) from Card_AC_Template where TempLate_Name=?", {u"O'Neil"_s}), QStringList{u"1"_s});
}

// A template that credits money or points is never free: its price (使用积分 of an exchange) above zero
// while it credits anything, typed to the fen; a zero there is taken while it credits nothing.
void TstCardTemplates::offersThatPayOut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");      // the template typed into
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    const int T = int(Kind::TopUp), P = int(Kind::PointsExchange);
    // This template credits 500 and 50, so its price may not fall to zero. An emptied price in the
    // next row counts as zero and gets the same refusal.
    QTest::newRow("price 0 of a top-up that credits") << T << "充500送50" << "售价" << "Sell_Price" << "0"
                                                      << "售价必须大于零，请重输！";
    QTest::newRow("price emptied") << T << "充500送50" << "售价" << "Sell_Price" << "" << "售价必须大于零，请重输！";
    // 499.999 is above zero and is refused for its third decimal, not rounded to 500.
    QTest::newRow("price finer than a fen") << T << "充500送50" << "售价" << "Sell_Price" << "499.999"
                                            << "售价最多只能有2位小数，请重输！";
    // The seeded price is null and counts as zero. The same rule is met from the other side: the
    // credit is refused, and the message sends the user to the price first.
    QTest::newRow("money credited by a free top-up") << T << "空模板" << "获取金额" << "Gain_Money" << "1000"
                                                     << "售价为零时获取金额不能大于零，请先输入售价！";
    QTest::newRow("points credited by a free top-up") << T << "空模板" << "赠送积分" << "Gain_JF" << "100"
                                                      << "售价为零时赠送积分不能大于零，请先输入售价！";
    // Nothing is credited here, so a price of 0 is accepted and stored in place of null.
    QTest::newRow("a free top-up that credits nothing") << T << "空模板" << "售价" << "Sell_Price" << "0" << "";
    QTest::newRow("credit of a priced top-up") << T << "充500送50" << "赠送金额" << "Gain_GiftMoney" << "80" << "";
    // The exchange follows the same rules with 使用积分 as its price: 100 points pay 10, so the points
    // cannot be set to 0.
    QTest::newRow("points 0 of an exchange that pays") << P << "100分换10元" << "使用积分" << "UseJiFen" << "0"
                                                       << "使用积分必须大于零，请重输！";
    QTest::newRow("points finer") << P << "100分换10元" << "使用积分" << "UseJiFen" << "0.001"
                                  << "使用积分最多只能有2位小数，请重输！";
    QTest::newRow("money paid for no points") << P << "未定" << "获取金额" << "GainMoney" << "10"
                                              << "使用积分为零时获取金额不能大于零，请先输入使用积分！";
    QTest::newRow("points of an exchange") << P << "100分换10元" << "使用积分" << "UseJiFen" << "200" << "";
}

// Types one value into one cell, leaves the row, then compares the message and the stored field
// with the data row.
void TstCardTemplates::offersThatPayOut()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    DBConn().exec("insert into Card_JFExchange_Template (TemplateName, UseJiFen, GainMoney, GainGiftMoney) "
                  "values ('100分换10元',100,10,0),('未定',0,0,0)");
    // The two branches have to meet in one pointer type, so the rest of the test drives either
    // window through the same interface.
    auto *win = Kind(kind) == Kind::TopUp ? open() : open<frmCard_JFExchange_Template>();
    DataGrid *grid = win->grid();
    const QString table = Kind(kind) == Kind::TopUp ? u"Card_AC_Template"_s : u"Card_JFExchange_Template"_s;
    // The name column is called TempLate_Name in one table and TemplateName in the other. Taking
    // it from the grid's own column lets one query serve both.
    const QString select = u"select %1 from %2 where %3=?"_s.arg(field, table, grid->column(u"模板名称"_s).field);
    // Read before typing, as the value that must still be there after a refusal.
    const QStringList before = rows(select, {name});
    const int row = rowOf(u"模板名称"_s, name);
    Messages::clear();
    typeInto(grid, row, column, typed);
    // Clicks some other row so that the edit is written: row 1 when the edited row is row 0,
    // otherwise row 0.
    clickCell(grid, row == 0 ? 1 : 0, u"模板名称"_s);
    QCOMPARE(Messages::lastText(), refusal);
    // An accepted value is compared as text, so the data rows must spell it as the database gives
    // it back: "80", not "80.00".
    QCOMPARE(rows(select, {name}), refusal.isEmpty() ? QStringList{typed} : before);
}

void TstCardTemplates::cashierSetting()
{
    auto *w = open();
    QVERIFY(!w->downgradeBox()->isChecked());
    const QString sql = u"select Item_Value from System_Setup where Main_Item=? and Sub_Item=?"_s;
    // The key comes from the window class itself, so the test reads the same setup row that the
    // window writes.
    const QVariantList key{frmCard_AC_Template::downgradeMain(), frmCard_AC_Template::downgradeSub()};
    QCOMPARE(rows(sql, key), QStringList{u"否"_s});
    // The setting is stored by the click itself; there is no separate save step.
    clickBox(w->downgradeBox());
    QCOMPARE(rows(sql, key), QStringList{u"是"_s});
    clickBox(w->downgradeBox());
    QCOMPARE(rows(sql, key), QStringList{u"否"_s});
    DBConn().exec("update System_Setup set Item_Value='是'");
    // A new window is needed to show that the box takes its state from the stored setting when it
    // opens.
    w = open();
    QVERIFY(w->downgradeBox()->isChecked());
}

void TstCardTemplates::deleteTemplate()
{
    auto &c = DBConn();
    const qint64 id = rows("select ID from Card_AC_Template where Tno=1").value(0).toLongLong();
    // Two items under the template, so the test can see whether a delete takes them along or
    // leaves them.
    c.exec("insert into Card_AC_Template_Prices (SourceID, PriceType, PriceID) values (?,'保健','001'),(?,'保健','002')",
           {id, id});
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(u"模板名称"_s, u"充500送50"_s);
    clickCell(grid, row, u"模板名称"_s);
    // The answer has to be queued before the key press, because the question is asked and answered
    // while keyClick() runs.
    Messages::script({Messages::AnsNo});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"是否真的要删除该模板记录？"_s);
    QCOMPARE(rows("select count(*) from Card_AC_Template_Prices"), QStringList{u"2"_s});
    // a failing delete of the template removes neither
    c.exec("create trigger KeepTemplates before delete on Card_AC_Template begin select raise(abort, 'kept'); end");
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QVERIFY(Messages::lastText().contains(u"kept"_s));
    // Items and template must go together or stay together: with the template's delete aborted,
    // both items have to be there still.
    QCOMPARE(rows("select count(*) from Card_AC_Template_Prices"), QStringList{u"2"_s});
    QCOMPARE(rows("select count(*) from Card_AC_Template"), QStringList{u"2"_s});
    // With the trigger gone the same key deletes the row, so the failure left the grid on the
    // template and usable.
    c.exec("drop trigger KeepTemplates");
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(rows("select count(*) from Card_AC_Template_Prices"), QStringList{u"0"_s});
    QCOMPARE(rows("select TempLate_Name from Card_AC_Template"), QStringList{u"空模板"_s});
}

void TstCardTemplates::itemsButton()
{
    QStringList opened;
    QVariant param;
    // Records the class asked for, and the parameter at that moment: FormParam is global and could
    // hold something else later.
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls;
        param = g().FormParam;
        return true;
    });
    auto *w = open();
    const int row = rowOf(u"模板名称"_s, u"充500送50"_s);
    clickCellButton(w->grid(), row, u"(划卡/赠送)项目"_s);
    QCOMPARE(opened, QStringList{u"frmCard_AC_Template_Price"_s});
    // The type is checked besides the value, since the ID is handed over as a 64-bit integer, just
    // as openItems() does it.
    QCOMPARE(param.typeId(), QMetaType::LongLong);
    QCOMPARE(param.toString(), rows("select ID from Card_AC_Template where Tno=1").value(0));
    opened.clear();
    // On the line for a new record there is no template ID to hand over, so no window is asked
    // for.
    clickCellButton(w->grid(), w->grid()->rowCount(), u"(划卡/赠送)项目"_s);
    QVERIFY(opened.isEmpty());
}

void TstCardTemplates::topUpItems()
{
    const qint64 id = rows("select ID from Card_AC_Template where Tno=1").value(0).toLongLong();
    auto *w = openItems<frmCard_AC_Template_Price>(id);
    QCOMPARE(w->windowTitle(), u"定义充值模板赠送项目"_s);
    QCOMPARE(w->titleLabel()->text(), u"充500送50----充值模板赠送项目"_s);
    QCOMPARE(w->categoryBox()->count(), 1);   // no beauty tables
    w->toolButton(u"Add"_s)->click();
    QVERIFY(w->panel()->isVisible());
    // While the panel is open, grid and category are locked, so the row or category being edited
    // cannot change under it. Both open up again when the panel closes.
    QVERIFY(!w->grid()->isEnabled());
    QVERIFY(!w->categoryBox()->isEnabled());
    choose(w->itemBox(), 1);
    type(w->quantityBox(), u"2"_s);
    type(w->priceBox(), u"88"_s);
    // Everything else on the panel is valid, so the refusal below is due to the fraction alone.
    type(w->expiryBox(), u"1.5"_s);
    choose(w->expiryUnitBox(), 1);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"有效期必须为整数！"_s);
    QCOMPARE(Messages::shown().last().title, u"定义充值模板赠送项目"_s);
    QVERIFY(w->panel()->isVisible());
    // Just the expiry is typed again; item, quantity and price must have survived the refusal to
    // be saved below.
    type(w->expiryBox(), u"3"_s);
    clickBox(w->periodOption(2));
    type(w->periodCountBox(), u"2"_s);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->panel()->isVisible());
    QVERIFY(w->categoryBox()->isEnabled());
    // Expiry and period are each stored as "choice,count". The second unit with a count of 3 gives
    // "2,3", shown as 3月; period option 2 with a count of 2 gives "2,2", shown as 每周 2 次. The book
    // amount was left empty and is stored as null.
    QCOMPARE(rows("select SourceID, PriceType, PriceID, ItemNum, ItemMoney, AccountMoney, FreeBL, ExpireDate, "
                  "TimesLimit from Card_AC_Template_Prices"),
             QStringList{u"%1 保健 002 2 88 null 0 2,3 2,2"_s.arg(id)});
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, u"项目"_s), u"按摩"_s);
    QCOMPARE(grid->textAt(0, u"有效期"_s), u"3月"_s);
    QCOMPARE(grid->textAt(0, u"使用周期"_s), u"每周 2 次"_s);
    // edited: the panel shows the row; 无限制 and an empty count clear both texts
    w->toolButton(u"Edit"_s)->click();
    QCOMPARE(w->itemBox()->currentText(), u"002  按摩"_s);
    QCOMPARE(w->expiryBox()->text(), u"3"_s);
    QCOMPARE(w->expiryUnitBox()->currentText(), u"月"_s);
    QVERIFY(w->periodOption(2)->isChecked());
    // Emptying the count is enough to drop the expiry; the unit stays chosen in its box.
    w->expiryBox()->clear();
    clickBox(w->periodOption(0));
    type(w->bookBox(), u"50"_s);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    // "[]" shows that both texts are empty and not null, and the count of 1 that the edit changed
    // the row instead of adding one.
    QCOMPARE(rows("select count(*), AccountMoney, '[' || ExpireDate || TimesLimit || ']' from Card_AC_Template_Prices"),
             QStringList{u"1 50 []"_s});
    QCOMPARE(grid->textAt(0, u"使用周期"_s), QString());
    // deleted after the question
    Messages::script({Messages::AnsYes});
    w->toolButton(u"Del"_s)->click();
    QCOMPARE(Messages::lastText(), u"是否要删除该记录？"_s);
    // The answer Yes was queued before the click, so the row is gone by the time this is read.
    QCOMPARE(grid->rowCount(), 0);
}

void TstCardTemplates::pointsExchangeItems()
{
    auto &c = DBConn();
    c.exec("insert into Card_JFExchange_Template (TemplateName, UseJiFen, GainMoney, GainGiftMoney) values "
           "('100分',100,0,0),('200分',200,0,0)");
    const QStringList ids = rows("select ID from Card_JFExchange_Template order by ID");
    // A prepaid item, FreeBL 0, that the entries below are measured against.
    c.exec("insert into Card_JFExchange_Template_Prices (SourceID, PriceType, PriceID, FreeBL, ItemNum, ItemMoney) "
           "values (?,'保健','001',0,1,50)", {ids.at(0).toLongLong()});
    auto *w = openItems<frmCard_JFExchange_Template_Price>(ids.at(0).toLongLong());
    QCOMPARE(w->windowTitle(), u"贵宾卡积分兑换划卡/赠送项目"_s);
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, u"项目"_s), u"足浴"_s);
    // the prepaid item this template holds: refused
    w->toolButton(u"Add"_s)->click();
    // Entry 0 is item 001, which the template holds already. The price typed is 60 and not the
    // stored 50, so it is the item that makes the duplicate.
    choose(w->itemBox(), 0);
    type(w->quantityBox(), u"1"_s);
    type(w->priceBox(), u"60"_s);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"已存在相同项目的记录，不允许重复！"_s);
    QVERIFY(w->panel()->isVisible());
    // as a gift it is accepted, with the template, 保健, the operator and the server's time
    clickBox(w->giftBox());
    // The gift tick has lifted the duplicate refusal, so the next rule is reached: a book amount
    // that is no number.
    type(w->bookBox(), u"abc"_s);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"帐面金额必须为数字格式！"_s);
    w->bookBox()->clear();
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->panel()->isVisible());
    // FreeBL=1 picks out the gift row. It has the same item as the prepaid one, so gift and
    // prepaid are told apart when duplicates are looked for.
    QCOMPARE(rows("select SourceID, PriceType, PriceID, FreeBL, ItemNum, ItemMoney, AccountMoney, UserCode, "
                  "ModiTime is not null from Card_JFExchange_Template_Prices where FreeBL=1"),
             QStringList{ids.at(0) + u" 保健 001 1 1 60 null 007 1"_s});
    QCOMPARE(grid->rowCount(), 2);
    // the row edited and saved unchanged is accepted
    clickCell(grid, 0, u"项目"_s);
    // Saving an unchanged row must not count the row as a duplicate of itself.
    w->toolButton(u"Edit"_s)->click();
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->panel()->isVisible());
    w->toolButton(u"Quit"_s)->click();
    QVERIFY(!w->isVisible());

    // the same item in another template is accepted
    w = openItems<frmCard_JFExchange_Template_Price>(ids.at(1).toLongLong());
    // The other template's two rows are not listed: the window shows the items of the ID it was
    // given.
    QCOMPARE(w->grid()->rowCount(), 0);
    w->toolButton(u"Add"_s)->click();
    choose(w->itemBox(), 0);
    type(w->quantityBox(), u"2"_s);
    type(w->priceBox(), u"50"_s);
    // A book amount of 0 is accepted in the panel too, in line with the data rows of itemChecks().
    type(w->bookBox(), u"0"_s);
    QTest::mouseClick(w->panel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->panel()->isVisible());
    QCOMPARE(rows("select count(*) from Card_JFExchange_Template_Prices where SourceID=?", {ids.at(1).toLongLong()}),
             QStringList{u"1"_s});
}

void TstCardTemplates::pointsExchangeTemplate()
{
    auto &c = DBConn();
    // The types are stored as 03 before 01, so the ticked list below also shows that the stored
    // order is kept.
    c.exec("insert into Card_JFExchange_Template (TemplateName, UseJiFen, GainMoney, GainGiftMoney, ApplyCardType) "
           "values ('100分',100,0,0,',03,01,')");
    const qint64 id = rows("select ID from Card_JFExchange_Template").value(0).toLongLong();
    c.exec("insert into Card_JFExchange_Template_Prices (SourceID, PriceType, PriceID) values (?,'保健','001')", {id});
    auto *w = open<frmCard_JFExchange_Template>();
    QCOMPARE(w->windowTitle(), u"定义贵宾卡积分兑换模板"_s);
    // This window has no such box, so the accessor returns null and callers must test it before
    // use.
    QVERIFY(!w->downgradeBox());
    DataGrid *grid = w->grid();
    // An index of -1 means the column does not exist: an exchange template has no upgrade type.
    QCOMPARE(grid->columnIndex(u"升级卡类型"_s), -1);
    clickCellButton(grid, 0, u"适用卡类型"_s);
    QCOMPARE(ticked(w->picker()->list(0)), (QStringList{u"03"_s, u"01"_s}));
    tick(w->picker()->list(0), {});
    QTest::mouseClick(w->picker()->okButton(), Qt::LeftButton);
    // Unticking everything stores an empty text here too, in a column with another name,
    // ApplyCardType.
    QCOMPARE(rows("select '[' || ApplyCardType || ']' from Card_JFExchange_Template"), QStringList{u"[]"_s});
    // a new row with only a name
    QVERIFY(typeInto(grid, 1, u"模板名称"_s, u"300分"_s));
    // Row 1 was the line for a new record, as one template is stored. Leaving it inserts the
    // record.
    clickCell(grid, 0, u"模板名称"_s);
    // The amounts left blank are stored as 0, and the new row has the operator and a time, as an
    // edited top-up template does.
    QCOMPARE(rows("select UseJiFen, GainMoney, GainGiftMoney, UserCode, ModiTime is not null from "
                  "Card_JFExchange_Template where TemplateName='300分'"),
             QStringList{u"0 0 0 007 1"_s});
    // deleting with Yes removes the template's items too
    clickCell(grid, 0, u"模板名称"_s);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    // The deleted template owned the single item. The template added above stays, so the delete
    // took just the current row.
    QCOMPARE(rows("select count(*) from Card_JFExchange_Template_Prices"), QStringList{u"0"_s});
    QCOMPARE(rows("select TemplateName from Card_JFExchange_Template"), QStringList{u"300分"_s});
}

QB_TEST_MAIN(TstCardTemplates)
#include "tst_cardtemplates.moc"
