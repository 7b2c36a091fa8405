#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/report/PagePreview.h"
#include "core/report/PrintColumns.h"
#include "core/report/PrintPages.h"
#include "core/data/Staging.h"
#include "support/DateCheck.h"
#include "support/PrintCheck.h"
#include "support/StatementLog.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(NeverEnds::ms()))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// the columns of RptAllSum these tests use, unless the base schema already holds the table
void ensureRptAllSum()
{
    DBConn().exec(u"CREATE TABLE IF NOT EXISTS RptAllSum (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserCode varchar(20), "
        "PriceID varchar(50), PriceName varchar(100), ItemName varchar(1024), Group_Name varchar(100), "
        "BillCode varchar(50), M1 REAL DEFAULT 0, M2 REAL DEFAULT 0, M3 REAL DEFAULT 0, "
        "UserName varchar(50), ModiTime datetime)"_s);
    DBConn().forgetSchemaCache();
}

struct Line {
    const char *dept, *itemDept, *id, *name;
    double qty, due, recv;
};

void stage(const QList<Line> &lines)
{
    Staging s(u"RptAllSum"_s);
    s.clear();
    for (const Line &l : lines)
        s.insert({{u"Group_Name"_s, QString::fromUtf8(l.dept)},
                  {u"ItemName"_s, QString::fromUtf8(l.itemDept)},
                  {u"PriceID"_s, QString::fromUtf8(l.id)},
                  {u"PriceName"_s, QString::fromUtf8(l.name)},
                  {u"M1"_s, l.qty}, {u"M2"_s, l.due}, {u"M3"_s, l.recv}});
}

// a template of the test's own in a folder of its own, the report folder while it lives
struct OwnTemplate {
    QTemporaryDir dir;
    QString saved = ReportEngine::reportFolder();
    explicit OwnTemplate(const QByteArray &json)
    {
        QFile f(dir.filePath(u"Own.rpt"_s));
        if (f.open(QIODevice::WriteOnly))
            f.write(json);
        ReportEngine::setReportFolder(dir.path());
    }
    ~OwnTemplate() { ReportEngine::setReportFolder(saved); }
};

// the test's own template run over the operator's staged rows
void runOwn(ReportEngine &r)
{
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    r.run();
}

// what the report's pages break, printed to a PDF in the folder
QStringList faultsOf(const ReportEngine &r, const QString &dir)
{
    return PrintCheck::faults(PrintCheck::print(r.pages(), r.pageLayout(), QDir(dir).filePath(u"print.pdf"_s)), r.pageLayout());
}

// A page from lines of cells, each cell in a column 100 pt wide: "#text" a heading, "=text" a text of
// the line's own (a group's heading, a total's label; bold), "*text" a bold figure (a grid's totals
// line), an empty cell nothing, else a value (the first column's a row label).
PrintPage pageOf(const QList<QStringList> &lines)
{
    PrintPage page;
    page.bodyBottom = 800;
    QFont bold = printFont(9);
    bold.setBold(true);
    for (qsizetype y = 0; y < lines.size(); ++y)
        for (qsizetype x = 0; x < lines.at(y).size(); ++x) {
            const QString cell = lines.at(y).at(x);
            if (cell.isEmpty())
                continue;
            const QChar mark = cell.at(0);
            PrintText t{QRectF(100.0 * x, 20.0 * y, 90, 16), cell, printFont(9)};
            t.kind = x == 0 ? PrintText::RowLabel : PrintText::Value;
            if (mark == u'#' || mark == u'=' || mark == u'*') {
                t.text = cell.mid(1);
                t.font = bold;
                t.kind = mark == u'#' ? PrintText::Heading : mark == u'=' ? PrintText::Other : t.kind;
            }
            page.texts.append(t);
        }
    return page;
}

// rows enough for dozens of pages, a template whose footer names the page count; wide: its columns
// spread over pages across
QByteArray longReport(bool wide)
{
    QList<Line> lines;
    for (int i = 0; i < 1500; ++i)
        lines.append({i % 3 ? "足疗部" : "按摩部", "足疗", "P1", "足浴", 1.0 * i, 1000.0 + i, 2000.0 + i});
    stage(lines);
    QJsonArray columns{QJsonObject{{u"caption"_s, u"部门"_s}, {u"value"_s, u"{RptAllSum.Group_Name}"_s}},
                       QJsonObject{{u"caption"_s, u"数量"_s}, {u"value"_s, u"{RptAllSum.M1}"_s}, {u"format"_s, u"0"_s}}};
    for (int k = 0; wide && k < 30; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"本期金额%1"_s.arg(k)}, {u"value"_s, u"{RptAllSum.M%1}"_s.arg(k % 2 + 2)},
                                   {u"format"_s, u"#,##0.00"_s}, {u"total"_s, true}});
    return QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s}, {u"columns"_s, columns}, {u"sort"_s, QJsonArray{u"+{RptAllSum.ID}"_s}},
        {u"reportFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"合计"_s}, {u"totals"_s, true}}}},
        {u"pageFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"第 {PageNumber} 页 共 {PageCount} 页"_s}}}}}).toJson();
}

// the print preview shown, once the event loop runs
PagePreview *shownPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<PagePreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TstReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void formulas_data();
    void formulas();
    void serverDates_data();
    void serverDates();
    void formulaErrors_data();
    void formulaErrors();
    void stagingOwnerRule();
    void stagedReportToPdf();
    void templateNamesIgnoreCase();
    void groupConditionAndSectionFormat();
    void missingTemplateAndErrors();
    void dateTextsReadAsTheServerReadsThem_data();
    void dateTextsReadAsTheServerReadsThem();
    void figuresPastMoneyRefuseThePrint_data();
    void figuresPastMoneyRefuseThePrint();
    void joinsAndRowFormulas();
    void lookupJoinsGiveTheJoinsRows_data();
    void lookupJoinsGiveTheJoinsRows();
    void catalogueJoinKeepsGoneCodes_data();
    void catalogueJoinKeepsGoneCodes();
    void rowsOfZeros_data();
    void rowsOfZeros();
    void rowsGrowAndHeadingsWrap();
    void groupStartsPage();
    void plainlyFittingTextsFit_data();
    void plainlyFittingTextsFit();
    void narrowColumnKeepsValuesWhole_data();
    void narrowColumnKeepsValuesWhole();
    void headingLessEmptyColumnsLeftOut();
    void tallRowContinuesOnNextPages();
    void stubsKeepHeadingsAndItemsTogether();
    void pagesAcrossRepeatLabelsAndSkipEmptyBands();
    void headerLineNamesEveryValue();
    void headingsSplitOnlyWhereThePageNeedsIt();
    void previewLaysOutPagesAsShown_data();
    void previewLaysOutPagesAsShown();
    void failureAfterThePreviewShowsIsTold();
    void everyPageNamesWhatItCovers();
    void printsAfterTheWindowsRun_data();
    void printsAfterTheWindowsRun();
    void countsPrintAsCounts();
    void pageAcrossPrintsOnlyRowsWithFigures();
    void stubHeadingsWholeInTheirColumns();
    void everyTemplateNumbersPagesAndTotalsAlike();
    void printChecksOfFigures_data();
    void printChecksOfFigures();
    void printChecksOfNamesTicksKeysAndPeriods_data();
    void printChecksOfNamesTicksKeysAndPeriods();
    void templatesNameWhatTheirListsName_data();
    void templatesNameWhatTheirListsName();

private:
    std::unique_ptr<TestDb> m_db;
    QList<QString> m_previewed;
};

void TstReport::initTestCase()
{
    TestDb::useSourceReports();
}

void TstReport::init()
{
    m_db = std::make_unique<TestDb>();
    ensureRptAllSum();
    Messages::setScripted(true);
    Messages::clear();
    g().LoginUserCode = u"u1"_s;
    g().LoginUserName = u"张三"_s;
    m_previewed.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_previewed << r.text(); });
}

void TstReport::cleanup()
{
    ReportEngine::setPreviewHook({});
    m_db.reset();
}

void TstReport::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::newRow("owner") << "{RptAllSum.UserCode}='u1' And {RptAllSum.BillCode}='BillSumRecv'"
                           << "((RptAllSum.UserCode = ?) AND (RptAllSum.BillCode = ?))"
                           << QVariantList{"u1", "BillSumRecv"};
    QTest::newRow("quote stays data") << "{T.A}='x'' or ''1''=''1'" << "(T.A = ?)" << QVariantList{"x' or '1'='1"};
    QTest::newRow("numbers and not") << "not ({T.N}>=1.5 or {T.N}<>-2)" << "(NOT ((T.N >= ?) OR (T.N <> (-?))))"
                                     << QVariantList{1.5, 2};
    QTest::newRow("isnull, boolean") << "not isnull({T.D}) And {T.F}=True" << "((NOT (T.D IS NULL)) AND (T.F = ?))"
                                     << QVariantList{1};
    QTest::newRow("like wildcards") << "{T.A} LIKE '张*?'" << "(T.A LIKE ?)" << QVariantList{"张%_"};
    QTest::newRow("range") << "{%Sdate} in '2026-01-01' to '2026-01-31'" << "(X.S >= ? AND X.S <= ?)"
                           << QVariantList{QDate(2026, 1, 1), QDate(2026, 1, 31)};
    QTest::newRow("list") << "{T.A} in ['a',\"b\"]" << "(T.A IN (?,?))" << QVariantList{"a", "b"};
    QTest::newRow("date") << "{T.D}>=date(2026,3,9)" << "(T.D >= ?)" << QVariantList{QDate(2026, 3, 9)};
    // a date is bound as one, but compared with a date made text as a text
    QTest::newRow("date text") << "{T.D}<'2026-03-09 08:00:00' and {%Stext}>='2026-03-09'"
                               << "((T.D < ?) AND (X.S >= ?))" << QVariantList{QDateTime(QDate(2026, 3, 9), QTime(8, 0)), "2026-03-09"};
    // money columns as the server's money type computes them
    QTest::newRow("money product") << "{T.M1}*{T.M2}+{T.M1}/3" << "(moneyprod(T.M1,T.M2) + moneyquot(T.M1,?))"
                                   << QVariantList{3};
    // a division by a column holding 0 is 0, as in the salary and statistics formulas
    QTest::newRow("zero divisor") << "{T.M1}/{T.M2}" << "(CASE WHEN T.M2=0 THEN 0 ELSE moneyquot(T.M1,T.M2) END)"
                                  << QVariantList{};
    QTest::newRow("arithmetic") << "{T.S0}-{T.S0}*2" << "(T.S0 - (T.S0 * ?))" << QVariantList{2};
    // a typed fraction of a second as the server keeps it, in 1/300 s: .999 is the next second
    QTest::newRow("the next second") << "{T.D}<='2026-03-09 07:59:59.999'" << "(T.D <= ?)"
                                     << QVariantList{QDateTime(QDate(2026, 3, 9), QTime(8, 0))};
    QTest::newRow("a 300th of a second") << "{T.D}<='2026-03-09 07:59:59.998'" << "(T.D <= ?)"
                                         << QVariantList{"2026-03-09 07:59:59.997"};
    QTest::newRow("formula ref") << "{@GrpName}='a  b'" << "(? = ?)" << QVariantList{"G", "a  b"};
}

void TstReport::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    FormulaCompiler::Resolver r;
    r.field = [](const QString &t, const QString &f) {
        return SqlPiece{t + u'.' + f, {}, true, f.startsWith(u'M') ? SqlPiece::Money : SqlPiece::Untyped};
    };
    r.expressionField = [](const QString &name) {
        return SqlPiece{u"X.S"_s, {}, true, name == u"Stext"_s ? SqlPiece::Text : SqlPiece::Untyped};
    };
    r.formula = [](const QString &) { return SqlPiece{u"?"_s, {u"G"_s}, false}; };
    const Dialect d(Dialect::Sqlite);
    const SqlPiece p = FormulaCompiler(d, r).compile(formula);
    QCOMPARE(p.text, sql);
    QCOMPARE(p.params.size(), params.size());
    for (int i = 0; i < params.size(); ++i) {
        QCOMPARE(p.params.at(i).toString(), params.at(i).toString());
        const int type = params.at(i).typeId();   // a date goes as a date, a text as a text
        if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QString)
            QCOMPARE(p.params.at(i).typeId(), type);
    }
}

// the dates the server's datetime holds: from 1753-01-01 to 9999-12-31 23:59:59.997; others refused
void TstReport::serverDates_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the first day") << "{T.D}>=date(1753,1,1)" << true;
    QTest::newRow("before it") << "{T.D}>=date(1700,1,1)" << false;
    QTest::newRow("a text before it") << "{T.D}<'1700-01-01'" << false;
    QTest::newRow("a day that is none") << "{T.D}<'2026-02-30'" << false;
    QTest::newRow("past the last") << "{T.D}<date(10000,1,1)" << false;
    QTest::newRow("the last time") << "{T.D}<='9999-12-31 23:59:59.997'" << true;
    QTest::newRow("rounded past the last") << "{T.D}<='9999-12-31 23:59:59.999'" << false;
    QTest::newRow("past the thousandth") << "{T.D}<='2026-03-09 07:59:59.1234'" << false;
    QTest::newRow("a text column keeps its text") << "{T.A}<'1700-01-01'" << true;
    // a date in another spelling, as the server reads it
    QTest::newRow("slashed") << "{T.D}>='2026/03/05'" << true;
    QTest::newRow("unpadded") << "{T.D}>='2026-3-5'" << true;
    QTest::newRow("unseparated") << "{T.D}>='20260305'" << true;
    QTest::newRow("a slashed day that is none") << "{T.D}<'2026/02/30'" << false;
    QTest::newRow("an unpadded day before 1753") << "{T.D}<'1700-1-1'" << false;
    QTest::newRow("a text that is no date stays a text") << "{T.D}<>'离职'" << true;
}

void TstReport::serverDates()
{
    QFETCH(QString, formula);
    QFETCH(bool, taken);
    FormulaCompiler::Resolver r;
    r.field = [](const QString &t, const QString &f) {
        return SqlPiece{t + u'.' + f, {}, true, f == u"D"_s ? SqlPiece::DateTime : SqlPiece::Text};
    };
    for (const Dialect &d : {Dialect(Dialect::Sqlite), Dialect(Dialect::SqlServer)}) {
        bool compiled = true;
        try {
            FormulaCompiler(d, r).compile(formula);
        } catch (const ReportError &) {
            compiled = false;
        }
        QCOMPARE(compiled, taken);
    }
}

void TstReport::formulaErrors_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << "{Users.UserCode}='u1'" << "does not read table Users";
    QTest::newRow("unknown field") << "{RptAllSum.NoSuch}='u1'" << "{RptAllSum.NoSuch}";
    QTest::newRow("name with SQL") << "{RptAllSum.UserCode or 1=1}='u1'" << "field name is not known";
    QTest::newRow("unterminated") << "{RptAllSum.UserCode}='u1" << "unterminated text";
    QTest::newRow("unknown formula") << "{@Nope}='x'" << "{@Nope}";
}

void TstReport::formulaErrors()
{
    QFETCH(QString, selection);
    QFETCH(QString, message);
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"AcDepart_SumPrice.rpt"_s));
    r.setSelectionFormula(selection);
    try {
        r.run();
        QFAIL("no error");
    } catch (const ReportError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

void TstReport::stagingOwnerRule()
{
    // another operator's rows are neither deleted nor read
    g().LoginUserCode = u"u2"_s;
    stage({{"足疗部", "足疗", "P9", "别人的项目", 1, 1, 1}});
    g().LoginUserCode = u"u1"_s;
    stage({{"足疗部", "足疗", "P1", "第一次", 1, 2, 3}});
    stage({{"足疗部", "足疗", "P2", "第二次", 1, 2, 3}, {"按摩部", "按摩", "P3", "第二次B", 1, 2, 3}});

    const Recordset mine = Staging(u"RptAllSum"_s).rows(u"PriceID desc"_s);
    QCOMPARE(mine.recordCount(), 2);
    QCOMPARE(mine.text(u"PriceID"_s), u"P3"_s);
    QCOMPARE(mine.text(u"UserName"_s), u"张三"_s);
    QVERIFY(mine.text(u"ModiTime"_s).startsWith(QString::number(QDate::currentDate().year())));
    QCOMPARE(DBConn().scalar(u"select count(*) from RptAllSum where UserCode='u2'"_s).toInt(), 1);

    // rows staged from a query in one statement, stamped the same way
    Staging s(u"RptAllSum"_s);
    QCOMPARE(s.clear(), 2);
    QCOMPARE(s.insertFrom({u"PriceID"_s, u"M1"_s},
                          u"select "_s + DBConn().dialect().concat({u"PriceID"_s, u"'x'"_s}) + u" as P, M1 * ? as M from RptAllSum where UserCode = ?"_s,
                          {10, u"u2"_s}),
             1);
    const Recordset again = s.rows();
    QCOMPARE(again.text(u"PriceID"_s), u"P9x"_s);
    QCOMPARE(again.value(u"M1"_s).toDouble(), 10.0);
    QCOMPARE(again.text(u"UserCode"_s), u"u1"_s);

    // the formula picks the same rows; a quote in the code stays inside the value
    QCOMPARE(s.selectionFormula(), u"{RptAllSum.UserCode}='u1'"_s);
    g().LoginUserCode = u"o'k"_s;
    QCOMPARE(Staging(u"RptAllSum"_s).selectionFormula(), u"{RptAllSum.UserCode}='o''k'"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, Staging(u"RptAllSum"_s, {{u"UserCode;x"_s, 1}}));
}

void TstReport::stagedReportToPdf()
{
    g().LoginUserCode = u"u2"_s;
    stage({{"足疗部", "足疗", "P9", "别人的项目", 9, 9, 9}});
    g().LoginUserCode = u"u1"_s;
    stage({{"足疗部", "足疗", "P2", "足浴", 2, 176, 150},
           {"足疗部", "足疗", "P1", "修脚", 1, 40, 40},
           {"按摩部", "按摩", "P3", "泰式按摩", 3, 1200, 1000.5}});

    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"AcDepart_SumPrice.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula() + u" And {%Sdate}>='2000-01-01'"_s);
    r.setFormula(0, u"SumTitle='时间:2026-12-01 08:00:00 至 2026-12-02 07:59:59'"_s);
    const QString pdf = QDir(m_db->dir()).filePath(u"r.pdf"_s);
    r.printToPdf(pdf);

    QCOMPARE(r.rows().recordCount(), 3);
    QCOMPARE(r.formulaValue(u"sumtitle"_s), u"时间:2026-12-01 08:00:00 至 2026-12-02 07:59:59"_s);
    // the CJK font maps some characters to radicals of the same shape; compare the compatibility forms
    // (and the radicals of the supplement block, which have no compatibility form)
    const QString text = pdfText(pdf).normalized(QString::NormalizationForm_KC).remove(QRegularExpression(u"\\s"_s))
                             .replace(u'⻔', u'门').replace(u'⻚', u'页');
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    for (const char *want : {"项目明细统计表(入帐部门)", "时间:2026-12-01 08:00:00 至 2026-12-02 07:59:59", "入帐部门: 按摩部",
                             "入帐部门: 足疗部", "泰式按摩", "1,000.50", "修脚", "足浴", "小计", "合计", "1,416.00", "1,190.50",
                             "第1"})
        QVERIFY2(text.contains(QString::fromUtf8(want).remove(u' ')), want);
    QVERIFY(!text.contains(u"别人的项目"_s));
    // one family for every text: digits and brackets are not set in a Latin face beside the Chinese
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {pdf});
    QVERIFY(fonts.waitForFinished(NeverEnds::ms()));
    const QStringList listed = QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!listed.isEmpty());
    for (const QString &f : listed)
        QVERIFY2(f.contains(u"NotoSansCJK"_s), qPrintable(f));
    // groups in order (按摩部 before 足疗部 in pinyin), items by PriceID within a group
    const QString flat = r.text();
    QVERIFY(flat.contains(u"第 1 页 共 1 页"_s));
    QVERIFY(flat.indexOf(u"按摩部"_s) < flat.indexOf(u"足疗部"_s));
    QVERIFY(flat.indexOf(u"修脚"_s) < flat.indexOf(u"足浴"_s));

    // printed again without a new run: the same rows
    r.printToPdf(pdf);
    QCOMPARE(r.rows().recordCount(), 3);
}

void TstReport::templateNamesIgnoreCase()
{
    const QString folder = ReportEngine::reportFolder();
    const QString root = QFileInfo(folder).absolutePath();
    const QString spelled = root + u"\\Report\\acdepart_sumprice.RPT"_s;
    QCOMPARE(ReportEngine::resolveTemplate(spelled), QDir(folder).filePath(u"AcDepart_SumPrice.rpt"_s));
    QCOMPARE(ReportEngine::resolveTemplate(root + u"/report/AcDepart_SumPrice.rpt"_s),
             ReportEngine::resolveTemplate(spelled));
    QVERIFY(!ReportEngine::templateExists(root + u"/report/NoSuch.rpt"_s));

    stage({{"足疗部", "足疗", "P2", "足浴", 2, 176, 150}});
    ReportEngine r;
    r.setTemplate(spelled);
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    QVERIFY(printReport(nullptr, r));
    QCOMPARE(m_previewed.size(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstReport::groupConditionAndSectionFormat()
{
    stage({{"足疗部", "足疗", "P2", "足浴", 2, 176, 150}, {"按摩部", "按摩", "P3", "泰式按摩", 3, 1200, 1000}});
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"AcDepart_SumPrice.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    r.setGroupCondition(0, u"Group1;{RptAllSum.PriceName};ANYCHANGE;Desc"_s);
    r.setSectionFormat(0, u"GF1;F;X;X;X;X;X;X"_s);
    r.setSortField(0, u"-{RptAllSum.M1}"_s);
    r.run();
    const QString text = r.text();
    QVERIFY(!text.contains(u"小计"_s));
    QVERIFY(!text.contains(u"入帐部门: "_s));   // the group's own header follows its field now
    // descending names: 足浴 (zu) before 泰式按摩 (tai)
    QVERIFY(text.indexOf(u"足浴"_s) < text.indexOf(u"泰式按摩"_s));
    QVERIFY(text.contains(u"合计"_s));
}

void TstReport::missingTemplateAndErrors()
{
    const QString missing = ReportEngine::templatePath(u"NoSuch.rpt"_s);
    ReportEngine r;
    r.setTemplate(missing);
    QVERIFY(!printReport(nullptr, r, ReportText::NotFoundNotDone, ReportText::PrintError, u"项目明细统计表(入帐部门)"_s));
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"没有找到报表文件 "_s + missing + u",操作未完成"_s);
    QCOMPARE(Messages::shown().at(0).icon, Messages::Information);
    QCOMPARE(Messages::shown().at(0).title, u"项目明细统计表(入帐部门)"_s);

    Messages::clear();
    printReport(nullptr, r, ReportText::NotFoundCritical);
    QCOMPARE(Messages::lastText(), u"没找到报表文件"_s + missing);
    QCOMPARE(Messages::shown().at(0).icon, Messages::Critical);

    // a failing run: the fixed text, a line break and the description
    Messages::clear();
    r.setTemplate(ReportEngine::templatePath(u"AcDepart_SumPrice.rpt"_s));
    r.setSelectionFormula(u"{RptAllSum.UserCode}="_s);
    QVERIFY(!printReport(nullptr, r));
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().startsWith(u"打印报表时出错，原因：\nFormula error"_s));
    QCOMPARE(Messages::shown().at(0).icon, Messages::Critical);
    QVERIFY(m_previewed.isEmpty());
}

void TstReport::dateTextsReadAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("day");
    for (const char *d : {"2026-03-05", "2026/03/05", "2026-3-5", "2026.3.5", "20260305", "2026/3/5"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

// A date in a selection formula compared with a date column, in any spelling the server reads as a
// date: bound as that date on both databases, so that the embedded file selects the rows the server
// does (not those a comparison of texts would)
void TstReport::dateTextsReadAsTheServerReadsThem()
{
    QFETCH(QString, day);
    FormulaCompiler::Resolver res;
    res.field = [](const QString &t, const QString &f) { return SqlPiece{t + u'.' + f, {}, true, SqlPiece::DateTime}; };
    for (const Dialect &d : {Dialect(Dialect::Sqlite), Dialect(Dialect::SqlServer)}) {
        const SqlPiece p = FormulaCompiler(d, res).compile(u"{T.D}>='"_s + day + u'\'');
        QCOMPARE(p.params.size(), 1);
        QCOMPARE(p.params.at(0).typeId(), int(QMetaType::QDate));
        QCOMPARE(p.params.at(0).toDate(), QDate(2026, 3, 5));
    }
    stage({{"足疗部", "足疗", "P1", "足浴", 1, 10, 10}, {"足疗部", "足疗", "P2", "修甲", 1, 20, 20}});
    DBConn().exec(u"update RptAllSum set ModiTime=? where PriceID='P1'"_s, {u"2026-03-04 10:00:00"_s});
    DBConn().exec(u"update RptAllSum set ModiTime=? where PriceID='P2'"_s, {u"2026-03-06 10:00:00"_s});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s},
        {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceID}"_s}}}}}).toJson());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula() + u" And {RptAllSum.ModiTime}>='"_s + day + u'\'');
    r.run();
    QCOMPARE(r.rows().recordCount(), 1);
    QCOMPARE(r.rows().valueAt(0, 0).toString(), u"P2"_s);
}

void TstReport::figuresPastMoneyRefuseThePrint_data()
{
    QTest::addColumn<QString>("written");   // what another program wrote into the staged rows
    QTest::addColumn<QString>("named");     // the row the refusal names
    QTest::newRow("a figure past the range") << u"M2=1e16 where PriceID='P2'"_s << u"项目 P2 的单价 10000000000000000.00"_s;
    QTest::newRow("a product of two amounts past it") << u"M1=2, M2=6e14 where PriceID='P2'"_s << u"项目 P2 的单价 600000000000000.00"_s;
    // neither factor near the range: the rows holding a factor the product passes it from
    QTest::newRow("a product of two smaller amounts") << u"M1=1e8, M2=1e8 where PriceID='P2'"_s << u"项目 P2 的数量 100000000.00"_s;
    QTest::newRow("a total past it") << u"M3=6e14"_s << u"项目 P1 的金额 600000000000000.00"_s;
}

// A figure past what money holds, one the print computes (a column multiplying two amounts) or a total:
// the print is refused in Chinese, naming the row that holds the figure by the print's caption of its
// code and the column, the figure in full, and nothing is shown.
void TstReport::figuresPastMoneyRefuseThePrint()
{
    QFETCH(QString, written);
    QFETCH(QString, named);
    stage({{"足疗部", "足疗", "P1", "足浴", 1, 10, 10}, {"足疗部", "足疗", "P2", "修甲", 1, 20, 20}});
    {
        const Database::EmbeddedOnly otherProgram;
        DBConn().exec(u"update RptAllSum set "_s + written);
    }
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s},
        {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceID}"_s}},
                                  QJsonObject{{u"caption"_s, u"数量"_s}, {u"value"_s, u"{RptAllSum.M1}"_s}},
                                  QJsonObject{{u"caption"_s, u"单价"_s}, {u"value"_s, u"{RptAllSum.M2}"_s}},
                                  QJsonObject{{u"caption"_s, u"应收"_s}, {u"value"_s, u"{RptAllSum.M1}*{RptAllSum.M2}"_s}},
                                  QJsonObject{{u"caption"_s, u"金额"_s}, {u"value"_s, u"{RptAllSum.M3}"_s}, {u"total"_s, true}}}},
        {u"reportFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"合计"_s}, {u"totals"_s, true}}}}}).toJson());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    QVERIFY(!printReport(nullptr, r));
    QCOMPARE(Messages::shown().size(), 1);
    const QString told = Messages::lastText();
    QCOMPARE(Messages::shown().at(0).icon, Messages::Critical);
    QVERIFY2(told.startsWith(u"打印报表时出错，原因：\n"_s) && told.contains(u"超出金额能存放的范围"_s), qPrintable(told));
    QVERIFY2(told.contains(named), qPrintable(told));
    QVERIFY2(!told.contains(QRegularExpression(u"[A-Za-z]{3,}"_s)), qPrintable(told));
    QVERIFY(m_previewed.isEmpty());
}

void TstReport::joinsAndRowFormulas()
{
    DBConn().exec(u"CREATE TABLE JoinT (Code varchar(10), Label varchar(20))"_s);
    DBConn().exec(u"insert into JoinT values ('P1','甲项'), ('P2','乙项')"_s);
    stage({{"d", "i", "P1", "a", 1, 100, 60}, {"d", "i", "P2", "b", 1, 50, 50}, {"d", "i", "P3", "c", 1, 70, 7}});
    QTemporaryDir dir;
    QFile f(dir.filePath(u"Joined.rpt"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"page": {"orientation": "landscape"}, "from": "RptAllSum",
        "joins": [{"table": "JoinT", "on": "{RptAllSum.PriceID}={JoinT.Code}"}],
        "formulas": {"Net": "{RptAllSum.M2}", "czyxm": "''"},
        "columns": [{"caption": "名称", "value": "{JoinT.Label}"},
                    {"caption": "差额", "value": "{@Net}", "format": "0.00", "total": true}],
        "sort": ["+{RptAllSum.M2}"],
        "reportFooter": [{"text": "合计", "totals": true}, {"text": "制表: {@czyxm}"}]})");
    f.close();
    const QString saved = ReportEngine::reportFolder();
    ReportEngine::setReportFolder(dir.path());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"joined.RPT"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    r.setFormula(0, u"czyxm='张'三'"_s);   // a quote inside the value stays text
    r.setFormula(1, u"Net={RptAllSum.M2}"_s);
    r.setFormula(2, u"Net={RptAllSum.M2}-{RptAllSum.M3}"_s);   // a later slot wins
    r.setSortField(0, u"-{RptAllSum.M2}"_s);                   // the window's sort replaces the template's
    r.run();
    ReportEngine::setReportFolder(saved);
    QCOMPARE(r.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(r.rows().recordCount(), 2);   // P3 has no JoinT row
    const QStringList lines = r.text().split(u'\n');
    QCOMPARE(lines, (QStringList{"名称", "差额", "甲项", "40.00", "乙项", "0.00", "合计", "40.00", "制表: 张'三"}));
    QCOMPARE(r.formulaValue(u"czyxm"_s), u"张'三"_s);
}

// A lookup join gives the rows and values the join gives; it reads its table apart only where the report
// asks nothing of the table but its plain columns and every row's code is in it once.
void TstReport::lookupJoinsGiveTheJoinsRows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");       // the column's formula
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("also");        // a further condition of the selection
    QTest::addColumn<QStringList>("codes");   // the staged rows' codes
    QTest::addColumn<bool>("twice");          // the table holds a code twice
    QTest::addColumn<bool>("joined");         // the join reads the rows
    const QStringList both{"P1", "P2", "P1"};
    QTest::newRow("codes in other letters and blanks") << "inner" << "{JoinT.Label}" << "+{RptAllSum.ID}" << ""
                                                        << QStringList{"P1", "p1", "P2 ", "P2"} << false << false;
    QTest::newRow("left join") << "left" << "{JoinT.Label}" << "-{RptAllSum.ID}" << "" << both << false << false;
    QTest::newRow("a code missing") << "inner" << "{JoinT.Label}" << "+{RptAllSum.ID}" << ""
                                    << QStringList{"P1", "P3", "P2"} << false << true;
    QTest::newRow("a code missing, left join") << "left" << "{JoinT.Label}" << "+{RptAllSum.ID}" << ""
                                               << QStringList{"P1", "P3", "P2"} << false << false;
    QTest::newRow("a code held twice") << "inner" << "{JoinT.Label}" << "+{RptAllSum.ID}" << "" << both << true << true;
    QTest::newRow("the condition names the table") << "inner" << "{JoinT.Label}" << "+{RptAllSum.ID}"
                                                   << "{JoinT.Label}<>'乙项'" << both << false << true;
    QTest::newRow("a formula of the table") << "inner" << "{JoinT.Label} & '*'" << "+{RptAllSum.ID}" << "" << both
                                            << false << true;
    QTest::newRow("ordered by the table's column") << "inner" << "{JoinT.Label}" << "-{JoinT.Label}" << "" << both
                                                   << false << true;
}

void TstReport::lookupJoinsGiveTheJoinsRows()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    QFETCH(QString, sort);
    QFETCH(QString, also);
    QFETCH(QStringList, codes);
    QFETCH(bool, twice);
    QFETCH(bool, joined);
    // codes compared and found as the schema's tables compare and find them
    DBConn().exec(u"CREATE TABLE JoinT (Code varchar(10) COLLATE CNCI, Label varchar(20) COLLATE CNCI)"_s);
    DBConn().exec(u"CREATE INDEX IX_JoinT_Code ON JoinT (Code)"_s);
    DBConn().exec(u"insert into JoinT values ('P1','甲项'), ('P2','乙项')"_s);
    if (twice)
        DBConn().exec(u"insert into JoinT values ('P2','丙项')"_s);
    QList<Line> lines;
    QList<QByteArray> kept;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        kept << codes.at(i).toUtf8();
        lines.append({"d", "i", kept.last().constData(), "n", 1, 10.0 * double(i + 1), 0});
    }
    stage(lines);
    struct Run {
        QString text;
        int rows;
        bool joined;
    };
    const auto run = [&](bool lookup) {
        const QJsonObject join{{u"table"_s, u"JoinT"_s}, {u"on"_s, u"{RptAllSum.PriceID}={JoinT.Code}"_s},
                               {u"type"_s, type}, {u"lookup"_s, lookup}};
        const OwnTemplate own(QJsonDocument(QJsonObject{
            {u"from"_s, u"RptAllSum"_s}, {u"joins"_s, QJsonArray{join}},
            {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"名称"_s}, {u"value"_s, label}},
                                      QJsonObject{{u"caption"_s, u"金额"_s}, {u"value"_s, u"{RptAllSum.M2}"_s},
                                                  {u"format"_s, u"0.00"_s}, {u"total"_s, true}}}},
            {u"sort"_s, QJsonArray{sort}},
            {u"reportFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"合计"_s}, {u"totals"_s, true}}}}}).toJson());
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
        const QString selection = Staging(u"RptAllSum"_s).selectionFormula();
        r.setSelectionFormula(also.isEmpty() ? selection : u"("_s + selection + u") and "_s + also);
        const StatementLog log;
        r.run();
        const bool joinRead = std::any_of(log.statements().begin(), log.statements().end(), [](const QString &sql) {
            return sql.contains(u"JOIN JoinT"_s, Qt::CaseInsensitive);
        });
        return Run{r.text(), r.rows().recordCount(), joinRead};
    };
    const Run byJoin = run(false);
    const Run looked = run(true);
    QVERIFY(byJoin.joined);
    QCOMPARE(looked.joined, joined);
    QCOMPARE(looked.text, byJoin.text);
    QCOMPARE(looked.rows, byJoin.rows);
    if (!joined)
        QVERIFY(looked.text.contains(u"甲项"_s) && looked.text.contains(u"乙项"_s));
}

// A join to a catalogue keeps the rows whose code the catalogue lacks, whatever the template says: in every
// total, the name shown by the code, a group of their own; a selection on the catalogue's columns leaves
// them out. The lookup gives what the join gives.
void TstReport::catalogueJoinKeepsGoneCodes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("lookup");
    QTest::addColumn<QString>("also");   // a selection on the catalogue
    QTest::newRow("inner join") << "inner" << false << "";
    QTest::newRow("inner join, looked up") << "inner" << true << "";
    QTest::newRow("left join, looked up") << "left" << true << "";
    QTest::newRow("the department asked for") << "inner" << true << "{Prices.Depart_Name}='足疗部'";
}

void TstReport::catalogueJoinKeepsGoneCodes()
{
    QFETCH(QString, type);
    QFETCH(bool, lookup);
    QFETCH(QString, also);
    DBConn().exec(u"insert into Prices (PriceID, PriceName, Depart_Name) values ('P1','足浴','足疗部'), ('P2','推拿','按摩部'),"
                  " ('P4','','足疗部')"_s);
    stage({{"d", "i", "P1", "n", 1, 10, 0}, {"d", "i", "P3", "n", 1, 20, 0}, {"d", "i", "P2", "n", 1, 40, 0},
           {"d", "i", "P3", "n", 1, 80, 0}, {"d", "i", "P4", "n", 1, 5, 0}});
    const QJsonObject join{{u"table"_s, u"Prices"_s}, {u"on"_s, u"{RptAllSum.PriceID}={Prices.PriceID}"_s},
                           {u"type"_s, type}, {u"lookup"_s, lookup}};
    const OwnTemplate own(QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s}, {u"joins"_s, QJsonArray{join}},
        {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{Prices.PriceName}"_s}},
                                  QJsonObject{{u"caption"_s, u"金额"_s}, {u"value"_s, u"{RptAllSum.M2}"_s},
                                              {u"format"_s, u"0.00"_s}, {u"total"_s, true}}}},
        {u"groups"_s, QJsonArray{QJsonObject{{u"by"_s, u"{Prices.Depart_Name}"_s}, {u"header"_s, u"部门{Prices.Depart_Name}"_s},
                                             {u"footer"_s, u"小计"_s}}}},
        {u"sort"_s, QJsonArray{u"+{RptAllSum.ID}"_s}},
        {u"reportFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"合计"_s}, {u"totals"_s, true}}}}}).toJson());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    const QString selection = Staging(u"RptAllSum"_s).selectionFormula();
    r.setSelectionFormula(also.isEmpty() ? selection : u"("_s + selection + u") and "_s + also);
    r.run();
    const QStringList lines = r.text().split(u'\n');
    if (!also.isEmpty()) {
        QCOMPARE(r.rows().recordCount(), 2);
        QVERIFY(!lines.contains(u"P3"_s));
        return;
    }
    QCOMPARE(r.rows().recordCount(), 5);
    // the gone item's lines under their code, in a group of their own before the named departments
    QCOMPARE(lines.mid(0, 9), (QStringList{"项目", "金额", "部门", "P3", "20.00", "P3", "80.00", "小计", "100.00"}));
    QVERIFY2(lines.contains(u"155.00"_s), qPrintable(r.text()));
    // an item without a name by its code too
    QVERIFY2(lines.join(u' ').contains(u"P4 5.00"_s), qPrintable(r.text()));
}

// Rows whose every figure is 0 print nothing only where the template says they hold nothing else (a
// summary a run writes whatever it found); a list's rows print whatever their amounts
void TstReport::rowsOfZeros_data()
{
    QTest::addColumn<bool>("zeroIsNothing");
    QTest::addColumn<double>("figure");
    QTest::addColumn<bool>("printed");
    QTest::newRow("a list of zeros") << false << 0.0 << true;
    QTest::newRow("a summary of zeros") << true << 0.0 << false;
    QTest::newRow("a summary with a figure") << true << 5.0 << true;
}

void TstReport::rowsOfZeros()
{
    QFETCH(bool, zeroIsNothing);
    QFETCH(double, figure);
    QFETCH(bool, printed);
    stage({{"d", "i", "P1", "n", 1, figure, 0}, {"d", "i", "P2", "n", 1, 0, 0}});
    const OwnTemplate own(QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s}, {u"zeroIsNothing"_s, zeroIsNothing},
        {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceID}"_s}},
                                  QJsonObject{{u"caption"_s, u"金额"_s}, {u"value"_s, u"{RptAllSum.M2}"_s},
                                              {u"format"_s, u"0.00"_s}}}}}).toJson());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    QCOMPARE(printReport(nullptr, r), printed);
    QCOMPARE(m_previewed.size(), printed ? 1 : 0);
    if (!printed)
        QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
}

// a value of several lines makes its row as tall as its lines, a row is never split over two pages,
// and narrow headings wrap in their columns
void TstReport::rowsGrowAndHeadingsWrap()
{
    QList<Line> lines;
    QList<QByteArray> texts;
    for (int i = 0; i < 30; ++i)
        texts << "早退超过十分钟的\r\n20.0\r\n旷工\r\n" + QByteArray::number(i) + ".0";
    for (int i = 0; i < 30; ++i)
        lines.append({"", texts.at(i).constData(), "E0001", "张三丰", 1, 25, 25});
    stage(lines);
    OwnTemplate own(R"({"page": {"orientation": "portrait"}, "from": "RptAllSum",
        "pageHeader": [{"text": "员工罚款月报表"}],
        "columns": [{"caption": "员工编号", "value": "{RptAllSum.PriceID}", "width": 0.4},
                    {"caption": "姓名", "value": "{RptAllSum.PriceName}", "width": 0.4},
                    {"caption": "12月15日", "value": "{RptAllSum.ItemName}", "width": 3},
                    {"caption": "累计", "value": "{RptAllSum.M2}", "width": 1, "total": true}],
        "sort": ["+{RptAllSum.ID}"],
        "reportFooter": [{"text": "合计", "totals": true}],
        "pageFooter": [{"text": "第 {PageNumber} 页", "align": "center"}]})");
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    const QString pdf = QDir(m_db->dir()).filePath(u"rows.pdf"_s);
    r.run();
    const QList<PrintCheck::Drawn> drawn = PrintCheck::print(r.pages(), r.pageLayout(), pdf);
    const QStringList faults = PrintCheck::faults(drawn, r.pageLayout());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(r.pages().size() > 1);
    // every record of every day cell printed, each cell whole on one page
    int cells = 0;
    for (const PrintCheck::Drawn &d : drawn)
        if (d.text.text.startsWith(u"早退"_s)) {
            ++cells;
            QVERIFY2(d.text.text.endsWith(u"\n旷工\n%1.0"_s.arg(cells - 1)), qPrintable(d.text.text));
        }
    QCOMPARE(cells, 30);
    QVERIFY(r.text().contains(u"750"_s));
}

// a group that asks for it starts a page of its own; the others run on
void TstReport::groupStartsPage()
{
    stage({{"足疗部", "足疗", "P2", "足浴", 2, 176, 150}, {"足疗部", "足疗", "P1", "修脚", 1, 40, 40},
           {"按摩部", "按摩", "P3", "泰式按摩", 3, 1200, 1000}, {"客房部", "客房", "P4", "钟点房", 1, 90, 90}});
    for (const bool own : {true, false}) {
        OwnTemplate t(QByteArray(R"({"from": "RptAllSum",
            "columns": [{"caption": "项目", "value": "{RptAllSum.PriceName}"}, {"caption": "实收", "value": "{RptAllSum.M3}", "total": true}],
            "groups": [{"by": "{RptAllSum.Group_Name}", "header": "{RptAllSum.Group_Name}", "footer": "小计", "newPage": )")
                     + (own ? "true" : "false") + "}]}");
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
        r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
        r.run();
        QCOMPARE(r.pages().size(), own ? 3 : 1);
        if (own)
            for (int p = 0; p < 3; ++p) {
                QStringList texts;
                for (const PrintText &x : r.pages().at(p).texts)
                    texts << x.text;
                QCOMPARE(texts.count(u"小计"_s), 1);
                QCOMPARE(texts.at(2), (QStringList{u"按摩部"_s, u"客房部"_s, u"足疗部"_s}.at(p)));
            }
    }
}

// the census's checks of what a print's figures say: each fault a manager met, and its mended form
void TstReport::printChecksOfFigures_data()
{
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::addColumn<bool>("faulty");
    const QStringList heads{u"#部门"_s, u"#数量"_s, u"#金额"_s};
    // a grid's totals line: the screen's record counter, 合计 twice
    QTest::newRow("counter") << QList<QStringList>{heads, {u"足疗"_s, u"2"_s, u"12.60"_s}, {u"*合计 记录: 1/155"_s, u"*2"_s, u"*12.60"_s}} << true;
    QTest::newRow("合计 twice") << QList<QStringList>{heads, {u"足疗"_s, u"2"_s, u"12.60"_s}, {u"*合计"_s, u"*合计数："_s, u"*12.60"_s}} << true;
    QTest::newRow("figures") << QList<QStringList>{heads, {u"足疗"_s, u"2"_s, u"12.60"_s}, {u"*合计数："_s, u"*2"_s, u"*12.60"_s}} << false;
    // money with and without its thousands parted
    QTest::newRow("money in two forms") << QList<QStringList>{heads, {u"足疗"_s, u"2"_s, u"3,137,653.45"_s}, {u"按摩"_s, u"3"_s, u"3187273.93"_s}}
                                        << true;
    QTest::newRow("counts apart") << QList<QStringList>{heads, {u"足疗"_s, u"1234.50"_s, u"3,137,653.45"_s}} << false;
    // a 合计 of the items and the receipts beside them
    const QList<QStringList> sold{heads, {u"=足疗部"_s}, {u"足浴"_s, u"2"_s, u"100.00"_s}, {u"=<贵宾卡充值>"_s}, {u"001(-现金)"_s, u"3"_s, u"500.00"_s}};
    QTest::newRow("two kinds") << (QList<QStringList>(sold) << QStringList{u"=合计"_s, u"*5"_s, u"*600.00"_s}) << true;
    QTest::newRow("items alone") << (QList<QStringList>(sold) << QStringList{u"=合计"_s, u"*2"_s, u"*100.00"_s}) << false;
    // a subtotal of a payment in 港币 in the centre's money
    const QList<QStringList> paid{heads, {u"现金(人民币)"_s, QString(), u"430.00"_s}, {u"现金(港币)"_s, QString(), u"100.00"_s}};
    QTest::newRow("converted unsaid") << (QList<QStringList>(paid) << QStringList{u"=小计"_s, QString(), u"*522.00"_s}) << true;
    QTest::newRow("converted said") << (QList<QStringList>(paid) << QStringList{u"=小计(折本位币)"_s, QString(), u"*522.00"_s}) << false;
}

void TstReport::printChecksOfFigures()
{
    QFETCH(QList<QStringList>, lines);
    QFETCH(bool, faulty);
    const QList<PrintPage> pages{pageOf(lines)};
    const QStringList faults = PrintCheck::totalsLineFaults(pages) + PrintCheck::moneyForms(pages)
        + PrintCheck::mixedKindTotals(pages, {u"贵宾卡充值"_s}) + PrintCheck::unnamedConversions(pages, {u"港币"_s});
    QVERIFY2(faults.isEmpty() != faulty, qPrintable(faults.join(u'\n')));
}

void TstReport::printChecksOfNamesTicksKeysAndPeriods_data()
{
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::addColumn<bool>("faulty");
    // a code where the list shows its name
    QTest::newRow("code") << QList<QStringList>{{u"#卡号"_s, u"#卡类型"_s}, {u"100001"_s, u"02"_s}} << true;
    QTest::newRow("name") << QList<QStringList>{{u"#卡号"_s, u"#卡类型"_s}, {u"100001"_s, u"银卡"_s}} << false;
    // a code its list shows beside a name: printed with it, or with the name in a column of its own
    QTest::newRow("code without its name") << QList<QStringList>{{u"#卡号"_s, u"#结帐人"_s}, {u"100001"_s, u"101"_s}} << true;
    QTest::newRow("code and name") << QList<QStringList>{{u"#卡号"_s, u"#结帐人"_s}, {u"100001"_s, u"101(金建娟)"_s}}
                                   << false;
    QTest::newRow("name beside") << QList<QStringList>{{u"#卡号"_s, u"#结帐人"_s, u"#结帐人姓名"_s},
                                                       {u"100001"_s, u"101"_s, u"金建娟"_s}}
                                 << false;
    QTest::newRow("name on another row") << QList<QStringList>{{u"#卡号"_s, u"#结帐人"_s, u"#结帐人姓名"_s},
                                                               {u"100001"_s, u"101"_s}, {u"100002"_s, QString(), u"金建娟"_s}}
                                         << true;
    QTest::newRow("heading naming the column") << QList<QStringList>{{u"#卡号"_s, u"#卡类型名称"_s}, {u"100001"_s, u"02"_s}} << true;
    // a tick as its stored figure
    QTest::newRow("tick as 1") << QList<QStringList>{{u"#卡号"_s, u"#是否赠送项目"_s}, {u"100001"_s, u"1"_s}} << true;
    QTest::newRow("tick") << QList<QStringList>{{u"#卡号"_s, u"#是否赠送项目"_s}, {u"100001"_s, u"√"_s}} << false;
    // a page across without the row's key
    QTest::newRow("no key") << QList<QStringList>{{u"#状态"_s, u"#操作时间"_s}, {u"结帐"_s, u"2025-11-01 08:00:00"_s}} << true;
    // periods in the one form
    QTest::newRow("period to the minute")
        << QList<QStringList>{{u"=结帐时间：2025-11-01 08:00至2025-12-01 07:59"_s}, {u"#卡号"_s}, {u"100001"_s}} << true;
    QTest::newRow("period to the second")
        << QList<QStringList>{{u"=结帐时间：2025-11-01 08:00:00至2025-12-01 07:59:59"_s}, {u"#卡号"_s}, {u"100001"_s}} << false;
    QTest::newRow("start without its year")
        << QList<QStringList>{{u"=月度：2025年11月  起始日：12-02 09:00"_s}, {u"#卡号"_s}, {u"100001"_s}} << true;
    QTest::newRow("start by its day") << QList<QStringList>{{u"=月度：2025年11月  起始日：每月2日 09:00"_s}, {u"#卡号"_s}, {u"100001"_s}}
                                      << false;
}

void TstReport::printChecksOfNamesTicksKeysAndPeriods()
{
    QFETCH(QList<QStringList>, lines);
    QFETCH(bool, faulty);
    const QList<PrintPage> pages{pageOf(lines)};
    const QList<PrintCheck::ShownColumn> shown{{u"卡类型"_s, {{u"02"_s, u"银卡"_s}}},
                                               {u"结帐人"_s, {{u"101"_s, u"101(金建娟)"_s}}},
                                               {u"是否赠送项目"_s, {}, true}};
    const QStringList faults = PrintCheck::codesForNames(pages, shown) + PrintCheck::keylessPages(pages, {u"卡号"_s})
        + DateCheck::printFaults(pages);
    QVERIFY2(faults.isEmpty() != faulty, qPrintable(faults.join(u'\n')));
}

void TstReport::templatesNameWhatTheirListsName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    const QString type = u"insert into CardTypes (CardType, CardName) values ('02', '银卡')"_s;
    QTest::newRow("card list") << u"Cards.rpt"_s
                               << QStringList{type, u"insert into Cards (CardNo, CardType, ClientName) values ('100001', '02', '谭春彩')"_s}
                               << u"{Cards.CardNo}='100001'"_s << u"卡类型"_s << u"02"_s << u"银卡"_s;
    QTest::newRow("recent use") << u"Card_SumUseTimes.rpt"_s
                                << QStringList{type, u"insert into Cards (CardNo, CardType, ClientName) values ('101499', '02', '邓怡岚')"_s,
                                               u"insert into RptAllSum (UserCode, BillCode) values ('u1', '101499')"_s}
                                << u"{RptAllSum.UserCode}='u1'"_s << u"卡类别"_s << u"02"_s << u"银卡"_s;
    QTest::newRow("technicians") << u"EmployeeList.rpt"_s
                                 << QStringList{u"insert into JobKind (JobCode, JobName) values ('01', '足疗技师')"_s,
                                                u"insert into Employee (EmpCode, EmpName, Depart_Name, JobCode) values ('001', '赵刚宁', '足疗部', '01')"_s}
                                 << QString() << u"工种名称"_s << u"01"_s << u"足疗技师"_s;
    QTest::newRow("salary items") << u"b_Sitem.rpt"_s
                                  << QStringList{u"insert into S_Item (S_CODE, S_Name, S_DISP, S_Ord) values ('S0', '基本工资', 1, 1)"_s}
                                  << QString() << u"允许打印"_s << u"1"_s << u"是"_s;
    // an operator as the lists show one: code(name); a code no user has, as it stands
    const QString item = u"insert into Prices (PriceID, PriceName) values ('P1', '足疗')"_s;
    const QString user = u"insert into Users (UserCode, ChineseName) values ('101', '金建娟')"_s;
    QTest::newRow("checkout lines") << u"OrdersList.rpt"_s
                                    << QStringList{item, user, u"insert into Orders (BillCode, PriceID, ItemNum, RecvUser, RecvTime)"
                                                               " values ('B1', 'P1', 1, '101', '2025-11-01 10:00:00')"_s}
                                    << QString() << u"结帐人"_s << u"101"_s << u"101(金建娟)"_s;
    QTest::newRow("service orders") << u"CenterOrdersList.rpt"_s
                                    << QStringList{item, user, u"insert into Center_Orders (SourceId, PriceID, ItemNum, UserCode, ModiTime)"
                                                               " values (1, 'P1', 1, '101', '2025-11-01 10:00:00')"_s}
                                    << QString() << u"开单人"_s << u"101"_s << u"101(金建娟)"_s;
    QTest::newRow("no such operator") << u"OrdersList.rpt"_s
                                      << QStringList{item, user, u"insert into Orders (BillCode, PriceID, ItemNum, RecvUser, RecvTime)"
                                                                 " values ('B1', 'P1', 1, '109', '2025-11-01 10:00:00')"_s}
                                      << QString() << u"结帐人"_s << u"109"_s << u"109"_s;
}

// a template prints the name where the list of its window shows a code by its name
void TstReport::templatesNameWhatTheirListsName()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QString, selection);
    QFETCH(QString, caption);
    QFETCH(QString, code);
    QFETCH(QString, name);
    for (const QString &sql : rows)
        DBConn().exec(sql);
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(file));
    r.setSelectionFormula(selection);
    r.run();
    QVERIFY(r.text().contains(name));
    const QStringList faults = PrintCheck::codesForNames(r.pages(), {{caption, {{code, name}}}});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QB_TEST_MAIN(TstReport)
void TstReport::plainlyFittingTextsFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << u"8638.29"_s;
    QTest::newRow("date") << u"2026-07-05"_s;
    QTest::newRow("wide letters") << u"WWMM@@%%"_s;
    QTest::newRow("name") << u"欧阳贵宾"_s;
    QTest::newRow("mixed") << u"A区贵宾卡(2)号"_s;
    QTest::newRow("full-width bracket") << u"贵宾（二）"_s;
    QTest::newRow("tab") << u"a\tb"_s;
}

void TstReport::plainlyFittingTextsFit()
{
    // a text said to fit plainly fits as laid out, in the body and the bold print fonts; one a little
    // wider than laid out is said to fit
    QFETCH(QString, text);
    for (QFont f : {printFont(8), printFont(10)}) {
        for (bool bold : {false, true}) {
            f.setBold(bold);
            const double laid = textWidth(text, f);
            for (double width = laid * 0.8; width < laid * 1.8; width += 0.5)
                if (plainlyFits(text, plainWidths(f), width))
                    QVERIFY2(laid <= width, qPrintable(u"%1 laid out %2 in %3"_s.arg(text).arg(laid).arg(width)));
            const bool plain = !text.contains(u'（') && !text.contains(u'\t');
            QCOMPARE(plainlyFits(text, plainWidths(f), laid + 2 * plainWidths(f).widest), plain);
        }
    }
}

void TstReport::narrowColumnKeepsValuesWhole_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("amount") << u"M1"_s << u"0.00"_s << QVariant(1200.5) << u"1200.50"_s;
    QTest::newRow("grouped amount") << u"M2"_s << u"#,##0.00"_s << QVariant(1050209.82) << u"1,050,209.82"_s;
    QTest::newRow("telephone") << u"PriceID"_s << QString() << QVariant(u"13910527246"_s) << u"13910527246"_s;
    QTest::newRow("date") << u"BillCode"_s << QString() << QVariant(u"2023-05-27"_s) << u"2023-05-27"_s;
    QTest::newRow("date and time") << u"ModiTime"_s << u"datetime"_s << QVariant(u"2025-03-01 10:15:00"_s)
                                   << u"2025-03-01 10:15:00"_s;
    QTest::newRow("name") << u"PriceName"_s << QString() << QVariant(u"姚玲莉"_s) << u"姚玲莉"_s;
    QTest::newRow("code") << u"Group_Name"_s << QString() << QVariant(u"VIP-000123"_s) << u"VIP-000123"_s;
}

// a value in a column narrower than itself prints whole on one line: its column grows; a free-text
// column beside it breaks its text between words and beside Chinese characters only
void TstReport::narrowColumnKeepsValuesWhole()
{
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QVariant, stored);
    QFETCH(QString, printed);
    const QString note = u"客人要求加钟两次并更换房间，会员卡 13910527246 挂失后补办新卡，余额 1,050,209.82 转入新卡，"
                          "原卡 VIP-000123 作废；联系人 2025-03-01 10:15 来电确认"_s.repeated(2);
    Staging(u"RptAllSum"_s).insert({{field, stored}, {u"ItemName"_s, note}});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"from"_s, u"RptAllSum"_s},
        {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"值"_s}, {u"value"_s, u"{RptAllSum.%1}"_s.arg(field)},
                                              {u"width"_s, 0.2}, {u"format"_s, format}},
                                  QJsonObject{{u"caption"_s, u"说明"_s}, {u"value"_s, u"{RptAllSum.ItemName}"_s},
                                              {u"width"_s, 10}, {u"wrap"_s, true}}}}}).toJson());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    r.run();
    QStringList texts;
    for (const PrintText &t : r.pages().first().texts)
        texts << t.text;
    QVERIFY2(texts.contains(printed), qPrintable(texts.join(u" | "_s)));
    const QString wrapped = texts.last();
    QVERIFY2(wrapped.contains(u'\n') && PrintCheck::printedWhole(note, wrapped, true), qPrintable(wrapped));
    for (const QString &word : {u"13910527246"_s, u"1,050,209.82"_s, u"VIP-000123"_s, u"2025-03-01"_s})
        QVERIFY2(wrapped.split(u'\n').join(u' ').contains(word), qPrintable(word));
    const QStringList faults = PrintCheck::faults(PrintCheck::print(r.pages(), r.pageLayout(), QDir(m_db->dir()).filePath(u"n.pdf"_s)),
                                                  r.pageLayout());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// a column whose heading comes out empty and whose values are all empty or zero is left out; one with
// a heading, or with a value, stays
void TstReport::headingLessEmptyColumnsLeftOut()
{
    stage({{"足疗部", "足疗", "P1", "足浴", 0, 176, 150}, {"按摩部", "按摩", "P2", "泰式按摩", 0, 1200, 1000}});
    OwnTemplate own(R"({"from": "RptAllSum", "formulas": {"xm0": "''", "FLD0": "0", "xm1": "''", "FLD1": "0"},
        "columns": [{"caption": "项目", "value": "{RptAllSum.PriceName}"},
                    {"caption": "{@xm0}", "value": "{@FLD0}", "format": "0.00", "total": true},
                    {"caption": "{@xm1}", "value": "{@FLD1}", "format": "0.00", "total": true},
                    {"caption": "数量", "value": "{RptAllSum.M1}", "format": "0.00", "total": true},
                    {"caption": "", "value": "{RptAllSum.M3}", "format": "0.00"}],
        "reportFooter": [{"text": "合计", "totals": true}]})");
    ReportEngine r;
    r.setFormula(0, u"xm0='应收'"_s);
    r.setFormula(1, u"FLD0={RptAllSum.M2}"_s);
    runOwn(r);
    QStringList headings, values;
    for (const PrintText &t : r.pages().first().texts)
        (t.kind == PrintText::Heading ? headings : values) << t.text;
    // the unused slot is gone; the named column of zeros and the unnamed one of figures stay
    QCOMPARE(headings, (QStringList{u"项目"_s, u"应收"_s, u"数量"_s, QString()}));
    QCOMPARE(values.count(u"0"_s), 3);   // 数量 of both rows and its total, as counts
    QVERIFY(values.contains(u"1000.00"_s));
}

// a row taller than a page's body starts where it is and runs on over the next pages, split between
// its lines, its row labels repeated; nothing prints below a page's body, and its lines start at its
// top beside its one-line values
void TstReport::tallRowContinuesOnNextPages()
{
    QStringList items;
    for (int i = 1; i <= 130; ++i)
        items << u"项%1"_s.arg(i);
    stage({{"", "短", "E01", "甲", 1, 1, 1}});
    Staging(u"RptAllSum"_s).insert({{u"PriceID"_s, u"E02"_s}, {u"PriceName"_s, u"乙"_s}, {u"ItemName"_s, items.join(u'\n')},
                                   {u"M1"_s, 130}});
    OwnTemplate own(R"J({"from": "RptAllSum", "rowLabels": 2,
        "columns": [{"caption": "工号", "value": "{RptAllSum.PriceID}"}, {"caption": "姓名", "value": "{RptAllSum.PriceName}"},
                    {"caption": "项目(数量*单价)", "value": "{RptAllSum.ItemName}", "width": 9, "wrap": true},
                    {"caption": "钟数", "value": "{RptAllSum.M1}", "format": "0.00", "total": true}],
        "sort": ["+{RptAllSum.PriceID}"],
        "reportFooter": [{"text": "合计", "totals": true}],
        "pageFooter": [{"text": "第 {PageNumber} 页 共 {PageCount} 页", "align": "center"}]})J");
    ReportEngine r;
    runOwn(r);
    QVERIFY(r.pages().size() >= 3);
    const QStringList faults = faultsOf(r, m_db->dir());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QStringList printed;   // the item lines in the order printed
    for (qsizetype p = 0; p < r.pages().size(); ++p) {
        const PrintPage &page = r.pages().at(p);
        QStringList texts;
        for (const PrintText &t : page.texts) {
            texts << t.text;
            if (t.text.startsWith(u"项"_s) && t.kind == PrintText::Value) {
                printed << t.text.split(u'\n');
                // the first line at the row's top: level with the row's label
                const auto label = std::find_if(page.texts.begin(), page.texts.end(),
                                                [](const PrintText &x) { return x.text == u"E02"_s; });
                QVERIFY(label != page.texts.end());
                QVERIFY2(std::abs(t.rect.top() - label->rect.top()) < label->rect.height(), qPrintable(u"page %1"_s.arg(p + 1)));
            }
        }
        if (p > 0 && p + 1 < r.pages().size())
            QVERIFY2(texts.contains(u"E02"_s) && texts.contains(u"乙"_s), qPrintable(texts.join(u' ')));
    }
    QCOMPARE(printed, items);
    QCOMPARE(r.text().split(u'\n').count(u"130"_s), 1);   // the row's own figure once, a count
}

// a template of stubs: each row's headings over its values, the columns the page cannot hold across
// on further lines of the stub, the whole stub on one page
void TstReport::stubsKeepHeadingsAndItemsTogether()
{
    QList<Line> lines;
    for (int i = 0; i < 9; ++i)
        lines.append({"", "", "E0", "员工", 1000.0 + i, 2000.0 + i, 3000.0 + i});
    stage(lines);
    QJsonArray columns{QJsonObject{{u"caption"_s, u"工号"_s}, {u"value"_s, u"{RptAllSum.ID}"_s}},
                       QJsonObject{{u"caption"_s, u"姓名"_s}, {u"value"_s, u"{RptAllSum.PriceName}"_s}}};
    for (int k = 0; k < 24; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"考勤项目%1"_s.arg(k)}, {u"value"_s, u"{RptAllSum.M%1}"_s.arg(k % 3 + 1)},
                                   {u"format"_s, u"0.00"_s}, {u"align"_s, u"right"_s}});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"page"_s, QJsonObject{{u"orientation"_s, u"portrait"_s}}}, {u"from"_s, u"RptAllSum"_s}, {u"rowLabels"_s, 2},
        {u"stubs"_s, true}, {u"columns"_s, columns},
        {u"groups"_s, QJsonArray{QJsonObject{{u"by"_s, u"{RptAllSum.ID}"_s}, {u"header"_s, u"工资条 {RptAllSum.ID}"_s},
                                             {u"totals"_s, false}}}},
        {u"pageFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"第 {PageNumber} 页"_s}}}}}).toJson());
    ReportEngine r;
    runOwn(r);
    const QStringList faults = faultsOf(r, m_db->dir());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    int stubs = 0;
    for (const PrintPage &page : r.pages()) {
        QStringList texts;
        for (const PrintText &t : page.texts)
            texts << t.text;
        const int here = int(texts.filter(QRegularExpression(u"^工资条 "_s)).size());
        stubs += here;
        // each stub on the page with every heading and every figure of its own
        QCOMPARE(texts.count(u"考勤项目23"_s), here);
        QCOMPARE(texts.count(u"1000.00"_s) + texts.count(u"1001.00"_s) + texts.count(u"1002.00"_s) + texts.count(u"1003.00"_s)
                     + texts.count(u"1004.00"_s) + texts.count(u"1005.00"_s) + texts.count(u"1006.00"_s)
                     + texts.count(u"1007.00"_s) + texts.count(u"1008.00"_s),
                 here * 8);
    }
    QCOMPARE(stubs, 9);
}

// columns spread over pages across: each page repeats the row-label columns, and a page whose rows
// hold nothing in its columns is left out rather than printed with the labels alone
void TstReport::pagesAcrossRepeatLabelsAndSkipEmptyBands()
{
    QList<Line> lines;
    for (int i = 0; i < 80; ++i)
        lines.append({i < 40 ? "收款" : "营业", "足疗部", "P1", "足浴", 1.0 * i, 1234567.0 + i, 7654321.0 + i});
    stage(lines);
    QJsonArray columns{QJsonObject{{u"caption"_s, u"类别"_s}, {u"value"_s, u"{RptAllSum.ItemName}"_s}},
                       QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceName}"_s}},
                       QJsonObject{{u"caption"_s, u"方式"_s}, {u"value"_s, u"{RptAllSum.Group_Name}"_s}}};
    for (int k = 0; k < 24; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"本期金额%1"_s.arg(k)}, {u"value"_s, u"{RptAllSum.M%1}"_s.arg(k % 2 + 2)},
                                   {u"format"_s, u"#,##0.00"_s}});
    // the last columns hold figures only in the rows of 营业
    for (int k = 0; k < 20; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"人数%1"_s.arg(k)},
                                   {u"value"_s, u"{RptAllSum.M1}"_s}, {u"format"_s, u"0"_s}});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"page"_s, QJsonObject{{u"orientation"_s, u"landscape"_s}, {u"fontSize"_s, 8}}}, {u"from"_s, u"RptAllSum"_s},
        {u"rowLabels"_s, 3}, {u"columns"_s, columns}, {u"sort"_s, QJsonArray{u"+{RptAllSum.ID}"_s}},
        {u"pageFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"第 {PageNumber} 页"_s}}}}}).toJson());
    Database::instance().exec(u"update RptAllSum set M1=NULL where Group_Name='收款'"_s);
    ReportEngine r;
    runOwn(r);
    const QStringList faults = faultsOf(r, m_db->dir());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    int first = 0, last = 0;   // the pages of the first and of the last columns
    for (const PrintPage &page : r.pages()) {
        QStringList texts;
        for (const PrintText &t : page.texts)
            texts << QString(t.text).remove(u'\n');   // a heading in two lines
        for (const QString &label : {u"类别"_s, u"项目"_s, u"方式"_s})
            QVERIFY(texts.contains(label));
        first += texts.contains(u"本期金额0"_s);
        last += texts.contains(u"人数19"_s);
    }
    QVERIFY2(last > 0 && last < first, qPrintable(u"%1 %2"_s.arg(first).arg(last)));
}

// a header line marked "each" names every value its fields take over the rows printed
void TstReport::headerLineNamesEveryValue()
{
    stage({{"101(甲)", "足疗", "P1", "足浴", 1, 2, 3}, {"102(乙)", "足疗", "P2", "修脚", 1, 2, 3},
           {"101(甲)", "按摩", "P3", "泰式", 1, 2, 3}});
    OwnTemplate own(R"({"from": "RptAllSum",
        "reportHeader": [{"text": "收银员: {RptAllSum.Group_Name}", "each": true}, {"text": "首行: {RptAllSum.Group_Name}"}],
        "columns": [{"caption": "项目", "value": "{RptAllSum.PriceName}"}], "sort": ["+{RptAllSum.ID}"]})");
    ReportEngine r;
    runOwn(r);
    const QStringList texts = r.text().split(u'\n');
    QCOMPARE(texts.at(0), u"收银员: 101(甲)、102(乙)"_s);
    QCOMPARE(texts.at(1), u"首行: 101(甲)"_s);
}

// a page with room for some whole headings keeps those whole (the ones that need least more), and
// each page across takes its own free width: a last page of few columns splits none
void TstReport::headingsSplitOnlyWhereThePageNeedsIt()
{
    const QPageLayout page = printLayout(QPageLayout::Landscape, 36);
    const double width = page.paintRect(QPageLayout::Point).width();
    auto columns = [](int n, double need, double want) {
        QList<PrintColumn> out;
        for (int i = 0; i < n; ++i)
            out.append({0, need, want, 0});
        return out;
    };
    // one page: room for the whole headings of some of ten columns
    QList<PrintColumn> ten = columns(10, 60, 100);
    ten[9].want = 65;   // the one that needs least more comes whole first
    const ColumnPlan one = planColumns(ten, page, 1);
    QVERIFY(!one.spread());
    int whole = 0;
    for (int i = 0; i < 10; ++i)
        whole += one.widths.at(i) >= ten.at(i).want - 0.01;
    QCOMPARE(whole, 1 + int((width - 600 - 5) / 40));
    QVERIFY(one.widths.at(9) >= 65 - 0.01);
    // pages across: the last page's few columns all whole, the fuller pages as many as they hold
    const QList<PrintColumn> thirty = columns(30, 60, 70);
    const ColumnPlan across = planColumns(thirty, page, 1);
    QVERIFY(across.spread());
    const QList<int> &last = across.bands.last();
    QVERIFY(last.size() < across.bands.first().size());
    for (int c : last)
        QVERIFY2(across.widths.at(c) >= 70 - 0.01, qPrintable(QString::number(c)));
    for (int b = 0; b < across.bands.size(); ++b)
        QVERIFY(across.bandWidth(b) <= width + 0.01);
}

// a long report's preview shows its first page before the others are laid out; they are laid out
// while it shows, the page count and the footers that name it once they are, and the pages are
// those of a whole run
void TstReport::previewLaysOutPagesAsShown_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("down") << false;
    QTest::newRow("across") << true;
}

void TstReport::previewLaysOutPagesAsShown()
{
    QFETCH(bool, wide);
    OwnTemplate own(longReport(wide));
    ReportEngine whole;
    runOwn(whole);
    const int count = int(whole.pages().size());
    QVERIFY(count > 20);

    ReportEngine::setPreviewHook({});
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // what the preview shows at first, after 下一页, and once it has counted the pages
    bool countedAtFirst = true, countedAfterNext = true;
    int shown = 0, counted = 0;
    QString boxFirst, boxCounted, footer;
    QTimer::singleShot(0, [&] {
        PagePreview *dlg = shownPreview();
        if (!dlg)
            return;
        auto *box = dlg->findChild<QSpinBox *>();
        countedAtFirst = dlg->pageCount() == count;
        boxFirst = box->suffix();
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            if (b->text() == u"下一页"_s)
                b->click();
        shown = dlg->currentPage();
        countedAfterNext = dlg->pageCount() == count;
        if (!QTest::qWaitFor([&] { return box->suffix() != u" / …"_s; }, NeverEnds::ms())) {
            dlg->reject();
            return;
        }
        counted = dlg->pageCount();
        boxCounted = box->suffix();
        for (const PrintText &t : r.pages().first().texts)
            if (t.text.startsWith(u"第 "_s))
                footer = t.text;
        dlg->reject();
    });
    r.preview(nullptr);
    QVERIFY(!countedAtFirst);
    QCOMPARE(boxFirst, u" / …"_s);
    QCOMPARE(shown, 2);
    QVERIFY(!countedAfterNext);
    QCOMPARE(counted, count);
    QCOMPARE(boxCounted, u" / %1"_s.arg(count));
    QCOMPARE(footer, u"第 1 页 共 %1 页"_s.arg(count));
    QCOMPARE(r.text(), whole.text());
}

// a page that fails to lay out while the preview shows closes it, and the window tells the failure
// as it tells any other of the print
void TstReport::failureAfterThePreviewShowsIsTold()
{
    OwnTemplate own(longReport(false));
    ReportEngine::setPreviewHook({});
    ReportEngine::setCellHook([](const QString &value, const QString &, bool) {
        if (value == u"1400"_s)
            throw ReportError(u"a page failed"_s);
    });
    bool previewed = false;
    QTimer::singleShot(0, [&] { previewed = shownPreview() != nullptr; });
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    const bool printed = printReport(nullptr, r, ReportText::NotFoundNotDone, ReportText::PrintError, u"测试"_s);
    ReportEngine::setCellHook({});
    QVERIFY(previewed);
    QVERIFY(!printed);
    QVERIFY(!shownPreview());
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY2(Messages::shown().first().text.contains(u"a page failed"_s), qPrintable(Messages::shown().first().text));
}

#include "tst_report.moc"

using namespace Qt::StringLiterals;

// each page names what the print covers under the template's own lines: the conditions the window's
// query had (its period boxes unless it set them), not again where the template's header names them,
// and the window's caption where the template has no header line
void TstReport::everyPageNamesWhatItCovers()
{
    QList<Line> lines;
    for (int i = 0; i < 120; ++i)
        lines.append({"足疗部", "足疗", "P1", "足浴", 1, 2, 3});
    stage(lines);
    const QByteArray columns = R"("columns": [{"caption": "项目", "value": "{RptAllSum.PriceName}"}], "sort": ["+{RptAllSum.ID}"])";
    OwnTemplate own("{\"from\": \"RptAllSum\", \"reportHeader\": [{\"text\": \"结帐情况明细表\"}], " + columns + "}");
    FunctionWindow w(u"结帐情况"_s);
    auto *from = new DateTimeBox(QDateTime(QDate(2025, 11, 1), QTime(8, 0)));
    auto *to = new DateTimeBox(QDateTime(QDate(2025, 12, 1), QTime(7, 59, 59)));
    w.addQueryRange(u"结帐时间"_s, from, to);
    w.show();
    const QString period = u"结帐时间：%1至%2"_s.arg(from->text(), to->text());
    QList<QList<PrintPage>> printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) { printed << r.pages(); });
    auto print = [&] {
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(u"Own.rpt"_s));
        r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
        printReport(&w, r);
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    };
    auto heads = [&](int page) {
        QStringList out;
        for (const PrintText &t : printed.last().at(page).texts)
            if (t.kind == PrintText::Other)
                out << t.text;
        return out;
    };
    print();
    QVERIFY(printed.last().size() > 1);
    QCOMPARE(heads(0), (QStringList{u"结帐情况明细表"_s, period}));
    QCOMPARE(heads(1), QStringList{period});
    // the conditions a dialog set
    setPrintConditions(&w, u"卡类型：金卡"_s);
    print();
    QCOMPARE(heads(1), QStringList{u"卡类型：金卡"_s});
    setPrintConditions(&w, QString());
    // a header naming the period names it once
    {
        OwnTemplate named("{\"from\": \"RptAllSum\", \"pageHeader\": [{\"text\": \"统计时段: 2025-11-01 08:00 至 2025-12-01 07:59\"}], "
                          + columns + "}");
        print();
        QCOMPARE(heads(1), QStringList{u"统计时段: 2025-11-01 08:00 至 2025-12-01 07:59"_s});
    }
    // a template without a header line: the window's caption
    {
        OwnTemplate bare("{\"from\": \"RptAllSum\", " + columns + "}");
        print();
        QCOMPARE(heads(0), (QStringList{u"结帐情况"_s, period}));
    }
    // the part of the period the window shows (a sub-table chosen in its tree) before the period, on
    // every page
    auto *tree = new QTreeWidget;
    tree->setAccessibleName(u"子表"_s);
    w.body()->addWidget(tree);
    tree->show();
    auto *half = new QTreeWidgetItem(tree, {u"上半月   11-01 08:00至11-16 07:59"_s});
    half->setData(0, PrintSubject::PartRole, u"上半月 2025-11-01 08:00:00至2025-11-16 07:59:59"_s);
    tree->setCurrentItem(half);
    print();
    const QString part = u"子表：上半月 2025-11-01 08:00:00至2025-11-16 07:59:59"_s;
    QCOMPARE(heads(0), (QStringList{u"结帐情况明细表"_s, part + u"  "_s + period}));
    QCOMPARE(heads(1), QStringList{part + u"  "_s + period});
    {
        OwnTemplate bare("{\"from\": \"RptAllSum\", " + columns + "}");
        print();
        QCOMPARE(heads(0), (QStringList{u"结帐情况  "_s + part, period}));
    }
    ReportEngine::setPreviewHook({});
}

// a figure whose heading names a count prints as held ("615", "805.5"), an amount in its format
void TstReport::printsAfterTheWindowsRun_data()
{
    QTest::addColumn<int>("run");       // the window's last run: 0 none, 1 finished, 2 stopped, 3 stopped then finished
    QTest::addColumn<int>("staged");    // the rows it left staged
    QTest::addColumn<QString>("said");  // what the print of staged rows and the grid's print say; empty: both print
    QTest::addColumn<QString>("header");   // the template's header line
    const QString stopped = WindowRun::stoppedText();
    const QString period = u"统计时段: {RptAllSum.ModiTime}"_s;
    QTest::newRow("no run, rows of an earlier one") << 0 << 2 << QString() << period;
    QTest::newRow("a run that finished") << 1 << 2 << QString() << period;
    QTest::newRow("a run that stopped, rows of an earlier one") << 2 << 2 << stopped << period;
    QTest::newRow("a run that stopped, no rows") << 2 << 0 << stopped << period;
    QTest::newRow("a run that finished after one that stopped") << 3 << 2 << QString() << period;
    QTest::newRow("no rows to take the period from") << 1 << 0 << ReportText::NothingToPrint << period;
    // a run that found nothing, or none yet: no page of headings and zeros
    QTest::newRow("no rows, the header naming none") << 1 << 0 << ReportText::NothingToPrint << u"结帐情况表"_s;
    QTest::newRow("no run, no rows") << 0 << 0 << ReportText::NothingToPrint << u"结帐情况表"_s;
}

// After a window's run stopped (refused, failed), a print of staged rows and a print of the window's grid
// say that the figures were not computed and print nothing, until a run finishes; a print that reads no
// staged rows prints still. A print of rows that are none (a template's or a grid's) prints nothing
// either and says so: no page of headings and zeros, no blank period.
void TstReport::printsAfterTheWindowsRun()
{
    QFETCH(int, run);
    QFETCH(int, staged);
    QFETCH(QString, said);
    QFETCH(QString, header);
    QList<Line> lines;
    for (int i = 0; i < staged; ++i)
        lines.append({"足疗部", "足疗", "P1", "足浴", 1, 2, 3});
    stage(lines);
    QJsonObject tpl{{u"from"_s, u"RptAllSum"_s},
                    {u"reportHeader"_s, QJsonArray{QJsonObject{{u"text"_s, header}}}},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceName}"_s},
                                                          {u"total"_s, true}}}}};
    OwnTemplate own(QJsonDocument(tpl).toJson());
    QFile plain(own.dir.filePath(u"Plain.rpt"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(R"({"from": "Prices", "columns": [{"caption": "项目", "value": "{Prices.PriceName}"}]})");
    plain.close();
    DBConn().exec(u"Insert Into Prices (PriceID,PriceName) Values ('P1','足浴')"_s);

    FunctionWindow w(u"结帐情况表"_s);
    DataGrid *grid = w.addGrid();
    grid->setRecordset(Staging(u"RptAllSum"_s).rows());
    w.show();
    auto runs = [&](bool finishes) {
        return w.attemptRun(u"统计时出错，原因："_s, [&] {
            if (!finishes)
                throw DbError(u"Lock request time out period exceeded."_s);
        });
    };
    if (run >= 2)
        QVERIFY(!runs(false));
    if (run == 1 || run == 3)
        QVERIFY(runs(true));
    QCOMPARE(WindowRun::stopped(grid), run == 2);

    auto print = [&](const QString &file) {
        Messages::clear();
        m_previewed.clear();
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(file));
        if (file == u"Own.rpt"_s)
            r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
        printReport(&w, r);
    };
    print(u"Own.rpt"_s);
    if (said.isEmpty()) {
        QCOMPARE(m_previewed.size(), 1);
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    } else {
        // told as it stands, not as a failure of the print
        QVERIFY(m_previewed.isEmpty());
        QCOMPARE(Messages::lastText(), said);
        QCOMPARE(Messages::shown().last().icon, Messages::Information);
    }
    // a print of no staged rows is the window's whatever its run
    print(u"Plain.rpt"_s);
    QVERIFY2(m_previewed.size() == 1, qPrintable(Messages::lastText()));

    bool gridPrinted = false;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &) { gridPrinted = true; });
    Messages::clear();
    GridPrintPreview(&w, grid->view(), GridPrintSettings());
    setGridPreviewHook({});
    QCOMPARE(gridPrinted, run != 2 && staged > 0);
    if (run == 2)
        QCOMPARE(Messages::lastText(), WindowRun::stoppedText());
    else if (staged == 0)
        QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
}

void TstReport::countsPrintAsCounts()
{
    stage({{"贵宾", "", "P1", "足浴", 615, 805.5, 78209.8}, {"男宾", "", "P2", "修脚", 4, 0, 12}, {"女宾", "", "P3", "足疗", 27570.5, 0, 0}});
    OwnTemplate own(R"({"from": "RptAllSum", "columns": [
        {"caption": "类别", "value": "{RptAllSum.Group_Name}"},
        {"caption": "本期人数", "value": "{RptAllSum.M1}", "format": "#,##0.00", "total": true},
        {"caption": "{@T00}", "value": "{RptAllSum.M2}", "format": "0.00", "total": true},
        {"caption": "实收额", "value": "{RptAllSum.M3}", "format": "0.00", "total": true}],
        "formulas": {"T00": "'1钟'"}, "sort": ["+{RptAllSum.ID}"],
        "reportFooter": [{"text": "合计", "totals": true}]})");
    ReportEngine r;
    runOwn(r);
    const QStringList texts = r.text().split(u'\n');
    // a count past a thousand as the lists show it, its thousands not parted
    for (const QString &shown : {u"615"_s, u"805.5"_s, u"78209.80"_s, u"4"_s, u"0"_s, u"12.00"_s, u"27570.5"_s, u"28189.5"_s, u"78221.80"_s})
        QVERIFY2(texts.contains(shown), qPrintable(shown + u": "_s + texts.join(u' ')));
    const QStringList faults = PrintCheck::formFaults(r.pages());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// a page across shows only the rows that carry a figure in its columns, closed up: not a page of 36
// labelled rows for 3 figures
void TstReport::pageAcrossPrintsOnlyRowsWithFigures()
{
    QList<Line> lines;
    for (int i = 0; i < 30; ++i)
        lines.append({i < 27 ? "收款" : "人数", "足疗部", "P1", "足浴", 1.0 * i, 1234567.0 + i, 7654321.0 + i});
    stage(lines);
    QJsonArray columns{QJsonObject{{u"caption"_s, u"类别"_s}, {u"value"_s, u"{RptAllSum.ItemName}"_s}},
                       QJsonObject{{u"caption"_s, u"项目"_s}, {u"value"_s, u"{RptAllSum.PriceName}"_s}},
                       QJsonObject{{u"caption"_s, u"方式"_s}, {u"value"_s, u"{RptAllSum.Group_Name}"_s}}};
    for (int k = 0; k < 10; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"本期金额%1"_s.arg(k)}, {u"value"_s, u"{RptAllSum.M%1}"_s.arg(k % 2 + 2)},
                                   {u"format"_s, u"#,##0.00"_s}, {u"total"_s, true}});
    for (int k = 0; k < 3; ++k)
        columns.append(QJsonObject{{u"caption"_s, u"本年人数%1"_s.arg(k)}, {u"value"_s, u"{RptAllSum.M1}"_s}, {u"format"_s, u"0"_s}});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"page"_s, QJsonObject{{u"orientation"_s, u"landscape"_s}, {u"fontSize"_s, 8}}}, {u"from"_s, u"RptAllSum"_s},
        {u"rowLabels"_s, 3}, {u"columns"_s, columns}, {u"sort"_s, QJsonArray{u"+{RptAllSum.ID}"_s}},
        {u"reportFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"合计"_s}, {u"totals"_s, true}}}},
        {u"pageFooter"_s, QJsonArray{QJsonObject{{u"text"_s, u"第 {PageNumber} 页"_s}}}}}).toJson());
    Database::instance().exec(u"update RptAllSum set M1=NULL where Group_Name='收款'"_s);
    ReportEngine r;
    runOwn(r);
    QCOMPARE(r.pages().size(), 2);
    const QStringList faults = faultsOf(r, m_db->dir()) + PrintCheck::formFaults(r.pages());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // the second page: its headings, the three rows of 人数 right under them, its footer
    QStringList labels;
    double headingsEnd = 0, firstRow = 1e9;
    for (const PrintText &t : r.pages().at(1).texts) {
        if (t.kind == PrintText::Heading)
            headingsEnd = std::max(headingsEnd, t.rect.bottom());
        if (t.kind == PrintText::RowLabel && t.text == u"人数"_s) {
            labels << t.text;
            firstRow = std::min(firstRow, t.rect.top());
        }
        QVERIFY2(t.text != u"收款"_s, "a row without a figure on the page across");
    }
    QCOMPARE(labels.size(), 3);
    QVERIFY(firstRow - headingsEnd < 1);
}

// a stub's headings stand whole in their columns, and its later lines take the columns as wide as
// they need, not spread over the page
void TstReport::stubHeadingsWholeInTheirColumns()
{
    stage({{"", "", "E0", "员工甲", 4, 2000, 3000}});
    QJsonArray columns{QJsonObject{{u"caption"_s, u"员工编号"_s}, {u"value"_s, u"{RptAllSum.PriceID}"_s}, {u"width"_s, 2}},
                       QJsonObject{{u"caption"_s, u"姓名"_s}, {u"value"_s, u"{RptAllSum.PriceName}"_s}, {u"width"_s, 2}}};
    for (int k = 0; k < 22; ++k)
        columns.append(QJsonObject{{u"caption"_s, k < 18 ? u"薪资项目%1"_s.arg(k) : u"考勤%1"_s.arg(k - 17)},
                                   {u"value"_s, k < 18 ? u"{RptAllSum.M2}"_s : u"{RptAllSum.M1}"_s},
                                   {u"format"_s, u"0.00"_s}, {u"width"_s, 1.5}});
    OwnTemplate own(QJsonDocument(QJsonObject{
        {u"page"_s, QJsonObject{{u"orientation"_s, u"portrait"_s}, {u"fontSize"_s, 8}, {u"margin"_s, 24}}},
        {u"from"_s, u"RptAllSum"_s}, {u"stubs"_s, true}, {u"columns"_s, columns}}).toJson());
    ReportEngine r;
    runOwn(r);
    QCOMPARE(int(r.pageLayout().orientation()), int(QPageLayout::Portrait));
    const QStringList faults = faultsOf(r, m_db->dir()) + PrintCheck::formFaults(r.pages());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    const double page = r.pageLayout().paintRect(QPageLayout::Point).width();
    double attendanceEnd = 0;
    for (const PrintText &t : r.pages().first().texts) {
        if (t.kind == PrintText::Heading)
            QVERIFY2(!t.text.contains(u'\n'), qPrintable(t.text));
        if (t.kind == PrintText::Heading && t.text.startsWith(u"考勤"_s)) {
            attendanceEnd = std::max(attendanceEnd, t.rect.right());
            QVERIFY2(t.rect.width() < 1.5 * textWidth(t.text, t.font), qPrintable(t.text));   // not spread over the line
        }
        if (t.kind == PrintText::Value && t.text.startsWith(u"4"_s))
            QCOMPARE(t.text, u"4"_s);   // attendance is a count
    }
    QVERIFY(attendanceEnd > 0 && attendanceEnd <= page);
}

// every template of the report folder numbers its pages "第 n 页 共 m 页"; one that totals its columns
// ends with one totals line, led by "合计" once
void TstReport::everyTemplateNumbersPagesAndTotalsAlike()
{
    const QDir folder(ReportEngine::reportFolder());
    const QStringList files = folder.entryList({u"*.rpt"_s});
    QVERIFY(files.size() > 50);
    QStringList faults;
    for (const QString &f : files) {
        QFile file(folder.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject t = QJsonDocument::fromJson(file.readAll()).object();
        bool numbered = false;
        for (const QJsonValue &l : t.value(u"pageFooter"_s).toArray())
            numbered = numbered || l.toObject().value(u"text"_s).toString().contains(u"第 {PageNumber} 页 共 {PageCount} 页"_s);
        if (!numbered)
            faults << f + u": pages not numbered in the one form"_s;
        int totalsLines = 0;
        for (const QJsonValue &l : t.value(u"reportFooter"_s).toArray())
            if (l.toObject().value(u"totals"_s).toBool()) {
                ++totalsLines;
                const QString text = l.toObject().value(u"text"_s).toString();
                if (!text.startsWith(u"合计"_s) || text.count(u"合计"_s) > 1)
                    faults << f + u": totals led by \""_s + text + u'"';
            }
        // a section's total is a subtotal: 合计 names the report's own
        for (const QJsonValue &g : t.value(u"groups"_s).toArray()) {
            const QJsonValue footer = g.toObject().value(u"footer"_s);
            QStringList labels{footer.toString()};
            for (const QJsonValue &v : footer.toObject())
                labels << v.toString();
            for (const QString &label : std::as_const(labels))
                if (label.contains(u"合计"_s))
                    faults << f + u": a section's total labelled \""_s + label + u'"';
        }
        // a template that totals its columns ends its figures with one totals line
        bool totals = false;
        for (const QJsonValue &c : t.value(u"columns"_s).toArray())
            totals = totals || c.toObject().value(u"total"_s).toBool();
        if (totals && totalsLines != 1)
            faults << f + u": %1 totals lines"_s.arg(totalsLines);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}
