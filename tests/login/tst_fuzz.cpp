#include "main/TestMain.h"
// Random and mutated input for the parsers that read text from outside: the handshake decoder, the
// report formula compiler, the statistics formulas and the recordset criteria. No crash, no input whose
// parse never ends, no growth; an input that takes over a second of the parser's time is named in the log.
// Each target prints "FUZZ <target> inputs=<n> seconds=<s>" when it is done.
//   FUZZ_SECONDS  time per target (default 1)     FUZZ_SEED  repeats a run
#include "clockstats/StatFormula.h"
#include "clockstats/StatTemplate.h"
#include "core/data/DbError.h"
#include "core/data/Database.h"
#include "core/data/Dialect.h"
#include "core/data/Recordset.h"
#include "core/report/ReportFormula.h"
#include "login/Handshake.h"
#include "support/NeverEnds.h"
#include "support/TestDb.h"
#include "support/ThreadClock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>

namespace {

qint64 fuzzResidentBytes()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

double fuzzSeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("FUZZ_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : 1.0;
}

class Fuzzer {
public:
    explicit Fuzzer(QStringList seeds, QStringList pieces)
        : m_seeds(std::move(seeds)), m_pieces(std::move(pieces))
    {
        bool ok = false;
        const quint32 seed = qEnvironmentVariable("FUZZ_SEED").toUInt(&ok);
        m_seed = ok ? seed : QRandomGenerator::global()->generate();
        m_rng.seed(m_seed);
    }
    quint32 seed() const { return m_seed; }

    QString next()
    {
        switch (m_rng.bounded(4)) {
        case 0: return randomChars(int(m_rng.bounded(200)));
        case 1: return randomPieces(int(m_rng.bounded(60)));
        default: return mutate(m_seeds.at(int(m_rng.bounded(qsizetype(m_seeds.size())))));
        }
    }

private:
    QChar anyChar()
    {
        static const QString common = u"(){}[]'\"%@.,=<>+-*/&!#?_ \t\n0123456789aAzZ张三后台"_s;
        switch (m_rng.bounded(3)) {
        case 0: return QChar(char16_t(m_rng.bounded(0x20, 0x7F)));
        case 1: return common.at(int(m_rng.bounded(qsizetype(common.size()))));
        default: return QChar(char16_t(m_rng.bounded(1, 0xFFFF)));
        }
    }
    QString randomChars(int n)
    {
        QString s;
        for (int k = 0; k < n; ++k)
            s += anyChar();
        return s;
    }
    QString randomPieces(int n)
    {
        QString s;
        for (int k = 0; k < n; ++k) {
            s += m_pieces.at(int(m_rng.bounded(qsizetype(m_pieces.size()))));
            if (m_rng.bounded(2))
                s += u' ';
        }
        return s;
    }
    QString mutate(QString s)
    {
        const int edits = 1 + int(m_rng.bounded(8));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = s.isEmpty() ? 0 : m_rng.bounded(s.size() + 1);
            switch (m_rng.bounded(6)) {
            case 0:
                s.insert(at, anyChar());
                break;
            case 1:
                if (at < s.size())
                    s.remove(at, 1 + m_rng.bounded(qMin<qsizetype>(8, s.size() - at)));
                break;
            case 2:
                if (at < s.size())
                    s[at] = anyChar();
                break;
            case 3:
                s.insert(at, m_pieces.at(int(m_rng.bounded(qsizetype(m_pieces.size())))));
                break;
            case 4: {   // a repeated slice: deep nesting and long chains
                const QString piece = s.mid(at, 1 + m_rng.bounded(12));
                const int times = int(m_rng.bounded(2000));
                QString rep;
                for (int k = 0; k < times && rep.size() < 70000; ++k)
                    rep += piece;
                s.insert(at, rep);
                break;
            }
            default:
                s.truncate(at);
            }
        }
        return s;
    }

    QStringList m_seeds;
    QStringList m_pieces;
    quint32 m_seed = 0;
    QRandomGenerator m_rng;
};

struct Run {
    qint64 inputs = 0;
    qint64 slowestMs = 0;
    qint64 grownBytes = 0;
    qint64 totalMs = 0;
};

// feeds one parser for the set time; an exception is an answer, anything else (a crash) ends the test
Run feed(Fuzzer &f, const std::function<void(const QString &)> &parse)
{
    Run run;
    const qint64 start = fuzzResidentBytes();
    QElapsedTimer total;
    total.start();
    const qint64 budget = qint64(fuzzSeconds() * 1000);
    while (total.elapsed() < budget) {
        const QString input = f.next();
        const ThreadClock one;   // the parser's time, whatever else the machine runs
        parse(input);
        const qint64 took = one.elapsed();
        run.slowestMs = qMax(run.slowestMs, took);
        if (took > 1000)
            qWarning("slow input (%lld ms): %s", took, qPrintable(input.left(300)));
        ++run.inputs;
    }
    run.grownBytes = fuzzResidentBytes() - start;
    run.totalMs = total.elapsed();
    return run;
}

void check(const char *what, const Fuzzer &f, const Run &r)
{
    qInfo("%s: %lld inputs, slowest %lld ms, memory grew %lld KB (FUZZ_SEED=%u)", what, r.inputs, r.slowestMs,
          r.grownBytes / 1024, f.seed());
    qInfo("FUZZ %s inputs=%lld seconds=%.1f", what, r.inputs, double(r.totalMs) / 1000);
    QVERIFY2(r.slowestMs < NeverEnds::ms(), qPrintable(u"an input took %1 ms"_s.arg(r.slowestMs)));
    QVERIFY2(r.grownBytes < 64 * 1024 * 1024, "memory grew by more than 64 MB");
}

} // namespace

class TstFuzz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handshake();
    void formula();
    void statFormula();
    void criteria();
};

void TstFuzz::handshake()
{
    const QString alphabet = Handshake::defaultAlphabet();
    const Handshake::Codec codec(alphabet, Handshake::newKey());
    const QString request = Handshake::buildRequest(codec, Handshake::requestText(u"PC-01"_s,
                                                                                     u"8.1.114"_s));
    const QString reply = Handshake::buildReply(codec, Handshake::Reply{u"1"_s, u"欢迎"_s, {},
                                                                        u"/data/店.db"_s, {}, {}, {}});
    QVERIFY(!request.isEmpty() && !reply.isEmpty());
    Fuzzer f({request, reply, Handshake::Tag + reply}, {Handshake::Tag, Handshake::Keepalive, Handshake::FieldSep,
                                                         alphabet.left(10), u"ConnectServer"_s});
    const Run r = feed(f, [&](const QString &input) {
        Handshake::Request req;
        Handshake::parseRequest(alphabet, input, &req);
        codec.decode(input);
        codec.decode(input.mid(Handshake::Tag.size()));
    });
    check("handshake", f, r);
}

void TstFuzz::formula()
{
    const Dialect d(Dialect::Sqlite);
    FormulaCompiler::Resolver res;
    res.field = [](const QString &t, const QString &fld) {
        if (!Database::isPlainIdentifier(t) || !Database::isPlainIdentifier(fld))
            throw ReportError(u"unknown field"_s);
        return SqlPiece{t + u'.' + fld, {}, true};
    };
    res.expressionField = [](const QString &) { return SqlPiece{u"X.S"_s, {}, true}; };
    res.formula = [](const QString &) { return SqlPiece{u"?"_s, {u"G"_s}, false}; };
    const FormulaCompiler c(d, res);
    Fuzzer f({u"{Cards.CardNo} = '001' and not isnull({Cards.Name}) or {%Sdate} in '2026-01-01' to '2026-01-31'"_s,
              u"({T.A} + -{T.B} * 2 / (3 - 1)) & 'x' like 'a*?' and {T.C} in ['a','b',date(2026,1,2)]"_s,
              u"{@Title} startswith 'G' or True = False"_s},
             {u"("_s, u")"_s, u"not"_s, u"and"_s, u"or"_s,
              u"isnull("_s, u"{T.A}"_s, u"'x'"_s, u"12"_s,
              u"="_s, u"-"_s, u"in ["_s, u"date(2026,1,1)"_s,
              u"to"_s, u"&"_s, u"like"_s});
    const Run r = feed(f, [&](const QString &input) {
        try {
            c.compile(input);
        } catch (const ReportError &) {
            // a refused formula is the expected answer to most inputs
        }
    });
    check("formula", f, r);
}

void TstFuzz::statFormula()
{
    const Dialect d(Dialect::Sqlite);
    Fuzzer f({u"Case When [性别]='男' And [M1]>=2 Then IsNull([M0],0)*2 Else [M161]\\3 MOD 2 End"_s,
              u"([奖励金额]-[罚款金额]+[消费项目推销提成]) / -[贵宾卡推销提成] + 1.5"_s,
              u"Case When Not ([部门]<>'a''b' Or [工号]='x') Then [工种代码] End"_s},
             {u"("_s, u")"_s, u"["_s, u"]"_s, u"[M0]"_s, u"[M162]"_s, u"[工号]"_s, u"Case"_s, u"When"_s, u"Then"_s,
              u"Else"_s, u"End"_s, u"MOD"_s, u"\\"_s, u"IsNull("_s, u","_s, u"'x'"_s, u"12"_s, u"select"_s, u"--"_s,
              u";"_s, u"Not"_s, u"And"_s});
    const Run r = feed(f, [&](const QString &input) {
        try {
            const SqlPiece p = StatFormula::ToSql(input, d, [](const QString &) { return QVariant(1); });
            // every literal typed is bound: the only quotes left are those of the sex field's own texts
            QString text = p.text;
            text.remove(u"'女'"_s).remove(u"'男'"_s);
            QVERIFY2(!text.contains(u'\''), qPrintable(p.text));
        } catch (const StatDefinitionError &) {
            // a refused formula is the expected answer to most inputs
        }
    });
    check("statformula", f, r);
}

void TstFuzz::criteria()
{
    TestDb db(false);
    Recordset rs = DBConn().query(u"select 1 as A, 'ab' as B, NULL as C union all select 2, '张三', 1.5"_s);
    Fuzzer f({u"A = 1 and (B like 'a*' or not C is null)"_s, u"[B] <> '张''三' or A >= -2.5"_s,
              u"not (A < 2) and C is not null and B = #2026-01-01#"_s},
             {u"("_s, u")"_s, u"not"_s, u"and"_s, u"or"_s,
              u"A"_s, u"[B]"_s, u"'x'"_s, u"="_s, u"like"_s,
              u"'*a*'"_s, u"is null"_s, u"1.5"_s});
    const Run r = feed(f, [&](const QString &input) {
        try {
            rs.setFilter(input);
        } catch (const DbError &) {
            // a refused criteria text is the expected answer to most inputs
        }
    });
    check("criteria", f, r);
}

QB_TEST_GUILESS_MAIN(TstFuzz)
#include "tst_fuzz.moc"

using namespace Qt::StringLiterals;
