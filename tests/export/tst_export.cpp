#include "main/TestMain.h"
#include "GridFixture.h"
#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/data/TextUtil.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "support/FileSizeLimit.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTableView>
#include <QtTest>
#include <freexl.h>

namespace {

// one sheet read back with libfreexl: its name and cells as texts ("<n>" marks a number, "" an empty cell)
struct Sheet {
    QString name;
    int sheets = 0;
    unsigned rows = 0;
    unsigned short cols = 0;
    QList<QStringList> cells;
    QList<QList<int>> types;
};

Sheet readXls(const QString &path)
{
    Sheet s;
    const void *h = nullptr;
    if (freexl_open(path.toLocal8Bit().constData(), &h) != FREEXL_OK)
        return s;
    unsigned count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    s.sheets = int(count);
    const char *name = nullptr;
    freexl_get_worksheet_name(h, 0, &name);
    s.name = QString::fromUtf8(name);
    freexl_select_active_worksheet(h, 0);
    freexl_worksheet_dimensions(h, &s.rows, &s.cols);
    for (unsigned r = 0; r < s.rows; ++r) {
        QStringList row;
        QList<int> types;
        for (unsigned short c = 0; c < s.cols; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(h, r, c, &v);
            types << v.type;
            switch (v.type) {
            case FREEXL_CELL_INT: row << QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: row << QString::number(v.value.double_value, 'g', 15); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(v.value.text_value); break;
            default: row << QString();
            }
        }
        s.cells << row;
        s.types << types;
    }
    freexl_close(h);
    return s;
}

bool isNumberCell(int type) { return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE; }

int gbkLen(const QString &s)
{
    QStringEncoder e("GBK");
    const QByteArray b = e.encode(s);
    return int(b.size());
}

QList<QStringList> parseCsv(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    const QString t = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < t.size() && t.at(i + 1) == u'"') { cur += u'"'; ++i; }
            else if (c == u'"') quoted = false;
            else cur += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cur; cur.clear();
        } else if (c == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n') {
            row << cur; cur.clear(); rows << row; row.clear(); ++i;
        } else {
            cur += c;
        }
    }
    return rows;
}

} // namespace

class TstExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sheetNames_data();
    void sheetNames();
    void leadingNumbers_data();
    void leadingNumbers();
    void xlsRoundTrip();
    void xlsFilteredAndLarge();
    void delimitedQuotesRoundTrip();
    void fileChoiceAndOverwrite();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void noRecords();
    void duplicateSheetNamesFail();
    void gridPrintPreview();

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
        if (r.title != QStringLiteral("导出文件") || !r.save || r.defaultExt != QLatin1String("xls")
            || r.filter != QStringLiteral("Excel 文件(*.xls);;csv 文件(*.csv);;所有文件 (*.*)"))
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
    DBConn().exec(QStringLiteral("CREATE TABLE ExpT (ID INTEGER PRIMARY KEY, Name varchar(500), Amount money, Qty int, "
                                 "Rate numeric(18,2), Flag bit, Kind varchar(2), Memo varchar(20))"));
    // 127 Chinese characters (254 bytes) and then "ab": the cut keeps "a" (255 bytes)
    m_longText = QString(127, QChar(0x5F20)) + QStringLiteral("ab");
    const QString cutChinese = QStringLiteral("x") + QString(130, QChar(0x674E));   // 1 + 260 bytes
    const QVariantList rows[] = {
        {1, QStringLiteral("张三, \"老\"张"), 12.5, 3, 1.25, 1, QStringLiteral("A"), QStringLiteral("x")},
        {2, m_longText, 0.1, 0, 2.5, 0, QStringLiteral("B"), QVariant()},
        {3, cutChinese, QVariant(), -4, QVariant(), 1, QStringLiteral("A"), QStringLiteral("line1\nline2")},
    };
    for (const QVariantList &r : rows)
        DBConn().exec(QStringLiteral("insert into ExpT values (?,?,?,?,?,?,?,?)"), r);
    m_rs = DBConn().query(QStringLiteral("select * from ExpT order by ID"));
    m_model = std::make_unique<GridFixture>(&m_rs, QList<GridFixture::Col>{
        {QStringLiteral("编号"), QStringLiteral("ID"), {}, {}},
        {QStringLiteral("姓名 (全称)"), QStringLiteral("Name"), {}, {}},
        {QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"), {}},
        {QStringLiteral("数量"), QStringLiteral("Qty"), {}, {}},
        {QStringLiteral("比率"), QStringLiteral("Rate"), {}, {}},
        {QStringLiteral("标志"), QStringLiteral("Flag"), {}, {}},
        {QStringLiteral("类别"), QStringLiteral("Kind"), {}, {{QStringLiteral("A"), QStringLiteral("会员")}, {QStringLiteral("B"), QStringLiteral("散客")}}},
        {QStringLiteral("备注"), QStringLiteral("Memo"), {}, {}},
        {QStringLiteral("E-Mail"), QString(), {}, {}},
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

void TstExport::sheetNames_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks and brackets") << "实际时间  (分钟)" << "实际时间分钟";
    QTest::newRow("hyphen") << "E-Mail" << "EMail";
    QTest::newRow("only punctuation") << "()-/ ." << " ";
    QTest::newRow("full-width bracket kept") << "金额（元）" << "金额（元）";
    QTest::newRow("digits") << "M1/2" << "M12";
}

void TstExport::sheetNames()
{
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QCOMPARE(sheetColumnName(caption), name);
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
    const QString path = chooseFile(QStringLiteral("out.XLS"));
    m_rs.moveLast();
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(m_rs.absolutePosition(), 3);   // the grid's current row did not move
    QCOMPARE(Messages::lastText(), QStringLiteral("导出成功至 ") + path);

    const Sheet s = readXls(path);
    QCOMPARE(s.sheets, 1);
    QCOMPARE(s.name, QStringLiteral("Sheet1"));
    QCOMPARE(s.rows, 4u);
    QCOMPARE(s.cols, (unsigned short)8);
    QCOMPARE(s.cells.at(0), (QStringList{"编号", "姓名全称", "金额", "数量", "比率", "标志", "类别", "EMail"}));
    // numbers: ID, money, int; numeric and bit are texts; the translated column exports shown texts
    QCOMPARE(s.cells.at(1), (QStringList{"1", "张三, \"老\"张", "12.5", "3", "1.25", "1", "会员", "row1"}));
    for (int c : {0, 2, 3})
        QVERIFY2(isNumberCell(s.types.at(1).at(c)), qPrintable(QString::number(c)));
    for (int c : {1, 4, 5, 6, 7})
        QCOMPARE(s.types.at(1).at(c), FREEXL_CELL_SST_TEXT);
    // the 255-byte cut at a character boundary
    QCOMPARE(s.cells.at(2).at(1), m_longText.left(128));
    QCOMPARE(gbkLen(s.cells.at(2).at(1)), 255);
    QCOMPARE(s.cells.at(3).at(1), QStringLiteral("x") + QString(127, QChar(0x674E)));
    QCOMPARE(s.cells.at(2).at(2), QStringLiteral("0.1"));
    // null money gives an empty cell
    QCOMPARE(s.types.at(3).at(2), FREEXL_CELL_NULL);
    QCOMPARE(s.cells.at(3).at(3), QStringLiteral("-4"));
}

void TstExport::xlsFilteredAndLarge()
{
    // a filtered grid exports only the rows that pass
    m_rs.setFilter(QStringLiteral("Kind = 'A'"));
    const QString path = chooseFile(QStringLiteral("f.xls"));
    ExportGrid(nullptr, m_view.get());
    Sheet s = readXls(path);
    QCOMPARE(s.rows, 3u);
    QCOMPARE(s.cells.at(2).at(0), QStringLiteral("3"));

    // more rows than a 16-bit count holds still fit an Excel 97-2003 sheet
    m_rs = Recordset();
    m_model.reset();
    m_view.reset();
    {
        Transaction t;
        for (int i = 4; i <= 40003; ++i)
            DBConn().exec(QStringLiteral("insert into ExpT(ID, Name, Amount, Kind) values (?,?,?,'B')"),
                          {i, QStringLiteral("名字%1").arg(i % 500), i * 0.5});
        t.commit();
    }
    m_rs = DBConn().query(QStringLiteral("select ID, Name, Amount from ExpT order by ID"));
    GridFixture model(&m_rs, {{QStringLiteral("编号"), QStringLiteral("ID"), {}, {}},
                              {QStringLiteral("姓名"), QStringLiteral("Name"), {}, {}},
                              {QStringLiteral("金额"), QStringLiteral("Amount"), {}, {}}});
    QTableView view;
    view.setModel(&model);
    const QString big = chooseFile(QStringLiteral("big.xls"));
    ExportGrid(nullptr, &view);
    QCOMPARE(Messages::lastText(), QStringLiteral("导出成功至 ") + big);
    s = readXls(big);
    QCOMPARE(s.rows, 40004u);
    QCOMPARE(s.cells.at(40003), (QStringList{"40003", "名字3", "20001.5"}));
}

void TstExport::delimitedQuotesRoundTrip()
{
    const QString path = chooseFile(QStringLiteral("out.csv"));
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), QStringLiteral("导出成功至 ") + path);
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
    const QString txt = chooseFile(QStringLiteral("out.txt"));
    ExportGrid(nullptr, m_view.get());
    QFile t(txt);
    QVERIFY(t.open(QIODevice::ReadOnly));
    const QList<QStringList> rows2 = parseCsv(t.readAll());
    QCOMPARE(rows2.at(3).last(), QStringLiteral("line1\nline2"));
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
    const QString path = chooseFile(QStringLiteral("old.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Messages::script({Messages::AnsNo});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, QStringLiteral("文件已存在,是否要覆盖？"));
    QCOMPARE(Messages::shown().at(0).title, QStringLiteral("导出"));
    QCOMPARE(Messages::shown().at(0).icon, Messages::Question);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    f.close();

    // Yes: replaced by the workbook
    Messages::clear();
    Messages::script({Messages::AnsYes});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), QStringLiteral("导出成功至 ") + path);
    QCOMPARE(readXls(path).rows, 4u);

    // a failing write keeps the old file and reports the error
    const QString dirPath = chooseFile(QStringLiteral("adir.csv"));
    QVERIFY(QDir().mkpath(dirPath));
    Messages::clear();
    Messages::script({Messages::AnsYes});
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).icon, Messages::Critical);
    QVERIFY(Messages::shown().at(1).text.startsWith(QStringLiteral("出错:\n")));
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
        DBConn().exec(QStringLiteral("insert into ExpT (ID,Name,Amount) values (?,?,?)"),
                      {100 + k, QStringLiteral("row %1 张三").arg(k), k});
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
    QCOMPARE(Messages::shown().at(1).text, QStringLiteral("出错:\nFile too large"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(m_db->dir()).entryList({QStringLiteral("full*")}, QDir::Files), QStringList{name});
}

void TstExport::noRecords()
{
    const QString path = chooseFile(QStringLiteral("none.xls"));
    // a grid without a recordset, and an empty one
    GridFixture noSource(nullptr, {{QStringLiteral("编号"), QStringLiteral("ID"), {}, {}}});
    QTableView v;
    v.setModel(&noSource);
    ExportGrid(nullptr, &v);
    QCOMPARE(Messages::lastText(), QStringLiteral("没有记录！"));
    QCOMPARE(Messages::shown().last().icon, Messages::Information);

    Messages::clear();
    m_rs.setFilter(QStringLiteral("Kind = 'Z'"));
    ExportGrid(nullptr, m_view.get());
    QCOMPARE(Messages::lastText(), QStringLiteral("没有记录！"));
    QCOMPARE(Messages::shown().last().title, QStringLiteral("导出"));
    QVERIFY(!QFile::exists(path));
}

void TstExport::duplicateSheetNamesFail()
{
    GridFixture model(&m_rs, {{QStringLiteral("金额(元)"), QStringLiteral("Amount"), {}, {}},
                              {QStringLiteral("金额元"), QStringLiteral("Qty"), {}, {}}});
    QTableView v;
    v.setModel(&model);
    const QString path = chooseFile(QStringLiteral("dup.xls"));
    ExportGrid(nullptr, &v);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).icon, Messages::Critical);
    QVERIFY(Messages::shown().at(0).text.startsWith(QStringLiteral("出错:\n")));
    QVERIFY(!QFile::exists(path));
}

void TstExport::gridPrintPreview()
{
    {
        Transaction t;
        for (int i = 4; i <= 120; ++i)
            DBConn().exec(QStringLiteral("insert into ExpT(ID, Name, Kind) values (?,?,'A')"), {i, QStringLiteral("名字%1").arg(i)});
        t.commit();
    }
    m_rs.requery();
    m_model = std::make_unique<GridFixture>(&m_rs, QList<GridFixture::Col>{
        {QStringLiteral("编号"), QStringLiteral("ID"), {}, {}}, {QStringLiteral("姓名"), QStringLiteral("Name"), {}, {}},
        {QStringLiteral("类别"), QStringLiteral("Kind"), {}, {{QStringLiteral("A"), QStringLiteral("会员")}}}});
    m_view->setModel(m_model.get());
    m_view->setColumnHidden(1, true);

    GridPrintSettings s;
    s.header = QStringLiteral("会员列表");
    QList<PrintPage> pages;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &) { pages = p; });
    GridPrintPreview(nullptr, m_view.get(), s);
    setGridPreviewHook({});
    QVERIFY(pages.size() >= 2);
    int rowsPrinted = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const QList<PrintText> &t = pages.at(i).texts;
        // the italic header first, the headings of the visible columns, the footer in the centre last
        QCOMPARE(t.first().text, QStringLiteral("会员列表"));
        QVERIFY(t.first().font.italic());
        QCOMPARE(t.at(1).text, QStringLiteral("编号"));
        QCOMPARE(t.at(2).text, QStringLiteral("类别"));
        QCOMPARE(t.last().text, QStringLiteral("Page: %1").arg(i + 1));
        QVERIFY(t.last().align & Qt::AlignHCenter);
        QVERIFY(t.last().rect.top() > t.at(t.size() - 2).rect.bottom() - 0.01);
        rowsPrinted += (t.size() - 4) / 2;
        for (const PrintText &x : t)
            QVERIFY(!x.text.startsWith(QStringLiteral("名字")));
    }
    QCOMPARE(rowsPrinted, 120);

    const QString pdf = QDir(m_db->dir()).filePath(QStringLiteral("grid.pdf"));
    gridToPdf(m_view.get(), s, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains(QStringLiteral("Page: 1")));
    QVERIFY(text.contains(QStringLiteral("Page: %1").arg(pages.size())));
}

QB_TEST_MAIN(TstExport)
#include "tst_export.moc"
