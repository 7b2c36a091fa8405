#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"
#include "clockstats/ClockStatsRun.h"
#include "clockstats/StatFormula.h"
#include "clockstats/StatTemplate.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/report/ReportFormula.h"
#include "core/ui/Messages.h"
#include "salaries/SalaryCalc.h"
#include "support/ServerArithmetic.h"
#include "support/ServerReplay.h"
#include "support/TestDb.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

// Every formula of the demo month's salary tables and clock-count templates, and a table of forms,
// over a grid of values on both databases: the figure the embedded database stores and the figure SQL
// Server's arithmetic gives for the statement rendered for it agree to the fen (to the fourth decimal
// where the column keeps four) wherever it is below 10^11, and each rendering replayed through SQL
// Server's bind path sends no date as a text. The forms cross each way of dividing, taking remainders
// and rounding with operands that hold 0, 0.1, Null, negative amounts, decimals, amounts of 10^5 to
// 10^12 and whole numbers past int, written numbers divided by written numbers, and compare date columns
// with dates spelled as managers type them; the statistics take MOD of, divide by and multiply each of
// the period's amounts as the run binds them, and the run's check of its figures is sent the server
// too; report formulas divide by columns holding 0. Texts as numbers, a written decimal or quotient
// rounded past its digits, written whole numbers past int and a fraction of a second compared with a
// date are refused on both databases.
class tst_FormulaCensus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_db = WindowRuns::demoMonth();
        QVERIFY2(m_db, "the demo month could not be made");
        Messages::setScripted(true);
    }
    void cleanupTestCase() { m_db.reset(); }
    void salaryFormulas();
    void statisticsFormulas();
    void reportFormulas();

private:
    // the rows of a query keyed by their first column, each value under its lower-case name
    static QHash<qint64, QVariantHash> rowsById(const QString &sql, const QVariantList &params);
    static QString figure(const QVariant &stored, int decimals)
    {
        return stored.isNull() ? u"null"_s : Money::fromVariant(stored).toText(decimals);
    }
    // the base-schema type of a name ("S0", "RptAllSum.M3") among the tables
    static QString declaredType(const QStringList &tables, const QString &name);
    // SQL Server's figure of its rendering over each row against the embedded one, to the decimals; the
    // first three rows that differ are told in `differ` with the columns shown. The figures compared.
    static int compareFigures(const QString &formula, const SqlPiece &server, const QStringList &tables,
                              const QHash<qint64, QVariantHash> &rows, const std::function<QVariant(qint64)> &embedded,
                              int decimals, const QStringList &shown, QStringList &differ);
    // every template ("%1" the dividend, "%2" the divisor) over every pair of operands
    static QStringList crossed(const QStringList &templates, const QStringList &dividends, const QStringList &divisors)
    {
        QStringList out;
        for (const QString &t : templates)
            for (const QString &a : dividends)
                for (const QString &d : divisors)
                    out << t.arg(a, d);
        return out;
    }
    // figures from 10^11 on are beyond what the two databases' arithmetic is held to agree on
    static bool compared(const ServerArithmetic::Value &v)
    {
        return v.null || std::abs(v.money().toDouble()) < 1e11;
    }

    // the forms refused on both databases; each is told in `differ` where either takes it
    template <typename Render>
    static void refusedOnBoth(const QStringList &forms, Render render, QStringList &differ)
    {
        for (const QString &f : forms)
            for (const Dialect &d : {Dialect(Dialect::Sqlite), Dialect(Dialect::SqlServer)})
                try {
                    render(f, d);
                    differ << u"%1: taken on %2"_s.arg(f, d.isSqlite() ? u"the embedded file"_s : u"SQL Server"_s);
                } catch (const std::exception &) {
                    // refused, as the server would refuse it or take it otherwise
                }
    }

    std::unique_ptr<TestDb> m_db;
    ServerReplay m_server;
    int m_cases = 0;   // formula cases of every language
};

QHash<qint64, QVariantHash> tst_FormulaCensus::rowsById(const QString &sql, const QVariantList &params)
{
    const Database::EmbeddedOnly stored;   // as held, not as a recordset rounds money on reading
    Recordset r = DBConn().query(sql, params);
    QHash<qint64, QVariantHash> out;
    for (; !r.eof(); r.moveNext()) {
        QVariantHash row;
        for (int c = 0; c < r.fieldCount(); ++c)
            row.insert(r.fieldName(c).toLower(), r.value(c));
        out.insert(r.value(0).toLongLong(), row);
    }
    return out;
}

QString tst_FormulaCensus::declaredType(const QStringList &tables, const QString &name)
{
    const QString table = name.contains(u'.') ? name.section(u'.', 0, 0) : QString();
    const QString column = name.section(u'.', -1);
    for (const QString &t : tables) {
        if (!table.isEmpty() && table.compare(t, Qt::CaseInsensitive) != 0)
            continue;
        if (const BaseSchema::Table *declared = BaseSchema::find(t))
            for (const BaseSchema::Column &c : declared->columns)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                    return c.type;
    }
    throw ServerArithmetic::Refused(u"%1 is no column of %2"_s.arg(name, tables.join(u',')));
}

int tst_FormulaCensus::compareFigures(const QString &formula, const SqlPiece &server, const QStringList &tables,
                                      const QHash<qint64, QVariantHash> &rows,
                                      const std::function<QVariant(qint64)> &embedded, int decimals,
                                      const QStringList &shown, QStringList &differ)
{
    int figures = 0;
    try {
        const ServerArithmetic::Expression e(server.text, server.params,
                                             [&](const QString &name) { return declaredType(tables, name); });
        int shownDiffering = 0;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const ServerArithmetic::Value v = e.evaluate([&](const QString &name) {
                return it->value(name.section(u'.', -1).toLower());
            });
            if (!compared(v))
                continue;
            const QString expected = v.null ? u"null"_s : v.money().toText(decimals);
            const QString got = figure(embedded(it.key()), decimals);
            ++figures;
            if (expected != got && shownDiffering++ < 3) {
                QStringList values;
                for (const QString &c : shown)
                    values << c + u'=' + it->value(c.toLower()).toString();
                differ << u"%1 with %2: embedded %3, SQL Server %4 (%5)"_s.arg(formula, values.join(u' '), got, expected,
                                                                              v.shown());
            }
        }
    } catch (const ServerArithmetic::Refused &r) {
        differ << u"%1: %2"_s.arg(formula, QString::fromStdString(r.what()));
    }
    return figures;
}

void tst_FormulaCensus::salaryFormulas()
{
    Database &db = DBConn();
    QStringList formulas;
    Recordset items = db.query(u"select distinct S_CAL from S_Item where S_CAL is not null"_s);
    for (; !items.eof(); items.moveNext())
        if (!items.value(0).toString().trimmed().isEmpty())
            formulas << items.value(0).toString();
    QVERIFY2(formulas.size() >= 10, qPrintable(u"the demo month holds %1 salary formulas"_s.arg(formulas.size())));
    const int demo = int(formulas.size());
    // the forms: ÷ a whole number, ÷ a column, chains of × and ÷, isnull, case, round, a date comparison
    QStringList forms = {
        u"S0/26*S1"_s, u"S0/22*S1"_s, u"S0/30*S1"_s, u"S0/21.75*S1"_s, u"S0/S1"_s, u"S0/S1*S2"_s,
        u"S0/S1/8*1.5*S2"_s, u"S0*S1/S2"_s, u"S0*0.08"_s, u"(S0+S3)*S2/100"_s, u"S3*S2*1.5"_s, u"S0*S3/7*3"_s,
        u"isnull(S0,0)/S1*100"_s, u"isnull(S4,7)/2"_s, u"S0+isnull(S4,0)/3"_s, u"abs(S13-S0)/3"_s,
        u"case when S1>0 then S0 else 0 end/S1*100"_s, u"case when S1>20 then 7 else S0 end/2"_s,
        u"CASE WHEN S0>5000 THEN Round((S0-5000)*0.03, 2) ELSE 0 END"_s, u"case S38 when 0 then S0/S1 else S0/3 end*2"_s,
        u"round(S0/S1, 2)*S2"_s, u"round(S0*0.08, 2)"_s, u"round(S0/7, 1)*3"_s, u"round(S1, 0)/2"_s,
        u"case when Leave_Date<'2026-03-05' then S0/2 else S0 end"_s,
        u"case when Prof_date>='2099-01-05 08:30' then S0/3 else S0/7 end"_s,
        u"case when LevelB='经理' and S39 between 1 and 31 then S39*S3/8 end"_s,
        // dates spelled unpadded, slashed, with a time or as digits
        u"case when Leave_Date<'2026-3-5' then S0/2 else S0 end"_s,
        u"case when Leave_Date<'2026/3/5' then S0/2 else S0 end"_s,
        u"case when Leave_Date>='2026/03/05 8:30' then 1 else 0 end"_s,
        u"case when Leave_Date between '2026-3-4' and '2026/3/5 8:29' then S3 else 0 end"_s,
        u"case when Prof_date>='2099/1/5 8:30' then S0/3 else S0/7 end"_s,
        u"case when Leave_Date in ('2026/3/4 0:00:00', '2026-3-5 8:30:00') then S0 end"_s,
        u"case when isnull(Leave_Date, '2099-1-1')>'2026/3/5' then S0 else 0 end"_s,
        // whole numbers past int divide as decimals
        u"3000000000/7+S0"_s, u"S0+2147483648/3"_s, u"4294967296*S1/7000000"_s, u"S0*S1/2147483648*1000000"_s,
        // quotients of amounts from 10^5 to 10^12 (S36), exact to the 4th decimal at every size
        u"S36/2"_s, u"S36/3"_s, u"S36/7"_s, u"S36/13"_s, u"S36/(S1+1)"_s, u"S36/3-S0"_s, u"round(S36/7, 2)"_s,
        u"S36*S2/100"_s, u"S36/26/S1"_s, u"isnull(S36,0)/S39/2"_s,
        // a written decimal rounded within its digits
        u"round(0.94, 1)*S2"_s, u"round(1.45, 1)*S0"_s, u"round(12.5, 0)+S0"_s,
        // written numbers divided by written numbers: the server's decimal, cut at its scale
        u"S0*(2/3.0)"_s, u"round(S0*(1.0/3),2)"_s, u"S0/(30/7.0)"_s, u"S0*(2.0/3)-S13"_s, u"S13*(1/3.0)/7"_s,
        u"S0*(1/7.0)*(2/3.0)"_s, u"(1+2.5)/3*S1"_s, u"S0*(-2/3.0)"_s, u"round(2/3.0, 2)*S0"_s, u"S0*(22/21.75)"_s,
        u"case when S1>20 then S0*(2/3.0) else S0/(26/22.0) end"_s, u"S0/(1/3)"_s, u"S0*(3000000000/7.0)/1000000000"_s,
    };
    // every way of dividing and rounding over dividends with negative amounts and Nulls and divisors
    // holding 0 (S38 on a third of the rows), Null (S4 on a fifth), decimals and a 0 written or computed
    forms += crossed({u"%1/%2"_s, u"%1/%2*S2"_s, u"round(%1/%2*S2,-1)"_s, u"round(%1/%2,-2)"_s, u"round(%1/%2,2)"_s,
                      u"isnull(%1,0)/%2*100"_s, u"100+%1/%2"_s, u"case when %2>0 then %1/%2 else 0 end"_s},
                     {u"S0"_s, u"S13"_s, u"S4"_s},
                     {u"S1"_s, u"S38"_s, u"S4"_s, u"26"_s, u"21.75"_s, u"(S1-S1)"_s, u"0"_s});
    forms += crossed({u"round(%1,%2)"_s}, {u"S0"_s, u"S13"_s, u"S0/7*S2"_s}, {u"-1"_s, u"-2"_s, u"-3"_s, u"0"_s, u"1"_s});
    // every way a manager writes a share: a written number by a written number, whole or decimal
    forms += crossed({u"S0*(%1/%2)"_s, u"round(S0*(%1/%2),2)"_s, u"S0/(%1/%2)"_s, u"S13*(%1/%2)+S3"_s},
                     {u"2"_s, u"1.0"_s, u"30"_s, u"0.5"_s},
                     {u"3.0"_s, u"3"_s, u"7.0"_s, u"21.75"_s, u"0.3"_s});
    for (const QString &f : forms) {
        formulas << f;
        if (SalaryCalc::formOf(f) == SalaryCalc::Form::OneStatement)
            formulas << u"case when 1=1 then "_s + f + u" end"_s;   // the same computed row by row
    }

    // a sheet of its own: no rank takes part, no attendance results; staff leaving on either side of a day
    const int flag = 77, year = 2099, month = 1;
    const QStringList staff{u"Z01"_s, u"Z02"_s, u"Z03"_s, u"Z04"_s};
    const QVariantList leave{u"2026-03-04 00:00:00"_s, u"2026-03-05 00:00:00"_s, u"2026-03-05 08:30:00"_s, QVariant()};
    for (int k = 0; k < staff.size(); ++k)
        db.exec(u"insert into S_Employee (CODE,Name,LevelB,Leave_Date) values (?,?,?,?)"_s,
                {staff.at(k), u"普查%1"_s.arg(k), k % 2 ? u"员工"_s : u"经理"_s, leave.at(k)});
    QStringList columns{u"year"_s, u"month"_s, u"EMPCODE"_s, u"ItemFlag"_s, u"Prof_date"_s};
    for (int c = 0; c < 40; ++c)
        columns << u"S%1"_s.arg(c);
    QStringList marks(columns.size(), u"?"_s);
    PreparedStatement add(db, u"insert into S_Salary (%1) values (%2)"_s.arg(columns.join(u','), marks.join(u',')));
    int rows = 0;
    {
        Transaction tx;
        // monthly pay 2,000 to 8,000 and every count of days; hours, rates, amounts beside them
        for (int i = 0; i <= 48; ++i)
            for (int j = 1; j <= 31; ++j) {
                const double pay = i == 48 ? 8000 : 2000 + i * 123.45;
                auto amount = [&](int c) { return double(qint64(i * 7919 + j * 104729 + c * 1299709) % 900000) / 100.0; };
                QVariantList v{year, month, staff.at((i + j) % staff.size()), flag,
                               (i + j) % 2 ? u"2099-01-05 08:30"_s : u"2099-01-05 08:29:59"_s, pay, j,
                               ((i * 7 + j * 3) % 80) * 0.5 + 0.5, 10 + ((i + j) % 23) * 0.37,
                               (i + j) % 5 == 0 ? QVariant() : QVariant((i * j) % 97 + 0.25)};
                // S36: an amount from 10^5 to 10^12 with its fen
                const double large = std::round(std::pow(10.0, 5 + (i + j) % 8) * (1 + ((i * 31 + j * 17) % 900) / 10000.0) * 100
                                                + (i * j) % 100) / 100;
                for (int c = 5; c < 40; ++c)
                    v << (c == 13 ? amount(c) - 4000 : c == 36 ? QVariant(large) : c == 38 ? QVariant((i + j) % 3) : c == 39 ? QVariant(j) : QVariant(amount(c)));
                add.run(v);
                ++rows;
            }
        tx.commit();
    }
    // and the demo month's own rows, as its calculation left them
    QStringList sheetItems;
    for (int c = 0; c < 60; ++c)
        sheetItems << u"S%1"_s.arg(c);
    const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
    rows += db.exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_date,%1) select ?,?,EMPCODE,?,Prof_date,%1 "
                    "from S_Salary where year=? and month=? and ItemFlag<>?"_s.arg(sheetItems.join(u',')),
                    {year, month, flag, first.year(), first.month(), flag});
    const QString sheetWhere = u" where year=? and month=? and ItemFlag=?"_s;
    const QVariantList sheetKeys{year, month, flag};
    const QHash<qint64, QVariantHash> viewRows = rowsById(u"select * from Q_Salary"_s + sheetWhere, sheetKeys);
    QCOMPARE(viewRows.size(), rows);

    const Dialect sqlServer(Dialect::SqlServer);
    QStringList differ;
    int figures = 0;
    for (const QString &formula : std::as_const(formulas)) {
        const SalaryCalc::Form form = SalaryCalc::formOf(formula);
        const bool rowWise = form == SalaryCalc::Form::RowWise;
        // the embedded figure: the calculation itself, into an item no formula reads
        db.exec(u"update S_Salary set S57=null"_s + sheetWhere, sheetKeys);
        SalaryCalc::Sheet sheet;
        sheet.year = year;
        sheet.month = month;
        sheet.itemFlag = flag;
        sheet.items = {{u"普查"_s, 63, formula, QString(), u"S57"_s}};
        try {
            SalaryCalc::RecalculateSheet(sheet, nullptr, QDate(year, month, 28));
        } catch (const SalaryCalc::FaultyItem &) {
            differ << formula + u": the embedded calculation refuses it"_s;
            continue;
        }
        const QHash<qint64, QVariantHash> stored = rowsById(u"select id, S57 from S_Salary"_s + sheetWhere, sheetKeys);

        // the server's figure for its own rendering
        const SqlPiece server = SalaryCalc::render(formula, form, sqlServer);
        // row by row the client rounds the figure to the fen; one statement stores it as money
        figures += compareFigures(formula, server, {rowWise ? u"Q_Salary"_s : u"S_Salary"_s}, viewRows,
                                  [&](qint64 id) { return stored.value(id).value(u"s57"_s); }, rowWise ? 2 : 4,
                                  {u"EmpCode"_s, u"S0"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s}, differ);
        // the statement the calculation sends SQL Server, through its bind path
        const QString sql = rowWise ? u"Select "_s + sqlServer.moneyRound(server.text) + u" as v, id from Q_Salary"_s + sheetWhere
                                    : u"update S_Salary set S57=%1"_s.arg(sqlServer.moneyRound(server.text)) + sheetWhere;
        for (const QString &found : m_server.judge(sql, server.params + sheetKeys))
            differ << formula + u": "_s + found;
    }
    // texts as numbers, a written decimal rounded past its digits, a fraction of a second: refused
    const QStringList refused{u"S0+'abc'"_s, u"'2025-03-01'"_s, u"S0*'2'"_s, u"case when S0>0 then 'abc' else S0 end"_s,
                              u"case when S0>'abc' then 1 end"_s, u"abs('abc')"_s, u"round(0.95, 0)*S2"_s, u"round(9.5, 0)+S0"_s,
                              u"round(0.99/1, 0)*S2"_s, u"(2147483647+1)*S0"_s, u"S0*(2147483647*2)"_s,
                              u"case when Prof_date>='2099-01-05 08:30:00.5' then S0 end"_s};
    refusedOnBoth(refused, [](const QString &f, const Dialect &d) { SalaryCalc::render(f, SalaryCalc::formOf(f), d); }, differ);
    m_cases += int(formulas.size() + refused.size());
    qInfo("%d salary formulas (%d of the demo month), %d refused, %d figures", int(formulas.size()), demo, int(refused.size()),
          figures);
    QVERIFY2(formulas.size() - demo >= 200, "the salary forms are fewer than they were");
    QVERIFY2(differ.isEmpty(), qPrintable(u"\n"_s + differ.join(u'\n')));
}

void tst_FormulaCensus::statisticsFormulas()
{
    Database &db = DBConn();
    QStringList formulas;
    Recordset names = db.query(u"select distinct Sub_Item from System_Setup where Main_Item=?"_s, {StatTemplate::kMainItem});
    QStringList templateNames;
    int templates = 0;
    for (; !names.eof(); names.moveNext(), ++templates) {
        templateNames << names.value(0).toString();
        StatTemplateModel model;
        StatTemplate::LoadTemplate(names.value(0).toString(), model);
        for (const StatColumn &c : model.columns)
            if (!c.name.isEmpty() && c.isFormula() && !c.formula.trimmed().isEmpty())
                formulas << c.formula;
    }
    QVERIFY2(templates > 0 && !formulas.isEmpty(), "the demo month holds no clock-count template with a formula");
    const int demo = int(formulas.size());
    formulas << QStringList{
        u"[M0]/[M1]*100"_s, u"IsNull([M0],0)/[M1]*100"_s, u"Case When [M1]>0 Then [M0] Else 0 End/[M1]*100"_s,
        u"[M0]/3"_s, u"[M8]/[M1]"_s, u"[M8]/[M1]/8*1.5*[M0]"_s, u"([M0]+[M1]*3)\\2"_s, u"[M8]*0.1"_s,
        u"[M0]/[M1]*100.0"_s, u"Case When [性别]='男' Then [M8]/3 Else [M8]/7 End"_s, u"Case When [M1]>2 Then 7 Else [M1] End/2"_s,
        u"[M8]*[M0]/[M1]"_s, u"-[M1]\\2 + 1"_s, u"[M1]*5\\2 MOD 4"_s, u"[M8]/([M0]+[M1])*[M9]"_s,
        // whole numbers past int divide as decimals
        u"3000000000/7+[M1]"_s, u"[M8]+2147483648/3"_s, u"4294967296*[M1]/7000000"_s,
        // a date compared with a text stays a text
        u"Case When [部门]<'2026/3/5' Then [M0] Else [M1] End"_s,
    };
    // every way of dividing over dividends with Nulls (M5) and divisors holding 0 (M2 on an eighth of the
    // rows), Null, decimals and a 0 written or computed
    formulas << crossed({u"%1/%2"_s, u"%1/%2*[M9]"_s, u"IsNull(%1,0)/%2*100"_s, u"10+%1/%2"_s,
                         u"Case When %2>0 Then %1/%2 Else 0 End"_s, u"%1\\%2"_s},
                        {u"[M0]"_s, u"[M8]"_s, u"[M5]"_s},
                        {u"[M1]"_s, u"[M2]"_s, u"[M5]"_s, u"3"_s, u"13.5"_s, u"([M2]-[M2])"_s, u"0"_s});
    // remainders of fractions and negative amounts, by a tenth (M6 on a third of the rows, negative on
    // the others), by 0 (M3 on a quarter), by decimals; amounts from 10^5 to 10^12 (M10)
    formulas << crossed({u"%1 MOD %2"_s, u"(%1 MOD %2)*[M9]"_s, u"10+%1 MOD %2"_s, u"(%1 MOD %2)/3"_s},
                        {u"[M0]"_s, u"[M8]"_s, u"[M7]"_s, u"[M10]"_s},
                        {u"[M1]"_s, u"[M3]"_s, u"[M6]"_s, u"3"_s, u"0.3"_s, u"7.5"_s, u"([M2]-[M2])"_s});
    formulas << crossed({u"%1/%2"_s, u"%1/%2*[M9]"_s, u"%1\\%2"_s}, {u"[M10]"_s},
                        {u"[M1]"_s, u"[M2]"_s, u"2"_s, u"3"_s, u"7"_s, u"13"_s, u"26"_s});
    // written numbers divided by written numbers: the server's decimal, cut at its scale
    formulas << crossed({u"[M8]*(%1/%2)"_s, u"[M0]/(%1/%2)"_s, u"[M7]*(%1/%2)+[M9]"_s},
                        {u"2"_s, u"1.0"_s, u"30"_s}, {u"3.0"_s, u"7.0"_s, u"0.3"_s, u"13.5"_s, u"3"_s})
             << u"([M0]+[M1])*(2/3.0)"_s << u"Case When [M1]>2 Then [M8]*(2/3.0) Else [M8]/(30/7.0) End"_s;

    // the staging rows of an operator of its own, each of a technician of the month
    QStringList technicians;
    for (Recordset r = db.query(u"select EmpCode from Employee order by EmpCode"_s); !r.eof(); r.moveNext())
        technicians << r.value(0).toString();
    QVERIFY(!technicians.isEmpty());
    const QString op = u"census"_s;
    // the demo month's own figures: each template run over the month by the census's operator
    const QVariant operatorBefore = g().LoginUserCode;
    g().LoginUserCode = op;
    const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
    const QDateTime from(first, QTime(0, 0)), to(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
    for (const QString &name : std::as_const(templateNames)) {
        ClockStatsParams p;
        p.templateName = name;
        p.basis = 1;   // by checkout time, as a template counting amounts takes it
        p.title = u"技师钟数统计表"_s;
        p.periodStart = from;
        p.periodEnd = to;
        ClockStatsState state;
        const QString format = u"yyyy-MM-dd hh:mm:ss"_s;
        QVERIFY2(RunClockStats(p, from.toString(format), to.toString(format), from.toString(format), state),
                 qPrintable(Messages::lastText()));
    }
    g().LoginUserCode = operatorBefore;
    int rows = int(db.scalar(u"select count(*) from RptAllSum where UserCode=?"_s, {op}).toLongLong());
    QVERIFY2(rows > 0, "the demo month's statistics staged no row");
    const QList<double> divisors{0.5, 1, 2, 3, 7, 11, 13.5, 18.4172};
    {
        Transaction tx;
        PreparedStatement add(db, u"insert into RptAllSum (UserCode,PriceID,M0,M1,M2,M3,M4,M8,M9,M6,M7,M10) "
                                  "values (?,?,?,?,?,?,?,?,?,?,?,?)"_s);
        for (int i = 0, k = 0; i <= 40; ++i)
            for (qsizetype j = 0; j < divisors.size(); ++j, ++rows, ++k) {
                const double amount = double(qint64(i * 104729 + j * 7919) % 500000) / 100.0;
                const double large = std::round(std::pow(10.0, 5 + (i + j) % 8) * (1 + ((i * 31 + j * 17) % 900) / 10000.0) * 100
                                                + (i * j) % 100) / 100;
                add.run({op, technicians.at(k % technicians.size()), i * 0.5, divisors.at(j), int(j), (i + j) % 4 * 0.5, 1, amount,
                         double((i * 13 + j) % 7) + 0.125, i % 3 == 0 ? 0.1 : -(i * 1.37), -amount, large});
            }
        tx.commit();
    }
    const QHash<qint64, QVariantHash> staged = rowsById(
        u"select RptAllSum.ID, RptAllSum.M0, RptAllSum.M1, RptAllSum.M2, RptAllSum.M3, RptAllSum.M4, RptAllSum.M8, "
        "RptAllSum.M9, RptAllSum.M5, RptAllSum.M6, RptAllSum.M7, RptAllSum.M10, Employee.EmpCode, Employee.Sex, "
        "Employee.JobCode, Employee.Depart_Name from RptAllSum left join Employee on RptAllSum.PriceID = Employee.EmpCode "
        "where RptAllSum.UserCode=?"_s,
        {op});
    QCOMPARE(staged.size(), rows);

    const Dialect &here = db.dialect();
    const Dialect sqlServer(Dialect::SqlServer);
    const QString join = u"RptAllSum.PriceID = Employee.EmpCode"_s;
    QStringList differ;
    int figures = 0;
    // the embedded figure as the run computes a formula column (the period's amounts as `amount`
    // answers them) against the server's for its rendering, and that statement through its bind path
    const auto compare = [&](const QString &formula, const QString &shown, const std::function<QVariant(const QString &)> &amount) {
        const SqlPiece own = StatFormula::ToSql(formula, here, amount);
        db.exec(here.updateFromLeftJoin(u"RptAllSum"_s, u"M160"_s, here.moneyRound(own.text), u"Employee"_s, join,
                                        u"RptAllSum.UserCode=?"_s),
                own.params + QVariantList{op});
        const QHash<qint64, QVariantHash> stored = rowsById(u"select ID, M160 from RptAllSum where UserCode=?"_s, {op});
        const SqlPiece server = StatFormula::ToSql(formula, sqlServer, amount);
        figures += compareFigures(shown, server, {u"RptAllSum"_s, u"Employee"_s}, staged,
                                  [&](qint64 id) { return stored.value(id).value(u"m160"_s); }, 4,
                                  {u"M0"_s, u"M1"_s, u"M6"_s, u"M8"_s, u"M9"_s}, differ);
        const QString sql = sqlServer.updateFromLeftJoin(u"RptAllSum"_s, u"M160"_s, sqlServer.moneyRound(server.text),
                                                         u"Employee"_s, join, u"RptAllSum.UserCode=?"_s);
        for (const QString &found : m_server.judge(sql, server.params + QVariantList{op}))
            differ << shown + u": "_s + found;
    };
    for (const QString &formula : std::as_const(formulas))
        compare(formula, formula, {});
    // the amounts of the period under every operator, MOD above all, as the run binds them
    QStringList amountForms;
    for (const QString &a : StatFormula::amountFields())
        amountForms << crossed({u"%1 MOD %2"_s, u"%2 MOD %1"_s, u"(%1 MOD %2)/3"_s, u"%1/%2"_s, u"%2/%1"_s, u"%1*%2"_s},
                               {a}, {u"3"_s, u"0.3"_s, u"[M1]"_s, u"[M6]"_s, u"[M8]"_s})
                    << a + u"\\2"_s << u"10+"_s + a + u" MOD [M9]"_s;
    const QList<QVariant> amounts{Money::fromText(u"1234.56"_s)->toVariant(), Money::fromText(u"0.1"_s)->toVariant(),
                                  Money::fromText(u"-77.7"_s)->toVariant(), Money::fromText(u"100"_s)->toVariant(),
                                  Money::fromText(u"98765432.19"_s)->toVariant(), QVariant(0)};
    for (const QString &formula : std::as_const(amountForms))
        for (qsizetype v = 0; v < amounts.size(); ++v) {
            const auto amount = [&](const QString &field) {
                return amounts.at((v + StatFormula::amountFields().indexOf(field)) % amounts.size());
            };
            const QString shown = u"%1 (%2)"_s.arg(formula, amounts.at(v).toString());
            compare(formula, shown, amount);
            // the run's check of its figures sends the server a statement it takes too
            const SqlPiece check = StatFormula::ToSql(formula, sqlServer, amount, true);
            try {
                const ServerArithmetic::Expression e(check.text, check.params,
                                                     [&](const QString &name) { return declaredType({u"RptAllSum"_s}, name); });
                for (const QVariantHash &row : staged)
                    e.evaluate([&](const QString &name) { return row.value(name.section(u'.', -1).toLower()); });
            } catch (const ServerArithmetic::Refused &r) {
                differ << u"%1, its check: %2"_s.arg(shown, QString::fromStdString(r.what()));
            }
        }
    const QStringList refused{u"[M0]+'abc'"_s, u"'2025-03-01'"_s, u"[部门]*2"_s, u"'abc' MOD 3"_s, u"[M0]\\'2'"_s,
                              u"Case When [M0]>0 Then 'abc' Else [M1] End"_s, u"[M0]*(2147483647*2)"_s};
    refusedOnBoth(refused, [](const QString &f, const Dialect &d) { StatFormula::ToSql(f, d); }, differ);
    m_cases += int(formulas.size() + amountForms.size() * amounts.size() + refused.size());
    qInfo("%d statistics formulas (%d of %d templates), %d with the period's amounts, %d refused, %d figures",
          int(formulas.size()), demo, templates, int(amountForms.size() * amounts.size()), int(refused.size()), figures);
    QVERIFY2(formulas.size() - demo >= 100, "the statistics forms are fewer than they were");
    QVERIFY2(differ.isEmpty(), qPrintable(u"\n"_s + differ.join(u'\n')));
}

// Report formulas computed in SQL over the statistics census's staging rows: a division by a column
// holding 0 is 0 on both databases (the server meets no division error), money steps as the server's.
void tst_FormulaCensus::reportFormulas()
{
    Database &db = DBConn();
    const QString op = u"census"_s;
    const QHash<qint64, QVariantHash> staged = rowsById(
        u"select ID, M0, M1, M2, M3, M6, M7, M8, M9, M10 from RptAllSum where UserCode=?"_s, {op});
    QVERIFY2(staged.size() > 300, "the statistics census staged no rows");
    QStringList formulas = crossed({u"%1/%2"_s, u"%1/%2*{RptAllSum.M9}"_s, u"10+%1/%2"_s},
                                   {u"{RptAllSum.M0}"_s, u"{RptAllSum.M8}"_s, u"{RptAllSum.M7}"_s, u"{RptAllSum.M10}"_s},
                                   {u"{RptAllSum.M1}"_s, u"{RptAllSum.M2}"_s, u"{RptAllSum.M3}"_s, u"{RptAllSum.M6}"_s, u"3"_s,
                                    u"({RptAllSum.M2}-{RptAllSum.M2})"_s});
    formulas << u"{RptAllSum.M8}*{RptAllSum.M9}"_s << u"{RptAllSum.M8}*{RptAllSum.M9}/{RptAllSum.M2}"_s
             << u"{RptAllSum.M8}/2.5"_s << u"{RptAllSum.M10}/7-{RptAllSum.M8}"_s;
    FormulaCompiler::Resolver columns;
    columns.field = [](const QString &table, const QString &field) -> SqlPiece {
        return {table + u'.' + field, {}, true, SqlPiece::Money};
    };
    const Dialect &here = db.dialect();
    const Dialect sqlServer(Dialect::SqlServer);
    QStringList differ;
    int figures = 0;
    for (const QString &formula : std::as_const(formulas)) {
        const SqlPiece own = FormulaCompiler(here, columns).compile(formula);
        Recordset r = [&] {
            const Database::EmbeddedOnly stored;
            return db.query(u"select ID, "_s + own.text + u" from RptAllSum where UserCode=?"_s, own.params + QVariantList{op});
        }();
        QHash<qint64, QVariant> got;
        for (; !r.eof(); r.moveNext())
            got.insert(r.value(0).toLongLong(), r.value(1));
        const SqlPiece server = FormulaCompiler(sqlServer, columns).compile(formula);
        figures += compareFigures(formula, server, {u"RptAllSum"_s}, staged, [&](qint64 id) { return got.value(id); }, 4,
                                  {u"M0"_s, u"M2"_s, u"M8"_s}, differ);
    }
    m_cases += int(formulas.size());
    qInfo("%d report formulas, %d figures; %d formula cases in all", int(formulas.size()), figures, m_cases);
    QVERIFY2(m_cases > 690, qPrintable(u"%1 formula cases"_s.arg(m_cases)));
    QVERIFY2(differ.isEmpty(), qPrintable(u"\n"_s + differ.join(u'\n')));
}

QB_TEST_MAIN(tst_FormulaCensus)
#include "tst_formulacensus.moc"
