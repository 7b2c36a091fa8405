/*
 * Checks two grids that write straight to their tables: the sharing flags of the local card types,
 * and the local type assigned to each remote one. The tests click cells as a user would and
 * compare the stored rows before and after the current row changes, because leaving a row is
 * normally what saves it. They also cover a change by another station, closing with a tick still
 * unsaved, and empty tables. Reading the database instead of the grid shows when a value was
 * really written.
 */
#include "main/TestMain.h"
#include "cardsharing/CardSharingWindows.h"
#include "cardsharing/frmRC_LocalCardType.h"
#include "cardsharing/frmRC_RemoteCardType.h"
#include "core/data/Recordset.h"
#include "support/CardSharingRows.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The sharing flags of the local card types and the local counterparts of the remote ones.
class TstCardSharingTypes : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardSharingWindows(); }
    void init()
    {
        WindowTest::init(u"001"_s);
        CardSharingRows::fill();
    }
    void cleanup() { WindowTest::cleanup(); }
    void flagWrittenWhenTheRowIsLeft();
    void flagChangedElsewhereIsKept();
    void ticksOnRowsNotCurrentKeptAtClose();
    void localCounterpartOfARemoteType();
    void emptyTablesGiveEmptyGrids();
};

void TstCardSharingTypes::flagWrittenWhenTheRowIsLeft()
{
    auto *win = open<frmRC_LocalCardType>(u"frmRC_LocalCardType"_s);
    QVERIFY(win);
    DataGrid *g = win->grid();
    QCOMPARE(g->rowCount(), 2);
    QVERIFY(!g->allowAdd() && !g->allowDelete());
    // The code and the name are read-only here; only the flags can be changed.
    QVERIFY(!GridDriver::typeInto(g, 0, u"编号"_s, u"09"_s));
    QVERIFY(!GridDriver::typeInto(g, 0, u"名称"_s, u"x"_s));
    QCOMPARE(g->text(u"禁止消费"_s), QString());   // null: unticked
    GridDriver::clickCell(g, 0, u"禁止消费"_s);
    // The tick is so far only in the grid. The stored flag stays null until another row becomes
    // current.
    QCOMPARE(TestDb::rows(u"select CSDisabled_UseMoney from CardTypes where CardType='01'"_s), QStringList{u"null"_s});
    GridDriver::clickCell(g, 1, u"编号"_s);
    // Only the clicked flag may change. User 007 and the old time stay as they were although user
    // 001 made the change, so saving a flag does not mark the card type as modified.
    QCOMPARE(TestDb::rows(u"select CardType,CardName,CSEnabled_Reg,CSDisabled_UseMoney,CSDisabled_UseGiftMoney,"
                          "CSDisabled_AC,UserCode,ModiTime from CardTypes order by CardType"_s),
             QStringList({u"01 本店金卡 null 1 null null 007 2024-01-02 03:04:05"_s,
                          u"02 本店银卡 null null null null 007 2024-01-02 03:04:05"_s}));
    QVERIFY(Messages::shown().isEmpty());
}

void TstCardSharingTypes::flagChangedElsewhereIsKept()
{
    auto *win = open<frmRC_LocalCardType>(u"frmRC_LocalCardType"_s);
    QVERIFY(win);
    // The window read null when it opened and the table now holds 0, so the row being saved no
    // longer matches the stored one.
    DBConn().exec(u"update CardTypes set CSDisabled_AC=0 where CardType='01'"_s);   // another station
    GridDriver::clickCell(win->grid(), 0, u"禁止充值"_s);
    GridDriver::clickCell(win->grid(), 1, u"编号"_s);
    // One message, and the other station's 0 stays: the tick is given up instead of overwriting
    // it.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), Recordset::conflictText());
    QCOMPARE(TestDb::rows(u"select CSDisabled_AC from CardTypes where CardType='01'"_s), QStringList{u"0"_s});
}

void TstCardSharingTypes::ticksOnRowsNotCurrentKeptAtClose()
{
    DBConn().exec(u"insert into CardTypes (CardType,CardName) values ('03','本店铜卡')"_s);
    auto *win = open<frmRC_LocalCardType>(u"frmRC_LocalCardType"_s);
    QVERIFY(win);
    DataGrid *g = win->grid();
    QCOMPARE(g->currentRow(), 0);
    // Row 1 is left by the click on row 2, and row 2 is still current when the window closes, so
    // both ways of saving are needed. Type 01 was current at the start but has no tick and must
    // stay null.
    GridDriver::clickCell(g, 1, u"禁止消费"_s);
    GridDriver::clickCell(g, 2, u"禁止消费"_s);
    QCOMPARE(g->currentRow(), 2);
    win->close();
    QCOMPARE(TestDb::rows(u"select CardType,CSDisabled_UseMoney from CardTypes order by CardType"_s),
             (QStringList{u"01 null"_s, u"02 1"_s, u"03 1"_s}));
    QVERIFY(Messages::shown().isEmpty());
}

void TstCardSharingTypes::localCounterpartOfARemoteType()
{
    auto *win = open<frmRC_RemoteCardType>(u"frmRC_RemoteCardType"_s);
    QVERIFY(win);
    DataGrid *g = win->grid();
    QCOMPARE(g->textAt(0, u"工作站"_s), u"一号店"_s);
    QCOMPARE(g->textAt(1, u"工作站"_s), u"三号店"_s);
    // The entry 无 comes first and stands for no local type; the others are the names of the local
    // card types.
    QCOMPARE(offered(g, u"折扣对应本地卡"_s), QStringList({u"无"_s, u"本店金卡"_s, u"本店银卡"_s}));
    QVERIFY(!g->allowAdd() && !g->allowDelete());
    QVERIFY(!GridDriver::typeInto(g, 0, u"卡类型"_s, u"x"_s));

    QVERIFY(GridDriver::chooseIn(g, 0, u"折扣对应本地卡"_s, u"本店银卡"_s));
    // Moving to the other row saves the choice. The code 02 is stored, not the name that was
    // chosen.
    GridDriver::clickCell(g, 1, u"卡类型"_s);
    const QString all = u"select WKID,CardType,CardTypeName,LocalCardType from CardShare_Client_CardType order by WKID"_s;
    QCOMPARE(TestDb::rows(all), QStringList({u"1 01 金卡 02"_s, u"3 02 银卡 null"_s}));

    GridDriver::clickCell(g, 0, u"卡类型"_s);
    // Choosing 无 stores null, not an empty text, and does so at once while row 0 is still current,
    // unlike the flags in the other window.
    QVERIFY(GridDriver::chooseIn(g, 0, u"折扣对应本地卡"_s, u"无"_s));
    QCOMPARE(g->currentRow(), 0);
    QCOMPARE(TestDb::rows(all), QStringList({u"1 01 金卡 null"_s, u"3 02 银卡 null"_s}));   // before the row is left
    // a stored code without a local type shows as it is
    DBConn().exec(u"update CardShare_Client_CardType set LocalCardType='77' where WKID=3"_s);
    // The window is opened again because the update went past the grid. Code 77 has no name to
    // show, and the code must remain visible instead of a blank cell.
    win = open<frmRC_RemoteCardType>(u"frmRC_RemoteCardType"_s);
    QCOMPARE(win->grid()->textAt(1, u"折扣对应本地卡"_s), u"77"_s);
    QVERIFY(Messages::shown().isEmpty());
}

// With no rows both windows must still open. The counter reads 0/0, and the list of local types
// keeps its entry 无 even when there is no type to offer.
void TstCardSharingTypes::emptyTablesGiveEmptyGrids()
{
    DBConn().exec(u"delete from CardTypes"_s);
    DBConn().exec(u"delete from CardShare_Client_CardType"_s);
    auto *local = open<frmRC_LocalCardType>(u"frmRC_LocalCardType"_s);
    QVERIFY(local);
    QCOMPARE(local->grid()->rowCount(), 0);
    QCOMPARE(local->counterLabel()->text(), u"0/0"_s);
    auto *remote = open<frmRC_RemoteCardType>(u"frmRC_RemoteCardType"_s);
    QVERIFY(remote);
    QCOMPARE(remote->grid()->rowCount(), 0);
    QCOMPARE(offered(remote->grid(), u"折扣对应本地卡"_s), QStringList{u"无"_s});
}

QB_TEST_MAIN(TstCardSharingTypes)
#include "tst_cardsharingtypes.moc"
