#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "support/TestDb.h"
#include "support/WorkSpan.h"

#include <QtTest>

class TstSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getSysSetupInsertsMissing();
    void getSysSetupStoredValues_data();
    void getSysSetupStoredValues();
    void getSysSetupNeverFails();
    void saveSysSetup();
    void loadSysParams();
    void tickModeOtherThanZero();
    void needsSync_data();
    void needsSync();
    void getServerTimeSetsClock();
    void workDayRange_data();
    void workDayRange();
    void getWorkDayRangeReadsSettings();

private:
    static int count(const QString &main, const QString &sub)
    {
        return DBConn().scalar("select count(*) from System_Setup where Main_Item=? and Sub_Item=?", {main, sub}).toInt();
    }
};

void TstSettings::getSysSetupInsertsMissing()
{
    TestDb db;
    QCOMPARE(GetSysSetup("后台", "CardDelRoles", "1,2", "可删除贵宾卡的角色").toString(), QString("1,2"));
    Recordset r = DBConn().query("select * from System_Setup");
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text("Item_Value"), QString("1,2"));
    QCOMPARE(r.text("Item_Remark"), QString("可删除贵宾卡的角色"));
    QVERIFY(!r.isNull("Item_Remark"));
    // found again without regard to case; a later default does not win
    QCOMPARE(GetSysSetup("后台", "carddelroles", "9").toString(), QString("1,2"));
    QCOMPARE(count("后台", "CardDelRoles"), 1);
    // an empty remark is written as an empty text
    GetSysSetup("X", "Y", "v");
    QCOMPARE(DBConn().scalar("select Item_Remark from System_Setup where Main_Item='X'").toString(), QString(""));
    QVERIFY(!DBConn().scalar("select Item_Remark from System_Setup where Main_Item='X'").isNull());
}

void TstSettings::getSysSetupStoredValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("answer");
    QTest::newRow("value") << QVariant("abc") << "abc";
    QTest::newRow("null gives default") << QVariant() << "dflt";
    QTest::newRow("empty text is not default") << QVariant("") << "";
    QTest::newRow("quote and percent") << QVariant("O'Neil 100%") << "O'Neil 100%";
}

void TstSettings::getSysSetupStoredValues()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, answer);
    TestDb db;
    DBConn().exec("insert into System_Setup (Main_Item, Sub_Item, Item_Value) values ('M','S',?)", {stored});
    QCOMPARE(GetSysSetup("M", "S", "dflt").toString(), answer);
    QCOMPARE(GetSysSetup("M", "S", "dflt").toString(), answer);
    QCOMPARE(count("M", "S"), 1);
    QCOMPARE(DBConn().scalar("select Item_Value from System_Setup").isNull(), stored.isNull());
}

void TstSettings::getSysSetupNeverFails()
{
    TestDb db;
    DBConn().exec("drop table System_Setup");
    QCOMPARE(GetSysSetup("M", "S", "dflt").toString(), QString("dflt"));
    DBConn().close();
    QCOMPARE(GetSysSetup("M", "S", "dflt").toString(), QString("dflt"));
}

void TstSettings::saveSysSetup()
{
    TestDb db;
    SaveSysSetup("WorkTime", "WorkStart", "09:00:00");
    QCOMPARE(count("WorkTime", "WorkStart"), 1);
    QVERIFY(DBConn().scalar("select Item_Remark from System_Setup").isNull());
    SaveSysSetup("worktime", "WORKSTART", "10:00:00");
    QCOMPARE(count("WorkTime", "WorkStart"), 1);
    QCOMPARE(GetSysSetup("WorkTime", "WorkStart", "08:00:00").toString(), QString("10:00:00"));
    const QString longText(300, QChar(u'x'));
    {
        Database::EmbeddedOnly deliberate;
        // refused as SQL Server refuses it
        QVERIFY_THROWS_EXCEPTION(DbError, SaveSysSetup("M", "Long", longText));
    }
    QCOMPARE(GetSysSetup("M", "Long", "").toString(), QString());
    DBConn().exec("drop table System_Setup");
    QVERIFY_THROWS_EXCEPTION(DbError, SaveSysSetup("M", "S", "v"));
}

void TstSettings::loadSysParams()
{
    TestDb db;
    LoadSysParams();
    QCOMPARE(DBConn().scalar("select count(*) from System_Setup").toInt(), 15);
    QCOMPARE(DBConn().scalar("select count(*) from System_Setup where Item_Remark=''").toInt(), 15);
    const Globals &G = g();
    QCOMPARE(G.CfgWorkStart.toString(), QString("08:00:00"));
    QCOMPARE(G.CfgWorkEnd, QString("07:59:59"));
    QCOMPARE(G.CfgWorkHour, QString("60"));
    QCOMPARE(G.CfgTickSele.toString(), QString("0"));
    QCOMPARE(G.CfgTickMode, QString("0"));
    QCOMPARE(G.CfgTickCode.toString(), QString("000001"));
    QCOMPARE(G.CfgEmpOld.toString(), QString("18"));
    QCOMPARE(G.CfgPhotoPath, QString());
    QCOMPARE(G.CfgXiaoFeiTc, QString("90"));
    QCOMPARE(G.CfgXFRecv1.toDouble(), 90.0);
    QCOMPARE(G.CfgXFRecv2, QString("90"));
    QCOMPARE(count("EmpLoyee", "PhotoPath"), 1);
    QCOMPARE(count("Ticket", "TickCode"), 1);
    // the shares keep the leading number of their text
    SaveSysSetup("XiaoFei", "XFRecv1", " 85.5%");
    SaveSysSetup("XiaoFei", "XFRecv2", "abc");
    LoadSysParams();
    QCOMPARE(g().CfgXFRecv1.toDouble(), 85.5);
    QCOMPARE(g().CfgXFRecv2, QString("0"));
    QCOMPARE(DBConn().scalar("select count(*) from System_Setup").toInt(), 15);
}

void TstSettings::tickModeOtherThanZero()
{
    TestDb db;
    SaveSysSetup("Ticket", "TickMode", " 0");
    LoadSysParams();
    QCOMPARE(count("Ticket", "TickCode"), 0);
    QCOMPARE(count("Ticket", ""), 1);
    QCOMPARE(g().CfgTickCode.toString(), QString("000001"));
}

void TstSettings::needsSync_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("sync");
    QTest::newRow("equal") << "2026-03-05 08:00:00" << "2026-03-05 08:00:00" << false;
    QTest::newRow("9 s") << "2026-03-05 08:00:09" << "2026-03-05 08:00:00" << false;
    QTest::newRow("10 s") << "2026-03-05 08:00:10" << "2026-03-05 08:00:00" << true;
    QTest::newRow("10 s behind") << "2026-03-05 07:59:50" << "2026-03-05 08:00:00" << true;
    QTest::newRow("across midnight") << "2026-03-06 00:00:04" << "2026-03-05 23:59:59" << false;
    QTest::newRow("a day") << "2026-03-06 08:00:00" << "2026-03-05 08:00:00" << true;
}

void TstSettings::needsSync()
{
    QFETCH(QString, server);
    QFETCH(QString, local);
    QFETCH(bool, sync);
    QCOMPARE(ServerTime::needsSync(server, local), sync);
}

void TstSettings::getServerTimeSetsClock()
{
    const WorkSpan span;
    TestDb db;
    QList<QDateTime> set;
    ServerTime::setClockSetter([&](const QDateTime &t) { set << t; return false; });
    // the workstation clock an hour behind: the server's time is set, a refused set is ignored
    ServerTime::setLocalClock([] { return QDateTime::currentDateTime().addSecs(-3600); });
    const QString s = GetServerTime();
    QCOMPARE(set.size(), 1);
    QCOMPARE(set.first().toString(ServerTime::kFormat), s);
    QCOMPARE(span.misses(QDateTime::fromString(s, ServerTime::kFormat)), QString());
    // clocks in step: nothing is set
    ServerTime::setLocalClock({});
    GetServerTime();
    QCOMPARE(set.size(), 1);
    // no connection: the workstation clock is answered and nothing set
    DBConn().close();
    QVERIFY(QDateTime::fromString(QueryServerTime(), ServerTime::kFormat).isValid());
    GetServerTime();
    QCOMPARE(set.size(), 1);
    ServerTime::setClockSetter([](const QDateTime &) { return false; });
}

void TstSettings::workDayRange_data()
{
    QTest::addColumn<QString>("startSetting");
    QTest::addColumn<QString>("endSetting");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("defaults small hours") << "08:00:00" << "07:59:59" << "2026-03-05 03:10:00"
                                          << "2026-03-04 08:00:00" << "2026-03-05 07:59:59";
    QTest::newRow("defaults morning") << "08:00:00" << "07:59:59" << "2026-03-05 09:00:00"
                                      << "2026-03-05 08:00:00" << "2026-03-06 07:59:59";
    QTest::newRow("exactly the start is yesterday") << "08:00:00" << "07:59:59" << "2026-03-05 08:00:00"
                                                    << "2026-03-04 08:00:00" << "2026-03-05 07:59:59";
    QTest::newRow("one second after the start") << "08:00:00" << "07:59:59" << "2026-03-05 08:00:01"
                                                << "2026-03-05 08:00:00" << "2026-03-06 07:59:59";
    QTest::newRow("within one day") << "10:00:00" << "22:00:00" << "2026-03-05 23:30:00"
                                    << "2026-03-05 10:00:00" << "2026-03-05 22:00:00";
    QTest::newRow("within one day early") << "10:00:00" << "22:00:00" << "2026-03-05 01:00:00"
                                          << "2026-03-05 10:00:00" << "2026-03-05 22:00:00";
    QTest::newRow("equal is 24 hours") << "08:00:00" << "08:00:00" << "2026-03-05 12:00:00"
                                       << "2026-03-05 08:00:00" << "2026-03-06 08:00:00";
    QTest::newRow("short form") << "8:00" << "7:59:59" << "2026-03-05 12:00:00"
                                << "2026-03-05 08:00:00" << "2026-03-06 07:59:59";
    QTest::newRow("no time falls back") << "abc" << "xyz" << "2026-03-05 12:00:00"
                                        << "2026-03-05 08:00:00" << "2026-03-06 07:59:59";
    QTest::newRow("month end") << "08:00:00" << "07:59:59" << "2026-03-01 02:00:00"
                               << "2026-02-28 08:00:00" << "2026-03-01 07:59:59";
    // a date in the start makes it later than the end's time alone, and later than any time of now
    QTest::newRow("start with a date") << "2020-01-01 09:00:00" << "18:00:00" << "2026-03-05 12:00:00"
                                       << "2026-03-04 09:00:00" << "2026-03-05 18:00:00";
    QTest::newRow("end with a date") << "09:00:00" << "2020-01-01 18:00:00" << "2026-03-05 12:00:00"
                                     << "2026-03-05 09:00:00" << "2026-03-05 18:00:00";
}

void TstSettings::workDayRange()
{
    QFETCH(QString, startSetting);
    QFETCH(QString, endSetting);
    QFETCH(QString, now);
    QString s, e;
    ServerTime::workDayRange(startSetting, endSetting, QDateTime::fromString(now, ServerTime::kFormat), s, e);
    QTEST(s, "start");
    QTEST(e, "end");
}

void TstSettings::getWorkDayRangeReadsSettings()
{
    TestDb db;
    SaveSysSetup("WorkTime", "WorkStart", "00:00:00");
    SaveSysSetup("WorkTime", "WorkEnd", "23:59:59");
    QString s, e;
    GetWorkDayRange(s, e);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    if (QTime::currentTime() < QTime(23, 59, 58)) {
        QCOMPARE(s, today + " 00:00:00");
        QCOMPARE(e, today + " 23:59:59");
    }
    SaveSysSetup("WorkTime", "WorkStart", "nonsense");
    GetWorkDayRange(s, e);
    QVERIFY(s.endsWith(" 08:00:00"));
    QCOMPARE(GetSysSetup("WorkTime", "WorkStart", "").toString(), QString("nonsense"));
    QCOMPARE(count("WorkTime", "WorkEnd"), 1);
}

QB_TEST_MAIN(TstSettings)
#include "tst_settings.moc"
