/*
 * Checks the values that the suite binds to its SQL by replaying them through a ServerReplay. A
 * table-driven test first gives ServerReplay::judge statements with known answers. The second test
 * then walks the list of registered tests, gathers the statements in their records, drops repeats
 * and passes what is left to the same judgement. The list and the record directory come from two
 * environment variables, and the replay starts only once the tests on the list are accounted for.
 */
#include "main/TestMain.h"
#include "core/data/SqlGuard.h"
#include "support/RecordingDriver.h"
#include "support/ServerReplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;

// The census of what SQL Server is sent. Every statement the other tests ran (their records, kept by
// SqlGuard::record under ctest) runs again through the server's bind path into the recording
// driver (ServerReplay): with the values it ran with, and with a text the server cannot hold, or one
// wider than its column, in the place of each text, and with a number beyond its column in the place
// of each number written. No date may reach the server as a text the
// login's date format reads, and no such text where it could be stored.
struct CensusStatement {
    QString sql;
    // The values belong to the placeholders by position: in "set RemainNum=? where CardNo=?" the
    // first is the amount and the second the card.
    QVariantList values;
    QString test;   // the first test that ran it so
};

// Qt Test runs the slots in the order they are declared, so the judgement is tried on known
// statements before the long replay. A slot ending in _data supplies the rows of the slot it is
// named after.
class TstBindCensus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void judgesWhatTheServerIsSent_data();
    void judgesWhatTheServerIsSent();
    void everyStatementOfTheSuite();
};

void TstBindCensus::judgesWhatTheServerIsSent_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // The expected verdict word for word, with several findings joined by "; ". An empty text
    // means the statement must pass.
    QTest::addColumn<QString>("finding");
    QTest::newRow("a date compared with a datetime column")
        << "select count(*) from Orders o where o.RecvTime>=?" << QVariantList{"2026-03-04"} << "";
    // R comes out of a subquery, and there a date held as text is reported, while the QDateTime of
    // the next row passes in the same place.
    QTest::newRow("a date text compared with a derived time")
        << "select count(*) from (select max(RecvTime) as R from Orders) x where x.R>=?" << QVariantList{"2026-03-04 08:00:00"}
        << "parameter 1: the date 2026-03-04 08:00:00 goes as QString, read by the login's date format";
    QTest::newRow("a date-time compared with a derived time")
        << "select count(*) from (select max(RecvTime) as R from Orders) x where x.R>=?"
        << QVariantList{QDateTime(QDate(2026, 3, 4), QTime(8, 0))} << "";
    QTest::newRow("a date text compared with the first characters of a date")
        << "select count(*) from Orders where substr(RecvTime,1,10)>=?" << QVariantList{"2026-03-04"} << "";
    // The reverse case: substr yields a text, so the QString of the row before passes and a QDate
    // is reported, because it travels as QDateTime.
    QTest::newRow("a date compared with the first characters of a date")
        << "select count(*) from Orders where substr(RecvTime,1,10)>=?" << QVariantList{QDate(2026, 3, 4)}
        << "parameter 1: the date 2026-03-04 is compared with a text but goes as QDateTime";
    // Parameters 3 and 4 belong to CardNo and ClientName again, in the second group of values.
    QTest::newRow("a text of a second row") << "insert into Cards (CardNo,ClientName) values (?,?),(?,?)"
                                             << QVariantList{"C1", "甲", "C2", "乙"} << "";
    QTest::newRow("a money amount written") << "update Cards set RemainNum=? where CardNo=?" << QVariantList{12.5, "C1"} << "";
    QTest::newRow("a money amount beyond its column")
        << "update Cards set RemainNum=? where CardNo=?" << QVariantList{1e20, "C1"}
        << "not sent with the values it ran with: refused";
}

// the census's own judgement, on statements whose right answer is known
void TstBindCensus::judgesWhatTheServerIsSent()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, finding);
    ServerReplay server;
    QCOMPARE(server.judge(sql, values).join(u"; "_s), finding);
}

void TstBindCensus::everyStatementOfTheSuite()
{
    const QString listPath = qEnvironmentVariable("BACKOFFICE_BIND_TESTS");
    const QDir dir(qEnvironmentVariable("BACKOFFICE_BIND_RECORDS"));
    if (listPath.isEmpty())
        QSKIP("the census runs under ctest, after the tests it names");
    QFile list(listPath);
    QVERIFY2(list.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(listPath));

    // every test the suite registers, through its record
    QStringList unreached, skipped;
    QList<CensusStatement> statements;
    // Keyed by SQL text, holding the value kinds already collected for that text.
    QHash<QString, QSet<QByteArray>> seen;
    int tests = 0, records = 0;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(u'\t', 0, 0);
        // A line holds the name, a tab and the path of the built test. Without an end index,
        // section takes all the rest, so a further tab would stay in the path.
        const QFileInfo built(line.section(u'\t', 1));
        ++tests;
        // The skip marker is looked for first: the test is listed with its reason and does not
        // count as unreached for having no record.
        if (QFile::exists(dir.filePath(name + u".skipped"_s))) {
            QFile why(dir.filePath(name + u".skipped"_s));
            why.open(QIODevice::ReadOnly);
            skipped << u"%1: %2"_s.arg(name, QString::fromUtf8(why.readAll()).trimmed());
            continue;
        }
        const QFileInfo own(dir.filePath(name + u".rec"_s));
        if (!own.exists()) {
            unreached << u"%1: no record (not run under ctest since the records were made)"_s.arg(name);
            continue;
        }
        // A record older than the build may hold statements the present build no longer runs, or
        // lack new ones. Equal times pass.
        if (own.lastModified() < built.lastModified()) {
            unreached << u"%1: its record is older than its build"_s.arg(name);
            continue;
        }
        // The pattern needs something between two dots: for a test "a" it finds a.x.rec but not
        // a.rec, so the test's own record, put first, is not read twice.
        const QStringList files = QStringList{own.fileName()} + dir.entryList({name + u".*.rec"_s}, QDir::Files);
        for (const QString &f : files) {
            QList<SqlGuard::Recorded> read;
            bool finished = false;
            if (!SqlGuard::readRecord(dir.filePath(f), read, &finished)) {
                unreached << u"%1: the record %2 cannot be read"_s.arg(name, f);
                continue;
            }
            // Only the test's own record must carry the finished mark; the further ones are read
            // without asking for it.
            if (f == own.fileName() && !finished)
                unreached << u"%1: the test did not finish"_s.arg(name);
            ++records;
            // A text met for the first time gets an empty set here and so passes the check. The
            // same text is kept again when its values are of other kinds; with the same kinds, the
            // values of the first run stand for the later ones.
            for (const SqlGuard::Recorded &r : std::as_const(read))
                if (QSet<QByteArray> &kinds = seen[r.sql]; !kinds.contains(SqlGuard::valueKinds(r.values))) {
                    kinds.insert(SqlGuard::valueKinds(r.values));
                    statements << CensusStatement{r.sql, r.values, name};
                }
        }
    }
    for (const QString &s : std::as_const(skipped))
        qInfo("skipped, nothing sent: %s", qPrintable(s));
    for (const QString &u : std::as_const(unreached))
        qInfo("not reached: %s", qPrintable(u));
    // Stops before the replay: with a test left out, an empty list of findings would not speak for
    // the whole suite.
    QVERIFY2(unreached.isEmpty(), qPrintable(u"the census cannot reach %1 tests (listed above)"_s.arg(unreached.size())));

    ServerReplay server;
    QStringList findings;
    int parameters = 0, probes = 0;
    for (const CensusStatement &s : std::as_const(statements)) {
        parameters += int(s.values.size());
        const QStringList found = server.judge(s.sql, s.values, &probes);
        // Given four texts at once, arg fills the places in one pass, so a %1 inside the SQL, as
        // in a like pattern, is not taken for a place.
        if (!found.isEmpty())
            findings << u"%1\n    statement: %2\n    values: %3\n    run by: %4"_s.arg(
                found.join(u"\n"_s), s.sql, RecordingDriver::Sent{s.sql, s.values}.rendered(), s.test);
    }
    // A query run with two kinds of values adds 2 to the statements but 1 to the texts of SQL.
    qInfo("%d tests, %d records, %d statements (%d texts of SQL), %d parameters, %d text places tried",
          tests, records, int(statements.size()), int(seen.size()), parameters, probes);
    for (const QString &f : std::as_const(findings))
        qInfo("%s", qPrintable(f));
    QVERIFY2(findings.isEmpty(),
             qPrintable(u"%1 statements send what SQL Server would misread or cannot hold (listed above)"_s.arg(findings.size())));
}

QB_TEST_GUILESS_MAIN(TstBindCensus)
#include "tst_bindcensus.moc"
