#include "main/TestMain.h"
#include "GridFixture.h"
#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/data/TextUtil.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/DataGrid.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "support/FileSizeLimit.h"
#include "support/PrintCheck.h"
#include "support/TestDb.h"
#include "support/ExportedFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTableView>
#include <QtTest>

namespace {

using Sheet = XlsSheet;
Sheet readXls(const QString &path) { return XlsSheet::read(path); }
bool isNumberCell(int type) { return XlsSheet::isNumber(type); }

int gbkLen(const QString &s)
{
    QStringEncoder e("GBK");
    const QByteArray b = e.encode(s);
    return int(b.size());
}

} // namespace

class TstExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void xlsAsTheScreen();
    void leadingNumbers_data();
    void leadingNumbers();
    void xlsRoundTrip();
    void xlsFilteredAndLarge();
    void delimitedQuotesRoundTrip();
    void fileChoiceAndOverwrite();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void noRecords();
    void gridPrintPreview();
    void gridPrintEndsWithFooterAndContinuesTallRows();
    void gridPrintTotalsHoldFigures_data();
    void gridPrintTotalsHoldFigures();
    void gridPrintKeepsValuesWhole_data();
    void gridPrintKeepsValuesWhole();
    void gridPrintNamesWhatItCovers();
    void gridPageAcrossShowsRowsWithFigures();
    void gridPrintFitsThePageWidth();
    void gridPageAcrossRepeatsTheRowsKey();

private:
    void fill();
    QString chooseFile(const QString &name);
    std::unique_ptr<TestDb> m_db;
    Recordset m_rs;
    std::unique_ptr<GridFixture> m_model;
    std::unique_ptr<QTableView> m_view;
    QString m_answer;
    int m_dialogs = 0;
    QString m_longText;
};

void TstExport::init()
{
    m_db = std::make_unique<TestDb>();
    Messages::setScripted(true);
    Messages::clear();
    m_dialogs = 0;
    setFileDialogHook([this](const FileDialogRequest &r) {
        ++m_dialogs;
        if (r.title != u"导出文件"_s || !r.save || r.defaultExt != u"xls"_s
            || r.filter != u"Excel 文件(*.xls);;csv 文件(*.csv);;所有文件 (*.*)"_s)
            return QString();
        return m_answer;
    });
    fill();
}

void TstExport::cleanup()
{
    setFileDialogHook({});
    m_view.reset();
    m_model.reset();
    m_rs = Recordset();
    m_db.reset();
}

void TstExport::fill()
{
    DBConn().exec(u"CREATE TABLE ExpT (ID INTEGER PRIMARY KEY, Name varchar(500), Amount money, Qty int, "
                                 "Rate numeric(18,2), Flag bit, Kind varchar(2), Memo varchar(20))"_s);
    // 127 Chinese characters (254 bytes) and then "ab": the cut keeps "a" (255 bytes)
    m_longText = QString(127, QChar(0x5F20)) + u"ab"_s;
    const QString cutChinese = u"x"_s + QString(130, QChar(0x674E));   // 1 + 260 bytes
    const QVariantList rows[] = {
        {1, u"张三, \"老\"张"_s, 12.5, 3, 1.25, 1, u"A"_s, u"x"_s},
        {2, m_longText, 0.1, 0, 2.5, 0, u"B"_s, QVariant()},
        {3, cutChinese, QVariant(), -4, QVariant(), 1, u"A"_s, u"line1\nline2"_s},
    };
    for (const QVariantList &r : rows)
        DBConn().exec(u"insert into ExpT values (?,?,?,?,?,?,?,?)"_s, r);
    m_rs = DBConn().query(u"select * from ExpT order by ID"_s);
    m_model = std::make_unique<GridFixture>(&m_rs, QList<GridFixture::Col>{
        {u"编号"_s, u"ID"_s, {}, {}},
        {u"姓名 (全称)"_s, u"Name"_s, {}, {}},
        {u"金额"_s, u"amount"_s, u"0.00"_s, {}},
        {u"数量"_s, u"Qty"_s, {}, {}},
        {u"比率"_s, u"Rate"_s, {}, {}},
        {u"标志"_s, u"Flag"_s, {}, {}},
        {u"类别"_s, u"Kind"_s, {}, {{u"A"_s, u"会员"_s}, {u"B"_s, u"散客"_s}}},
        {u"备注"_s, u"Memo"_s, {}, {}},
        {u"E-Mail"_s, QString(), {}, {}},
    });
    m_view = std::make_unique<QTableView>();
    m_view->setModel(m_model.get());
    m_view->setColumnHidden(7, true);
}

QString TstExport::chooseFile(const QString &name)
{
    m_answer = QDir(m_db->dir()).filePath(name);
    return m_answer;
}

// a workbook holds what the grid shows: headings as captioned (a day "11-01", brackets and blanks,
// two alike), figures as rounded on the screen, stored as numbers and shown in the screen's form (money
// with its two decimals, thousands parted where the screen parts them, counts as held), dates in the
// screen's form, ticks as the grid's print shows them; the text file the same
void TstExport::xlsAsTheScreen()
{
    DBConn().exec(u"update ExpT set Amount=4514.5, Memo='2025-11-01 08:00:00' where ID=1"_s);
    DBConn().exec(u"update ExpT set Amount=1395319.8 where ID=2"_s);
    DataGrid grid;
    grid.setColumns({GridColumn(u"项目"_s, u"Kind"_s), GridColumn(u"11-01"_s, u"Amount"_s),
                     GridColumn(u"实际时间  (分钟)"_s, u"Qty"_s), GridColumn(u"金额(元)"_s, u"Rate"_s),
                     GridColumn(u"金额元"_s, u"Memo"_s).format(u"yyyy-MM-dd hh:mm"_s),
                     GridColumn(u"累计金额"_s, u"Amount"_s).format(u"#,##0.00"_s),
                     GridColumn(u"是否赠送项目"_s, u"Flag"_s).checkBox()});
    grid.setReadOnly();
    grid.setRecordset(DBConn().query(u"select Kind, Amount, Qty, Rate, Memo, Flag from ExpT order by ID"_s));
    const QString path = chooseFile(u"month.xls"_s);
    ExportGrid(nullptr, grid.view());
    QCOMPARE(Messages::lastText(), u"导出成功至 "_s + path);
    const Sheet s = readXls(path);
    QCOMPARE(s.cells.at(0), (QStringList{"项目", "11-01", "实际时间  (分钟)", "金额(元)", "金额元", "累计金额", "是否赠送项目"}));
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 7; ++c) {
            const QString screen = gridCellText(grid.view()->model(), r - 1, c);
            const QString cell = s.cells.at(r).at(c);
            if (isNumberCell(s.types.at(r).at(c)))
                QVERIFY2(XlsSheet::shownAs(cell.toDouble(), s.format(r, c)) == screen,
                         qPrintable(u"%1/%2: %3 in %4 beside %5"_s.arg(r).arg(c).arg(cell, s.format(r, c), screen)));
            else
                QCOMPARE(cell, screen);
        }
    QCOMPARE(s.cells.at(1).at(1), u"4514.5"_s);
    QCOMPARE(s.format(1, 1), u"0.00"_s);
    QCOMPARE(s.format(2, 5), u"#,##0.00"_s);
    QCOMPARE(s.format(1, 2), u"0"_s);
    QVERIFY(isNumberCell(s.types.at(1).at(1)) && isNumberCell(s.types.at(2).at(1)));
    QCOMPARE(s.cells.at(1).at(4), u"2025-11-01 08:00"_s);
    QCOMPARE(s.types.at(3).at(1), FREEXL_CELL_NULL);
    // a tick, never its stored 1 or 0
    QCOMPARE((QStringList{s.cells.at(1).at(6), s.cells.at(2).at(6)}), (QStringList{u"√"_s, QString()}));
    const QString csv = chooseFile(u"month.csv"_s);
    ExportGrid(nullptr, grid.view());
    QCOMPARE((QStringList{readCsv(csv).at(1).at(6), readCsv(csv).at(2).at(6)}), (QStringList{u"√"_s, QString()}));
    // and the grid's print, a window's number format for its figures or not
    for (const QString &format : {QString(), u"0.00"_s})
        QCOMPARE((QStringList{gridPrintText(grid.view()->model(), 0, 6, format), gridPrintText(grid.view()->model(), 1, 6, format)}),
                 (QStringList{u"√"_s, QString()}));
}

void TstExport::leadingNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("blanks inside") << " 1 2 3abc" << 123.0;
    QTest::newRow("negative") << "-4" << -4.0;
    QTest::newRow("not a number") << "abc" << 0.0;
    QTest::newRow("exponent") << "1e3x" << 1000.0;
}

void TstExport::leadingNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(TextUtil::leadingNumber(text), number);
}

void TstExport::xlsRoundTrip()
{
    const QString path = chooseFile(u"out.XLS"_s);
    m_rs.moveLast();
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(m_rs.absolutePosition(), 3);   // the grid's current row did not move
    QCOMPARE(Messages::lastText(), u"导出成功至 "_s + path);

    const Sheet s = readXls(path);
    QCOMPARE(s.sheets, 1);
    QCOMPARE(s.name, u"Sheet1"_s);
    QCOMPARE(s.rows, 4u);
    QCOMPARE(s.cols, (unsigned short)8);
    QCOMPARE(s.cells.at(0), (QStringList{"编号", "姓名 (全称)", "金额", "数量", "比率", "标志", "类别", "E-Mail"}));
    // numbers: ID, money, int; numeric and bit are texts; the translated column exports shown texts
    QCOMPARE(s.cells.at(1), (QStringList{"1", "张三, \"老\"张", "12.5", "3", "1.25", "1", "会员", "row1"}));
    for (int c : {0, 2, 3})
        QVERIFY2(isNumberCell(s.types.at(1).at(c)), qPrintable(QString::number(c)));
    for (int c : {1, 4, 5, 6, 7})
        QCOMPARE(s.types.at(1).at(c), FREEXL_CELL_SST_TEXT);
    // the 255-byte cut at a character boundary
    QCOMPARE(s.cells.at(2).at(1), m_longText.left(128));
    QCOMPARE(gbkLen(s.cells.at(2).at(1)), 255);
    QCOMPARE(s.cells.at(3).at(1), u"x"_s + QString(127, QChar(0x674E)));
    QCOMPARE(s.cells.at(2).at(2), u"0.1"_s);
    // null money gives an empty cell
    QCOMPARE(s.types.at(3).at(2), FREEXL_CELL_NULL);
    QCOMPARE(s.cells.at(3).at(3), u"-4"_s);
}

void TstExport::xlsFilteredAndLarge()
{
    // a filtered grid exports only the rows that pass
    m_rs.setFilter(u"Kind = 'A'"_s);
    const QString path = chooseFile(u"f.xls"_s);
    ExportGrid(nullptr, m_view.get());
    Sheet s = readXls(path);
    QCOMPARE(s.rows, 3u);
    QCOMPARE(s.cells.at(2).at(0), u"3"_s);

    // more rows than a 16-bit count holds still fit an Excel 97-2003 sheet
    m_rs = Recordset();
    m_model.reset();
    m_view.reset();
    {
        Transaction t;
        for (int i = 4; i <= 40003; ++i)
            DBConn().exec(u"insert into ExpT(ID, Name, Amount, Kind) values (?,?,?,'B')"_s,
                          {i, u"名字%1"_s.arg(i % 500), i * 0.5});
        t.commit();
    }
    m_rs = DBConn().query(u"select ID, Name, Amount from ExpT order by ID"_s);
    GridFixture model(&m_rs, {{u"编号"_s, u"ID"_s, {}, {}},
                              {u"姓名"_s, u"Name"_s, {}, {}},
                              {u"金额"_s, u"Amount"_s, {}, {}}});
    QTableView view;
    view.setModel(&model);
    const QString big = chooseFile(u"big.xls"_s);
    ExportGrid(nullptr, &view);
    QCOMPARE(Messages::lastText(), u"导出成功至 "_s + big);
    s = readXls(big);
    QCOMPARE(s.rows, 40004u);
    QCOMPARE(s.cells.at(40003), (QStringList{"40003", "名字3", "20001.5"}));
}

void TstExport::delimitedQuotesRoundTrip()
{
    const QString path = chooseFile(u"out.csv"_s);
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), u"导出成功至 "_s + path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(f.readAll());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), (QStringList{"编号", "姓名 (全称)", "金额", "数量", "比率", "标志", "类别", "E-Mail"}));
    QCOMPARE(rows.at(1), (QStringList{"1", "张三, \"老\"张", "12.50", "3", "1.25", "1", "会员", "row1"}));
    QCOMPARE(rows.at(2).at(1), m_longText);   // the delimited export does not cut

    // a hidden column holding a line break is not written; a visible one is quoted
    m_view->setColumnHidden(7, false);
    m_view->setColumnHidden(8, true);
    const QString txt = chooseFile(u"out.txt"_s);
    ExportGrid(nullptr, m_view.get());
    QFile t(txt);
    QVERIFY(t.open(QIODevice::ReadOnly));
    const QList<QStringList> rows2 = parseCsv(t.readAll());
    QCOMPARE(rows2.at(3).last(), u"line1\nline2"_s);
    QCOMPARE(rows2.at(0).size(), 8);
}

void TstExport::fileChoiceAndOverwrite()
{
    // cancelled: nothing written, nothing shown
    m_answer.clear();
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(m_dialogs, 1);
    QVERIFY(Messages::shown().isEmpty());

    // an existing file and No: untouched
    const QString path = chooseFile(u"old.xls"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Messages::script({Messages::AnsNo});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"文件已存在,是否要覆盖？"_s);
    QCOMPARE(Messages::shown().at(0).title, u"导出"_s);
    QCOMPARE(Messages::shown().at(0).icon, Messages::Question);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    f.close();

    // Yes: replaced by the workbook
    Messages::clear();
    Messages::script({Messages::AnsYes});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), u"导出成功至 "_s + path);
    QCOMPARE(readXls(path).rows, 4u);

    // a failing write keeps the old file and reports the error
    const QString dirPath = chooseFile(u"adir.csv"_s);
    QVERIFY(QDir().mkpath(dirPath));
    Messages::clear();
    Messages::script({Messages::AnsYes});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).icon, Messages::Critical);
    QVERIFY(Messages::shown().at(1).text.startsWith(u"出错:\n"_s));
    QVERIFY(QFileInfo(dirPath).isDir());
}

void TstExport::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    // under 16 KB the whole file sat in the write buffer until the final flush
    QTest::newRow("small xls") << "full.xls" << 0;
    QTest::newRow("small csv") << "full.csv" << 40;
    QTest::newRow("large xls") << "full.xls" << 600;
    QTest::newRow("large csv") << "full.csv" << 600;
}

void TstExport::fullDiskKeepsOldFile()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    for (int k = 0; k < rows; ++k)
        DBConn().exec(u"insert into ExpT (ID,Name,Amount) values (?,?,?)"_s,
                      {100 + k, u"row %1 张三"_s.arg(k), k});
    m_rs.requery();
    const QString path = chooseFile(name);
    const QByteArray old(600, 'o');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    Messages::script({Messages::AnsYes});
    {
        const FileSizeLimit disk(1024);
        ExportGrid(nullptr, m_view.get());
    }
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).icon, Messages::Critical);
    QCOMPARE(Messages::shown().at(1).text,
             u"出错:\n不能写入文件 %1：磁盘已满，原有的文件未改动。"_s.arg(QDir::toNativeSeparators(path)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(m_db->dir()).entryList({u"full*"_s}, QDir::Files), QStringList{name});
}

void TstExport::noRecords()
{
    const QString path = chooseFile(u"none.xls"_s);
    // a grid without a recordset, and an empty one
    GridFixture noSource(nullptr, {{u"编号"_s, u"ID"_s, {}, {}}});
    QTableView v;
    v.setModel(&noSource);
    ExportGrid(nullptr, &v);
    QCOMPARE(Messages::lastText(), u"没有记录！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);

    Messages::clear();
    m_rs.setFilter(u"Kind = 'Z'"_s);
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), u"没有记录！"_s);
    QCOMPARE(Messages::shown().last().title, u"导出"_s);
    QVERIFY(!QFile::exists(path));
}

void TstExport::gridPrintPreview()
{
    {
        Transaction t;
        for (int i = 4; i <= 120; ++i)
            DBConn().exec(u"insert into ExpT(ID, Name, Kind) values (?,?,'A')"_s, {i, u"名字%1"_s.arg(i)});
        t.commit();
    }
    m_rs.requery();
    m_model = std::make_unique<GridFixture>(&m_rs, QList<GridFixture::Col>{
        {u"编号"_s, u"ID"_s, {}, {}}, {u"姓名"_s, u"Name"_s, {}, {}},
        {u"类别"_s, u"Kind"_s, {}, {{u"A"_s, u"会员"_s}}}});
    m_view->setModel(m_model.get());
    m_view->setColumnHidden(1, true);

    GridPrintSettings s;
    s.header = u"会员列表"_s;
    QList<PrintPage> pages;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &) { pages = p; });
    GridPrintPreview(nullptr, m_view.get(), s);
    setGridPreviewHook({});
    QVERIFY(pages.size() >= 2);
    int rowsPrinted = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const QList<PrintText> &t = pages.at(i).texts;
        // the title first (bold, centred), the headings of the visible columns, the footer in the centre last
        QCOMPARE(t.first().text, u"会员列表"_s);
        QVERIFY(t.first().font.bold() && (t.first().align & Qt::AlignHCenter));
        QCOMPARE(t.at(1).text, u"编号"_s);
        QCOMPARE(t.at(2).text, u"类别"_s);
        QCOMPARE(t.last().text, u"第 %1 页 共 %2 页"_s.arg(i + 1).arg(pages.size()));
        QVERIFY(t.last().align & Qt::AlignHCenter);
        QVERIFY(t.last().rect.top() > t.at(t.size() - 2).rect.bottom() - 0.01);
        rowsPrinted += (t.size() - 4) / 2;
        for (const PrintText &x : t)
            QVERIFY(!x.text.startsWith(u"名字"_s));
    }
    QCOMPARE(rowsPrinted, 120);

    const QString pdf = QDir(m_db->dir()).filePath(u"grid.pdf"_s);
    gridToPdf(m_view.get(), s, pdf);
    QProcess p;
    p.start(u"pdftotext"_s, {pdf, u"-"_s});
    QVERIFY(p.waitForFinished(NeverEnds::ms()));
    // the CJK font maps 页 to its radical form
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC)
                             .remove(QRegularExpression(u"\\s"_s)).replace(u'⻚', u'页');
    QVERIFY2(text.contains(u"第1页共%1页"_s.arg(pages.size())), qPrintable(text.left(300)));
    QVERIFY(text.contains(u"第%1页共%1页"_s.arg(pages.size())));
}

// the grid's print ends with the footer line the grid shows; a row taller than a page runs on over
// the next pages, split between its lines, its row label repeated, nothing below a page's body
void TstExport::gridPrintEndsWithFooterAndContinuesTallRows()
{
    QStringList lines;
    for (int i = 1; i <= 90; ++i)
        lines << u"L%1"_s.arg(i);
    DBConn().exec(u"update ExpT set Memo=null, Name=? where ID=3"_s, {lines.join(u'\n')});
    DataGrid grid;
    grid.setColumns({GridColumn(u"编号"_s, u"ID"_s), GridColumn(u"姓名"_s, u"Name"_s), GridColumn(u"金额"_s, u"Amount"_s)});
    grid.setRecordset(DBConn().query(u"select ID,Name,Amount from ExpT order by ID"_s));
    grid.setFootersVisible(true);
    grid.setFooter(u"编号"_s, u"3笔"_s);
    grid.setFooter(u"金额"_s, u"12.60"_s);
    const GridPrint print = gridPrint(grid.view(), GridPrintSettings());
    const QStringList faults = PrintCheck::faults(PrintCheck::print(print.pages, print.layout(), QDir(m_db->dir()).filePath(u"f.pdf"_s)),
                                                  print.layout());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(print.pages.size() >= 3);
    QStringList printed;   // row 3's lines in the order printed
    for (qsizetype p = 0; p < print.pages.size(); ++p) {
        QStringList texts;
        for (const PrintText &t : print.pages.at(p).texts) {
            texts << t.text;
            if (t.text.startsWith(u"L"_s))
                printed << t.text.split(u'\n');
        }
        if (p > 0)
            QVERIFY2(texts.contains(u"3"_s), qPrintable(texts.join(u' ')));   // the row's label again
    }
    QCOMPARE(printed, lines);
    // the footer's line last, under its columns, after the last row
    const QList<PrintText> &last = print.pages.last().texts;
    QStringList footer;
    double rowsEnd = 0;
    for (const PrintText &t : last) {
        if (t.font.bold() && t.kind != PrintText::Heading && t.kind != PrintText::Other)
            footer << t.text;
        else if (t.kind == PrintText::Value || t.kind == PrintText::RowLabel)
            rowsEnd = std::max(rowsEnd, t.rect.bottom());
    }
    const QString sum = grid.column(u"金额"_s).footerText;   // as the screen shows it
    QVERIFY(sum.startsWith(u"12.6"_s));
    QCOMPARE(footer, (QStringList{u"合计 3笔"_s, QString(), sum}));   // the totals line says what it is
    for (const PrintText &t : last)
        if (t.text == sum)
            QVERIFY(t.rect.top() >= rowsEnd - 0.01);
}

// the totals line holds the footer's figures led once by what it totals: not the screen's record
// counter, nor a label of the total in a column of its own after the lead "合计"
void TstExport::gridPrintTotalsHoldFigures_data()
{
    QTest::addColumn<QStringList>("footers");   // 编号, 姓名, 金额 as the screen shows them
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("record counter") << QStringList{u"记录: 1/155"_s, QString(), u"12.60"_s}
                                    << QStringList{u"合计"_s, QString(), u"12.60"_s};
    QTest::newRow("label of its own") << QStringList{QString(), u"合计数："_s, u"12.60"_s}
                                      << QStringList{u"合计数："_s, QString(), u"12.60"_s};
    QTest::newRow("label of what it adds") << QStringList{u"记录: 3/3"_s, u"项目合计"_s, u"12.60"_s}
                                           << QStringList{u"项目合计"_s, QString(), u"12.60"_s};
    QTest::newRow("led already") << QStringList{u"合计："_s, QString(), u"12.60"_s} << QStringList{u"合计："_s, QString(), u"12.60"_s};
    QTest::newRow("figures with unit and label") << QStringList{u"3笔"_s, u"手牌总数: 32"_s, u"-4"_s}
                                                 << QStringList{u"合计 3笔"_s, u"手牌总数: 32"_s, u"-4.00"_s};
    QTest::newRow("counter alone") << QStringList{u"记录: 0/0"_s, QString(), QString()} << QStringList();
}

void TstExport::gridPrintTotalsHoldFigures()
{
    QFETCH(QStringList, footers);
    QFETCH(QStringList, printed);
    DataGrid grid;
    grid.setColumns({GridColumn(u"编号"_s, u"ID"_s), GridColumn(u"姓名"_s, u"Name"_s), GridColumn(u"金额"_s, u"Amount"_s)});
    grid.setRecordset(DBConn().query(u"select ID,Name,Amount from ExpT order by ID"_s));
    grid.setFootersVisible(true);
    for (int i = 0; i < 3; ++i)
        grid.setFooter(grid.model()->columns().at(i).caption, footers.at(i));
    const GridPrint print = gridPrint(grid.view(), GridPrintSettings());
    QStringList line;
    for (const PrintText &t : print.pages.last().texts)
        if (t.font.bold() && (t.kind == PrintText::Value || t.kind == PrintText::RowLabel))
            line << t.text;
    QCOMPARE(line, printed);
    QVERIFY2(PrintCheck::totalsLineFaults(print.pages).isEmpty(), qPrintable(PrintCheck::totalsLineFaults(print.pages).join(u'\n')));
}

void TstExport::gridPrintKeepsValuesWhole_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("across");
    // a narrow table keeps the portrait page asked for
    QTest::newRow("narrow") << 3 << u"12.50"_s << u"金额"_s << int(QPageLayout::Portrait) << 1;
    // long times and long headings: landscape, headings in two lines
    QTest::newRow("wide") << 7 << u"2026-12-14 01:15:00"_s << u"一个钟指导价格"_s << int(QPageLayout::Landscape) << 1;
    // a month of day figures: pages across, the row labels on each
    QTest::newRow("month") << 33 << u"4954.00"_s << u"12月15日"_s << int(QPageLayout::Landscape) << 2;
    // a note wider than half a landscape page: free text, broken between words and beside Chinese characters
    QTest::newRow("long note") << 2
                               << u"客人要求加钟两次并更换房间，会员卡 13910527246 挂失后补办新卡，余额 1,050,209.82 转入新卡"_s.repeated(3)
                               << u"备注"_s << int(QPageLayout::Portrait) << 1;
}

// every value and heading printed whole, whatever the table's width
void TstExport::gridPrintKeepsValuesWhole()
{
    QFETCH(int, columns);
    QFETCH(QString, value);
    QFETCH(QString, heading);
    QFETCH(int, orientation);
    QFETCH(int, across);
    QStandardItemModel model(3, columns);
    for (int c = 0; c < columns; ++c) {
        model.setHeaderData(c, Qt::Horizontal, c == 0 ? u"项目"_s : heading + QString::number(c));
        for (int r = 0; r < 3; ++r)
            model.setItem(r, c, new QStandardItem(c == 0 ? u"项目名称%1"_s.arg(r) : value));
    }
    QTableView view;
    view.setModel(&model);
    for (int c = 0; c < columns; ++c)
        view.setColumnWidth(c, 30);   // a narrow screen column never narrows the print

    GridPrintSettings s;
    s.header = u"营业情况月报表"_s;
    s.orientation = QPageLayout::Portrait;
    QList<PrintPage> pages;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &) { pages = p; });
    GridPrintPreview(nullptr, &view, s);
    setGridPreviewHook({});
    const QPageLayout layout = gridPrint(&view, s).layout();
    QCOMPARE(int(layout.orientation()), orientation);
    QCOMPARE(int(pages.size()), across);

    const QString pdf = QDir(m_db->dir()).filePath(u"wide.pdf"_s);
    const QList<PrintCheck::Drawn> drawn = PrintCheck::print(pages, layout, pdf);
    const QStringList faults = PrintCheck::faults(drawn, layout);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QMultiHash<QString, int> printed;
    int whole = 0;
    for (const PrintCheck::Drawn &d : drawn) {
        printed.insert(QString(d.text.text).remove(u'\n'), d.page);
        whole += PrintCheck::printedWhole(value, d.text.text, true) ? 1 : 0;
    }
    for (int c = 0; c < columns; ++c)
        QVERIFY2(printed.contains(c == 0 ? u"项目"_s : heading + QString::number(c)), qPrintable(QString::number(c)));
    QCOMPARE(whole, 3 * (columns - 1));
    // the row labels head every page across; the footer numbers the pages of all
    for (int p = 1; p <= across; ++p) {
        QVERIFY(printed.values(u"项目名称2"_s).contains(p));
        QCOMPARE(pages.at(p - 1).texts.last().text, u"第 %1 页 共 %2 页"_s.arg(p).arg(across));
    }
}

// a grid's print is headed by its window's caption and the period of its query, its totals line
// starts with "合计", its pages are numbered in one form; a window whose query was set in a dialog
// names the conditions it set
void TstExport::gridPrintNamesWhatItCovers()
{
    FunctionWindow w(u"查询结帐撤消单据"_s);
    auto *from = new DateTimeBox(QDateTime(QDate(2025, 11, 1), QTime(8, 0)));
    auto *to = new DateTimeBox(QDateTime(QDate(2025, 12, 1), QTime(7, 59, 59)));
    w.addQueryRange(u"结帐时间"_s, from, to);
    DataGrid *grid = w.addGrid();
    grid->setColumns({GridColumn(u"编号"_s, u"ID"_s), GridColumn(u"金额"_s, u"Amount"_s)});
    grid->setRecordset(DBConn().query(u"select ID,Amount from ExpT order by ID"_s));
    grid->setFootersVisible(true);
    grid->setFooter(u"金额"_s, u"12.60"_s);
    w.show();
    auto header = [&] {
        QStringList texts;
        const GridPrint print = gridPrint(grid->view(), GridPrintSettings());
        for (const PrintText &t : print.pages.first().texts)
            if (t.kind == PrintText::Other)
                texts << t.text;
        for (const PrintText &t : print.pages.first().texts)
            if (t.font.bold() && t.kind == PrintText::RowLabel)
                texts << t.text;
        return texts;
    };
    QCOMPARE(header(), (QStringList{u"查询结帐撤消单据"_s, u"结帐时间：%1至%2"_s.arg(from->text(), to->text()),
                                    u"第 1 页 共 1 页"_s, u"合计"_s}));
    QVERIFY(from->text().startsWith(u"2025-11-01"_s));
    // the period the caption names is not named again
    w.setWindowTitle(u"结帐情况 2025-11-01 08:00:00至2025-12-01 07:59:59"_s);
    QCOMPARE(header().mid(0, 2), (QStringList{u"结帐情况 2025-11-01 08:00:00至2025-12-01 07:59:59"_s, u"第 1 页 共 1 页"_s}));
    w.setWindowTitle(u"查询结帐撤消单据"_s);
    setPrintConditions(&w, u"手牌：A01"_s);
    QCOMPARE(header().mid(0, 2), (QStringList{u"查询结帐撤消单据"_s, u"手牌：A01"_s}));
    // a header that names its period itself keeps it, under the window's caption
    GridPrintSettings own;
    own.header = u"离开时间：2025-11-01 至 2025-11-30"_s;
    setPrintConditions(&w, QString());
    const GridPrint print = gridPrint(grid->view(), own);
    QCOMPARE(print.pages.first().texts.at(0).text, u"查询结帐撤消单据"_s);
    QCOMPARE(print.pages.first().texts.at(1).text, u"离开时间：2025-11-01 至 2025-11-30"_s);
    // boxes to the minute name their whole minutes, in the one form of a date-time
    for (DateTimeBox *b : {from, to})
        b->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    to->setDateTime(QDateTime(QDate(2025, 12, 1), QTime(7, 59)));
    QCOMPARE(header().at(1), u"结帐时间：2025-11-01 08:00:00至2025-12-01 07:59:59"_s);
}

// a grid's page across shows only the rows that carry a figure in its columns, and the totals line
void TstExport::gridPageAcrossShowsRowsWithFigures()
{
    QStandardItemModel model(20, 34);
    for (int c = 0; c < 34; ++c) {
        model.setHeaderData(c, Qt::Horizontal, c == 0 ? u"项目"_s : u"12月%1日"_s.arg(c));
        for (int r = 0; r < 20; ++r)
            model.setItem(r, c, new QStandardItem(c == 0 ? u"项目名称%1"_s.arg(r) : c < 12 || r % 10 == 0 ? u"4954.00"_s : QString()));
    }
    QTableView view;
    view.setModel(&model);
    const GridPrint print = gridPrint(&view, GridPrintSettings());
    QCOMPARE(print.pages.size(), 2);
    QStringList labels;
    for (const PrintText &t : print.pages.at(1).texts)
        if (t.kind == PrintText::RowLabel)
            labels << t.text;
    QCOMPARE(labels, (QStringList{u"项目名称0"_s, u"项目名称10"_s}));
    QVERIFY(PrintCheck::formFaults(print.pages).isEmpty());
    QCOMPARE(print.pages.at(1).texts.last().text, u"第 2 页 共 2 页"_s);
}

// the order lines' list over a month: wider than a landscape page in the body's font, it takes a smaller
// font and prints every column on each page, every value whole
void TstExport::gridPrintFitsThePageWidth()
{
    const QStringList captions{u"状态"_s, u"单号"_s, u"手牌号"_s, u"房间号"_s, u"技师号"_s, u"项目"_s, u"数量"_s, u"类别"_s,
                               u"开始时间"_s, u"结束时间"_s, u"提前下钟时间"_s, u"减钟备注"_s, u"备注"_s, u"原开单手牌"_s,
                               u"原开单房间"_s, u"开单人"_s, u"首开单时间"_s, u"操作时间"_s};
    const QStringList row{u"下钟结帐"_s, u"2511150123"_s, u"A1234"_s, u"V808"_s, u"1024"_s, u"泰式精油按摩"_s, u"1.5"_s,
                          u"点钟"_s, u"2025-11-15 21:03:27"_s, u"2025-11-15 22:33:27"_s, u"-12"_s, u"客人提前离开"_s,
                          u"转房"_s, u"A1230"_s, u"V806"_s, u"收银员甲"_s, u"2025-11-15 21:01:05"_s, u"2025-11-15 22:40:12"_s};
    QStandardItemModel model(60, int(captions.size()));
    for (int c = 0; c < captions.size(); ++c) {
        model.setHeaderData(c, Qt::Horizontal, captions.at(c));
        for (int r = 0; r < 60; ++r)
            model.setItem(r, c, new QStandardItem(row.at(c)));
    }
    QTableView view;
    view.setModel(&model);
    const GridPrint print = gridPrint(&view, GridPrintSettings());
    for (const PrintPage &p : print.pages) {
        QStringList headings;
        for (const PrintText &t : p.texts)
            if (t.kind == PrintText::Heading)
                headings << QString(t.text).remove(u'\n');
        QCOMPARE(headings, captions);
    }
    const QStringList faults = PrintCheck::faults(PrintCheck::print(print.pages, print.layout(), QDir(m_db->dir()).filePath(u"wide.pdf"_s)),
                                                  print.layout());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(print.layout().orientation(), QPageLayout::Landscape);
}

// a list too wide for a landscape page in the least font spreads over pages across, each repeating the
// leading columns that tell its rows apart (the period of a month sheet's rows and the name)
void TstExport::gridPageAcrossRepeatsTheRowsKey()
{
    QStandardItemModel model(12, 36);
    for (int c = 0; c < 36; ++c) {
        model.setHeaderData(c, Qt::Horizontal, c == 0 ? u"开始日期"_s : c == 1 ? u"结束日期"_s : c == 2 ? u"员工姓名"_s : u"%1日"_s.arg(c - 2));
        for (int r = 0; r < 12; ++r)
            model.setItem(r, c, new QStandardItem(c == 0 ? u"2025-11-01"_s : c == 1 ? u"2025-11-30"_s : c == 2 ? u"员工%1"_s.arg(r)
                                                                                                            : u"病假 120.00"_s));
    }
    QTableView view;
    view.setModel(&model);
    const GridPrint print = gridPrint(&view, GridPrintSettings());
    QVERIFY(print.pages.size() > 1);
    const QStringList key{u"开始日期"_s, u"结束日期"_s, u"员工姓名"_s};
    const QStringList faults = PrintCheck::keylessPages(print.pages, key);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    for (const PrintPage &p : print.pages) {
        QStringList names;
        for (const PrintText &t : p.texts)
            if (t.kind == PrintText::RowLabel && t.text.startsWith(u"员工"_s))
                names << t.text;
        QCOMPARE(names.size(), 12);
    }
}

QB_TEST_MAIN(TstExport)
#include "tst_export.moc"

using namespace Qt::StringLiterals;
