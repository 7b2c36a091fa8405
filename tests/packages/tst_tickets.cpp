#include "main/TestMain.h"
#include "PackagesFixture.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/ui/PickListPanel.h"
#include "packages/FreeItemRows.h"
#include "packages/frmSet_PriceTicket.h"
#include "packages/frmSet_PriceTicket_List.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace GridDriver;

// Ticket items and their gift items, and the code-list and item-rule texts they store.
class TstTickets : public QObject, public WindowTest<frmSet_PriceTicket> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void handTypeListTexts_data();
    void handTypeListTexts();
    void itemRuleText();
    void giftItemThroughPanel();
    void typedQuantityOnNewLineWritesNothing();
    void unsavedTicketTakesNoGiftItems();
    void deleteGuard();
    void giftListWindowByFormParam();

private:
    int newLine(DataGrid *grid) { return grid->rowCount(); }
};

void TstTickets::init()
{
    WindowTest::init(u"op7"_s);
    windowSize = {1000, 600};
    seedCatalogue();
    DBConn().exec("insert into Prices_TicketSet (PriceID, HandTypeList, RecvType) values ('001',null,0)");
}

void TstTickets::cleanup()
{
    WindowTest::cleanup();
}

void TstTickets::handTypeListTexts_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two") << QStringList{"01", "03"} << ",01,03," << "/A/C";
    QTest::newRow("one") << QStringList{"02"} << ",02," << "/B";
    QTest::newRow("none") << QStringList{} << "" << "";
}

void TstTickets::handTypeListTexts()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    open();
    w->TDBGrid1->pressCellButton(w->TDBGrid1->columnIndex("适用手牌类型"));
    QVERIFY(w->HandTypePanel->isVisible());
    QVERIFY(!w->TDBGrid1->isEnabled());
    QVERIFY(!w->TDBList->isEnabled());
    QCOMPARE(w->HandTypePanel->list(0)->item(0)->text(), QString("A"));
    tick(w->HandTypePanel->list(0), ticked);
    QTest::mouseClick(w->HandTypePanel->okButton(), Qt::LeftButton);
    QVERIFY(!w->HandTypePanel->isVisible());
    QVERIFY(w->TDBGrid1->isEnabled());
    QCOMPARE(TestDb::rows("select HandTypeList, UserCode from Prices_TicketSet"),
             QStringList{(stored.isEmpty() ? QString() : stored) + " op7"});
    QCOMPARE(DBConn().scalar("select count(*) from Prices_TicketSet where HandTypeList is null").toInt(), 0);
    QCOMPARE(w->TDBGrid1->text("适用手牌类型"), shown);
}

void TstTickets::itemRuleText()
{
    open();
    const int button = w->TDBGrid1->columnIndex("减免规则");
    w->TDBGrid1->pressCellButton(button);
    QVERIFY(w->RulePanel->isVisible());
    QCOMPARE(w->RulePanel->list(0)->item(0)->text(), QString("001  足浴"));
    tick(w->RulePanel->list(0), {"005", "008"});
    tick(w->RulePanel->list(1), {"012"});
    QTest::mouseClick(w->RulePanel->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select PriceRule from Prices_TicketSet").toString(), QString(",005,008,/012/"));

    // reopening selects from the stored rule, also clearing what the last opening left selected
    DBConn().exec("update Prices_TicketSet set PriceRule='/012/'");
    delete w;
    open();
    w->TDBGrid1->pressCellButton(button);
    tick(w->RulePanel->list(0), {"001"});
    QTest::mouseClick(w->RulePanel->cancelButton(), Qt::LeftButton);
    w->TDBGrid1->pressCellButton(button);
    QCOMPARE(w->RulePanel->selectedCodes(0), QStringList());
    QCOMPARE(w->RulePanel->selectedCodes(1), QStringList{"012"});
}

void TstTickets::giftItemThroughPanel()
{
    open();
    const int ticket = DBConn().scalar("select ID from Prices_TicketSet").toInt();
    QCOMPARE(w->currentTicketId(), ticket);
    QCOMPARE(w->TDBList->caption(), QString("001 足浴 包含的项目明细表"));
    clickCell(w->TDBList, newLine(w->TDBList), "赠送项目列表");
    w->TDBList->pressCellButton(w->TDBList->columnIndex("赠送项目列表"));
    SingleListPanel *panel = w->Details->panel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->list(0)->item(0)->text(), QString("001 \t足浴"));
    // the master grid is locked while a panel edits a detail row
    QVERIFY(!w->TDBGrid1->isEnabled());
    QVERIFY(!w->TDBList->isEnabled());
    tick(panel->list(0), {"002", "005"});
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QVERIFY(w->TDBGrid1->isEnabled());
    QCOMPARE(TestDb::rows("select SourceID, Free_PriceList, Free_Num, UserCode from Prices_TicketSet where SourceID is not null"),
             QStringList{QString("%1 ,002,005, 1 op7").arg(ticket)});
    QCOMPARE(w->TDBList->text("赠送项目列表"), QString("/乙/戊"));

    // the room types of the written row
    w->TDBList->pressCellButton(w->TDBList->columnIndex("适用房间类型"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->list(0)->item(1)->text(), QString("02 \t包房"));
    tick(panel->list(0), {"02"});
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select Free_HouseTypeList from Prices_TicketSet where SourceID is not null").toString(),
             QString(",02,"));
}

void TstTickets::typedQuantityOnNewLineWritesNothing()
{
    open();
    const int before = w->TDBList->rowCount();
    // the room-type button of the new-row line does nothing
    clickCell(w->TDBList, newLine(w->TDBList), "适用房间类型");
    w->TDBList->pressCellButton(w->TDBList->columnIndex("适用房间类型"));
    QVERIFY(!w->Details->panel()->isVisible());
    QVERIFY(typeInto(w->TDBList, newLine(w->TDBList), "数量", "5"));
    w->TDBList->writeRow();
    QCOMPARE(w->TDBList->rowCount(), before);
    QCOMPARE(DBConn().scalar("select count(*) from Prices_TicketSet").toInt(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstTickets::unsavedTicketTakesNoGiftItems()
{
    open();
    clickCell(w->TDBGrid1, newLine(w->TDBGrid1), "门票项目");
    QCOMPARE(w->currentTicketId(), 0);
    QCOMPARE(w->TDBList->caption(), QString(" 包含的项目明细表"));
    QCOMPARE(w->TDBList->rowCount(), 0);
    QVERIFY(!w->TDBList->allowAdd());
    w->TDBList->pressCellButton(w->TDBList->columnIndex("赠送项目列表"));
    QVERIFY(!w->Details->panel()->isVisible());
    // the first committed edit of a new ticket item sets its collection mode
    QVERIFY(chooseIn(w->TDBGrid1, newLine(w->TDBGrid1), "门票项目", "002 乙"));
    QVERIFY(w->TDBGrid1->writeRow());
    QCOMPARE(TestDb::rows("select PriceID, RecvType, UserCode from Prices_TicketSet where PriceID='002'"),
             QStringList{"002 0 op7"});
}

void TstTickets::deleteGuard()
{
    DBConn().exec("insert into Prices_TicketSet (SourceID, Free_PriceList, Free_Num) "
                  "select ID, ',001,', 1 from Prices_TicketSet");
    open();
    Messages::script({Messages::AnsYes});
    QVERIFY(!w->TDBGrid1->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), QString("该门票项目已经定义了赠送项目，请删除赠送项目后再操作此步！"));
    QCOMPARE(DBConn().scalar("select count(*) from Prices_TicketSet").toInt(), 2);

    // the gift item goes first (after its question), then the ticket item
    Messages::script({Messages::AnsYes});
    w->TDBList->setCurrentRow(0);
    QVERIFY(w->TDBList->deleteCurrentRow());
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QVERIFY(w->TDBGrid1->deleteCurrentRow());
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from Prices_TicketSet").toInt(), 0);
}

void TstTickets::giftListWindowByFormParam()
{
    const int ticket = DBConn().scalar("select ID from Prices_TicketSet").toInt();
    DBConn().exec("insert into Prices_TicketSet (SourceID, Free_PriceList, Free_Num) values (?, ',001,', 2), (999, ',002,', 1)",
                  {ticket});
    g().FormParam = ticket;
    auto *list = new frmSet_PriceTicket_List;
    list->show();
    DataGrid *grid = list->TDBList;
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->text("赠送项目列表"), QString("/足浴"));
    clickCell(grid, grid->rowCount(), "赠送项目列表");
    grid->pressCellButton(grid->columnIndex("赠送项目列表"));
    QCOMPARE(list->Details->panel()->list(0)->item(0)->text(), QString("足浴"));
    tick(list->Details->panel()->list(0), {"003"});
    QTest::mouseClick(list->Details->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select SourceID, Free_PriceList, Free_Num from Prices_TicketSet where Free_PriceList=',003,'"),
             QStringList{QString("%1 ,003, 1").arg(ticket)});
    delete list;

    // a FormParam that names no ticket item opens a list to which nothing can be added
    g().FormParam = "abc";
    list = new frmSet_PriceTicket_List;
    QCOMPARE(list->TDBList->rowCount(), 0);
    QVERIFY(!list->TDBList->allowAdd());
    delete list;
}

QB_TEST_MAIN(TstTickets)
#include "tst_tickets.moc"
