#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"
#include "support/RecordingDriver.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// What SQL Server is sent for a parameter wherever it stands: dates as datetimes where the statement
// ties the parameter to a datetime column (each row of a multi-row insert, each item of an
// INSERT … SELECT) or where they are bound as dates, texts checked wherever they may be stored.
class TstServerBind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void datesGoAsDateTimes_data();
    void datesGoAsDateTimes();
    void textsCheckedWhereverStored_data();
    void textsCheckedWhereverStored();
    void stagedRowsGoAsTheirColumnsTakeThem();

private:
    RecordingDriver *m_server = nullptr;   // DBConn owns it
};

void TstServerBind::init()
{
    m_server = new RecordingDriver;
    m_server->withSchema = true;
    DBConn().openServerDriver(m_server);
    g().reset();
    g().LoginUserCode = u"op"_s;
    g().LoginUserName = u"操作员"_s;
}

void TstServerBind::cleanup()
{
    DBConn().close();
}

void TstServerBind::datesGoAsDateTimes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("sent");
    QTest::newRow("each row of many")
        << "insert into LoginUserRecv (UserCode,StartDate,EndDate) values (?,?,?),(?,?,?), ( ?, ?, ? )"
        << QVariantList{"a", "2026-03-04", "2026-03-04 08:00", "b", "2026-03-05", "2026-03-05 08:00:00", "c", "2026-03-13", QVariant()}
        << "'a', datetime '2026-03-04 00:00:00', datetime '2026-03-04 08:00:00', 'b', datetime '2026-03-05 00:00:00', "
           "datetime '2026-03-05 08:00:00', 'c', datetime '2026-03-13 00:00:00', NULL";
    QTest::newRow("insert of a select")
        << "Insert into Cards(CardNo,CardType,LostDate,LostReason,UserCode,ModiDate) Select ?,CardType,?,'初始化',?,? "
           "From Cards Where ID=?"
        << QVariantList{"A01", "2026-03-13 10:00:00", "op", "2026-03-13 10:00:00", 7}
        << "'A01', datetime '2026-03-13 10:00:00', 'op', datetime '2026-03-13 10:00:00', 7";
    QTest::newRow("insert of a select joined by union")
        << "insert into RptAllSum (PriceID,BillDate) select ?,? union all select PriceID,? from Prices where PriceID=?"
        << QVariantList{"P1", "2026-03-04", "2026-03-05", "P2"}
        << "'P1', datetime '2026-03-04 00:00:00', datetime '2026-03-05 00:00:00', 'P2'";
    QTest::newRow("insert of one row unless present")
        << "INSERT INTO Group_Booking (BookingNo,GroupName,BookingDate) SELECT ?,?,? WHERE NOT EXISTS "
           "(SELECT 1 FROM Group_Booking WHERE BookingNo=?)"
        << QVariantList{"000001", "华东团", "2026-03-13", "000001"}
        << "'000001', '华东团', datetime '2026-03-13 00:00:00', '000001'";
    QTest::newRow("insert of a named query")
        << "WITH s(PriceID,BillDate) AS (Select PriceID,? From Prices Where ModiTime>=?) "
           "INSERT INTO RptAllSum (PriceID,BillDate,UserCode,ModiTime) SELECT s.PriceID,ROUND(s.BillDate,4),?,? FROM s"
        << QVariantList{"2026-03-04", "2026-03-01", "op", "2026-03-04 10:11:12"}
        << "datetime '2026-03-04 00:00:00', datetime '2026-03-01 00:00:00', 'op', datetime '2026-03-04 10:11:12'";
    QTest::newRow("dates bound as dates where no column is read")
        << "Select ? As D,? As F Union All Select ?,?"
        << QVariantList{QDate(2026, 3, 13), QDateTime(QDate(2026, 3, 13), QTime(8, 0)), QDate(2026, 3, 14), QTime(7, 59, 59)}
        << "datetime '2026-03-13 00:00:00', datetime '2026-03-13 08:00:00', datetime '2026-03-14 00:00:00', "
           "datetime '1900-01-01 07:59:59'";
    QTest::newRow("fractions of a second")
        << "update Orders set RecvTime=? where RecvTime between ? and ?"
        << QVariantList{"2026-03-04 08:00:00.5", "2026-03-04 08:00:00.125", "2026-03-04 08:00:01"}
        << "datetime '2026-03-04 08:00:00.500', datetime '2026-03-04 08:00:00.125', datetime '2026-03-04 08:00:01'";
    QTest::newRow("a date text compared with text stays a text")
        << "select count(*) from Orders where substr(RecvTime,1,10)>=? and CONVERT(char(10),RecvTime,20)<=?"
        << QVariantList{"2026-03-04", "2026-03-05"} << "'2026-03-04', '2026-03-05'";
}

void TstServerBind::datesGoAsDateTimes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, sent);
    DBConn().exec(sql, values);
    QCOMPARE(m_server->sent.last().rendered(), sent);
}

void TstServerBind::textsCheckedWhereverStored_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("refused");   // the column named, "-" for a text of no known column; empty: sent
    const QVariant emoji = u"乙😀"_s;
    QTest::newRow("a second row") << "insert into RptAllSum (PriceID,PriceName) values (?,?),(?,?)"
                                  << QVariantList{"P1", "甲", "P2", emoji} << "PriceName";
    QTest::newRow("a second row, too wide") << "insert into RptAllSum (PriceID,PriceName) values (?,?),(?,?)"
                                            << QVariantList{"P1", "甲", QString(51, u'x'), "乙"} << "PriceID";
    QTest::newRow("an item of an insert's select")
        << "INSERT INTO Group_Booking (BookingNo,GroupName) SELECT ?,? WHERE NOT EXISTS (SELECT 1 FROM Group_Booking WHERE BookingNo=?)"
        << QVariantList{"000001", u"华东团😀"_s, "000001"} << "GroupName";
    QTest::newRow("a value a query selects") << "select PriceID, ? As Note from Prices" << QVariantList{emoji} << "-";
    QTest::newRow("a value of a case") << "update Prices set PriceName=case when PriceID=? then ? else PriceName end"
                                       << QVariantList{"P1", emoji} << "-";
    QTest::newRow("compared: never stored") << "select count(*) from Prices where PriceName=? or PriceName like ? or PriceID in (?,?)"
                                            << QVariantList{emoji, emoji, emoji, emoji} << "";
    QTest::newRow("a national-character column") << "insert into S_Emp_Penalty (Code) values (?)" << QVariantList{emoji} << "";
}

void TstServerBind::textsCheckedWhereverStored()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, refused);
    QString column;
    try {
        DBConn().exec(sql, values);
    } catch (const TextRefused &e) {
        column = e.column().isEmpty() ? u"-"_s : e.column();
    }
    QCOMPARE(column, refused);
    QCOMPARE(m_server->sent.size(), refused.isEmpty() ? 1 : 0);
}

// the staging helpers as the report runs use them: the rows of many, and a query's rows with their stamps
void TstServerBind::stagedRowsGoAsTheirColumnsTakeThem()
{
    Staging staging(u"RptAllSum"_s);
    const QList<QVariantList> rows{{"P1", "甲", "2026-03-04 00:00:00", "2026-03-04"},
                                   {"P2", "乙", "2026-03-05", "2026-03-05"}};
    QCOMPARE(staging.insertRows({"PriceID", "PriceName", "ModiTime", "BillDate"}, rows), 2);
    QCOMPARE(m_server->sent.last().rendered(),
             QString("'P1', '甲', datetime '2026-03-04 00:00:00', datetime '2026-03-04 00:00:00', 'op', '操作员', "
                     "'P2', '乙', datetime '2026-03-05 00:00:00', datetime '2026-03-05 00:00:00', 'op', '操作员'"));
    QVERIFY_THROWS_EXCEPTION(TextRefused, staging.insertRows({"PriceID", "PriceName"}, {{"P1", "甲"}, {"P2", u"乙😀"_s}}));

    QCOMPARE(staging.insertFrom({"PriceID", "BillDate"}, "Select PriceID,? From Prices Where ModiTime>=?", {"2026-03-04", "2026-03-01"}),
             1);
    QCOMPARE(m_server->sent.last().rendered(),
             QString("datetime '2026-03-04 00:00:00', datetime '2026-03-01 00:00:00', 'op', '操作员'"));
    QVERIFY_THROWS_EXCEPTION(TextRefused, staging.insertFrom({"PriceID", "PriceName"}, "Select PriceID,? From Prices", {u"乙😀"_s}));
}

QB_TEST_MAIN(TstServerBind)
#include "tst_serverbind.moc"
