/*
 * Stages clock reductions, the Center_Orders rows with a negative ItemNum, into
 * Temp_CancelOrder_Query and checks what lands there. Tests insert orders with row(), run
 * StageCancelOrders, which returns the number of rows staged, and read them back with staged().
 * AfterNum is the sum of ItemNum over the matching orders up to and including the reduction.
 * Operators share the staging table and are told apart by UserCode, so a run depends on
 * g().LoginUserCode. The last test leaves staging aside and opens the window for one ticket and
 * hand code.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/Globals.h"
#include "serviceorders/CancelOrders.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "serviceorders/frmQuery_Cancel_COSource.h"

#include <QCheckBox>
#include <QtTest>

using namespace Qt::StringLiterals;

// Clock reductions staged with what is left of their orders, the staging table's guarded
// re-creation, and the orders of one opening ticket.
class TstCancelOrders : public QObject, public WindowTest<frmQuery_Cancel_COSource> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerServiceOrdersWindows(); }
    // QtTest finds init and cleanup as slots of this class. WindowTest is a second base beside
    // QObject, so its own versions run because these two call them.
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void remaindersOfOneOrder();
    void remaindersEqualPerRowStatement();
    void runsReplaceOnlyTheOperatorsRows();
    void failedRunKeepsPreviousRows();
    void recreationIsGuarded();
    void ticketOrders();

private:
    // The caller chooses the ID because remainders count orders up to an ID. operateTime is a time
    // of day on 1 May 2024, and a billId of 0 leaves the order unsettled.
    static void row(int id, const QVariant &source, const QVariant &hand, const QVariant &house, const QVariant &emp,
                    const QString &price, double qty, const QString &operateTime, const QVariant &billId = 0)
    {
        DBConn().exec(u"insert into Center_Orders (ID,SourceId,HandCode,HouseCode,EmpCode,PriceID,ItemNum,BillID,"
                      "OperateTime,ModiTime,UserCode) values (?,?,?,?,?,?,?,?,?,'2024-05-01 10:00:00','09')"_s,
                      {id, source, hand, house, emp, price, qty, billId, u"2024-05-01 "_s + operateTime});
    }
    // The whole of 1 May 2024, with "(全部)", meaning all, as the third value.
    static CancelOrders::StageInput day(const QString &hand = QString())
    {
        return {u"2024-05-01 00:00:00"_s, u"2024-05-01 23:59:59"_s, u"(全部)"_s, hand};
    }
    // Each row comes back as one text with blanks between the columns, so an empty BillStatus
    // shows as a trailing blank in the expected lists.
    static QStringList staged(const QString &user = u"007"_s)
    {
        return TestDb::rows(u"select SourceId,HandCode,PriceName,ItemNum,AfterNum,BillStatus from Temp_CancelOrder_Query"
                            " where UserCode=? order by OperateTime"_s, {user});
    }
};

void TstCancelOrders::init()
{
    WindowTest::init();
    TestDb::installGuardReporter();
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name) values ('0101','足疗','足浴部')"_s);
    DBConn().exec(u"insert into Center_Bills (ID,BillCode,BookingNo) values (55,'K0001','')"_s);
}

void TstCancelOrders::remaindersOfOneOrder()
{
    // The running sum of 2, -1 and -1 leaves 1 after order 101 and 0 after 102. Order 103 has an
    // empty HouseCode where the others have null; the two do not match, so it stands alone at -1.
    row(100, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 2, u"09:00:00"_s);
    row(101, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -1, u"11:00:00"_s);
    row(102, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -1, u"12:00:00"_s);
    row(103, 55, u"A12"_s, u""_s, u"08"_s, u"0101"_s, -1, u"12:30:00"_s);
    // A hand code made of blanks filters nothing, so all three reductions are staged.
    QCOMPARE(CancelOrders::StageCancelOrders(day(u"   "_s)), 3);
    QCOMPARE(staged(), (QStringList{u"55 A12 足疗 -1 1 "_s, u"55 A12 足疗 -1 0 "_s, u"55 A12 足疗 -1 -1 "_s}));
    // the period's end is included
    CancelOrders::StageInput end = day();
    end.end = u"2024-05-01 12:30:00"_s;
    QCOMPARE(CancelOrders::StageCancelOrders(end), 3);
    // Order 103 was entered at 12:30:00, so a period ending one second earlier leaves two.
    end.end = u"2024-05-01 12:29:59"_s;
    QCOMPARE(CancelOrders::StageCancelOrders(end), 2);
}

void TstCancelOrders::remaindersEqualPerRowStatement()
{
    // keys that differ in case, blanks, nulls and empty texts; an item without Prices row, a
    // ticket without Center_Bills row; an order entered before the period
    row(1, 55, u"A12"_s, u"R1"_s, u"08"_s, u"0101"_s, 3, u"00:00:00"_s);
    row(2, 55, u"a12"_s, u"R1 "_s, u"08"_s, u"0101"_s, -1, u"08:00:00"_s, 12);
    row(3, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 2, u"08:10:00"_s);
    // Taken from order 3, this leaves 2 - 0.5 = 1.5. Order 5 has an empty house code instead of
    // null and so stays at -0.5.
    row(4, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -0.5, u"08:20:00"_s);
    row(5, 55, u"A12"_s, u""_s, u"08"_s, u"0101"_s, -0.5, u"08:30:00"_s);
    row(6, 55, QVariant(), QVariant(), QVariant(), u"0101"_s, -1, u"08:40:00"_s);
    row(7, 56, u"B1"_s, u"R2"_s, u"09"_s, u"9999"_s, 1, u"08:50:00"_s);
    row(8, 56, u"B1"_s, u"R2"_s, u"09"_s, u"9999"_s, -1, u"09:00:00"_s);
    // Moves order 1 out of the period. It must still count in the remainders, which look at IDs
    // and not at the period.
    DBConn().exec(u"update Center_Orders set OperateTime='2024-04-30 20:00:00' where ID=1"_s);
    // Orders 2, 4, 5, 6 and 8 are the reductions; 1, 3 and 7 only feed the sums.
    QCOMPARE(CancelOrders::StageCancelOrders(day()), 5);

    // Both sets are walked side by side, so their sort orders must agree: operate times rise with
    // the IDs above, and an added reduction has to keep to that. The counts are compared first
    // because the loop watches only rs for its end.
    Recordset rs = DBConn().query(u"select * from Temp_CancelOrder_Query order by OperateTime"_s);
    Recordset src = DBConn().query(u"select * from Center_Orders where ItemNum<0 order by ID"_s);
    QCOMPARE(rs.recordCount(), src.recordCount());
    for (rs.moveFirst(), src.moveFirst(); !rs.eof(); rs.moveNext(), src.moveNext()) {
        // the per-row statement, a null key value matching only null
        QString sql = u"select sum(ItemNum) from Center_Orders where SourceId=? and PriceId=? and ID<=?"_s;
        QVariantList params{src.value(u"SourceId"_s), src.value(u"PriceId"_s), src.value(u"ID"_s)};
        for (const QString &c : {u"HouseCode"_s, u"HandCode"_s, u"EmpCode"_s}) {
            // An SQL comparison with null is never true, so a null key needs "is null" and adds no
            // parameter. Values are appended in the order of their placeholders.
            if (src.isNull(c)) {
                sql += u" and "_s + c + u" is null"_s;
            } else {
                sql += u" and "_s + c + u"=?"_s;
                params << src.value(c);
            }
        }
        const QVariant sum = DBConn().scalar(sql, params);
        QCOMPARE(rs.value(u"AfterNum"_s).toDouble(), sum.isNull() ? 0.0 : sum.toDouble());
    }
    // an order whose item is gone from the catalogue is named by its code
    QCOMPARE(TestDb::rows(u"select PriceName,BillCode,BillStatus from Temp_CancelOrder_Query where SourceId=56"_s),
             QStringList{u"9999 null "_s});
    // Order 2 carries BillID 12, and a reduction with a checkout gets the status 结帐 (settled).
    QCOMPARE(TestDb::rows(u"select BillStatus from Temp_CancelOrder_Query where ItemNum=-1 and HandCode='a12'"_s),
             QStringList{u"结帐"_s});
}

void TstCancelOrders::runsReplaceOnlyTheOperatorsRows()
{
    row(100, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 2, u"09:00:00"_s);
    row(101, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -1, u"11:00:00"_s);
    // Stages the same period once for each of two operators; the second run must leave the first
    // one's row alone.
    g().LoginUserCode = u"008"_s;
    CancelOrders::StageCancelOrders(day());
    g().LoginUserCode = u"007"_s;
    CancelOrders::StageCancelOrders(day());
    QCOMPARE(staged().size(), 1);
    // A run that finds nothing still clears the operator's earlier rows.
    CancelOrders::StageInput empty = day();
    empty.start = u"2024-06-01 00:00:00"_s;
    empty.end = u"2024-06-01 23:59:59"_s;
    QCOMPARE(CancelOrders::StageCancelOrders(empty), 0);
    QVERIFY(staged().isEmpty());
    // A table that already has its proper layout is kept with its contents, so the row of operator
    // 008 outlives this call too.
    CancelOrders::RecreateCancelOrderTable();
    QCOMPARE(staged(u"008"_s).size(), 1);
}

void TstCancelOrders::failedRunKeepsPreviousRows()
{
    row(100, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 2, u"09:00:00"_s);
    row(101, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -1, u"11:00:00"_s);
    CancelOrders::StageCancelOrders(day());
    {
        Database::EmbeddedOnly plain;
        // SQLite syntax: the trigger makes the next insert into the staging table fail, after a
        // first run has left one row.
        DBConn().exec(u"create trigger refuse_staging before insert on Temp_CancelOrder_Query"
                      " begin select raise(abort,'staging refused'); end"_s);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, CancelOrders::StageCancelOrders(day()));
    // One row, neither none nor two: clearing the old rows must not outlast a failed insert.
    QCOMPARE(staged().size(), 1);
}

void TstCancelOrders::recreationIsGuarded()
{
    const BaseSchema::Table *layout = BaseSchema::find(CancelOrders::kTable);
    QVERIFY(layout);
    // The SQL Server text is only generated and searched, so the test needs no server.
    const QString serverSql = BaseSchema::createSql(*layout, Dialect(Dialect::SqlServer));
    QVERIFY2(serverSql.contains(u"BookingNo varchar(50) COLLATE Chinese_PRC_CI_AS NULL"_s), qPrintable(serverSql));
    QVERIFY2(serverSql.contains(u"Cancel_Remark varchar(150) COLLATE Chinese_PRC_CI_AS NULL"_s), qPrintable(serverSql));
    QVERIFY2(serverSql.contains(u"SourceId int NULL"_s), qPrintable(serverSql));

    {
        Database::EmbeddedOnly plain;
        DBConn().exec(u"drop table Temp_CancelOrder_Query"_s);
        // The right name with the wrong layout: most columns, AfterNum among them, are absent. The
        // call below must replace this table, and the row inserted into it goes with it.
        DBConn().exec(u"create table Temp_CancelOrder_Query (ID integer primary key, UserCode varchar(12))"_s);
    }
    DBConn().exec(u"insert into Temp_CancelOrder_Query (UserCode) values ('008')"_s);
    CancelOrders::RecreateCancelOrderTable();
    QVERIFY(DBConn().columnExists(CancelOrders::kTable, u"AfterNum"_s));
    QVERIFY(TestDb::rows(u"select UserCode from Temp_CancelOrder_Query"_s).isEmpty());
    {
        Database::EmbeddedOnly plain;
        DBConn().exec(u"drop table Temp_CancelOrder_Query"_s);
    }
    // The table was dropped by a plain statement, so what the connection remembers of the schema
    // is discarded before the table is looked for again.
    DBConn().forgetSchemaCache();
    CancelOrders::RecreateCancelOrderTable();
    QVERIFY(DBConn().tableExists(CancelOrders::kTable));
}

void TstCancelOrders::ticketOrders()
{
    // Order 102 goes in before 101, so the sorted lists expected below cannot come from insertion
    // order.
    row(100, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 2, u"09:00:00"_s);
    row(102, 55, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, -1, u"11:00:00"_s);
    row(101, 55, u"B3"_s, QVariant(), u"08"_s, u"0101"_s, 1, u"10:00:00"_s);
    row(103, 56, u"A12"_s, QVariant(), u"08"_s, u"0101"_s, 1, u"10:00:00"_s);
    // Reads w and its grid at the time of the call, so it can be used again after every open().
    auto ids = [this] {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"id"_s);
        return out;
    };
    Windows::clearLog();
    // FormParam carries the ticket, matched with SourceId, and FormParam2 the hand code. Order 101
    // has another hand code and appears only once the whole ticket is asked for; 103 belongs to
    // ticket 56 and never does.
    g().FormParam = 55;
    g().FormParam2 = u"A12"_s;
    open();
    QVERIFY(!w->wholeTicketBox()->isChecked());
    QCOMPARE(ids(), (QStringList{u"100"_s, u"102"_s}));
    w->wholeTicketBox()->click();
    QCOMPARE(ids(), (QStringList{u"100"_s, u"101"_s, u"102"_s}));
    // Without a hand code the window lists the whole ticket from the start.
    g().FormParam2 = QString();
    open();
    QCOMPARE(ids(), (QStringList{u"100"_s, u"101"_s, u"102"_s}));
    // A ticket that is not a number gives an empty grid.
    g().FormParam = u"x"_s;
    open();
    QCOMPARE(w->grid()->rowCount(), 0);
}

QB_TEST_MAIN(TstCancelOrders)
#include "tst_cancelorders.moc"
