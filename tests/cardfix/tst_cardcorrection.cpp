/*
 * Drives the card correction window through its own widgets and judges it by the messages shown
 * and by the rows left in the card, item and ledger tables. The seed in init() gives one card with
 * amounts, an end day and items, and one with zeros and no end day. A test hands the card number
 * over in g().FormParam, opens the window, edits, queues the answers and only then clicks, since
 * the click runs the questions. The "meanwhile" tests write to the tables directly between load
 * and save, so that the window's loaded values and the stored ones differ.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardfix/CardFixWindows.h"
#include "cardfix/frmCard_CMEdit.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card correction editor: the card's values with their ledger row, and its items.
class TstCardCorrection : public QObject, public WindowTest<frmCard_CMEdit> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardFixWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void moneyGiftAndPoints();
    void refusedTexts_data();
    void refusedTexts();
    void failingLedgerKeepsTheCard();
    void changedMeanwhile_data();
    void changedMeanwhile();
    void validityAndNoEndDay();
    void unknownCard();
    void itemCounts_data();
    void itemCounts();
    void newItemAndDuplicate();
    void itemPanelFocusAndTabOrder();
    void itemDeletion();
    void itemChangedMeanwhile_data();
    void itemChangedMeanwhile();

private:
    // The card number travels in the global FormParam, so it has to be set before open() builds
    // the window that reads it.
    frmCard_CMEdit *openOn(const QString &cardNo)
    {
        g().FormParam = cardNo;
        return open();
    }
    // Replaces a box's text by key events, so key filters see each character; setText() would
    // bypass them. An empty text leaves the box blank.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // The separate Delete matters for an empty text: keyClicks() then sends nothing, and the
        // old value would stay selected but present.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void saveCard() { QTest::mouseClick(w->saveButton(), Qt::LeftButton); }
    // Picks the question texts out of all recorded messages, in the order shown, so a test can
    // compare the dialogue without the closing notice.
    QStringList questions() const
    {
        QStringList out;
        for (const Messages::Shown &m : Messages::shown())
            if (m.icon == Messages::Question)
                out << m.text;
        return out;
    }
    void openItemPanel(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // Money/gift/points of card 8001, whatever card the window is open on. %g drops trailing
    // zeros, so the seeded row reads "100/50/10".
    static QStringList card() { return TestDb::rows(u"select printf('%g/%g/%g', RemainNum, GiftMoney, JiFen) from Cards where CardNo='8001'"_s); }
};

void TstCardCorrection::init()
{
    // The operator code, found again as RecvUser in the ledger row that moneyGiftAndPoints()
    // reads.
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')");
    c.exec("insert into Prices (PriceID, PriceName) values ('P1','足疗'),('P2','按摩')");
    // 8001 has a value in each amount, so raising and lowering can both be seen; 8002 has a null
    // EndDay for the test of a card without an end.
    c.exec("insert into Cards (CardNo, CardType, RemainNum, GiftMoney, JiFen, StartDay, EndDay) values"
           " ('8001','01',100,50,10,'2025-01-01','2026-01-01'),('8002','02',0,0,0,'2025-01-01',null)");
    // P1 and P2 differ in PriceType, and the grid lists just one of the two types, which is why
    // the tests can take row 0 for P1. P1's null AccountMoney is the starting point of the book
    // amount cases.
    c.exec("insert into Card_Item_Prices (CardNo, PriceType, PriceID, FreeBL, AllNum, RemainNum, ItemMoney, AccountMoney)"
           " values ('8001','保健','P1',0,7,7,100,null),('8001','美容','P2',0,1,1,10,null)");
}

// Changes all three amounts in one save: a question for each of them, then the final one, then a
// single ledger row that covers the three changes.
void TstCardCorrection::moneyGiftAndPoints()
{
    QVERIFY(openOn(u"8001"_s));
    QCOMPARE(w->cardLine()->text(), u"贵宾卡号 --- 8001"_s);
    QCOMPARE(w->typeBox()->currentText(), u"金卡"_s);
    QCOMPARE(w->moneyBox()->text(), u"100"_s);
    QCOMPARE(w->grid()->rowCount(), 1);   // the "保健" items only
    type(w->moneyBox(), u"60"_s);
    type(w->giftBox(), u"0"_s);
    type(w->pointsBox(), u"25"_s);
    // The answers are used up in the order the questions come, and the save asks them inside the
    // click, so they must be queued beforehand.
    Messages::script({Messages::AnsYes, Messages::AnsYes, Messages::AnsYes, Messages::AnsYes});
    // A guarded pointer, because the window closes itself after a good save and may be deleted;
    // the wait below accepts either a null pointer or a hidden window.
    QPointer<frmCard_CMEdit> window = w.data();
    saveCard();
    QCOMPARE(questions(), (QStringList{u"是否要更改贵宾卡的金额？"_s, u"是否要更改贵宾卡的赠送金额？"_s,
                                       u"是否要更改贵宾卡的积分？"_s, u"是否要确认当前的更改？"_s}));
    QCOMPARE(Messages::lastText(), u"保存完成"_s);
    QCOMPARE(Messages::shown().constLast().title, u"贵宾卡金额与项目更改"_s);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !window->isVisible(), kLongWait);
    QCOMPARE(card(), QStringList{u"60/0/25"_s});
    // A decrease is booked in the Use_ column and an increase in the Gain_ column, with 0 in the
    // opposite one. Money 100 to 60 gives Use 40, gift 50 to 0 gives Use 50, points 10 to 25 give
    // Gain 15; then follow the balances before (100, 10) and after (60, 0, 25).
    QCOMPARE(TestDb::rows(u"select printf('%d/%s/%g/%g/%g/%g/%g/%g/%g/%g/%g/%g/%g/%s/%s', BillID, BillCode, Use_CardMoney,"
                          " Use_GiftMoney, Use_JiFen, Gain_Money, Gain_GiftMoney, Gain_JiFen, Last_CardMoney, Last_JiFen,"
                          " Cu_CardMoney, Cu_GiftMoney, Cu_JiFen, RecvUser, ReMark) from Card_UseList"_s),
             QStringList{u"0/后台更改/40/50/0/0/0/15/100/10/60/0/25/007/更改金额、赠送金额、积分"_s});
}

// Each row spoils one box and leaves the other two valid, so the message shows which check stopped
// the save: not a number, below zero, or too large.
void TstCardCorrection::refusedTexts_data()
{
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message");
    QTest::newRow("money letters") << u"abc"_s << u"0"_s << u"0"_s << u"金额应为数字！"_s;
    QTest::newRow("gift letters") << u"1"_s << u"abc"_s << u"0"_s << u"赠送金额应为数字！"_s;
    QTest::newRow("points letters") << u"1"_s << u"0"_s << u"x"_s << u"积分应为数字！"_s;
    QTest::newRow("negative money") << u"-1"_s << u"0"_s << u"0"_s << u"金额应为大于等于零的数字！"_s;
    QTest::newRow("negative gift") << u"1"_s << u"-2"_s << u"0"_s << u"赠送金额应为大于等于零的数字！"_s;
    QTest::newRow("negative points") << u"1"_s << u"0"_s << u"-3"_s << u"积分应为大于等于零的数字！"_s;
    // beyond what a money column (and an amount of the program) holds: refused, never saved as 0
    QTest::newRow("money beyond") << u"99999999999999999999"_s << u"0"_s << u"0"_s
                                  << u"金额的数值过大，请重输！"_s;
    QTest::newRow("gift beyond") << u"1"_s << u"100000000000000000000000"_s << u"0"_s
                                 << u"赠送金额的数值过大，请重输！"_s;
    QTest::newRow("points beyond") << u"1"_s << u"0"_s << u"99999999999999999999"_s
                                   << u"积分的数值过大，请重输！"_s;
    // Sixteen digits against the twenty of "money beyond": a smaller number that is still refused,
    // which pins the program's own limit.
    QTest::newRow("money past the program's amounts") << u"1000000000000000"_s << u"0"_s << u"0"_s
                                                      << u"金额的数值过大，请重输！"_s;
}

// No answers are queued: a bad text has to end the save before its first question.
void TstCardCorrection::refusedTexts()
{
    QFETCH(QString, money);
    QFETCH(QString, gift);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QVERIFY(openOn(u"8001"_s));
    // setText() is not held back by a validator or by key handling, so even letters reach the
    // check made on saving.
    w->moneyBox()->setText(money);
    w->giftBox()->setText(gift);
    w->pointsBox()->setText(points);
    saveCard();
    // Exactly one message means that the refusal came alone, with no question before it and no
    // second refusal after it.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(card(), QStringList{u"100/50/10"_s});
}

// The card update and its ledger row must stand or fall together. The trigger makes the ledger
// insert fail after the operator has confirmed, and the card must then still hold its old amounts.
void TstCardCorrection::failingLedgerKeepsTheCard()
{
    DBConn().exec("create trigger no_ledger before insert on Card_UseList begin select raise(abort, 'ledger is closed'); end");
    QVERIFY(openOn(u"8001"_s));
    type(w->moneyBox(), u"60"_s);
    // One answer for the changed money, one for the final question; the failure comes after both.
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    saveCard();
    QVERIFY(Messages::lastText().startsWith(u"系统发现错误，原因如下：\n"_s));
    QCOMPARE(Messages::shown().constLast().icon, Messages::Critical);
    QCOMPARE(card(), QStringList{u"100/50/10"_s});
    // After a failed save the window stays open with the typed 60, so the operator's input is not
    // lost.
    QVERIFY(w->isVisible());
    QCOMPARE(w->moneyBox()->text(), u"60"_s);
}

// Another writer changes the card between the load and the save: only what the operator changed is
// written, over the value the operator saw, else nothing; the ledger row starts from the balance
// it replaces.
void TstCardCorrection::changedMeanwhile_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // money/gift/points/end day after the save
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("ledger");   // last money/last points/money/points/remark; empty: refused
    // Points are the operator's only change, so the station's 90 stays and just the points go from
    // 10 to 25. The ledger's last money is 90, the balance at the time of the save, not the 100
    // shown when the window was opened.
    QTest::newRow("station used money, points corrected") << u"RemainNum=90"_s << u"points"_s << u"25"_s
                                                           << u"90/50/25/2026-01-01"_s << u"90/10/90/25/更改积分"_s;
    // The operator saw 10 points but 8 are stored by now: writing 25 would wipe out the station's
    // change, so nothing is saved and no ledger row appears.
    QTest::newRow("station used points, points corrected") << u"JiFen=8"_s << u"points"_s << u"25"_s
                                                            << u"100/50/8/2026-01-01"_s << QString();
    QTest::newRow("validity extended, money corrected") << u"EndDay='2027-01-01'"_s << u"money"_s << u"60"_s
                                                         << u"60/50/10/2027-01-01"_s << u"100/10/60/10/更改金额"_s;
    // The same rule for the end day: the loaded 2026-01-01 no longer matches the stored day, so
    // the newer 2027-01-01 stands.
    QTest::newRow("validity extended, validity corrected") << u"EndDay='2027-01-01'"_s << u"end"_s << u"2026-06-01"_s
                                                            << u"100/50/10/2027-01-01"_s << QString();
}

void TstCardCorrection::changedMeanwhile()
{
    QFETCH(QString, other);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, card);
    QFETCH(QString, ledger);
    QVERIFY(openOn(u"8001"_s));
    // Index 1 is the end day; the date is set directly, while the amounts are typed.
    if (field == u"end"_s)
        w->dayPicker(1)->setDate(QDate::fromString(value, Qt::ISODate));
    else
        type(field == u"money"_s ? w->moneyBox() : w->pointsBox(), value);
    // Has to come after openOn(): run earlier, the window would load the new value and there would
    // be no conflict to find.
    DBConn().exec(u"update Cards set "_s + other + u" where CardNo='8001'"_s);
    // One question for the single changed value and the final one; the conflict is reported after
    // them.
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    saveCard();
    QCOMPARE(TestDb::rows(u"select printf('%g/%g/%g/%s', RemainNum, GiftMoney, JiFen, substr(EndDay,1,10)) from Cards"
                          " where CardNo='8001'"_s),
             QStringList{card});
    QCOMPARE(TestDb::rows(u"select printf('%g/%g/%g/%g/%s', Last_CardMoney, Last_JiFen, Cu_CardMoney, Cu_JiFen, ReMark)"
                          " from Card_UseList"_s),
             ledger.isEmpty() ? QStringList() : QStringList{ledger});
    if (ledger.isEmpty()) {
        QVERIFY(Messages::lastText().contains(u"本次未保存任何内容"_s));
        // section() from the third field on turns "100/50/8/2026-01-01" into "8/2026-01-01": the
        // boxes must show what is stored, no longer the operator's 25.
        QCOMPARE(w->pointsBox()->text() + u'/' + w->dayPicker(1)->text(), card.section(u'/', 2));   // reloaded
    } else {
        QCOMPARE(Messages::lastText(), u"保存完成"_s);
    }
}

// Saves twice in the same window: first with nothing changed, then with a new type and a first end
// day for a card that had none.
void TstCardCorrection::validityAndNoEndDay()
{
    QVERIFY(openOn(u"8002"_s));
    // A null end day shows as a blank picker, not as some default date.
    QCOMPARE(w->dayPicker(1)->text().trimmed(), QString());
    // nothing changed: the last question, then "未修改任何内容！", the window stays
    Messages::script({Messages::AnsYes});
    saveCard();
    QCOMPARE(questions(), QStringList{u"是否要确认当前的更改？"_s});
    QCOMPARE(Messages::lastText(), u"未修改任何内容！"_s);
    QVERIFY(w->isVisible());
    // The blank picker must not count as a change or put a date into the null column.
    QCOMPARE(TestDb::rows(u"select coalesce(EndDay,'null') from Cards where CardNo='8002'"_s), QStringList{u"null"_s});

    // Drops the first save's messages, so that questions() below holds those of the second save
    // alone.
    Messages::clear();
    w->dayPicker(1)->setDate(QDate(2027, 3, 1));
    w->typeBox()->setCurrentIndex(w->typeBox()->findText(u"金卡"_s));
    Messages::script({Messages::AnsYes, Messages::AnsYes, Messages::AnsYes});
    saveCard();
    QCOMPARE(questions(), (QStringList{u"是否要更改贵宾卡类型？"_s, u"是否要更改贵宾卡的有效期？"_s, u"是否要确认当前的更改？"_s}));
    QCOMPARE(TestDb::rows(u"select CardType || '/' || StartDay || '/' || EndDay from Cards where CardNo='8002'"_s),
             QStringList{u"01/2025-01-01/2027-03-01"_s});
    // Type and validity changes also get a ledger row, but no amount moved, so the sum of used and
    // gained values is 0 and the remark alone tells what was done.
    QCOMPARE(TestDb::rows(u"select printf('%g/%s', Use_CardMoney + Gain_Money + Use_JiFen + Gain_JiFen, ReMark) from Card_UseList"_s),
             QStringList{u"0/更改类型、有效期"_s});
}

// The apostrophe would end a string literal early in SQL joined from text, so the lookup has to
// cope with it. An unknown card opens quietly, with an empty grid and saving switched off.
void TstCardCorrection::unknownCard()
{
    QVERIFY(openOn(u"9'9"_s));
    QVERIFY(!w->saveButton()->isEnabled());
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(Messages::shown().isEmpty());
}

void TstCardCorrection::itemCounts_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("book");
    // bill code/gained/used/count/count before; a null gained or used count reads as empty, and an
    // empty text expects no ledger row
    QTest::addColumn<QString>("ledger");
    // 7 to 12 is a gain of 5 with the used count left null; in the next row 7 to 3 is a use of 4
    // with the gain left null.
    QTest::newRow("raised") << u"12"_s << u"100"_s << QString() << u"后台更改/5//12/7"_s;
    QTest::newRow("lowered") << u"3"_s << u"100"_s << QString() << u"后台更改//4/3/7"_s;
    // A change of price alone has its own bill code, no gained or used count, and the same count
    // before and after.
    QTest::newRow("price only") << u"7"_s << u"120"_s << QString() << u"后台更改(价格)///7/7"_s;
    // A null book amount counts as 0 here, so entering 0 is no change worth a ledger row, while
    // the 50 of the next case is.
    QTest::newRow("book null to 0") << u"7"_s << u"100"_s << u"0"_s << QString();
    QTest::newRow("book to 50") << u"7"_s << u"100"_s << u"50"_s << u"后台更改(价格)///7/7"_s;
}

// Edits item P1 through the panel and checks the ledger row, its link to the item and the
// refreshed grid.
void TstCardCorrection::itemCounts()
{
    QFETCH(QString, count);
    QFETCH(QString, price);
    QFETCH(QString, book);
    QFETCH(QString, ledger);
    QVERIFY(openOn(u"8001"_s));
    // The panel's Edit key works on the current row, so a row has to be clicked first.
    GridDriver::clickCell(w->grid(), 0, u"项目"_s);
    openItemPanel(u"Edit"_s);
    QVERIFY(w->itemPanel()->isVisible());
    // While editing, the item itself is fixed; count, price and book amount are what can be
    // corrected.
    QVERIFY(!w->itemBox()->isEnabled());
    QCOMPARE(w->itemField(0)->text(), u"7"_s);
    QCOMPARE(w->itemField(2)->text(), QString());
    type(w->itemField(0), u"-a"_s + count);   // a minus sign and letters are dropped
    QCOMPARE(w->itemField(0)->text(), count);
    type(w->itemField(1), price);
    type(w->itemField(2), book);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->itemPanel()->isVisible());
    // The ID is read back from the table instead of assumed, to prove that the ledger row points
    // to the edited item.
    const QString id = TestDb::rows(u"select ID from Card_Item_Prices where PriceID='P1'"_s).value(0);
    // iif() keeps a null apart from a stored 0, which printf('%g') would both print as 0.
    const QStringList rows = TestDb::rows(
        u"select BillCode || '/' || iif(GainNum is null, '', printf('%g', GainNum)) || '/' ||"
        " iif(UseNum is null, '', printf('%g', UseNum)) || printf('/%g/%g/%d', RemainNum, Last_RemainNum, CardItem_ID)"
        " from Card_Item_UseList"_s);
    QCOMPARE(rows, ledger.isEmpty() ? QStringList() : QStringList{ledger + u'/' + id});
    QCOMPARE(w->grid()->text(u"数量"_s), count);
}

// the panel opens in its first box that can be changed, and Tab goes down the boxes to the buttons
void TstCardCorrection::itemPanelFocusAndTabOrder()
{
    QVERIFY(openOn(u"8001"_s));
    GridDriver::clickCell(w->grid(), 0, u"项目"_s);
    openItemPanel(u"Edit"_s);
    // The item box is disabled while editing, so the focus starts in the count box below it.
    QCOMPARE(w->focusWidget(), w->itemField(0));
    for (QWidget *next : std::initializer_list<QWidget *>{w->itemField(1), w->itemField(2), w->itemPanel()->okButton(),
                                                          w->itemPanel()->cancelButton()}) {
        // Each Tab goes to the widget that has the focus now, so the loop follows the real chain
        // and fails at the first wrong stop.
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        QCOMPARE(w->focusWidget(), next);
    }
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);   // 取 消
    QVERIFY(!w->itemPanel()->isVisible());
    // For a new item the item box can be changed, so here it is the one that gets the focus.
    openItemPanel(u"Add"_s);
    QCOMPARE(w->focusWidget(), w->itemBox());
}

// Three tries in one open panel: no item chosen, a duplicate, and then an item that differs from
// P1 by its gift flag.
void TstCardCorrection::newItemAndDuplicate()
{
    QVERIFY(openOn(u"8001"_s));
    openItemPanel(u"Add"_s);
    QVERIFY(w->itemBox()->isEnabled());
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"必须选择项目"_s);
    // the same code, gift flag, price and book amount as the card's P1 (any count)
    w->itemBox()->setCurrentIndex(0);
    // 3 against P1's 7: the count plays no part in the comparison, so this is still a duplicate.
    type(w->itemField(0), u"3"_s);
    type(w->itemField(1), u"100"_s);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"已存在相同内容的项目,不允许新增!"_s);
    QVERIFY(w->itemPanel()->isVisible());
    // A refused item leaves no trace: still the two seeded items, and no ledger row.
    QCOMPARE(TestDb::rows(u"select count(*) from Card_Item_Prices"_s), QStringList{u"2"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Card_Item_UseList"_s), QStringList{u"0"_s});

    // The gift flag alone makes the item a different one; price and the blank book amount stay as
    // they were.
    w->itemGift()->setChecked(true);
    type(w->itemField(0), u"10"_s);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->itemPanel()->isVisible());
    // The new count goes into RemainNum, while AllNum stays 0.
    QCOMPARE(TestDb::rows(u"select printf('%g/%g/%d', AllNum, RemainNum, FreeBL) from Card_Item_Prices where FreeBL=1"_s),
             QStringList{u"0/10/1"_s});
    // A new item starts from 0, so 10 are gained and 10 remain. The last value is a comparison: 1
    // when the ledger row carries the new item's ID.
    QCOMPARE(TestDb::rows(u"select printf('%g/%g/%g/%d', GainNum, RemainNum, Last_RemainNum, CardItem_ID ="
                          " (select ID from Card_Item_Prices where FreeBL=1)) from Card_Item_UseList"_s),
             QStringList{u"10/10/0/1"_s});
    QCOMPARE(w->grid()->rowCount(), 2);
}

// An item may be deleted while its ledger rows are corrections only; one row of another kind
// blocks it.
void TstCardCorrection::itemDeletion()
{
    auto &c = DBConn();
    const int id = TestDb::rows(u"select ID from Card_Item_Prices where PriceID='P1'"_s).value(0).toInt();
    // Two ledger rows for the same item: one with the correction bill code, one with a null code
    // that stands for real use.
    c.exec(u"insert into Card_Item_UseList (CardNo, CardItem_ID, BillCode) values ('8001',?,'后台更改'),('8001',?,null)"_s,
           {id, id});
    QVERIFY(openOn(u"8001"_s));
    GridDriver::clickCell(w->grid(), 0, u"项目"_s);
    Messages::script({Messages::AnsYes});
    openItemPanel(u"Del"_s);
    // The question comes first and the refusal second, so the check for use runs after the
    // operator's yes.
    QCOMPARE(Messages::shown().at(0).text, u"是否要删除项目：P1-足疗 的记录？"_s);
    QCOMPARE(Messages::lastText(), u"该记录为有充值或消费过，不允许删除！"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Card_Item_Prices where ID=?"_s, {id}), QStringList{u"1"_s});

    // With the null-coded row gone, only the correction row is left, and the same key press now
    // deletes.
    c.exec("delete from Card_Item_UseList where BillCode is null");
    Messages::clear();
    Messages::script({Messages::AnsYes});
    openItemPanel(u"Del"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(TestDb::rows(u"select count(*) from Card_Item_Prices where ID=?"_s, {id}), QStringList{u"0"_s});
    // The item's remaining correction row goes with it, so no ledger row points to a deleted item.
    QCOMPARE(TestDb::rows(u"select count(*) from Card_Item_UseList"_s), QStringList{u"0"_s});
    QCOMPARE(w->grid()->rowCount(), 0);
}

// A station uses the item between the panel's load and its save: a price correction keeps the
// station's count; a correction of a value that changed meanwhile is refused and shows the row anew.
void TstCardCorrection::itemChangedMeanwhile_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("item");     // count/price after the save
    QTest::addColumn<QString>("ledger");   // bill code/count/count before; empty: refused
    // The typed 7 equals the loaded count and so is no change: the stored 6 stays, the price is
    // written, and the ledger shows 6 before and after.
    QTest::newRow("price corrected, one used") << u"RemainNum=6"_s << u"7"_s << u"120"_s << u"6/120"_s
                                               << u"后台更改(价格)/6/6"_s;
    // Here the count is corrected from a loaded 7 that is 6 by now, so 5 is not written. The next
    // case does the same with the price.
    QTest::newRow("count corrected, one used") << u"RemainNum=6"_s << u"5"_s << u"100"_s << u"6/100"_s << QString();
    QTest::newRow("price corrected twice") << u"ItemMoney=110"_s << u"7"_s << u"120"_s << u"7/110"_s << QString();
}

void TstCardCorrection::itemChangedMeanwhile()
{
    QFETCH(QString, other);
    QFETCH(QString, count);
    QFETCH(QString, price);
    QFETCH(QString, item);
    QFETCH(QString, ledger);
    QVERIFY(openOn(u"8001"_s));
    GridDriver::clickCell(w->grid(), 0, u"项目"_s);
    openItemPanel(u"Edit"_s);
    type(w->itemField(0), count);
    type(w->itemField(1), price);
    // Runs while the panel still holds the values it loaded; that gap is what the test is about.
    DBConn().exec(u"update Card_Item_Prices set "_s + other + u" where PriceID='P1'"_s);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select printf('%g/%g', RemainNum, ItemMoney) from Card_Item_Prices where PriceID='P1'"_s),
             QStringList{item});
    QCOMPARE(TestDb::rows(u"select printf('%s/%g/%g', BillCode, RemainNum, Last_RemainNum) from Card_Item_UseList"_s),
             ledger.isEmpty() ? QStringList() : QStringList{ledger});
    if (ledger.isEmpty())
        QVERIFY(Messages::lastText().contains(u"本次未保存"_s));
    // The panel closes after a conflict as well, unlike after a duplicate, and the grid then shows
    // the stored row.
    QVERIFY(!w->itemPanel()->isVisible());
    // the count as held, the price as money
    QCOMPARE(w->grid()->text(u"数量"_s) + u'/' + w->grid()->text(u"标准单价"_s),
             item.section(u'/', 0, 0) + u'/' + QString::number(item.section(u'/', 1).toDouble(), 'f', 2));
}

QB_TEST_MAIN(TstCardCorrection)
#include "tst_cardcorrection.moc"
