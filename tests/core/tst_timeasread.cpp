#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/RecordingDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;

// A time read from SQL Server is kept as read, to the server's 1/300 s (the milliseconds the driver reads),
// and a write's check that the row is still as read compares it as the column's own type: from SQL Server
// 2016 (compatibility level 130) a datetime compared with the datetime2 the driver binds is taken exactly
// (09:00:00.123 is stored as ….1233333), so `ModiTime=?` never finds a row whose time GETDATE() stamped
// with milliseconds not a multiple of ten; `ModiTime=CAST(? AS datetime)` does. The embedded database keeps
// its times as "yyyy-mm-dd hh:mm:ss" texts and its writes as they were.
class TstTimeAsRead : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storageKeepsTheMilliseconds();
    void writesCheckTheTimeAsTheColumnsType_data();
    void writesCheckTheTimeAsTheColumnsType();
    void embeddedWritesFindTheirRow_data();
    void embeddedWritesFindTheirRow();

private:
    DataGrid *grid = nullptr;
};

namespace {

const QStringList kMethodColumns{u"ID"_s, u"TypeCode"_s, u"MethodName"_s, u"HelpTxt"_s, u"UserCode"_s, u"ModiTime"_s};

// the time another station stamped with GETDATE(): 09:00:00 and 37/300 s, which the driver reads as .123
const QDateTime kStamped(QDate(2026, 3, 4), QTime(9, 0, 0, 123));
constexpr int kStampedTicks = 37;   // 1/300 s past 09:00:00, as the server's datetime holds it

// A stand-in SQL Server holding one row of Prices_Method (ID 7): it answers the grid's selection with the
// time as the driver reads it, and judges a write's condition on the row's time as SQL Server 2016 does.
struct TimeServer {
    RecordingDriver *driver = new RecordingDriver;   // the connection owns it
    int judged = 0;

    // the parameter of `sql` at the text position `at`
    static int parameterAt(const QString &sql, qsizetype at) { return int(sql.left(at).count(u'?')); }

    // whether the time bound compares equal to the stored one: a datetime2 exactly (its milliseconds against
    // the stored 1/300 s), a value cast to datetime to the nearest 1/300 s
    static bool sameTime(const QVariant &bound, bool cast)
    {
        const QDateTime t = bound.toDateTime();
        if (t.date() != kStamped.date() || t.time().addMSecs(-t.time().msec()) != QTime(9, 0, 0))
            return false;
        const int ms = t.time().msec();
        if (cast)
            return int(std::lround(ms * 0.3)) == kStampedTicks;
        return ms * 3 == kStampedTicks * 10;   // never: 37/300 s is no whole millisecond
    }

    int affected(const QString &sql, const QVariantList &values)
    {
        if (!sql.contains(u"Prices_Method"_s) || sql.startsWith(u"select"_s, Qt::CaseInsensitive))
            return 1;
        ++judged;
        const qsizetype where = sql.indexOf(u" WHERE "_s);
        const qsizetype id = sql.indexOf(u"ID=?"_s, where);
        if (id < 0 || values.value(parameterAt(sql, id)).toInt() != 7)
            return 0;
        for (const auto &[form, cast] : {std::pair{u"ModiTime=CAST(? AS datetime)"_s, true}, std::pair{u"ModiTime=?"_s, false}})
            if (const qsizetype at = sql.indexOf(form, where); at >= 0)
                return sameTime(values.value(parameterAt(sql, at + form.indexOf(u'?'))), cast) ? 1 : 0;
        return 1;
    }

    TimeServer()
    {
        driver->withSchema = true;
        driver->answer = [](const QString &sql, const QVariantList &) -> QList<QVariantList> {
            if (sql.contains(u"from Prices_Method"_s, Qt::CaseInsensitive))
                return {{7, u"01"_s, u"足浴"_s, QVariant(), u"001"_s, kStamped}};   // as QODBC reads the row
            return {};
        };
        driver->names = [](const QString &sql) {
            return sql.contains(u"from Prices_Method"_s, Qt::CaseInsensitive) ? kMethodColumns : QStringList();
        };
        driver->affected = [this](const QString &sql, const QVariantList &values) { return affected(sql, values); };
    }
};

const QString kSelect = u"select ID,TypeCode,MethodName,HelpTxt,UserCode,ModiTime from Prices_Method order by ID"_s;

// the ways a list writes over a row it read, each checking the row's time as read
enum class Write { GridStamp, TimeTyped, CheckedTime, DeletedAsRead, GridDelete };

}

void TstTimeAsRead::init()
{
    WindowTest::init(u"001"_s);
}

void TstTimeAsRead::cleanup()
{
    delete grid;
    grid = nullptr;
    WindowTest::cleanup();
}

// a time read with milliseconds shows and compares to the second, and is kept as read beside
void TstTimeAsRead::storageKeepsTheMilliseconds()
{
    ColumnData c;
    c.append(kStamped);
    c.append(QDateTime(QDate(2026, 3, 4), QTime(9, 0, 1)));
    c.append(u"2026-03-04 09:00:02"_s);   // as the embedded database holds a time
    c.appendSame(0);
    QCOMPARE(c.get(0), QVariant(u"2026-03-04 09:00:00"_s));
    QCOMPARE(c.asRead(0), QVariant(u"2026-03-04 09:00:00.123"_s));
    QCOMPARE(c.asRead(1), QVariant(u"2026-03-04 09:00:01"_s));
    QCOMPARE(c.asRead(2), QVariant(u"2026-03-04 09:00:02"_s));
    QCOMPARE(c.asRead(3), QVariant(u"2026-03-04 09:00:00.123"_s));
    // a value set anew is to the second; one put back as read keeps its milliseconds
    c.set(0, u"2026-03-05 10:00:00"_s);
    QCOMPARE(c.asRead(0), QVariant(u"2026-03-05 10:00:00"_s));
    c.setAsRead(0, u"2026-03-04 09:00:00.123"_s);
    QCOMPARE(c.get(0), QVariant(u"2026-03-04 09:00:00"_s));
    QCOMPARE(c.asRead(0), QVariant(u"2026-03-04 09:00:00.123"_s));
}

void TstTimeAsRead::writesCheckTheTimeAsTheColumnsType_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("statement");   // what SQL Server is sent
    QTest::addColumn<QString>("checked");     // the time the statement compares, as bound
    const QString read = u"datetime '2026-03-04 09:00:00.123'"_s;
    QTest::newRow("a row the grid stamps anew") << int(Write::GridStamp)
        << u"UPDATE Prices_Method SET MethodName=?,UserCode=?,ModiTime=? WHERE ID=? AND MethodName=? AND UserCode=? AND "
           "ModiTime=CAST(? AS datetime)"_s
        << read;
    QTest::newRow("a time typed over") << int(Write::TimeTyped)
        << u"UPDATE Prices_Method SET ModiTime=? WHERE ID=? AND ModiTime=CAST(? AS datetime)"_s << read;
    QTest::newRow("a row written over the time it was worked out from") << int(Write::CheckedTime)
        << u"UPDATE Prices_Method SET HelpTxt=? WHERE ID=? AND HelpTxt IS NULL AND ModiTime=CAST(? AS datetime)"_s << read;
    QTest::newRow("a line deleted as read") << int(Write::DeletedAsRead)
        << u"DELETE FROM Prices_Method WHERE ID=? AND TypeCode=? AND MethodName=? AND HelpTxt IS NULL AND UserCode=? "
           "AND ModiTime=CAST(? AS datetime)"_s
        << read;
    QTest::newRow("a row the grid deletes") << int(Write::GridDelete) << u"DELETE FROM Prices_Method WHERE ID=?"_s
                                           << QString();
}

// Every write of a list that checks a row's time, on SQL Server: the statement it sends compares the time as
// datetime, bound with the milliseconds read, and finds the row another station stamped with GETDATE()
void TstTimeAsRead::writesCheckTheTimeAsTheColumnsType()
{
    QFETCH(int, write);
    QFETCH(QString, statement);
    QFETCH(QString, checked);
    TestDb::installGuardReporter();   // the statement as SQL Server takes it
    TimeServer server;
    DBConn().openServerDriver(server.driver);
    g().LoginUserCode = u"002"_s;
    const auto w = Write(write);
    try {
        if (w == Write::GridStamp || w == Write::GridDelete) {
            grid = new DataGrid;
            grid->resize(700, 300);
            grid->setColumns({GridColumn(u"编号"_s, u"ID"_s).hidden(), GridColumn(u"做法"_s, u"MethodName"_s),
                              GridColumn(u"说明"_s, u"HelpTxt"_s), GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
                              GridColumn(u"操作时间"_s, u"ModiTime"_s).locked()});
            grid->setRecordset(DBConn().queryEditable(kSelect, u"Prices_Method"_s, u"ID"_s));
            grid->setAutoStamp(true, false);
            grid->setAllowDelete(true);
            QVERIFY(expose(grid));
            if (w == Write::GridStamp) {
                QVERIFY(GridDriver::typeInto(grid, 0, u"做法"_s, u"按摩"_s));
                QVERIFY(grid->writeRow());
            } else {
                grid->setCurrentRow(0);
                Messages::script({Messages::AnsYes});
                QVERIFY(grid->deleteCurrentRow());
            }
        } else {
            Recordset rs = DBConn().queryEditable(kSelect, u"Prices_Method"_s, u"ID"_s);
            if (w == Write::TimeTyped) {
                rs.setValue(u"ModiTime"_s, u"2026-03-05 10:00:00"_s);
                rs.update();
            } else if (w == Write::CheckedTime) {
                rs.checkRead(u"ModiTime"_s);
                rs.setValue(u"HelpTxt"_s, u"热石"_s);
                rs.update();
            } else {
                rs.deleteAsReadAt(0);
            }
        }
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"refused: "_s + e.text()));
    }
    QVERIFY2(Messages::shown().isEmpty() || Messages::shown().last().icon == Messages::Question,
             qPrintable(Messages::lastText()));
    const RecordingDriver::Sent *sent = nullptr;
    for (const RecordingDriver::Sent &s : std::as_const(server.driver->sent))
        if (!s.sql.startsWith(u"select"_s, Qt::CaseInsensitive) && s.sql.contains(u"Prices_Method"_s))
            sent = &s;
    QVERIFY(sent);
    QCOMPARE(sent->sql, statement);
    if (!checked.isEmpty())
        QCOMPARE(RecordingDriver::literal(sent->values.last()), checked);
    QCOMPARE(server.judged, 1);   // the one write, and it found the row (else DbConflict)
}

void TstTimeAsRead::embeddedWritesFindTheirRow_data()
{
    QTest::addColumn<int>("write");
    QTest::newRow("a row the grid stamps anew") << int(Write::GridStamp);
    QTest::newRow("a time typed over") << int(Write::TimeTyped);
    QTest::newRow("a row written over the time it was worked out from") << int(Write::CheckedTime);
    QTest::newRow("a line deleted as read") << int(Write::DeletedAsRead);
    QTest::newRow("a row the grid deletes") << int(Write::GridDelete);
}

// the same writes on the embedded database: its times stay texts to the second, and each write finds its row
void TstTimeAsRead::embeddedWritesFindTheirRow()
{
    QFETCH(int, write);
    DBConn().exec(u"insert into Prices_Method (ID,TypeCode,MethodName,UserCode,ModiTime) values (7,'01','足浴','001',"
                  "'2026-03-04 09:00:00')"_s);
    const auto w = Write(write);
    try {
        if (w == Write::GridStamp || w == Write::GridDelete) {
            grid = new DataGrid;
            grid->resize(700, 300);
            grid->setColumns({GridColumn(u"编号"_s, u"ID"_s).hidden(), GridColumn(u"做法"_s, u"MethodName"_s),
                              GridColumn(u"操作员"_s, u"UserCode"_s).locked(), GridColumn(u"操作时间"_s, u"ModiTime"_s).locked()});
            grid->setRecordset(DBConn().queryEditable(kSelect, u"Prices_Method"_s, u"ID"_s));
            grid->setAutoStamp(true, false);
            grid->setAllowDelete(true);
            QVERIFY(expose(grid));
            if (w == Write::GridStamp) {
                QVERIFY(GridDriver::typeInto(grid, 0, u"做法"_s, u"按摩"_s));
                QVERIFY(grid->writeRow());
            } else {
                grid->setCurrentRow(0);
                Messages::script({Messages::AnsYes});
                QVERIFY(grid->deleteCurrentRow());
            }
        } else {
            Recordset rs = DBConn().queryEditable(kSelect, u"Prices_Method"_s, u"ID"_s);
            if (w == Write::TimeTyped) {
                rs.setValue(u"ModiTime"_s, u"2026-03-05 10:00:00"_s);
                rs.update();
            } else if (w == Write::CheckedTime) {
                rs.checkRead(u"ModiTime"_s);
                rs.setValue(u"HelpTxt"_s, u"热石"_s);
                rs.update();
            } else {
                rs.deleteAsReadAt(0);
            }
        }
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"refused: "_s + e.text()));
    }
    const QStringList now = TestDb::rows(u"select MethodName || ' ' || coalesce(HelpTxt,'-') || ' ' || ModiTime from "
                                         "Prices_Method"_s);
    switch (w) {
    case Write::GridStamp:
        QCOMPARE(now.size(), 1);
        QVERIFY2(now.first().startsWith(u"按摩 - "_s) && !now.first().endsWith(u"09:00:00"_s), qPrintable(now.first()));
        QCOMPARE(now.first().size(), 24);   // the time stamped as the embedded database stores it
        break;
    case Write::TimeTyped:
        QCOMPARE(now, QStringList{u"足浴 - 2026-03-05 10:00:00"_s});
        break;
    case Write::CheckedTime:
        QCOMPARE(now, QStringList{u"足浴 热石 2026-03-04 09:00:00"_s});
        break;
    case Write::DeletedAsRead:
    case Write::GridDelete:
        QCOMPARE(now, QStringList());
        break;
    }
}

QB_TEST_MAIN(TstTimeAsRead)
#include "tst_timeasread.moc"
