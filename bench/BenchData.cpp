#include "BenchData.h"

#include "DemoData.h"
#include "support/PlanCheck.h"
#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/ServerTime.h"
#include "core/report/PrintPages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace BenchData {

namespace {

// the benchmarks convert local times as the program does: the zone file read once
[[maybe_unused]] const bool zoneHeld = (holdLocalZone(), true);

bool g_planChecked = false;
QSet<QString> &ownStatements()
{
    static QSet<QString> own;
    return own;
}

QString benchName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().mid(6);   // bench_...
}

// as the benchmark ends: one that sent statements to the busy month without checking their plans is
// told, and its plan line stands over its target
void planCheckRan()
{
    if (g_planChecked || Database::loggedStatements().isEmpty())
        return;
    std::printf("plan check: not run before the benchmark closed the busy month\n");
    std::printf("RESULT plan_%s seconds=0 ratio=1.000 target_ratio=0.00\n", qPrintable(benchName()));
    std::fflush(stdout);
}

}

QString busyMonth(quint64 seed)
{
    static bool logging = false;
    if (!logging && QCoreApplication::instance()) {
        logging = true;
        Database::setStatementLog(true);
        qAddPostRoutine(planCheckRan);
    }
    const QString dir = QStringLiteral(BENCH_DATA_DIR);
    QDir().mkpath(dir);
    // named by the generator's and the schema's version: a change to either makes the month again
    const QString path = QDir(dir).filePath(u"busy-seed%1-%2.db"_s.arg(seed).arg(QStringLiteral(BENCH_MONTH_KEY)));
    if (QFile::exists(path))
        return path;
    // made under another name first, so that an interrupted run leaves no half month behind
    const QString part = path + u".part"_s;
    QFile::remove(part);
    QFile::remove(part + u"-wal"_s);
    QFile::remove(part + u"-shm"_s);
    std::fprintf(stderr, "making the busy month (seed %llu) in %s ...\n", static_cast<unsigned long long>(seed), qPrintable(path));
    QElapsedTimer t;
    t.start();
    // the generator's statements are no plan of the program's
    const Database::EmbeddedOnly own;
    DbInit::create(part);
    DemoData::Options o;
    o.size = DemoData::Size::Busy;
    o.seed = seed;
    o.disposable = true;   // a month that fails stays a .part file, which the next run removes
    DemoData::generate(DBConn(), o);
    DBConn().exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    DBConn().close();
    QFile::remove(part + u"-wal"_s);
    QFile::remove(part + u"-shm"_s);
    QFile::rename(part, path);
    std::fprintf(stderr, "made in %.1f s\n", t.nsecsElapsed() / 1e9);
    return path;
}

Own::Own() : m_from(Database::loggedStatements().size()) {}

Own::~Own()
{
    const auto sent = Database::loggedStatements();
    for (qsizetype i = m_from; i < sent.size(); ++i)
        ownStatements().insert(sent.at(i).first);
}

bool planCheck()
{
    g_planChecked = true;
    PlanCheck::Statements statements;
    for (const auto &s : Database::loggedStatements())
        if (!ownStatements().contains(s.first))
            statements << s;
    // a benchmark that has closed the month has them explained on the month itself
    const bool reopened = !DBConn().isOpen();
    if (reopened)
        DBConn().openSqlite(busyMonth());
    const QStringList scans = PlanCheck::fullScans(DBConn(), statements);
    if (reopened)
        DBConn().close();
    std::printf("plan check: %lld distinct statements, %lld full scans of a busy table\n", qint64(statements.size()),
                qint64(scans.size()));
    for (const QString &s : scans)
        std::printf("PLAN full scan %s\n", qPrintable(s));
    std::printf("RESULT plan_%s seconds=0 ratio=%lld target_ratio=0.00\n", qPrintable(benchName()), qint64(scans.size()));
    std::fflush(stdout);
    return scans.isEmpty();
}

void drawPagesBare(const QList<PrintPage> &pages, const QPageLayout &layout, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(layout);
    QPainter p(&printer);
    const double scale = printer.resolution() / 72.0;
    bool first = true;
    for (const PrintPage &page : pages) {
        if (!first)
            printer.newPage();
        first = false;
        for (const QLineF &l : page.lines)
            p.drawLine(QLineF(l.p1() * scale, l.p2() * scale));
        for (const PrintText &t : page.texts) {
            p.setFont(t.font);
            p.drawText(QRectF(t.rect.topLeft() * scale, t.rect.size() * scale), t.align, t.text);
        }
    }
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

namespace {

// the best of `runs` samples; a sample repeats f until it has taken 50 ms and counts the mean
// A short measure swings most with the machine's load: past the runs asked for, runs are taken until
// they have taken Steady seconds together (at most MostRuns), so that one quiet run is among them
constexpr double Steady = 0.6;
constexpr int MostRuns = 15;

double best(const std::function<void()> &f, int runs, double (*clock)(), bool steady = true)
{
    constexpr double Least = 0.05;
    double b = 1e9, total = 0;
    for (int k = 0; k < runs || (steady && total < Steady && k < MostRuns); ++k) {
        const double t0 = clock();
        double spent = 0;
        int calls = 0;
        do {
            f();
            ++calls;
            spent = clock() - t0;
        } while (spent < Least);
        b = std::min(b, spent / calls);
        total += spent;
    }
    return b;
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

}

double bestWall(const std::function<void()> &f, int runs)
{
    return best(f, runs, wallSeconds);
}

double bestCpu(const std::function<void()> &f, int runs)
{
    return best(f, runs, cpuSeconds);
}

namespace {
// the journal written back into the database, untimed: the write-back a run's writes would otherwise
// meet falls on whichever measure crosses the journal's limit, a different one from run to run
void settle()
{
    if (sqlite3 *db = DBConn().isOpen() ? DBConn().sqliteHandle() : nullptr)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
}

InTurn::InTurn(const std::vector<Timed> &measures, int rounds) : m_runs(measures.size())
{
    constexpr double Least = 0.05;
    double total = 0;
    for (int k = 0; k < rounds || (total < InTurnSeconds && k < InTurnRounds); ++k)
        for (size_t m = 0; m < measures.size(); ++m) {
            double spent = 0;
            int calls = 0;
            settle();
            do {
                if (measures[m].ready)
                    measures[m].ready();
                const double t0 = cpuSeconds();
                measures[m].run();
                spent += cpuSeconds() - t0;
                ++calls;
            } while (spent < Least && !measures[m].once);
            m_runs[m].push_back(spent / calls);
            total += spent;
        }
}

double InTurn::best(size_t measure) const
{
    return *std::min_element(m_runs.at(measure).begin(), m_runs.at(measure).end());
}

double InTurn::ratio(std::initializer_list<size_t> of, std::initializer_list<size_t> beside) const
{
    return ratio([&of, &beside](const std::vector<double> &round) {
        double a = 0, b = 0;
        for (size_t m : of)
            a += round.at(m);
        for (size_t m : beside)
            b += round.at(m);
        return b > 0 ? a / b : -1.0;
    });
}

double InTurn::ratio(const std::function<double(const std::vector<double> &)> &of) const
{
    std::vector<double> ratios, round(m_runs.size());
    for (size_t k = 0; k < m_runs.front().size(); ++k) {
        for (size_t m = 0; m < m_runs.size(); ++m)
            round[m] = m_runs[m][k];
        if (const double r = of(round); r >= 0)
            ratios.push_back(r);
    }
    return median(std::move(ratios));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Beside beside(const Timed &measure, const Timed &reference, int rounds)
{
    const InTurn t({measure, reference}, rounds);
    return {t.best(0), t.best(1), t.ratio({0}, {1})};
}

namespace Floor {

namespace {

// one value as SQLite holds it
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string s;
};
using Row = std::vector<Value>;

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3_stmt *prepared(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr), db);
    return st;
}

void bind(sqlite3_stmt *st, int i, const Value &v)
{
    switch (v.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, i, v.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, i, v.d); break;
    case SQLITE_TEXT: sqlite3_bind_text(st, i, v.s.data(), int(v.s.size()), SQLITE_STATIC); break;
    case SQLITE_BLOB: sqlite3_bind_blob(st, i, v.s.data(), int(v.s.size()), SQLITE_STATIC); break;
    default: sqlite3_bind_null(st, i); break;
    }
}

// the parameters as the data layer binds them, made before any timing
std::vector<Value> plain(const QVariantList &params)
{
    std::vector<Value> out;
    for (const QVariant &p : params) {
        Value v;
        if (p.isNull()) {
        } else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong || p.typeId() == QMetaType::Bool) {
            v.type = SQLITE_INTEGER;
            v.i = p.toLongLong();
        } else if (p.typeId() == QMetaType::Double) {
            v.type = SQLITE_FLOAT;
            v.d = p.toDouble();
        } else {
            v.type = SQLITE_TEXT;
            v.s = (p.typeId() == QMetaType::QDateTime ? p.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) : p.toString())
                      .toStdString();
        }
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<Row> readRows(sqlite3 *db, const std::string &sql, const std::vector<Value> &params)
{
    sqlite3_stmt *st = prepared(db, sql);
    for (size_t k = 0; k < params.size(); ++k)
        bind(st, int(k + 1), params[k]);
    std::vector<Row> rows;
    const int n = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row &r = rows.emplace_back(size_t(n));
        for (int c = 0; c < n; ++c) {
            Value &v = r[size_t(c)];
            v.type = sqlite3_column_type(st, c);
            if (v.type == SQLITE_INTEGER)
                v.i = sqlite3_column_int64(st, c);
            else if (v.type == SQLITE_FLOAT)
                v.d = sqlite3_column_double(st, c);
            else if (v.type != SQLITE_NULL)
                v.s.assign(static_cast<const char *>(sqlite3_column_blob(st, c)), size_t(sqlite3_column_bytes(st, c)));
        }
    }
    check(rc, db);
    sqlite3_finalize(st);
    return rows;
}

double seconds(const std::function<void()> &f, bool cpu = false, int runs = 3)
{
    double b = 1e9;
    for (int k = 0; k < runs; ++k) {
        const double t0 = cpu ? cpuSeconds() : wallSeconds();
        f();
        b = std::min(b, (cpu ? cpuSeconds() : wallSeconds()) - t0);
    }
    return b;
}

}

// the rows of a selection in plain structs: a value a cell, texts side by side in one buffer
struct Cell {
    int type;
    sqlite3_int64 i;   // the number, or where the text starts
    double d;          // the number, or the text's length
};

Timed reading(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = DBConn().sqliteHandle();
    // kept from read to read: a run reads into memory already touched, as a press's best run does
    static std::vector<Cell> cells;
    static std::string texts;
    const auto once = [db, text = sql.toStdString(), values = plain(params)] {
        cells.clear();
        texts.clear();
        sqlite3_stmt *st = prepared(db, text);
        for (size_t k = 0; k < values.size(); ++k)
            bind(st, int(k + 1), values[k]);
        const int n = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                Cell v{sqlite3_column_type(st, c), 0, 0};
                if (v.type == SQLITE_INTEGER) {
                    v.i = sqlite3_column_int64(st, c);
                } else if (v.type == SQLITE_FLOAT) {
                    v.d = sqlite3_column_double(st, c);
                } else if (v.type != SQLITE_NULL) {
                    const char *b = static_cast<const char *>(sqlite3_column_blob(st, c));
                    const int len = sqlite3_column_bytes(st, c);
                    v.i = sqlite3_int64(texts.size());
                    v.d = len;
                    texts.append(b, size_t(len));
                }
                cells.push_back(v);
            }
        }
        check(rc, db);
        sqlite3_finalize(st);
    };
    if (cells.capacity() == 0)
        once();   // sized and touched, not timed
    return {once};
}

double read(const QString &sql, const QVariantList &params, bool cpu, int runs)
{
    return seconds(reading(sql, params).run, cpu, runs);
}

Timed inserting(const QString &table, const QString &where, const QVariantList &params, int count)
{
    sqlite3 *db = DBConn().sqliteHandle();
    const std::string name = table.toStdString();
    // the columns but the identity, and the indexes, as the schema declares them
    std::vector<std::string> columns;
    for (const Row &c : readRows(db, "select name, type, pk from pragma_table_info('" + name + "')", {}))
        if (!(c[2].i > 0 && c[1].s == "INTEGER"))
            columns.push_back(c[0].s);
    std::string list;
    for (const std::string &c : columns)
        list += (list.empty() ? "" : ",") + c;
    auto rows = std::make_shared<const std::vector<Row>>(
        readRows(db, "select " + list + " from " + name + " where " + where.toStdString(), plain(params)));
    if (rows->empty())
        return {[] {}};
    const size_t n = count < 0 ? rows->size() : size_t(count);
    // a table of its own for each table copied, so that two such measures stand side by side
    const std::string copy = "bench_floor_" + name;
    std::string make = "drop table if exists " + copy + "; create table " + copy + " (" + list + ");";
    int x = 0;
    for (const Row &i : readRows(db, "select name from pragma_index_list('" + name + "') where origin='c'", {})) {
        std::string keys;
        for (const Row &k : readRows(db, "select name from pragma_index_info('" + i[0].s + "') order by seqno", {}))
            keys += (keys.empty() ? "" : ",") + k[0].s;
        make += "create index " + copy + "_" + std::to_string(x++) + " on " + copy + " (" + keys + ");";
    }
    std::string marks;
    for (size_t c = 0; c < columns.size(); ++c)
        marks += c ? ",?" : "?";
    // the table is made once (a change of the schema would make the program's statements prepare again),
    // emptied before each run and dropped when the last copy of the measure goes
    check(sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr), db);
    struct Dropped {
        sqlite3 *db;
        std::string drop;
        Dropped(sqlite3 *d, std::string sql) : db(d), drop(std::move(sql)) {}
        Dropped(const Dropped &) = delete;
        Dropped &operator=(const Dropped &) = delete;
        ~Dropped() { sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr); }
    };
    auto dropped = std::make_shared<Dropped>(db, "drop table if exists " + copy);
    const std::string insert = "insert into " + copy + " (" + list + ") values (" + marks + ")";
    return {[db, rows, n, insert, dropped] {
                check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
                sqlite3_stmt *st = prepared(db, insert);
                for (size_t r = 0; r < n; ++r) {
                    const Row &row = (*rows)[r % rows->size()];
                    for (size_t c = 0; c < row.size(); ++c)
                        bind(st, int(c + 1), row[c]);
                    check(sqlite3_step(st), db);
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
                check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
            },
            [db, empty = "delete from " + copy] { check(sqlite3_exec(db, empty.c_str(), nullptr, nullptr, nullptr), db); }};
}

double insert(const QString &table, const QString &where, const QVariantList &params, int count)
{
    const Timed t = inserting(table, where, params, count);
    double b = 1e9;
    for (int k = 0; k < 3; ++k) {
        if (t.ready)
            t.ready();   // made outside the timing
        const double t0 = wallSeconds();
        t.run();
        b = std::min(b, wallSeconds() - t0);
    }
    return b;
}

}

qint64 everyValueAsText(const Recordset &rows)
{
    qint64 length = 0;
    for (int r = 0; r < rows.recordCount(); ++r)
        for (int c = 0; c < rows.fieldCount(); ++c)
            length += rows.valueAt(r, c).toString().size();
    return length;
}

void insertAsMany(int n)
{
    Database &db = DBConn();
    {
        Transaction tx;
        PreparedStatement ins(db, u"INSERT INTO RptAllSum (UserCode,ItemName,M1,M2) VALUES ('benchref',?,?,?)"_s);
        for (int i = 0; i < n; ++i)
            ins.run({u"第%1行"_s.arg(i), i, i * 0.5});
        tx.commit();
    }
    db.exec(u"DELETE FROM RptAllSum WHERE UserCode='benchref'"_s);
}

}
