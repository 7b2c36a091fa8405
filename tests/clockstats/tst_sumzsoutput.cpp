/*
 * Drives the statistics window through its buttons and checks what comes out: report prints, the
 * Excel export, the grid print and the drill-down to orders. Most tests insert template columns
 * into System_Setup, run the statistics over a fixed period, click an output button and compare
 * the result with the database rows. Printing never needs a viewer, because init installs a
 * preview hook that copies the finished report into m_printed. Templates are looked up in a
 * temporary folder that starts empty, so a test must copy in the ones it needs before it prints.
 * The last checks call ClockStatsOutput directly, without a window or a database run.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "clockstats/ClockStatsOutput.h"
#include "clockstats/ClockStatsWindows.h"
#include "clockstats/StatTemplate.h"
#include "clockstats/frmEmp_SumZS.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "core/data/TextUtil.h"

#include <freexl.h>

using namespace Qt::StringLiterals;

// one print as the preview saw it (outside the anonymous namespace: the test class holds a list of them)
struct SumZSPrinted {
    QString file;
    QString selection;
    // Formula text by slot number. A slot without a formula has no entry, so contains() tells an
    // unset slot from a set one.
    QMap<int, QString> set;
    QString title;
    // Count of the records the report selected, not of the lines it printed.
    int rows = 0;
    QString text;
};

namespace {

// the first sheet of a workbook, read back with libfreexl: its first row's texts and the row count
QStringList xlsHeader(const QString &path, unsigned *rows)
{
    QStringList out;
    const void *h = nullptr;
    if (freexl_open(path.toLocal8Bit().constData(), &h) != FREEXL_OK)
        return out;
    freexl_select_active_worksheet(h, 0);
    unsigned short cols = 0;
    freexl_worksheet_dimensions(h, rows, &cols);
    for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        freexl_get_cell_value(h, 0, c, &v);
        // fromUtf8 copies the text, which has to happen before freexl_close releases the workbook
        // that owns it.
        out << (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT ? QString::fromUtf8(v.value.text_value) : QString());
    }
    freexl_close(h);
    return out;
}
}

// The statistics window's output: the report print, export, grid print and the drill-down to orders.
class TstSumZSOutput : public QObject, public WindowTest<frmEmp_SumZS> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void printedColumns_data();
    void printedColumns();
    void dayDetailAndQuotes();
    void missingTemplate();
    void replacedRowsAreNotPrinted();
    void drillDown_data();
    void drillDown();
    void drillDownAfterDaysCoversThePeriod();
    void exportAndGridPrint();
    void fold_data();
    void fold();
    void mergedPrint();
    void mergedPrintContinues();
    void clockCountsPrintAsCounts();
    void mergedEntriesInTheirForm();

private:
    // Adds one column to template T1. The number is stored with two digits, so column 3 becomes
    // '03', and the caption and the Y or N print flag are embedded in the slash-separated remark.
    // Every column made here carries the price code P01, so each one counts the same orders.
    void column(int n, const QString &name, bool printed = true)
    {
        DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'T1',?,?)"_s,
                      {StatTemplate::kMainItem, u"%1"_s.arg(n, 2, 10, QChar(u'0')),
                       u"A/%1/%2/,P01,/Null/Null/0/0"_s.arg(name, printed ? u"Y"_s : u"N"_s)});
    }
    // Adds an order for one clock of P01. The callers give each order its own source number.
    static void order(const QString &emp, const QString &time, int source = 1)
    {
        DBConn().exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime)"
                      " Values (?,?,'A01','P01',1,1,0,?)"_s,
                      {source, emp, time});
    }
    // Computes the statistics from 2024-05-01 08:00 to 2024-05-03 08:00, which covers both orders
    // made by init. The window is opened on the first call and reused afterwards, so the tests
    // insert their template columns before it.
    void run(bool days = false, int basis = 0)
    {
        if (!w)
            open();
        w->picker(0)->setDateTime(QDateTime::fromString(u"2024-05-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->picker(1)->setDateTime(QDateTime::fromString(u"2024-05-03 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->dayBox()->setChecked(days);
        w->basisBox()->setCurrentIndex(basis);
        QTest::mouseClick(w->toolButton(u"sum"_s), Qt::LeftButton);
        QCOMPARE(Messages::lastText(), u"统计完成！"_s);
        // Drops the completion message, so that a later check of Messages sees only what the
        // output button caused.
        Messages::clear();
    }
    // Copies templates from the source tree into this test's own report folder. EmpSumZS.rpt is
    // always copied, EmpSumZS_25.rpt only when wide is set, and other names one extra file such as
    // the merged report. A test can therefore choose which template is absent.
    void useReports(bool wide, const QString &other = QString())
    {
        if (!other.isEmpty())
            QFile::copy(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report/"_s) + other,
                        m_reports->filePath(other));
        const QString src = QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report/"_s);
        QFile::copy(src + u"EmpSumZS.rpt"_s, m_reports->filePath(u"EmpSumZS.rpt"_s));
        if (wide)
            QFile::copy(src + u"EmpSumZS_25.rpt"_s, m_reports->filePath(u"EmpSumZS_25.rpt"_s));
    }
    void print() { QTest::mouseClick(w->toolButton(u"print"_s), Qt::LeftButton); }

    // Holds the report folder of the current test. Assigning a new one in init deletes the
    // previous directory with its files.
    std::unique_ptr<QTemporaryDir> m_reports;
    // The prints of the current test in the order they were made: the period's result first, then
    // the day detail if it was asked for.
    QList<SumZSPrinted> m_printed;
};

void TstSumZSOutput::init()
{
    WindowTest::init(u"op"_s);
    registerClockStatsWindows();
    g().LoginUserName = u"操作员"_s;
    DBConn().exec(u"Insert Into Prices (PriceID,PriceName,TcEnable,HourNum) Values ('P01','足疗',1,60)"_s);
    DBConn().exec(u"Insert Into Employee (EmpCode,EmpName,Sex) Values ('012','小红',0),('013','小明',1)"_s);
    // One order for each technician, on different days. The expected two result rows, the two day
    // rows and the split by date all follow from this.
    order(u"012"_s, u"2024-05-01 10:00:00"_s, 1);
    order(u"013"_s, u"2024-05-02 10:00:00"_s, 2);
    m_reports = std::make_unique<QTemporaryDir>();
    ReportEngine::setReportFolder(m_reports->path());
    m_printed.clear();
    // The hook copies everything out of the engine at once, since the reference is only good
    // during the call. It captures this, so cleanup has to remove it before the object goes away.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        SumZSPrinted p{QFileInfo(r.templateFile()).fileName(), r.selectionFormula(), {}, r.formulaValue(u"SumTitle"_s),
                  r.rows().recordCount(), r.text()};
        // The scan covers captions from slot 0, column fields from slot 60, and the title and
        // period text in slots 108 and 109.
        for (int slot = 0; slot <= 128; ++slot)
            if (!r.formula(slot).isEmpty())
                p.set.insert(slot, r.formula(slot));
        m_printed << p;
    });
}

void TstSumZSOutput::cleanup()
{
    // The hooks are global and some capture locals of the test that has just ended, so they must
    // be cleared before another test can trigger them.
    ReportEngine::setPreviewHook({});
    setFileDialogHook({});
    setGridPreviewHook({});
    ReportEngine::setReportFolder(QString());
    WindowTest::cleanup();
}

void TstSumZSOutput::printedColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("wideFile");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("placed");
    // The file depends on both the column count and the files present: 25 columns take the wide
    // template if it exists and otherwise fall back to the normal one, while 20 stay with the
    // normal one even beside the wide one. The fallback changes the file only, and all 25 columns
    // are still placed. At most 41 are placed, in slots 0 to 40.
    QTest::newRow("25 with the wide file") << 25 << true << u"EmpSumZS_25.rpt"_s << 25;
    QTest::newRow("25 without it") << 25 << false << u"EmpSumZS.rpt"_s << 25;
    QTest::newRow("exactly 20") << 20 << true << u"EmpSumZS.rpt"_s << 20;
    QTest::newRow("50: the first 41") << 50 << true << u"EmpSumZS_25.rpt"_s << 41;
}

// Column 1 is in the grid but not printed: the printed numbers skip it.
void TstSumZSOutput::printedColumns()
{
    QFETCH(int, columns);
    QFETCH(bool, wideFile);
    QFETCH(QString, file);
    QFETCH(int, placed);
    useReports(wideFile);
    column(1, u"不打印"_s, false);
    QList<int> printedColumns;
    // Collects column numbers until enough are printable, leaving out 1: 0, 2, 3 and so on.
    // Position 1 in the print therefore belongs to column 2, which gives T01='C2' and
    // F01={RptAllSum.M2}.
    for (int n = 0; printedColumns.size() < columns; ++n)
        if (n != 1) {
            column(n, u"C%1"_s.arg(n));
            printedColumns << n;
        }
    run();
    print();
    QCOMPARE(m_printed.size(), 1);
    const SumZSPrinted &p = m_printed.first();
    QCOMPARE(p.file, file);
    QCOMPARE(p.selection, u"{RptAllSum.UserCode}='op'"_s);
    QCOMPARE(p.rows, 2);
    for (int jj = 0; jj <= 40; ++jj) {
        const QString nn = u"%1"_s.arg(jj, 2, 10, QChar(u'0'));
        if (jj < placed) {
            const int n = printedColumns.at(jj);
            QCOMPARE(p.set.value(jj), u"T%1='C%2'"_s.arg(nn).arg(n));
            QCOMPARE(p.set.value(60 + jj), u"F%1={RptAllSum.M%2}"_s.arg(nn).arg(n));
        } else {
            QVERIFY(!p.set.contains(jj));
            // A position without a column gets no caption, but its field formula is still set and
            // points to BillID.
            QCOMPARE(p.set.value(60 + jj), u"F%1={RptAllSum.BillID}"_s.arg(nn));
        }
    }
    QCOMPARE(p.set.value(108), u"SumTitle='T1'"_s);
    QVERIFY(p.set.value(109).startsWith(u"SumTxt='统计时间:2024-05-01 08:00:00 至 2024-05-03 08:00:00(按开单时间统计)"_s));
    // Captions exist for placed columns only, fields for all 41 positions, plus the title and the
    // period text. With 25 columns that makes 25 + 41 + 2 = 68, so a stray formula in another slot
    // fails here.
    QCOMPARE(p.set.size(), placed + 41 + 2);
    QVERIFY(Messages::shown().isEmpty());
}

void TstSumZSOutput::dayDetailAndQuotes()
{
    useReports(false);
    column(0, u"足'疗"_s);
    // Renames the whole template to a name containing a quote; in the SQL text the quote is
    // written twice.
    DBConn().exec(u"Update System_Setup Set Sub_Item='T''1'"_s);
    // The window is opened by hand here, because run would open it and start the statistics at
    // once, leaving no place to reload the template list first.
    open();
    w->LoadTemplateList();
    run(true);
    // The answer is queued before the click, as the question appears while print is still running.
    Messages::script({Messages::AnsYes});
    print();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, u"是否还要打印日明细表？"_s);
    QCOMPARE(Messages::shown().first().title, u"技师钟数统计表"_s);
    QCOMPARE(m_printed.size(), 2);
    // Inside a formula the quote must be doubled to stay within the string literal. The evaluated
    // title below shows it single again.
    QCOMPARE(m_printed.at(0).set.value(0), u"T00='足''疗'"_s);
    QCOMPARE(m_printed.at(0).title, u"T'1"_s);
    QCOMPARE(m_printed.at(0).rows, 2);
    QCOMPARE(m_printed.at(1).title, u"T'1 (日明细表)"_s);
    QCOMPARE(m_printed.at(1).selection, u"{RptAllSum.UserCode}='Dayop'"_s);
    QCOMPARE(m_printed.at(1).rows, 2);   // one day row per technician's day
    // each day under its date
    const QStringList day = m_printed.at(1).text.split(u'\n');
    // The text is cut at the two date lines. The part between them must name the technician of the
    // first day, and the part after the second date the technician of the next day.
    const qsizetype first = day.indexOf(u"2024-05-01"_s), second = day.indexOf(u"2024-05-02"_s);
    QVERIFY2(first >= 0 && second > first, qPrintable(m_printed.at(1).text));
    QVERIFY(day.mid(first, second - first).contains(u"小红"_s));
    QVERIFY(day.mid(second).contains(u"小明"_s));
    // No prints the result only
    m_printed.clear();
    Messages::clear();
    Messages::script({Messages::AnsNo});
    print();
    QCOMPARE(m_printed.size(), 1);
    // without the day flag nothing is asked
    run(false);
    m_printed.clear();
    print();
    QCOMPARE(m_printed.size(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstSumZSOutput::missingTemplate()
{
    // No template is copied, so the report folder is empty. The day flag is set to show that a
    // failed first print also suppresses the question about the day detail.
    column(0, u"足疗"_s);
    run(true);
    // Taken before the click, to prove that a print which fails leaves the computed rows as they
    // were.
    const QStringList before = TestDb::rows(u"Select UserCode,PriceID,M0 From RptAllSum Order By ID"_s);
    print();
    QVERIFY(m_printed.isEmpty());
    QCOMPARE(Messages::shown().size(), 1);   // no day question after a failed print
    QCOMPARE(Messages::lastText(), ReportText::missingTemplate(ReportText::NotFoundNotDone,
                                                               ReportEngine::templatePath(u"EmpSumZS.rpt"_s)));
    QCOMPARE(TestDb::rows(u"Select UserCode,PriceID,M0 From RptAllSum Order By ID"_s), before);
    // a template that cannot be read: the error text and its description
    QFile f(m_reports->filePath(u"EmpSumZS.rpt"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Now the file exists but can't be parsed, which takes a different path from a missing file: a
    // critical message starting with the general print error.
    f.write("{ not json");
    f.close();
    Messages::clear();
    print();
    QVERIFY(m_printed.isEmpty());
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().startsWith(u"打印报表时出错，原因：\n"_s));
    QCOMPARE(Messages::shown().first().icon, Messages::Critical);
}

void TstSumZSOutput::replacedRowsAreNotPrinted()
{
    useReports(false);
    column(0, u"足疗"_s);
    run();
    QString exported;
    // Records that the dialog was reached. If exported stays empty, the export was refused before
    // a file name was asked for.
    setFileDialogHook([&exported](const FileDialogRequest &) { return exported = u"asked"_s; });
    // another report window of the operator replaced the rows
    DBConn().exec(u"Delete From RptAllSum Where UserCode='op'"_s);
    // Two rows replace two rows, so a check by row count alone would not notice the change.
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID,M0,ModiTime) Values ('op','X',5,'2024-05-05 10:00:00'),"
                  "('op','Y',6,'2024-05-05 10:00:00')"_s);
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s}) {
        Messages::clear();
        QTest::mouseClick(w->toolButton(key), Qt::LeftButton);
        QCOMPARE(Messages::lastText(), u"统计结果已被其他报表替换，请重新统计！"_s);
    }
    QVERIFY(m_printed.isEmpty());
    QVERIFY(exported.isEmpty());
    // a new run prints again
    run();
    print();
    QCOMPARE(m_printed.size(), 1);
}

void TstSumZSOutput::drillDown_data()
{
    // The time basis decides where the clocks were counted, so it also decides which window opens
    // and which table the employee condition is written against.
    QTest::addColumn<int>("basis");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("employee");
    QTest::newRow("by checkout time") << 1 << u"frmRptOrder"_s << u" And Orders.EmpCode=?"_s;
    QTest::newRow("by opening time") << 0 << u"frmQuery_Center_Orders"_s << u" And Center_Orders.EmpCode=?"_s;
}

void TstSumZSOutput::drillDown()
{
    QFETCH(int, basis);
    QFETCH(QString, window);
    QFETCH(QString, employee);
    // Counting by checkout time reads Orders, which init leaves empty. This row gives technician
    // 012 a result line for that basis.
    DBConn().exec(u"Insert Into Orders (BillID,EmpCode,HandCode,PriceID,ItemNum,ShouldMoney,RecvMoney,WorkSele,RecvTime,WorkStartTime)"
                  " Values (1,'012','A01','P01',1,0,0,1,'2024-05-01 12:00:00','2024-05-01 10:00:00')"_s);
    column(0, u"足疗"_s);
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'T1','01','B/公式/Y/[M0]*2')"_s,
                  {StatTemplate::kMainItem});
    run(false, basis);
    QStringList opened;
    SqlPiece given;
    // Notes the window name, whether a new instance was requested, and the SQL piece passed along
    // as ShowOrderSQL.
    intercept([&](const QString &name, Windows::Mode mode) {
        opened << name + (mode == Windows::NewInstance ? u" new"_s : u" other"_s);
        given = Windows::lastArguments().value(u"ShowOrderSQL"_s).value<SqlPiece>();
        return true;
    });
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, u"PriceID"_s, u"012"_s);
    QVERIFY(row >= 0);
    const auto dbl = [grid, row](int c) {   // a click makes the cell current, then the double-click
        // The grid has more than one view, so the click must go to the viewport of the view that
        // holds this column.
        QTest::mouseClick(grid->viewOf(c)->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
        QTest::mouseDClick(grid->viewOf(c)->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
    };
    for (int c : {0, 1, 3})   // code, name, a formula column
        dbl(c);
    QVERIFY(opened.isEmpty());
    // Grid column 2 is the first template column, M0, after code and name. It is the only one of
    // the four cells tried that rests on orders directly, and the single entry in opened shows
    // that exactly one window was requested.
    dbl(2);
    QCOMPARE(opened, QStringList{window + u" new"_s});
    const SqlPiece column0 = w->state().conditions[0];
    // The employee condition is appended to the column's own condition, so its value has to come
    // last in the parameters as well, to match the order of the question marks.
    QCOMPARE(given.text, column0.text + employee);
    QCOMPARE(given.params, column0.params + QVariantList{u"012"_s});
    QCOMPARE(given.params.mid(0, 2), (QVariantList{u"2024-05-01 08:00:00"_s, u"2024-05-03 08:00:00"_s}));
}

void TstSumZSOutput::drillDownAfterDaysCoversThePeriod()
{
    column(0, u"足疗"_s);
    // With the day flag the statistics are also computed day by day. The conditions kept for the
    // drill-down must still span the whole period, not a single day of it.
    run(true);
    QCOMPARE(w->state().conditions[0].params.mid(0, 2), (QVariantList{u"2024-05-01 08:00:00"_s, u"2024-05-03 08:00:00"_s}));
}

void TstSumZSOutput::exportAndGridPrint()
{
    column(0, u"足疗"_s);
    column(1, u"推拿"_s);
    run();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"stats.xls"_s);
    setFileDialogHook([&path](const FileDialogRequest &) { return path; });
    QTest::mouseClick(w->toolButton(u"ExportFile"_s), Qt::LeftButton);
    unsigned rows = 0;
    QCOMPARE(xlsHeader(path, &rows), (QStringList{u"技师工号"_s, u"技师姓名"_s, u"足疗"_s, u"推拿"_s}));
    // One header row and the two technicians.
    QCOMPARE(rows, 3u);
    // the drop-down's grid print: the footer and no header
    QList<PrintPage> pages;
    GridPrintSettings settings;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &s) {
        pages = p;
        settings = s;
    });
    QMenu *menu = w->toolButton(u"ExportFile"_s)->menu();
    QAction *printTable = menu->findChild<QAction *>(u"PrintTable"_s);
    QVERIFY(printTable);
    printTable->trigger();
    QCOMPARE(pages.size(), 1);
    // The backslashes are literal characters: the footer holds codes that are replaced during
    // layout, and the page text checked below is the result.
    QCOMPARE(settings.footer, u"            \\tPage: \\p"_s);
    QVERIFY(settings.header.isEmpty());
    bool pageOne = false;
    for (const auto &t : pages.first().texts)
        pageOne = pageOne || t.text.trimmed() == u"第 1 页 共 1 页"_s;
    QVERIFY(pageOne);
    // a run without rows disables the three buttons
    DBConn().exec(u"Delete From Center_Orders"_s);
    run();
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s})
        QVERIFY(!w->toolAction(key)->isEnabled());
}

void TstSumZSOutput::fold_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("pieces");
    // The lengths sit right at the limit. Adding 9 bytes to 240 gives 249 and stays in the piece,
    // while adding 10 gives 250 and starts a new one; the joining comma is not part of these sums.
    const QString a240(240, u'a'), b9(9, u'b'), b10(10, u'b'), c250(250, u'c');
    QTest::newRow("none") << QStringList() << QStringList{QString()};
    QTest::newRow("249 together: one piece") << QStringList{a240, b9} << QStringList{a240 + u","_s + b9};
    QTest::newRow("250 together: a new piece") << QStringList{a240, b10} << QStringList{a240, b10};
    // An entry that is too long by itself is not cut. It moves to a new piece even when the
    // current one is still empty, which leaves an empty first piece. The short entry then no
    // longer fits behind it.
    QTest::newRow("one entry over 249 starts a piece") << QStringList{c250, u"x(1)"_s} << QStringList{QString(), c250, u"x(1)"_s};
    const QString wide(120, u'足');   // 240 bytes
    QTest::newRow("double-byte counts two") << QStringList{wide, b9, b10} << QStringList{wide + u","_s + b9, b10};
}

void TstSumZSOutput::fold()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, pieces);
    QCOMPARE(ClockStatsOutput::FoldEntries(entries), pieces);
}

void TstSumZSOutput::mergedPrint()
{
    useReports(false, u"EmpSumZS_HB.rpt"_s);
    column(0, u"足'疗"_s);
    column(1, u"推拿"_s);
    column(2, u"不打印"_s, false);
    // A formula column over M0 and M2. Both count P01, so each technician gets 1 + 1 = 2 and the
    // period 4.00, although column 2 itself is not printed.
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'T1','03','B/合计/Y/[M0]+[M2]')"_s,
                  {StatTemplate::kMainItem});
    // Moves column 1 to a price without orders. Its count is 0, so it must not show up among the
    // merged entries.
    DBConn().exec(u"Update System_Setup Set Item_Remark='A/推拿/Y/,P02,/Null/Null/0/0' Where Item_Value='01'"_s);
    run(true);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->toolButton(u"printhb"_s), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"是否还要打印日明细表？"_s);
    QCOMPARE(m_printed.size(), 2);
    const SumZSPrinted &p = m_printed.first();
    QCOMPARE(p.file, u"EmpSumZS_HB.rpt"_s);
    // Clock columns are folded into the item text, so the formula column is the only one left and
    // takes position 0, although its own number is 3.
    QCOMPARE(p.set.value(0), u"T00='合计'"_s);
    QCOMPARE(p.set.value(60), u"F00={RptAllSum.M3}"_s);
    QCOMPARE(p.set.value(61), u"F01={RptAllSum.BillID}"_s);
    QVERIFY(!p.set.contains(1));
    QCOMPARE(p.selection, u"{RptAllSum.UserCode}='op' or {RptAllSum.UserCode}='Dayop' or {RptAllSum.UserCode}='opHB'"
                          " or {RptAllSum.UserCode}='DayopHB'"_s);
    // The two period rows and the two day rows. The entries are short, so there are no
    // continuation rows under the HB codes.
    QCOMPARE(p.rows, 4);
    QCOMPARE(m_printed.at(1).title, u"T1 (日明细表)"_s);
    QCOMPARE(m_printed.at(1).selection, u"{RptAllSum.UserCode}='Dayop' or {RptAllSum.UserCode}='DayopHB'"_s);
    QCOMPARE(m_printed.at(1).rows, 2);
    // the totals line: its label and the named column's total, nothing under the spare columns; the
    // day rows repeat the period's rows, so the period is added once, as the day detail adds it
    const QString periodTotal = QString::number(DBConn().scalar(u"Select Sum(M3) From RptAllSum Where UserCode='op'"_s).toDouble(), 'f', 2);
    QCOMPARE(periodTotal, u"4.00"_s);
    const QStringList lines = p.text.split(u'\n');
    // The formula column has the same caption as the totals line, so the search has to start from
    // the end to skip the column heading.
    const qsizetype totals = lines.lastIndexOf(u"合计"_s);
    QVERIFY(totals > 0);
    QCOMPARE(lines.value(totals + 1), periodTotal);
    QCOMPARE(lines.value(totals + 2), u"第 1 页 共 1 页"_s);
    const QStringList dayLines = m_printed.at(1).text.split(u'\n');
    QCOMPARE(dayLines.value(dayLines.lastIndexOf(u"合计"_s) + 1), periodTotal);
    QCOMPARE(TestDb::rows(u"Select UserCode,PriceID,ItemName From RptAllSum Order By UserCode,PriceID"_s),
             (QStringList{u"Dayop 012 足'疗(1)"_s, u"Dayop 013 足'疗(1)"_s, u"op 012 足'疗(1)"_s, u"op 013 足'疗(1)"_s}));
    QVERIFY(w->progressBar()->isHidden());
    // a technician without clocks gets an empty text; without the day flag nothing is asked
    DBConn().exec(u"Update Center_Orders Set ItemNum=0 Where EmpCode='013'"_s);
    // Without this box the technician with zero clocks might not be listed, and the empty item
    // text could not be checked.
    w->zeroBox()->setChecked(true);
    run(false);
    m_printed.clear();
    QTest::mouseClick(w->toolButton(u"printhb"_s), Qt::LeftButton);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(m_printed.size(), 1);
    QCOMPARE(TestDb::rows(u"Select PriceID,ItemName From RptAllSum Where UserCode='op' Order By PriceID"_s),
             (QStringList{u"012 足'疗(1)"_s, u"013 "_s}));
    // a missing template: the print's error, the rows written stay
    QFile::remove(m_reports->filePath(u"EmpSumZS_HB.rpt"_s));
    QTest::mouseClick(w->toolButton(u"printhb"_s), Qt::LeftButton);
    QVERIFY(Messages::lastText().startsWith(u"打印报表时出错，原因：\n"_s));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(w->progressBar()->isHidden());
}

void TstSumZSOutput::mergedPrintContinues()
{
    useReports(false, u"EmpSumZS_HB.rpt"_s);
    // Three entries of 120 letters plus "(1)". Two of them with a comma make 247 bytes; the third
    // would go past 249 and moves to a continuation row stored under opHB.
    for (int n = 0; n < 3; ++n)
        column(n, QString(120, QChar(u'X' + n)));   // entries of 123 bytes
    run();
    QTest::mouseClick(w->toolButton(u"printhb"_s), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"Select UserCode,PriceID,PriceName,Length(ItemName) From RptAllSum Order By UserCode,PriceID"_s),
             (QStringList{u"op 012 小红 247"_s, u"op 013 小明 247"_s, u"opHB 012 小红 123"_s, u"opHB 013 小明 123"_s}));
    // a second merged print leaves no continuation row of the first
    QTest::mouseClick(w->toolButton(u"printhb"_s), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"Select Count(*) From RptAllSum Where UserCode='opHB'"_s), QStringList{u"2"_s});
}

// The class is declared in this source file, so its moc output is included right below. The test
// bodies that follow can stand after it, because the class already declares them.
QB_TEST_MAIN(TstSumZSOutput)
#include "tst_sumzsoutput.moc"

// a slot of clock counts prints its counts as counted ("1", "2"), never "1.00", whatever its caption
void TstSumZSOutput::clockCountsPrintAsCounts()
{
    useReports(false);
    column(0, u"足疗"_s);
    // A second order raises technician 012 to 2 clocks. With 1 for technician 013 the total is 3,
    // so rows and totals line show three different numbers.
    order(u"012"_s, u"2024-05-01 11:00:00"_s, 3);
    run();
    print();
    QCOMPARE(m_printed.size(), 1);
    const QStringList lines = m_printed.first().text.split(u'\n');
    QVERIFY2(lines.contains(u"2"_s) && lines.contains(u"1"_s) && lines.contains(u"3"_s), qPrintable(lines.join(u' ')));
    QVERIFY2(!lines.contains(u"1.00"_s) && !lines.contains(u"2.00"_s) && !lines.contains(u"3.00"_s), qPrintable(lines.join(u' ')));
}

// the merged print's entries: a clock count as counted, an amount in two decimals, as the columns show them
void TstSumZSOutput::mergedEntriesInTheirForm()
{
    ClockStatsState state;
    state.captions[0] = u"足疗"_s;
    state.captions[1] = u"实收额"_s;
    state.printed[0] = state.printed[1] = true;
    // Only column 0 is marked as a count, and this flag decides the form: 805.5 keeps its single
    // decimal, while the amount 78209.8 is filled up to 78209.80.
    state.counts[0] = true;
    const QList<double> values{805.5, 78209.8};
    QCOMPARE(ClockStatsOutput::RowEntries(state, [&](int n) { return values.value(n); }),
             (QStringList{u"足疗(805.5)"_s, u"实收额(78209.80)"_s}));
}
