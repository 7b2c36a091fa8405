/*
 * Tests the detail window of one card type, and directly the two CardTypeDetail functions behind
 * its item checks and name lists. openFor() hands the type's code over in g().FormParam and opens
 * the window, whose tabs 0 to 3 hold items, discount rules, pay ratios and points multipliers. The
 * items page is edited in place and saved as a whole after a confirmation, while the other tabs
 * edit one grid row at a time in a panel of their own. Rules and ratios pick their items in a
 * shared selection panel, which must be confirmed or cancelled before the panel beneath it.
 * Answers to questions are scripted ahead of the click that raises them.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardtypes/CardTypeDetail.h"
#include "cardtypes/CardTypesWindows.h"
#include "cardtypes/frmCard_Type_Detail.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;
using CardTypeDetail::ItemRow;

// Lets a QVariant carry the list, which QFETCH and the data columns of itemChecks() need.
Q_DECLARE_METATYPE(QList<ItemRow>)

// The card type detail window: items, discount rules, pay ratios and points multipliers.
class TstCardTypeDetail : public QObject, public WindowTest<frmCard_Type_Detail> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardTypesWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void itemChecks_data();
    void itemChecks();
    void nameList();
    void itemsSaved();
    void itemsSaveKeepsRowsItCannotShow();
    void itemsSaveAsksWhenCardsExist();
    void refusedItemsThroughTheWindow();
    void numbersRefusedBeforeAsked();
    void failedItemsSaveChangesNothing();
    void itemsSavedOverWhatWasRead();
    void unknownType();
    void discountRule();
    void ruleRefusals();
    void selectionPanelOrder();
    void pointsMultipliers();
    void payRatios();
    void panelNumbers_data();
    void panelNumbers();

private:
    // The code must be in FormParam before open(), since the window takes its type from there.
    // Activating it lets the focus checks and key presses work.
    frmCard_Type_Detail *openFor(const QString &code)
    {
        g().FormParam = code;
        auto *x = open();
        x->activateWindow();
        return x;
    }
    // Home selects the first entry and each Down moves one further, so choose(box, 2) ends on the
    // third. Real keys are used because QComboBox reports user choices through activated(), which
    // setCurrentIndex() does not emit.
    static void choose(QComboBox *box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    // Replaces the text by keyboard, so the box's key filter sees each character; setText() would
    // go round it.
    static void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    static void clickBox(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // trigger() does nothing on a disabled action, so a test that presses a tool also depends on
    // that tool being enabled.
    static void press(QAction *a) { a->trigger(); }
    // One string per row, its columns joined by a blank and a null written as "null", as in "002 0
    // 3 20 null 保健".
    static QStringList rows(const QString &sql, const QVariantList &params = {}) { return TestDb::rows(sql, params); }
};

// Item 002 is the one that allows no discount: discountRule() expects it missing from the rule's
// choices, while payRatios() expects it offered. The second type serves pointsMultipliers().
void TstCardTypeDetail::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into Prices (PriceID, PriceName, BrokeEnable) values ('001','A',1),('002','B',0),('003','C',1)");
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')");
    c.exec("insert into PayMents (PayMentCode, PayMentName) values ('01','现金'),('02','刷卡')");
}

// Each item is a code, a gift flag, and quantity, standard price and book amount as typed. An
// empty message means the list is accepted, and the focus names the box to return to, with its
// line number.
void TstCardTypeDetail::itemChecks_data()
{
    QTest::addColumn<QList<ItemRow>>("items");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An item without a code takes no part in the checks but keeps its place, so the lines after
    // it are numbered as on screen.
    const ItemRow none;
    // The items stand at positions 2 and 5, counted from 1. Their quantities 1 and 2 differ, so
    // quantity does not make them distinct, and an empty book amount equals 0. No box is named for
    // the focus.
    QTest::newRow("same item, empty and 0 book amount")
        << QList<ItemRow>{none, {"001", false, "1", "100", ""}, none, none, {"001", false, "2", "100", "0"}}
        << "项目5与项目2相同,不允许保存!" << "";
    // The same item at the same price may appear twice when one of the two is a gift.
    QTest::newRow("gift differs") << QList<ItemRow>{{"001", false, "1", "100", ""}, {"001", true, "1", "100", ""}}
                                  << "" << "";
    QTest::newRow("quantity 0") << QList<ItemRow>{{"001", false, "0", "100", ""}} << "项目1的数量应大于零！" << "数量1";
    QTest::newRow("quantity 0.5") << QList<ItemRow>{{"001", false, "0.5", "100", ""}} << "" << "";
    // The empty first line is counted, so the message and the focus both say 2.
    QTest::newRow("quantity text") << QList<ItemRow>{none, {"001", false, "x", "1", ""}} << "项目2的数量应为数字！"
                                   << "数量2";
    // An empty price is reported as not being a number, whereas the 0 of the next case is reported
    // as empty or below zero.
    QTest::newRow("price empty") << QList<ItemRow>{{"001", false, "1", "", ""}} << "项目1的标准单价应为数字！"
                                 << "标准单价1";
    QTest::newRow("price 0") << QList<ItemRow>{{"001", false, "1", "0", ""}} << "项目1的标准单价不可以为空或小于零！"
                             << "标准单价1";
    QTest::newRow("book amount text") << QList<ItemRow>{{"001", false, "1", "5", "abc"}} << "项目1的帐面金额应为数字！"
                                      << "帐面金额1";
    QTest::newRow("(无) rows take no part") << QList<ItemRow>{none, {"", false, "x", "y", "z"}} << "" << "";
    // each number as its column keeps it and as far as a manager counts it: a quantity to two decimals,
    // the amounts to the fen; none is stored as another
    QTest::newRow("quantity 0.001") << QList<ItemRow>{{"001", false, "0.001", "100", ""}}
                                    << "项目1的数量最多只能有2位小数，请重输！" << "数量1";
    QTest::newRow("quantity 1.23456") << QList<ItemRow>{none, {"001", false, "1.23456", "100", ""}}
                                      << "项目2的数量最多只能有2位小数，请重输！" << "数量2";
    QTest::newRow("price 0.001") << QList<ItemRow>{{"001", false, "1", "0.001", ""}}
                                 << "项目1的标准单价最多只能有2位小数，请重输！" << "标准单价1";
    QTest::newRow("price 55.123456") << QList<ItemRow>{{"001", false, "1", "55.123456", ""}}
                                     << "项目1的标准单价最多只能有2位小数，请重输！" << "标准单价1";
    QTest::newRow("book amount 0.001") << QList<ItemRow>{{"001", false, "1", "5", "0.001"}}
                                       << "项目1的帐面金额最多只能有2位小数，请重输！" << "帐面金额1";
    // The amount is just beyond the largest SQL money value, 922337203685477.5807, so it is too
    // large by less than one.
    QTest::newRow("price past money") << QList<ItemRow>{{"001", false, "1", "922337203685478", ""}}
                                      << "项目1的标准单价的数值过大，请重输！" << "标准单价1";
    QTest::newRow("book amount below zero") << QList<ItemRow>{{"001", false, "1", "5", "-5"}}
                                            << "项目1的帐面金额不能为负数，请重输！" << "帐面金额1";
    // The accepted side of the limits: two decimals in the quantity and the price, and a book
    // amount of 0.
    QTest::newRow("book amount 0 and 2 decimals") << QList<ItemRow>{{"001", false, "1.25", "5.01", "0"}} << "" << "";
}

// An accepted list gives a result that tests false, so message and focus are read only after that
// test and otherwise compared as empty.
void TstCardTypeDetail::itemChecks()
{
    QFETCH(QList<ItemRow>, items);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const Check r = CardTypeDetail::checkItems(items);
    QCOMPARE(r ? r->message : QString(), message);
    QCOMPARE(r ? r->focus : QString(), focus);
}

// Names come out joined by commas, for lists written with or without the outer commas; a code that
// has no name is dropped without leaving a gap.
void TstCardTypeDetail::nameList()
{
    const QList<GridValueItem> names{{"001", "A"}, {"002", "B"}, {"003", "C"}};
    QCOMPARE(CardTypeDetail::nameList(u",001,003,"_s, names), u"A,C"_s);
    QCOMPARE(CardTypeDetail::nameList(u"003"_s, names), u"C"_s);           // a code without commas
    QCOMPARE(CardTypeDetail::nameList(u",009,002,"_s, names), u"B"_s);     // unknown codes skipped
    QCOMPARE(CardTypeDetail::nameList(QString(), names), QString());
}

// Takes one page through loading, a save with an added and a cleared line, a second save without
// changes, and a save with every line cleared. The 美容 row M1 is not among the page's lines and has
// to survive all of it.
void TstCardTypeDetail::itemsSaved()
{
    auto &c = DBConn();
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, FreeBL, ItemNum, ItemMoney, AccountMoney, PriceType)"
           " values ('01','003',1,2,50,null,'保健'),('01','001',0,1.5,100,80,'保健'),('01','M1',0,1,1,null,'美容')");
    auto *w = openFor(u"01"_s);
    QCOMPARE(w->titleLabel()->text(), u"金卡----明细定义"_s);
    QCOMPARE(w->tabs()->currentIndex(), 0);
    // Four entries: "(无)" and the three items.
    QCOMPARE(w->itemBox(0)->count(), 4);
    QCOMPARE(w->itemBox(0)->currentText(), u"001  A"_s);
    QCOMPARE(w->quantityBox(0)->text(), u"1.5"_s);
    QCOMPARE(w->bookBox(0)->text(), u"80"_s);
    // The book amount of 003 is null, and its box stays empty instead of showing 0.
    QCOMPARE(w->itemBox(1)->currentText(), u"003  C"_s);
    QVERIFY(w->giftBox(1)->isChecked());
    QVERIFY(w->bookBox(1)->text().isEmpty());
    QCOMPARE(w->itemBox(2)->currentText(), u"(无)"_s);

    // a third row: choosing the item moves on to its quantity
    choose(w->itemBox(2), 2);
    QCOMPARE(w->itemBox(2)->currentText(), u"002  B"_s);
    QTest::keyClicks(w->quantityBox(2), u"3a"_s);   // the key filter drops the letter
    QCOMPARE(w->quantityBox(2)->text(), u"3"_s);
    type(w->priceBox(2), u"20"_s);
    // the first row back to "(无)"
    choose(w->itemBox(0), 0);
    // The first message is the question and the last one the report of success, which is why
    // first() and lastText() are compared with different texts.
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    QCOMPARE(Messages::shown().first().text, u"是否确认对此类型贵宾卡赠送项目的更改？"_s);
    QCOMPARE(Messages::shown().first().title, u"贵宾卡类型明细定义"_s);
    // 001 is gone because its line was set to "(无)", 002 is new with the typed 3 and 20, and 003
    // is unchanged. An empty book amount is stored as null, not as 0.
    QCOMPARE(rows("select PriceID, FreeBL, ItemNum, ItemMoney, AccountMoney, PriceType from CardTypes_Item_Prices "
                  "where CardType='01' order by PriceType, PriceID"),
             (QStringList{u"002 0 3 20 null 保健"_s, u"003 1 2 50 null 保健"_s, u"M1 0 1 1 null 美容"_s}));
    // saved again: the rows on screen replace themselves
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    // Still three rows: saving again must not add the lines a second time.
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices where CardType='01'"), QStringList{u"3"_s});
    // every row on "(无)": the type's 保健 rows go
    choose(w->itemBox(1), 0);
    choose(w->itemBox(2), 0);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    QCOMPARE(rows("select PriceID from CardTypes_Item_Prices where CardType='01'"), QStringList{u"M1"_s});
}

// A save must not remove rows of the type merely because the page has no line for them or cannot
// name their item.
void TstCardTypeDetail::itemsSaveKeepsRowsItCannotShow()
{
    auto &c = DBConn();
    // The prices run from 1 to 13, so the rows differ from one another and the check for equal
    // items does not stop the save.
    for (int i = 1; i <= 13; ++i)
        c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, FreeBL, ItemNum, ItemMoney, PriceType) "
               "values ('01','001',0,1,?,'保健')", {i});
    // Code 999 is not in Prices, so no entry of the item boxes can stand for it.
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, FreeBL, ItemNum, ItemMoney, PriceType) "
           "values ('01','999',0,1,5,'保健')");
    auto *w = openFor(u"01"_s);
    // Index 11 is the twelfth line; a price in it shows that the page is filled at least that far.
    QVERIFY(!w->priceBox(11)->text().isEmpty());
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices where CardType='01' and PriceID='001'"),
             QStringList{u"13"_s});
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices where PriceID='999'"), QStringList{u"1"_s});
}

// With cards of the type in existence two questions come in a row, first about the cards and then
// the usual confirmation. No to either one must leave the table as it was.
void TstCardTypeDetail::itemsSaveAsksWhenCardsExist()
{
    DBConn().exec("insert into Cards (CardNo, CardType) values ('A1','01')");
    DBConn().exec("insert into CardTypes_Item_Prices (CardType, PriceID, ItemNum, ItemMoney, PriceType) "
                  "values ('01','001',1,10,'保健')");
    auto *w = openFor(u"01"_s);
    // Clearing the line would delete the only stored row, so the counts below show whether
    // anything was written.
    choose(w->itemBox(0), 0);
    Messages::script({Messages::AnsNo});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"此类型的贵宾卡已发行，是否继续更改赠送项目?"_s);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices"), QStringList{u"1"_s});
    // Yes, then No to the confirmation: still nothing
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"是否确认对此类型贵宾卡赠送项目的更改？"_s);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices"), QStringList{u"1"_s});
}

// Sends the duplicate check and a number check through the real boxes. Box indexes start at 0, so
// 1 and 4 are the items called 2 and 5 in the message.
void TstCardTypeDetail::refusedItemsThroughTheWindow()
{
    auto *w = openFor(u"01"_s);
    choose(w->itemBox(1), 1);
    type(w->quantityBox(1), u"1"_s);
    type(w->priceBox(1), u"100"_s);
    choose(w->itemBox(4), 1);
    type(w->quantityBox(4), u"2"_s);
    type(w->priceBox(4), u"100"_s);
    type(w->bookBox(4), u"0"_s);
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"项目5与项目2相同,不允许保存!"_s);
    // The duplicate is still on the page, but the zero quantity on the first line is what gets
    // reported now.
    choose(w->itemBox(0), 3);
    type(w->quantityBox(0), u"0"_s);
    type(w->priceBox(0), u"8"_s);
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"项目1的数量应大于零！"_s);
    // The cursor is put into the box that was refused, so the operator can correct it at once.
    QCOMPARE(QApplication::focusWidget(), w->quantityBox(0));
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices"), QStringList{u"0"_s});
}

// A number refused is refused before anything is asked, and nothing is stored.
void TstCardTypeDetail::numbersRefusedBeforeAsked()
{
    // A card of the type makes both questions possible, so a refusal that came too late would show
    // up as extra messages.
    DBConn().exec("insert into Cards (CardNo, CardType) values ('A1','01')");
    auto *w = openFor(u"01"_s);
    choose(w->itemBox(0), 1);
    // The price is valid from the start, so the first refusal can come from the quantity alone.
    type(w->priceBox(0), u"10"_s);
    // the box typed into, then the save: one refusal, before the save's questions, the cursor in the box
    const auto refused = [&](QLineEdit *box, const QString &typed, const QString &message) {
        type(box, typed);
        Messages::clear();
        // Two Yes answers are ready, so a save that did ask would go through and be caught by the
        // checks after it.
        Messages::script({Messages::AnsYes, Messages::AnsYes});
        QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(QApplication::focusWidget(), box);
    };
    refused(w->quantityBox(0), u"0.001"_s, u"项目1的数量最多只能有2位小数，请重输！"_s);
    // A valid number goes back in before the next box is tried; otherwise the quantity would be
    // refused again first.
    type(w->quantityBox(0), u"1"_s);
    refused(w->priceBox(0), u"0.001"_s, u"项目1的标准单价最多只能有2位小数，请重输！"_s);
    type(w->priceBox(0), u"10"_s);
    refused(w->bookBox(0), u"-5"_s, u"项目1的帐面金额不能为负数，请重输！"_s);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Prices"), QStringList{u"0"_s});
}

// The trigger lets 001 in and aborts the insert of 003, so the save fails with part of its work
// possibly done. Both new lines must then be missing and the old row unchanged.
void TstCardTypeDetail::failedItemsSaveChangesNothing()
{
    DBConn().exec("insert into CardTypes_Item_Prices (CardType, PriceID, ItemNum, ItemMoney, PriceType) "
                  "values ('01','001',1,10,'保健')");
    DBConn().exec("create trigger NoItem3 before insert on CardTypes_Item_Prices when new.PriceID='003' "
                  "begin select raise(abort, 'item 3 refused'); end");
    auto *w = openFor(u"01"_s);
    // The same item as the stored row, but at 20 instead of 10, so the two do not count as
    // duplicates.
    choose(w->itemBox(1), 1);
    type(w->quantityBox(1), u"1"_s);
    type(w->priceBox(1), u"20"_s);
    choose(w->itemBox(2), 3);
    type(w->quantityBox(2), u"1"_s);
    type(w->priceBox(2), u"30"_s);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"item 3 refused"_s));
    // Just the seeded row at 10 is left; a 001 at 20 here would mean the save was not undone as a
    // whole.
    QCOMPARE(rows("select PriceID, ItemMoney from CardTypes_Item_Prices"), QStringList{u"001 10"_s});
}

// Only the rows the operator changed are written, over what was read of them: another station's change of
// a row left alone stands, a row it removed is not written back, and a row it changed that the operator
// changed too refuses the save and is shown anew.
void TstCardTypeDetail::itemsSavedOverWhatWasRead()
{
    auto &c = DBConn();
    c.exec("insert into CardTypes_Item_Prices (CardType, PriceID, FreeBL, ItemNum, ItemMoney, PriceType) "
           "values ('01','001',0,2,50,'保健'),('01','002',0,1,80,'保健')");
    // Run after each save, to compare the complete table and not a single row.
    const QString items = u"select PriceID, ItemNum, ItemMoney from CardTypes_Item_Prices order by PriceID"_s;
    auto *w = openFor(u"01"_s);
    // Messages are cleared first, so the text compared afterwards comes from this save.
    const auto save = [&] {
        Messages::clear();
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(w->saveItemsButton(), Qt::LeftButton);
    };
    c.exec("update CardTypes_Item_Prices set ItemNum=9 where PriceID='002'");   // another station
    type(w->priceBox(0), u"55"_s);
    save();
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    // 002 keeps the 9 of the other station although the page had read 1, because its line was not
    // edited.
    QCOMPARE(rows(items), (QStringList{u"001 2 55"_s, u"002 9 80"_s}));

    c.exec("delete from CardTypes_Item_Prices where PriceID='002'");
    // Another edit of 001 gives the save something to write; the removed 002 was on the page when
    // it was read.
    type(w->priceBox(0), u"60"_s);
    save();
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    QCOMPARE(rows(items), QStringList{u"001 2 60"_s});

    // The price is now changed on both sides, 70 in the table and 65 typed, while the quantity is
    // changed by the operator alone.
    c.exec("update CardTypes_Item_Prices set ItemMoney=70 where PriceID='001'");
    type(w->priceBox(0), u"65"_s);
    type(w->quantityBox(0), u"3"_s);
    save();
    // The message may carry more than the conflict text, so it is searched for, not compared
    // whole.
    QVERIFY2(Messages::lastText().contains(Recordset::conflictText()), qPrintable(Messages::lastText()));
    QCOMPARE(rows(items), QStringList{u"001 2 70"_s});
    // shown anew: the price as stored now, the quantity as typed, the removed row gone
    QCOMPARE(w->priceBox(0)->text(), u"70"_s);
    QCOMPARE(w->quantityBox(0)->text(), u"3"_s);
    QCOMPARE(w->itemBox(1)->currentText(), u"(无)"_s);
    // After the refusal the page rests on the newly read row, so the same click succeeds and
    // stores the typed 3 with the other station's 70.
    save();
    QCOMPARE(Messages::lastText(), u"赠送项目保存完成"_s);
    QCOMPARE(rows(items), QStringList{u"001 3 70"_s});
}

// Type 99 is not in CardTypes: the title shows no type name, and the items cannot be saved, though
// the tool for adding a rule stays enabled.
void TstCardTypeDetail::unknownType()
{
    auto *w = openFor(u"99"_s);
    QCOMPARE(w->titleLabel()->text(), u"贵宾卡明细定义"_s);
    QVERIFY(!w->saveItemsButton()->isEnabled());
    QVERIFY(w->ruleTool(u"Add"_s)->isEnabled());
}

// Takes one rule through adding, editing and deleting, checking the table and the grid after each
// step.
void TstCardTypeDetail::discountRule()
{
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(1);
    press(w->ruleTool(u"Add"_s));
    QVERIFY(w->rulePanel()->isVisible());
    QVERIFY(!w->ruleGrid()->isEnabled());
    // The filter lets digits, the point and the minus through and drops the x.
    QTest::keyClicks(w->rateBox(), u"-0.5x"_s);
    QCOMPARE(w->rateBox()->text(), u"-0.5"_s);
    QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
    PickListPanel *p = w->selectionPanel();
    QVERIFY(p->isVisible());
    // The selection panel locks the tabs beneath it until it is closed.
    QVERIFY(!w->tabs()->isEnabled());
    QCOMPARE(p->listLabel(0)->text(), u"请选择项目"_s);
    QCOMPARE(p->codes(0), (QStringList{u"001"_s, u"003"_s}));   // only items that allow a discount
    tick(p->list(0), {u"001"_s, u"003"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(w->tabs()->isEnabled());
    QCOMPARE(w->ruleNames(0)->text(), u"A,C"_s);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->rulePanel()->isVisible());
    // The brackets show that the two lists left unchosen are stored as empty texts, not as null.
    QCOMPARE(rows("select CardType, PriceType, Rebate_Rate, PriceList, '[' || HouseType_List || ']', "
                  "'[' || HandType_List || ']' from CardTypes_Item_Rebate"),
             QStringList{u"01 保健 -0.5 ,001,003, [] []"_s});
    DataGrid *grid = w->ruleGrid();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->textAt(0, u"折扣项目"_s), u"A,C"_s);
    QCOMPARE(grid->textAt(0, u"折扣房间类型"_s), QString());
    QCOMPARE(grid->textAt(0, u"折扣手牌类型"_s), QString());
    // Edit is available once there is a row; after the deletion at the end it is disabled again.
    QVERIFY(w->ruleTool(u"Edit"_s)->isEnabled());

    // edited: the row keeps its type, its cells show the new names at once
    press(w->ruleTool(u"Edit"_s));
    QCOMPARE(w->rateBox()->text(), u"-0.5"_s);
    QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
    QCOMPARE(p->codes(0), (QStringList{u"001"_s, u"003"_s}));
    // 001 is not named, so it loses its tick and 003 alone is written back.
    tick(p->list(0), {u"003"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(rows("select CardType, PriceType, PriceList from CardTypes_Item_Rebate"), QStringList{u"01 保健 ,003,"_s});
    QCOMPARE(grid->textAt(0, u"折扣项目"_s), u"C"_s);

    // deleted after the question
    Messages::script({Messages::AnsNo});
    // The question is raised by the tool itself, and answering No leaves the row in the grid.
    press(w->ruleTool(u"Del"_s));
    QCOMPARE(Messages::lastText(), u"是否要删除该记录？"_s);
    QCOMPARE(grid->rowCount(), 1);
    Messages::script({Messages::AnsYes});
    press(w->ruleTool(u"Del"_s));
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Rebate"), QStringList{u"0"_s});
    QVERIFY(!w->ruleTool(u"Edit"_s)->isEnabled());
}

// Makes the rule panel refuse for one reason after another; each time the panel must stay open and
// nothing may be stored.
void TstCardTypeDetail::ruleRefusals()
{
    auto &c = DBConn();
    c.exec("insert into CardTypes_Item_Rebate (CardType, PriceType, Rebate_Rate, PriceList) values ('01','保健',0.8,',009,')");
    // Thirty codes from H10 to H39, three characters each: with a comma before, between and after
    // them the list is 30 * 3 + 31 = 121 characters long.
    for (int i = 10; i < 40; ++i)
        c.exec("insert into HandTypes (HandType, TypeName) values (?,?)", {u"H%1"_s.arg(i), u"手牌%1"_s.arg(i)});
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(1);
    // every code of the rule unknown: no names, refused
    press(w->ruleTool(u"Edit"_s));
    QVERIFY(w->ruleNames(0)->text().isEmpty());
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    // The rate 0.8 is valid, so the empty item list is the reason. Code 009 alone is not enough,
    // because it has no name.
    QCOMPARE(Messages::lastText(), u"项目不可以为空"_s);
    QVERIFY(w->rulePanel()->isVisible());
    QTest::mouseClick(w->rulePanel()->cancelButton(), Qt::LeftButton);

    press(w->ruleTool(u"Add"_s));
    // Rate and items are both empty here, and the rate is the one reported.
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"折扣率不能为空"_s);
    // Both characters pass the key filter, but together they form no number, so the text is
    // checked again on OK.
    QTest::keyClicks(w->rateBox(), u"1-"_s);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"折扣率应为数字格式！"_s);
    // Rate and items are made valid, which leaves the length of the hand-tag list as the reason
    // for the last refusal.
    type(w->rateBox(), u"0.9"_s);
    QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
    tick(w->selectionPanel()->list(0), {u"001"_s});
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    // thirty hand-tag types do not fit into the column's 80 bytes
    QTest::mouseClick(w->ruleChoose(2), Qt::LeftButton);
    QCOMPARE(w->selectionPanel()->listLabel(0)->text(), u"请选择手牌类型"_s);
    // Passing the panel's own codes ticks all thirty entries.
    tick(w->selectionPanel()->list(0), w->selectionPanel()->codes(0));
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    Messages::clear();
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"80"_s));
    QVERIFY(w->rulePanel()->isVisible());
    QCOMPARE(w->ruleGrid()->rowCount(), 1);
    QCOMPARE(rows("select count(*) from CardTypes_Item_Rebate"), QStringList{u"1"_s});
}

// Two stored forms of an item list are compared, ",003," with commas and a bare "001".
void TstCardTypeDetail::selectionPanelOrder()
{
    DBConn().exec("insert into CardTypes_Item_Rebate (CardType, PriceType, Rebate_Rate, PriceList) values "
                  "('01','保健',0.8,',003,'),('01','保健',0.9,'001')");
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(1);
    DataGrid *grid = w->ruleGrid();
    QCOMPARE(grid->textAt(1, u"折扣项目"_s), u"A"_s);   // a list without commas names its code
    // the ticked entries first, then the others in read order
    press(w->ruleTool(u"Edit"_s));
    QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
    // 003 is ticked and therefore moves ahead of 001, which would come first in read order.
    QCOMPARE(w->selectionPanel()->codes(0), (QStringList{u"003"_s, u"001"_s}));
    QCOMPARE(ticked(w->selectionPanel()->list(0)), QStringList{u"003"_s});
    QTest::mouseClick(w->selectionPanel()->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(w->rulePanel()->cancelButton(), Qt::LeftButton);
    // a code without commas is named but not ticked; a confirm writes the comma form
    clickCell(grid, 1, u"折扣率"_s);
    press(w->ruleTool(u"Edit"_s));
    QCOMPARE(w->ruleNames(0)->text(), u"A"_s);
    QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
    QVERIFY(ticked(w->selectionPanel()->list(0)).isEmpty());
    tick(w->selectionPanel()->list(0), {u"001"_s});
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    // The order by rate puts 0.8 first; its list is unchanged because both of its panels were
    // cancelled, while the rule at 0.9 now has its commas.
    QCOMPARE(rows("select PriceList from CardTypes_Item_Rebate order by Rebate_Rate"),
             (QStringList{u",003,"_s, u",001,"_s}));
}

// The numbers of the three panels as their columns and domains take them: refused in the box's name
// (never a table's or column's), nothing stored; a discount rate keeps its sign, as typed.
void TstCardTypeDetail::panelNumbers_data()
{
    // The number is also the index passed to setCurrentIndex() and decides which panel
    // panelNumbers() works.
    QTest::addColumn<int>("tab");   // 1 discount rules, 2 pay ratios, 3 points multipliers
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");   // the refusal, or the value stored
    QTest::newRow("rate beyond its column") << 1 << u"99999999999999999999"_s << u"折扣率的数值过大，请重输！"_s;
    QTest::newRow("rate finer than its column") << 1 << u"0.00001"_s << u"折扣率最多只能有4位小数，请重输！"_s;
    QTest::newRow("rate below zero, as typed") << 1 << u"-0.5"_s << u"-0.5"_s;
    QTest::newRow("ratio beyond its column") << 2 << u"99999999999999999999"_s << u"自动支付比率的数值过大，请重输！"_s;
    QTest::newRow("ratio below zero") << 2 << u"-5"_s << u"自动支付比率不能为负数，请重输！"_s;
    // The value is both negative and too fine; the expected text shows that the decimals are
    // checked before the sign.
    QTest::newRow("multiplier finer than its column") << 3 << u"-0.0000001"_s << u"积分倍率最多只能有4位小数，请重输！"_s;
    QTest::newRow("multiplier below zero") << 3 << u"-1"_s << u"积分倍率不能为负数，请重输！"_s;
    QTest::newRow("multiplier") << 3 << u"1.25"_s << u"1.25"_s;
}

// Fills one panel so that the typed number is its only possible fault, presses OK and compares
// either the refusal or the value stored.
void TstCardTypeDetail::panelNumbers()
{
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(tab);
    QString stored;
    // Cleared right before OK, so the count of one concerns the save and not the steps that filled
    // the panel.
    auto save = [&](QAbstractButton *ok) {
        Messages::clear();
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    if (tab == 1) {
        press(w->ruleTool(u"Add"_s));
        type(w->rateBox(), typed);
        QTest::mouseClick(w->ruleChoose(0), Qt::LeftButton);
        // A valid item is chosen because a missing one would be refused too and hide the answer
        // about the number.
        tick(w->selectionPanel()->list(0), {u"001"_s});
        QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
        save(w->rulePanel()->okButton());
        stored = u"select Rebate_Rate from CardTypes_Item_Rebate"_s;
    } else if (tab == 2) {
        press(w->ratioTool(u"Add"_s));
        type(w->ratioBox(), typed);
        QTest::mouseClick(w->ratioChoose(), Qt::LeftButton);
        tick(w->selectionPanel()->list(0), {u"003"_s});
        QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
        save(w->ratioPanel()->okButton());
        stored = u"select PayRate from CardTypes_Item_GiftPayRate"_s;
    } else {
        press(w->pointsTool(u"Add"_s));
        choose(w->paymentBox(), 0);
        type(w->multiplierBox(), typed);
        save(w->pointsPanel()->okButton());
        stored = u"select JFRate from CardTypes_JFPaymentRate"_s;
    }
    // The words 请重输 mark an outcome as a refusal. A new refusal row without them would be taken
    // for a value expected in the table.
    if (outcome.contains(u"请重输"_s)) {
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastText(), outcome);
        QCOMPARE(rows(stored), QStringList());
    } else {
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
        QCOMPARE(rows(stored), QStringList{outcome});
    }
}

// A payment method may have one multiplier per card type. The test tries a second row for the same
// method, an edit of the existing row, and the same method for another type.
void TstCardTypeDetail::pointsMultipliers()
{
    DBConn().exec("insert into CardTypes_JFPaymentRate (CardType, JFRate, PayMentCode) values ('01',2,'01')");
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(3);
    DataGrid *grid = w->pointsGrid();
    QCOMPARE(grid->textAt(0, u"付款方式"_s), u"现金"_s);
    // a second row for the same method is refused
    press(w->pointsTool(u"Add"_s));
    // A new row starts with no method selected, so OK is refused until one is chosen.
    QCOMPARE(w->paymentBox()->currentIndex(), -1);
    QTest::mouseClick(w->pointsPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"付款方式不可以为空"_s);
    choose(w->paymentBox(), 0);
    type(w->multiplierBox(), u"3"_s);
    QTest::mouseClick(w->pointsPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"该付款方式已设置，不允许重复！"_s);
    QVERIFY(w->pointsPanel()->isVisible());
    QTest::mouseClick(w->pointsPanel()->cancelButton(), Qt::LeftButton);
    // the edited row keeps its own method
    press(w->pointsTool(u"Edit"_s));
    QCOMPARE(w->paymentBox()->currentText(), u"现金"_s);
    QCOMPARE(w->multiplierBox()->text(), u"2"_s);
    // The method is left as it is: the row being edited must not be held to be its own duplicate.
    type(w->multiplierBox(), u"4"_s);
    QTest::mouseClick(w->pointsPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->pointsPanel()->isVisible());
    QCOMPARE(rows("select CardType, JFRate, PayMentCode from CardTypes_JFPaymentRate"), QStringList{u"01 4 01"_s});
    QCOMPARE(grid->textAt(0, u"积分倍率"_s), u"4"_s);
    // The window of type 01 is closed before one for 02 is opened, and w is then used for the new
    // one.
    delete w;

    // the same method for another type
    w = openFor(u"02"_s);
    w->tabs()->setCurrentIndex(3);
    press(w->pointsTool(u"Add"_s));
    choose(w->paymentBox(), 0);
    type(w->multiplierBox(), u"1.5"_s);
    QTest::mouseClick(w->pointsPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->pointsPanel()->isVisible());
    // Both types now hold method 01, so the duplicate check looks at the rows of its own type.
    QCOMPARE(rows("select CardType, JFRate, PayMentCode from CardTypes_JFPaymentRate order by CardType"),
             (QStringList{u"01 4 01"_s, u"02 1.5 01"_s}));
}

// Edits a ratio, adds one after two refusals, and then lets a write fail in the database.
void TstCardTypeDetail::payRatios()
{
    DBConn().exec("insert into CardTypes_Item_GiftPayRate (CardType, PriceList, PayRate) values ('01',',002,',0.3)");
    auto *w = openFor(u"01"_s);
    w->tabs()->setCurrentIndex(2);
    DataGrid *grid = w->ratioGrid();
    QCOMPARE(grid->textAt(0, u"指定项目"_s), u"B"_s);
    // editing changes that row
    press(w->ratioTool(u"Edit"_s));
    QCOMPARE(w->ratioNames()->text(), u"B"_s);
    type(w->ratioBox(), u"1.5"_s);
    QTest::mouseClick(w->ratioChoose(), Qt::LeftButton);
    QCOMPARE(w->selectionPanel()->codes(0), (QStringList{u"002"_s, u"001"_s, u"003"_s}));   // every item
    // The list is written in the panel's order, where the previously ticked 002 comes first, so
    // ",002,001," is stored and "B,A" shown.
    tick(w->selectionPanel()->list(0), {u"001"_s, u"002"_s});
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    QTest::mouseClick(w->ratioPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->ratioPanel()->isVisible());
    QCOMPARE(rows("select CardType, PayRate, PriceList from CardTypes_Item_GiftPayRate"),
             QStringList{u"01 1.5 ,002,001,"_s});
    QCOMPARE(grid->textAt(0, u"指定项目"_s), u"B,A"_s);
    // after Add the next save adds a row of the type
    press(w->ratioTool(u"Add"_s));
    QVERIFY(w->ratioBox()->text().isEmpty());
    // The ratio is negative and no item is chosen; the missing item is reported first, and the
    // sign only once an item is there.
    type(w->ratioBox(), u"-1"_s);
    QTest::mouseClick(w->ratioPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"项目不可以为空"_s);
    QTest::mouseClick(w->ratioChoose(), Qt::LeftButton);
    tick(w->selectionPanel()->list(0), {u"003"_s});
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    // a negative ratio would pay the bill with negative gift money: refused in the box's name, nothing stored
    QTest::mouseClick(w->ratioPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"自动支付比率不能为负数，请重输！"_s);
    QVERIFY(w->ratioPanel()->isVisible());
    QCOMPARE(rows("select count(*) from CardTypes_Item_GiftPayRate"), QStringList{u"1"_s});
    // The panel stayed open with its item still chosen, so correcting the ratio is enough to save.
    type(w->ratioBox(), u"0.25"_s);
    QTest::mouseClick(w->ratioPanel()->okButton(), Qt::LeftButton);
    // Ordering by ID puts the edited row before the added one, which shows that the edit kept its
    // row and Add made a new one.
    QCOMPARE(rows("select CardType, PayRate, PriceList from CardTypes_Item_GiftPayRate order by ID"),
             (QStringList{u"01 1.5 ,002,001,"_s, u"01 0.25 ,003,"_s}));
    QCOMPARE(grid->rowCount(), 2);

    // a failed write: the database's text, the panel stays open, no half-added row
    DBConn().exec("create trigger NoMoreRatios before insert on CardTypes_Item_GiftPayRate "
                  "begin select raise(abort, 'no more ratios'); end");
    // The entry itself is valid, so the failure comes from the trigger and not from a check in the
    // panel.
    press(w->ratioTool(u"Add"_s));
    type(w->ratioBox(), u"0.5"_s);
    QTest::mouseClick(w->ratioChoose(), Qt::LeftButton);
    tick(w->selectionPanel()->list(0), {u"001"_s});
    QTest::mouseClick(w->selectionPanel()->okButton(), Qt::LeftButton);
    QTest::mouseClick(w->ratioPanel()->okButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"no more ratios"_s));
    QVERIFY(w->ratioPanel()->isVisible());
    QCOMPARE(w->ratioBox()->text(), u"0.5"_s);
    // The grid must not keep the row that the database refused, and the typed 0.5 stays in the box
    // for another try.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(rows("select count(*) from CardTypes_Item_GiftPayRate"), QStringList{u"2"_s});
}

// As this class too is declared in a source file, the generated code for its slots has to be
// included after it.
QB_TEST_MAIN(TstCardTypeDetail)
#include "tst_cardtypedetail.moc"
