/*
 * Drives the two fee windows of one room type through their widgets and reads the tables back to
 * see what was stored. In the first window a charging grid sits over a consumption grid, and the
 * current charging row decides what the lower grid shows and accepts. Both grids work on
 * HouseType_Prices, where an empty ItemPriceID marks a charging row. The second window keeps the
 * bed fee in HouseType_Bed_Prices. The room type reaches the windows through the global form
 * parameters, so init() sets these and seeds the tables before a test opens a window.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include "rooms/RoomsWindows.h"
#include "rooms/frmHouseType_Bed_Price.h"
#include "rooms/frmHouseType_Price.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QListWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The room-fee and bed-fee editors of one room type.
class TstRoomFees : public QObject, public WindowTest<frmHouseType_Price> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chargingRowsTakeTheRoomType();
    void consumptionRowsFilled();
    void chargingItemGuards();
    void clockKindPicker();
    void clockKindTexts_data();
    void clockKindTexts();
    void bedFee_data();
    void bedFee();
    void bedFeeRemovedMeanwhileIsStored();

private:
    // Opens by registered name, so it can be called again after a close to check what a new window
    // loads from the database.
    frmHouseType_Price *openFees() { return open<frmHouseType_Price>(u"frmHouseType_Price"_s); }
};

void TstRoomFees::initTestCase()
{
    // Windows are opened by name, so the names have to be registered before the first test runs.
    registerRoomsWindows();
}

void TstRoomFees::init()
{
    WindowTest::init(QString());   // no operator logged in
    // Must be set before a window opens: the code ends up in the HouseType column of new rows, and
    // the name in brackets in the title label.
    g().FormParam = "01";
    g().FormParam2 = "豪华房";
    auto &c = DBConn();
    c.exec("insert into HouseTypes (HouseType, TypeName) values ('01','豪华房')");
    // Item 104 has no name on purpose. It has to stay out of the lists, so the five items give
    // four choices.
    c.exec("insert into Prices (PriceID, PriceName) values ('101','房费'),('102','茶水'),('103','果盘'),('104',''),('105','夜宵')");
    // Kinds 1 to 3 exist; clockKindTexts() relies on there being no kind 4.
    c.exec("insert into TimeKind (TimeType, TimeName) values (1,'排钟'),(2,'点钟'),(3,'自点')");
}

void TstRoomFees::cleanup()
{
    WindowTest::cleanup();
}

void TstRoomFees::chargingRowsTakeTheRoomType()
{
    auto *w = openFees();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("房费明细定义"));
    QCOMPARE(w->titleLabel()->text(), QString("房费明细定义（豪华房）"));
    DataGrid *up = w->chargingGrid();
    DataGrid *down = w->consumptionGrid();
    // With no stored rows, row 0 in the calls below is the new-row line.
    QCOMPARE(up->rowCount(), 0);
    // the new-row line: nothing below accepts rows until the row has its room type
    QVERIFY(!down->allowAdd());
    QVERIFY(chooseIn(up, 0, "计费项目", "101 房费"));
    // The room type is filled in by choosing the item, before the row is written; nobody types it.
    QCOMPARE(up->text("房间类别"), QString("01"));
    // Until this call the new row is still being edited, so the query below would not find it.
    QVERIFY(up->writeRow());
    Recordset r = DBConn().query("select * from HouseType_Prices");
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text("HouseType"), QString("01"));
    QCOMPARE(r.text("TypePriceID"), QString("101"));
    // The empty ItemPriceID is what makes this a charging row and not a consumption row of item
    // 101.
    QVERIFY(r.text("ItemPriceID").isEmpty());
    // the list offers every item with a code and a name
    const QList<GridValueItem> items = up->column("计费项目").valueItems;
    // Items 101, 102, 103 and 105; the nameless 104 is left out.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.first().text, QString("101 房费"));
}

void TstRoomFees::consumptionRowsFilled()
{
    // A null ItemPriceID counts as a charging row just as the empty text does, which
    // chargingItemGuards() uses.
    DBConn().exec("insert into HouseType_Prices (HouseType, TypePriceID, ItemPriceID) values ('01','101',null)");
    auto *w = openFees();
    DataGrid *up = w->chargingGrid();
    DataGrid *down = w->consumptionGrid();
    // Making a stored charging row current is what opens the lower grid for new rows, as these
    // take their TypePriceID from it.
    clickCell(up, 0, "计费项目");
    QVERIFY(down->allowAdd());
    QVERIFY(chooseIn(down, 0, "项目名称", "102 茶水"));
    // The maximum quantity starts at 0 as soon as an item is chosen, without being typed.
    QCOMPARE(down->text("每客人最多收取数量"), QString("0"));
    QVERIFY(down->writeRow());
    Recordset r = DBConn().query("select * from HouseType_Prices where ItemPriceID='102'");
    QCOMPARE(r.recordCount(), 1);
    // Both keys come from outside the lower grid: the room type from the form parameter, 101 from
    // the current charging row.
    QCOMPARE(r.text("HouseType"), QString("01"));
    QCOMPARE(r.text("TypePriceID"), QString("101"));
    QCOMPARE(r.value("PayNum").toDouble(), 0.0);
    // Columns the user did not touch stay null; they are not filled with 0 or an empty text.
    QVERIFY(r.isNull("HeBingBL"));
    QVERIFY(r.isNull("WorkSeleList"));
    // the merge flag is a check box
    clickCell(down, 0, "合并金额");
    // The click turned the flag from null to checked, which is stored as 1.
    QVERIFY(down->writeRow());
    QCOMPARE(DBConn().scalar("select HeBingBL from HouseType_Prices where ItemPriceID='102'").toInt(), 1);
    // a charging row of another room type is not shown
    DBConn().exec("insert into HouseType_Prices (HouseType, TypePriceID, ItemPriceID) values ('02','101','')");
    // The row for room type 02 was added behind the window's back, so a new window is needed to
    // prove that loading filters by room type.
    w->close();
    w = openFees();
    QCOMPARE(w->chargingGrid()->rowCount(), 1);
    QCOMPARE(w->consumptionGrid()->rowCount(), 1);
}

void TstRoomFees::chargingItemGuards()
{
    auto &c = DBConn();
    // Three rows, two of them charging rows: 101 with one consumption row (102), and 105 with
    // none.
    c.exec("insert into HouseType_Prices (HouseType, TypePriceID, ItemPriceID) values "
           "('01','101',''),('01','105',''),('01','101','102')");
    auto *w = openFees();
    DataGrid *up = w->chargingGrid();
    QCOMPARE(up->rowCount(), 2);
    // 101 has a consumption row: it can be neither changed nor deleted
    clickCell(up, 0, "计费项目");
    QCOMPARE(w->consumptionGrid()->rowCount(), 1);
    // chooseIn() succeeds even though the change is refused, so the refusal has to be checked by
    // the message and by the value left in the cell.
    QVERIFY(chooseIn(up, 0, "计费项目", "103 果盘"));
    QCOMPARE(Messages::lastText(), QString("该计费项目已设置了对应的消费项目,请取消所有的消费项目后再取变更该项目名!"));
    QCOMPARE(Messages::shown().last().title, QString("房费明细定义"));
    // value() gives the stored code, not the "101 房费" shown in the list.
    QCOMPARE(up->value("计费项目").toString(), QString("101"));
    // The key goes to the grid's view and acts on the current row, which is still row 0.
    QTest::keyClick(up->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), QString("请先删除该记费项目对应的消费项目后再删除本项目！"));
    // Still two rows: the charging row of 101 and its consumption row 102.
    QCOMPARE(c.scalar("select count(*) from HouseType_Prices where TypePriceID='101'").toInt(), 2);
    // re-selecting the same item passes
    Messages::clear();
    // The guard looks at whether the item differs, not at whether the cell was edited, so 101
    // chosen over 101 raises no message.
    QVERIFY(chooseIn(up, 0, "计费项目", "101 房费"));
    QVERIFY(Messages::shown().isEmpty());
    // 105 has none: it may change, and it is deleted without a question
    clickCell(up, 1, "计费项目");
    QCOMPARE(w->consumptionGrid()->rowCount(), 0);
    QVERIFY(chooseIn(up, 1, "计费项目", "103 果盘"));
    // The changed item is written before the delete, so the count goes from 1 to 0 and shows that
    // the delete reached the table.
    QVERIFY(up->writeRow());
    QCOMPARE(c.scalar("select count(*) from HouseType_Prices where TypePriceID='103'").toInt(), 1);
    QTest::keyClick(up->view(), Qt::Key_Delete);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(c.scalar("select count(*) from HouseType_Prices where TypePriceID='103'").toInt(), 0);
    // a consumption row is deleted without a question or guard
    DataGrid *down = w->consumptionGrid();
    // Row 101 must be current again, as the lower grid was empty under the row just deleted.
    clickCell(up, 0, "计费项目");
    clickCell(down, 0, "项目名称");
    QTest::keyClick(down->view(), Qt::Key_Delete);
    QCOMPARE(c.scalar("select count(*) from HouseType_Prices where ItemPriceID='102'").toInt(), 0);
}

void TstRoomFees::clockKindPicker()
{
    // One charging row with two consumption rows: 102 without clock kinds (row 0) and 103 limited
    // to kind 3 (row 1).
    DBConn().exec("insert into HouseType_Prices (HouseType, TypePriceID, ItemPriceID, WorkSeleList) values "
                  "('01','101',null,null),('01','101','102',null),('01','101','103',',3,')");
    auto *w = openFees();
    DataGrid *down = w->consumptionGrid();
    QCOMPARE(down->textAt(1, "适用上钟类别"), QString("/自点"));
    clickCellButton(down, 0, "适用上钟类别");
    PickListPanel *pick = w->clockKindPicker();
    QVERIFY(pick->isVisible());
    // The grid is locked while the picker is open, so the row being edited cannot change under it;
    // closing the picker unlocks it.
    QVERIFY(!down->isEnabled());
    // The same list widget is used again after the picker is reopened below, so the pointer is
    // fetched once.
    QListWidget *list = pick->list(0);
    QCOMPARE(list->count(), 3);
    // A line is the code, a space, a tab and the name.
    QCOMPARE(list->item(0)->text(), QString("1 \t排钟"));
    QVERIFY(list->selectedItems().isEmpty());
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QVERIFY(!pick->isVisible());
    QVERIFY(down->isEnabled());
    // OK writes the row itself, with no writeRow() here. The codes are joined with a comma on both
    // ends: kinds 1 and 2 become ",1,2,".
    QCOMPARE(DBConn().scalar("select WorkSeleList from HouseType_Prices where ItemPriceID='102'").toString(),
             QString(",1,2,"));
    QCOMPARE(down->textAt(0, "适用上钟类别"), QString("/排钟/点钟"));
    // reopened: the stored kinds are selected; nothing selected stores the empty text
    clickCellButton(down, 0, "适用上钟类别");
    // ",1,2," is split again into the two selected lines.
    QCOMPARE(list->selectedItems().size(), 2);
    list->clearSelection();
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select WorkSeleList from HouseType_Prices where ItemPriceID='102'").toString(), QString(""));
    QCOMPARE(down->textAt(0, "适用上钟类别"), QString(""));
    // Cancel writes nothing
    clickCellButton(down, 1, "适用上钟类别");
    list->clearSelection();
    QTest::mouseClick(pick->cancelButton(), Qt::LeftButton);
    // Row 1 held ",3,"; clearing the selection and cancelling must leave it so.
    QCOMPARE(DBConn().scalar("select WorkSeleList from HouseType_Prices where ItemPriceID='103'").toString(), QString(",3,"));
}

void TstRoomFees::clockKindTexts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two kinds") << ",1,2," << "/排钟/点钟";
    QTest::newRow("no closing comma") << ",1,2" << "/排钟/点钟";
    QTest::newRow("empty") << "" << "";
    // Kind 4 is shown as 点钟 although TimeKind has no such row.
    QTest::newRow("kind without a name") << ",1,4," << "/排钟/点钟";   // 4 has no row: the fallback names
}

void TstRoomFees::clockKindTexts()
{
    QFETCH(QString, list);
    QFETCH(QString, shown);
    // Blanks the name of kind 1, so 排钟 in the expected texts can only come from the fallback
    // names, while kind 2 still has its own name in the table.
    DBConn().exec("update TimeKind set TimeName='' where TimeType=1");
    QCOMPARE(frmHouseType_Price::clockKindsText(list), shown);
}

void TstRoomFees::bedFee_data()
{
    QTest::addColumn<QString>("stored");     // the room type's bed fee before, "" for none
    QTest::addColumn<QString>("pick");       // the line picked ("" for 无床位费项目)
    QTest::addColumn<QString>("openedOn");   // the line selected on opening
    QTest::addColumn<QString>("after");      // the rows afterwards
    QTest::addColumn<bool>("success");       // "处理成功！" shown
    // Code and name are separated by two spaces here, but by one in the lists of the fee grids;
    // findText() needs the exact text.
    QTest::newRow("insert") << "" << "102  茶水" << "无床位费项目" << "102" << true;
    QTest::newRow("update") << "102" << "103  果盘" << "102  茶水" << "103" << true;
    // Choosing the stored item again still counts as a save and reports success.
    QTest::newRow("same again") << "102" << "102  茶水" << "102  茶水" << "102" << true;
    QTest::newRow("remove") << "102" << "" << "102  茶水" << "" << true;
    // The one case without a message: there was no row before and none is wanted.
    QTest::newRow("none to none") << "" << "" << "无床位费项目" << "" << false;
    // 999 is not in Prices, so the window opens on the "none" line. Pressing OK there still
    // removes the stale row and reports success, unlike "none to none".
    QTest::newRow("item gone opens as none") << "999" << "" << "无床位费项目" << "" << true;
}

void TstRoomFees::bedFee()
{
    QFETCH(QString, stored);
    QFETCH(QString, pick);
    QFETCH(QString, openedOn);
    QFETCH(QString, after);
    QFETCH(bool, success);
    if (!stored.isEmpty())
        DBConn().exec("insert into HouseType_Bed_Prices (HouseType, PriceID) values ('01', ?)", {stored});
    // A row of another room type as a control: no insert, update or delete for 01 may touch it.
    DBConn().exec("insert into HouseType_Bed_Prices (HouseType, PriceID) values ('02', '101')");
    auto *w = qobject_cast<frmHouseType_Bed_Price *>(Windows::open("frmHouseType_Bed_Price", Windows::NewNonModal));
    QVERIFY(w);
    QCOMPARE(w->titleLabel()->text(), QString("床位费项目选择（豪华房）"));
    // The "none" line plus the four items that have a name.
    QCOMPARE(w->itemList()->count(), 5);
    QCOMPARE(w->itemList()->currentText(), openedOn);
    // Index 0 is the "none" line, which stands for an empty pick.
    w->itemList()->setCurrentIndex(pick.isEmpty() ? 0 : w->itemList()->findText(pick));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QStringList rows;
    Recordset r = DBConn().query("select PriceID from HouseType_Bed_Prices where HouseType='01'");
    // Collects all rows of the room type, so an insert made where an update was due would show up
    // as "102,103" and not pass as "103".
    for (r.moveFirst(); !r.eof(); r.moveNext())
        rows << r.text("PriceID");
    QCOMPARE(rows.join(","), after);
    QCOMPARE(DBConn().scalar("select PriceID from HouseType_Bed_Prices where HouseType='02'").toString(), QString("101"));
    QCOMPARE(Messages::shown().size(), success ? 1 : 0);
    if (success)
        QCOMPARE(Messages::lastText(), QString("处理成功！"));
    // The window closes itself after OK, also when nothing was stored, but not necessarily before
    // the click returns; hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kLongWait);
}

void TstRoomFees::bedFeeRemovedMeanwhileIsStored()
{
    DBConn().exec("insert into HouseType_Bed_Prices (HouseType, PriceID) values ('01', '102')");
    auto *w = qobject_cast<frmHouseType_Bed_Price *>(Windows::open("frmHouseType_Bed_Price", Windows::NewNonModal));
    // The window has already loaded fee 102 by now. An update alone would match no row and lose
    // the choice, so saving has to end in an insert.
    DBConn().exec("delete from HouseType_Bed_Prices");   // another station
    w->itemList()->setCurrentIndex(w->itemList()->findText("103  果盘"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select PriceID from HouseType_Bed_Prices where HouseType='01'").toString(), QString("103"));
    QCOMPARE(Messages::lastText(), QString("处理成功！"));
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp file.
QB_TEST_MAIN(TstRoomFees)
#include "tst_roomfees.moc"
