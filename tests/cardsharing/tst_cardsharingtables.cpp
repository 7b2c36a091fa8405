/*
 * Checks the four card sharing tables: their columns in a new database, the fixture rows, what the
 * tables refuse, how this site's own number is read, and how an older file is brought up to date.
 * Most tests work on a fresh test database through the global connection; the first one creates a
 * database file of its own. The upgrade test first replaces the tables with bare old ones, then
 * lets the schema code complete them and uses them like new ones.
 */
#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbInit.h"
#include "core/data/Lookups.h"
#include "support/CardSharingRows.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstCardSharingTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDatabaseHoldsTheTables();
    void fixtureRowsReadBack();
    void refusals();
    void ownIdReadsZeroWithoutAUsableRow_data();
    void ownIdReadsZeroWithoutAUsableRow();
    void olderFileTakesTheNewDeclarations();
};

static QStringList columnsOf(const QString &table)
{
    QStringList out;
    Database::EmbeddedOnly own;
    Recordset r = DBConn().query(u"select name from pragma_table_info(?) order by cid"_s, {table});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out << r.value(0).toString();
    return out;
}

void TstCardSharingTables::newDatabaseHoldsTheTables()
{
    QTemporaryDir dir;
    DbInit::create(dir.filePath(u"new.db"_s));
    QCOMPARE(columnsOf(u"CardShare_Client_Workstation_OwnSet"_s), QStringList{u"WorkStationID"_s});
    QCOMPARE(columnsOf(u"CardShare_Client_WorkstationList"_s), QStringList({u"WorkStationID"_s, u"WorkStationName"_s}));
    QCOMPARE(columnsOf(u"CardShare_Client_CardType"_s),
             QStringList({u"WKID"_s, u"CardType"_s, u"CardTypeName"_s, u"LocalCardType"_s}));
    QCOMPARE(columnsOf(u"CardShare_Client_OptList"_s).join(u','),
             u"ID,OptType,SourceWKID,TagWKID,CardNo,CardType,SourceRunTime,TagRunTime,ACTemplateName,ACSellPrice,"
             "UseMoney,UseGiftMoney,BrokeMoney,RecvBillID,RecvBillCode,RecvTime,UserCode"_s);
    // The connection is closed before the temporary folder goes out of scope, because a file still
    // open cannot be removed on every platform.
    DBConn().close();
}

void TstCardSharingTables::fixtureRowsReadBack()
{
    TestDb db;
    CardSharingRows::fill();
    QCOMPARE(GetOwnWorkStationID(), CardSharingRows::OwnId);
    QCOMPARE(TestDb::rows(u"select WKID,CardType,CardTypeName,LocalCardType from CardShare_Client_CardType order by WKID"_s),
             QStringList({u"1 01 金卡 null"_s, u"3 02 银卡 null"_s}));
    // The list tests depend on these rows: 1 and 2 lie within 1 May, 3 has no time, 4 comes from
    // another site, and 5 lies exactly on the following midnight.
    QCOMPARE(TestDb::rows(u"select ID,OptType,SourceWKID,TagWKID,CardNo,SourceRunTime,ACSellPrice,UseMoney,UseGiftMoney,"
                          "RecvBillID from CardShare_Client_OptList where ID<=5 order by ID"_s),
             QStringList({u"1 1 2 1 A001 2024-05-01 10:00:00 500 0 0 null"_s,
                          u"2 3 2 3 C001 2024-05-01 23:59:59 0 80 20 77"_s,
                          u"3 3 2 1 A002 null 0 50 0 null"_s,
                          u"4 3 1 2 B001 2024-05-01 12:00:00 0 120 0 null"_s,
                          u"5 1 2 1 A003 2024-05-02 00:00:00 300 0 0 null"_s}));
    // every code on both sides, an unknown one included
    QCOMPARE(TestDb::rows(u"select SourceWKID,TagWKID,count(distinct OptType) from CardShare_Client_OptList "
                          "where ID>5 group by SourceWKID,TagWKID order by SourceWKID"_s),
             QStringList({u"2 1 7"_s, u"3 2 7"_s}));
}

// The first two inserts repeat a key the fixture already holds: type 01 of site 1, and site 3. If
// either were accepted, a lookup by that key would find two rows.
void TstCardSharingTables::refusals()
{
    TestDb db;
    CardSharingRows::fill();
    QVERIFY_THROWS_EXCEPTION(DbError, DBConn().exec(u"insert into CardShare_Client_CardType (WKID,CardType) values (1,'01')"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, DBConn().exec(u"insert into CardShare_Client_WorkstationList (WorkStationID) values (3)"_s));
    try {
        Database::EmbeddedOnly unchecked;   // the database's own refusal, not the statement guard's
        // The number has 21 characters, one value that does not fit its column. QFAIL is reached
        // only when the insert succeeds; otherwise the error must name table and column, so that a
        // user can tell which value was refused.
        DBConn().exec(u"insert into CardShare_Client_OptList (OptType,CardNo) values (3,?)"_s, {QString(21, u'9')});
        QFAIL("a card number wider than its column was stored");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(u"CardShare_Client_OptList.CardNo"_s), qPrintable(e.text()));
    }
    // stored as they are: a site without a row, an unknown code
    DBConn().exec(u"insert into CardShare_Client_OptList (OptType,SourceWKID,TagWKID) values (77,9,8)"_s);
    QCOMPARE(TestDb::rows(u"select OptType,SourceWKID,TagWKID from CardShare_Client_OptList where OptType=77"_s),
             QStringList{u"77 9 8"_s});
}

// No row, a null and even a missing table all read as 0, so 0 means that no number is set and the
// caller sees no error. Other values are returned as they are, -4 included, and of several rows
// the first one counts. The inserts name no column and rely on the table having just one.
void TstCardSharingTables::ownIdReadsZeroWithoutAUsableRow_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("id");
    QTest::newRow("no row") << QString() << 0;
    QTest::newRow("zero") << u"insert into CardShare_Client_Workstation_OwnSet values (0)"_s << 0;
    QTest::newRow("null") << u"insert into CardShare_Client_Workstation_OwnSet values (null)"_s << 0;
    QTest::newRow("no table") << u"drop table CardShare_Client_Workstation_OwnSet"_s << 0;
    QTest::newRow("negative") << u"insert into CardShare_Client_Workstation_OwnSet values (-4)"_s << -4;
    QTest::newRow("first row only") << u"insert into CardShare_Client_Workstation_OwnSet values (2),(5)"_s << 2;
}

void TstCardSharingTables::ownIdReadsZeroWithoutAUsableRow()
{
    QFETCH(QString, setup);
    QFETCH(int, id);
    TestDb db;
    // The case without a row has no statement to run; the new test database already has the table
    // empty.
    if (!setup.isEmpty())
        DBConn().exec(setup);
    QCOMPARE(GetOwnWorkStationID(), id);
}

void TstCardSharingTables::olderFileTakesTheNewDeclarations()
{
    TestDb db;
    Database &c = DBConn();
    {
        Database::EmbeddedOnly older;   // the tables as an older program declared them: a row id only
        for (const char *t : {"CardShare_Client_WorkstationList", "CardShare_Client_CardType", "CardShare_Client_OptList",
                              "CardShare_Client_Workstation_OwnSet"}) {
            c.exec(u"drop table %1"_s.arg(QLatin1StringView(t)));
            c.exec(u"create table %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL)"_s.arg(QLatin1StringView(t)));
        }
        // The old table already knew the site's number. Its value 2 must still be there after the
        // new columns have been added, which shows that the table was extended and not created
        // again.
        c.exec(u"alter table CardShare_Client_Workstation_OwnSet add WorkStationID int"_s);
        c.exec(u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (2)"_s);
    }
    // Rows in two other tables, to show that the update leaves stored data alone.
    c.exec(u"insert into CardTypes (CardType,CardName) values ('09','旧卡')"_s);
    c.exec(u"insert into Prices (PriceID,PriceName) values ('01','足浴')"_s);
    // The result lists what could not be brought into line; empty means that everything fits. Its
    // text is used as the failure message.
    const QStringList report = BaseSchema::conform(c);
    QVERIFY2(report.isEmpty(), qPrintable(report.join(u'\n')));
    QVERIFY(columnsOf(u"CardShare_Client_CardType"_s).contains(u"LocalCardType"_s));
    QVERIFY(columnsOf(u"CardShare_Client_OptList"_s).contains(u"SourceRunTime"_s));
    QCOMPARE(GetOwnWorkStationID(), 2);
    QCOMPARE(TestDb::rows(u"select CardName from CardTypes"_s), QStringList{u"旧卡"_s});
    QCOMPARE(TestDb::rows(u"select PriceName from Prices"_s), QStringList{u"足浴"_s});
    // The fixture names the new columns, so filling it works only when they have really been
    // added.
    CardSharingRows::fill();
    // Site 3 already has type 02 from the fixture. The refusal shows that the unique key was added
    // to the old table as well, not just the columns.
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec(u"insert into CardShare_Client_CardType (WKID,CardType) values (3,'02')"_s));
    // A second run over a table that is up to date and filled must find nothing to report.
    QVERIFY(BaseSchema::conform(c).isEmpty());
}

QB_TEST_MAIN(TstCardSharingTables)
#include "tst_cardsharingtables.moc"
