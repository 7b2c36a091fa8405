// demodata: one month of a busy centre in a database made by dbinit create.
//   demodata FILE [--size small|mid|busy] [--seed N] [--month YYYY-MM]
//   demodata --check FILE
//   demodata --grant-all CODE FILE
#include "DemoData.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "mainwindow/MenuTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Exit codes: 2 for arguments the tool cannot run with, 1 for a database error or a broken rule, 0
// for success.
int usage()
{
    QTextStream(stderr) << "usage: demodata FILE [--size small|mid|busy] [--seed N] [--month YYYY-MM]\n"
                           "       demodata --check FILE\n"
                           "       demodata --grant-all CODE FILE\n";
    return 2;
}

// an argument the tool cannot run with, told in its words
int refused(const QString &why)
{
    QTextStream(stderr) << "demodata: " << why << '\n';
    return 2;
}

// The existence check turns a mistyped path into an error before any connection is opened on it.
void open(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw DbError(u"%1 does not exist; make it with dbinit create first."_s.arg(path));
    DBConn().openSqlite(path);
}

// a bar per table on a terminal; nothing when stderr is a file
void bar(const QString &what, qint64 done, qint64 total)
{
    // Descriptor 2 is stderr, asked once for the whole run. Leaving on a total of zero also keeps
    // the division below from failing.
    static const bool tty = isatty(2);
    if (!tty || total <= 0)
        return;
    const int width = 40;
    // Multiplied before dividing to keep the fraction: 250 of 1000 rows gives 10 of the 40 marks.
    const int filled = int(done * width / total);
    QTextStream err(stderr);
    // The carriage return draws each call over the last one; only a finished table gets a newline,
    // so the next bar starts on its own line.
    err << '\r' << what.leftJustified(16) << " [" << QString(filled, u'#') << QString(width - filled, u' ') << "] "
        << done << '/' << total;
    if (done >= total)
        err << '\n';
    err.flush();
}

int check(const QString &path)
{
    open(path);
    QTextStream out(stdout);
    int broken = 0;
    for (const DemoData::RuleResult &r : DemoData::check(DBConn())) {
        if (r.broken == 0)
            continue;
        out << "broken: " << r.rule << ": " << r.broken << '\n';
        // Counts rules, while r.broken counts the rows that break one. Any broken rule makes the
        // exit code 1, which a script can test.
        ++broken;
    }
    if (broken == 0)
        out << "all rules hold\n";
    return broken ? 1 : 0;
}

int grantAll(const QString &code, const QString &path)
{
    open(path);
    // Looked up first, so that no rights are written for a code that has no operator.
    if (DBConn().scalar(u"select count(*) from Users where UserCode=?"_s, {code}).toInt() == 0)
        throw DbError(u"There is no operator %1."_s.arg(code));
    QList<QPair<QString, QString>> items;
    for (const QString &top : MenuTable::governedTopMenus())
        for (const QString &item : MenuTable::itemCaptions(top))
            items.append({top, item});
    const int added = DemoData::grant(DBConn(), code, items);
    QTextStream(stdout) << "granted " << added << " menu rights to " << code << '\n';
    return 0;
}

// Reads the arguments from left to right and returns on the first bad one, so nothing is written
// until all have been accepted. Options may stand before or after the file name.
int generate(const QStringList &a)
{
    DemoData::Options o;
    QString path;
    for (int k = 1; k < a.size(); ++k) {
        const QString &w = a.at(k);
        // An option given last has no value to take. It fails this test and the path test below,
        // and so ends in the usage text.
        if (w == u"--size"_s && k + 1 < a.size()) {
            // The increment steps onto the value, so the loop does not read it again as an
            // argument of its own.
            const auto s = DemoData::sizeByName(a.at(++k));
            if (!s)
                return refused(u"there is no size %1: small, mid or busy"_s.arg(a.at(k)));
            o.size = *s;
        } else if (w == u"--seed"_s && k + 1 < a.size()) {
            bool ok = false;
            o.seed = a.at(++k).toULongLong(&ok);
            if (!ok)
                return refused(u"the seed %1 is not a whole number from 0 up"_s.arg(a.at(k)));
        } else if (w == u"--month"_s && k + 1 < a.size()) {
            static const QRegularExpression form(u"^\\d{4}-\\d{2}$"_s);
            // The pattern insists on the digits and the dash, and the date conversion then judges
            // the month: 2025-13 fits the pattern but gives an invalid date, refused just below
            // like a misshapen text.
            o.month = form.match(a.at(++k)).hasMatch() ? QDate::fromString(a.at(k) + u"-01"_s, u"yyyy-MM-dd"_s) : QDate();
            if (!o.month.isValid())
                return refused(u"%1 is not a month: write it as YYYY-MM, as 2025-03"_s.arg(a.at(k)));
            if (const QString why = DemoData::monthRefusal(o); !why.isEmpty())
                return refused(why);
        } else if (!w.startsWith(u"--"_s) && path.isEmpty()) {
            // Only the first plain word is taken as the file; a second one falls through to the
            // usage text.
            path = w;
        } else {
            return usage();
        }
    }
    if (path.isEmpty())
        return usage();
    o.progress = bar;
    QElapsedTimer timer;
    timer.start();
    // Given the path and not a connection, because generateFile() opens, fills and closes the file
    // itself. A failure throws past the summary below, so the counts are printed only for a
    // finished month.
    const DemoData::Counts counts = DemoData::generateFile(path, o);
    QTextStream out(stdout);
    qint64 total = 0;
    for (const auto &[table, n] : counts) {
        out << table.leftJustified(24) << QString::number(n).rightJustified(9) << '\n';
        total += n;
    }
    out << u"rows"_s.leftJustified(24) << QString::number(total).rightJustified(9) << '\n'
        << "demodata: " << DemoData::sizeName(o.size) << " month " << o.month.toString(u"yyyy-MM"_s) << ", seed " << o.seed
        << ", " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    return 0;
}

}

int main(int argc, char **argv)
{
    holdLocalZone();   // the zone file read once, not at every local time the month converts
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    int rc = 0;
    try {
        // value(1) gives an empty string when there is no argument, where at(1) would be out of
        // range. A --check or --grant-all with the wrong number of arguments goes on to
        // generate(), which knows neither option and prints the usage.
        if (a.value(1) == u"--check"_s && a.size() == 3)
            rc = check(a.at(2));
        else if (a.value(1) == u"--grant-all"_s && a.size() == 4)
            rc = grantAll(a.at(2), a.at(3));
        else if (a.size() >= 2)
            rc = generate(a);
        else
            rc = usage();
    } catch (const DbError &e) {
        QTextStream(stderr) << "demodata: " << e.text() << '\n';
        rc = 1;
    }
    // Reached after a caught DbError as well, so the connection is closed before main returns on
    // either path.
    DBConn().close();
    return rc;
}
