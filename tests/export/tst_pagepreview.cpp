#include "main/TestMain.h"
#include "core/report/PagePreview.h"
#include "core/data/ProgressReport.h"
#include "core/ui/Messages.h"
#include "support/FileSizeLimit.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QList<PrintPage> numberedPages(int count)
{
    QList<PrintPage> pages;
    for (int i = 1; i <= count; ++i) {
        PrintPage p;
        p.texts.append({QRectF(0, 0, 300, 20), u"第 %1 页 共 %2 页"_s.arg(i).arg(count), printFont(12)});
        p.lines.append(QLineF(0, 22, 300, 22));
        pages.append(p);
    }
    return pages;
}

QPushButton *button(QWidget *w, const QString &caption)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}
}

class TstPagePreview : public QObject {
    Q_OBJECT
private slots:
    void drawsOnlyThePagesShown();
    void everyControlNamed();
    void printsThePageRange();
    void writesAFileAsideShowingItsPages();
    void fullDiskKeepsTheOlderFile();
    void printTellsWhatItPrinted();
    void aTextDrawnAlikeEachTime_data();
    void aTextDrawnAlikeEachTime();
};

// a long report shows its first page without drawing the others; keys and mouse move through it
void TstPagePreview::drawsOnlyThePagesShown()
{
    PagePreview dlg(numberedPages(300), printLayout(QPageLayout::Portrait, 36));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, NeverEnds::ms()));
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pagesDrawn(), QSet<int>{1}, NeverEnds::ms());
    QVERIFY(!button(&dlg, u"上一页"_s)->isEnabled());

    QTest::keyClick(&dlg, Qt::Key_PageDown);
    QCOMPARE(dlg.currentPage(), 2);
    QTest::keyClick(&dlg, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(dlg.currentPage(), 300);
    QVERIFY(!button(&dlg, u"下一页"_s)->isEnabled());
    QTest::mouseClick(button(&dlg, u"首页"_s), Qt::LeftButton);
    QCOMPARE(dlg.currentPage(), 1);

    auto *box = dlg.findChild<QSpinBox *>();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u"150"_s);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dlg.currentPage(), 150);
    QTRY_VERIFY_WITH_TIMEOUT(dlg.pagesDrawn().contains(150), NeverEnds::ms());
    QVERIFY(dlg.pagesDrawn().size() <= 4);

    // a page number past the end stays on the last page
    dlg.showPage(999);
    QCOMPARE(dlg.currentPage(), 300);
}

void TstPagePreview::everyControlNamed()
{
    PagePreview dlg(numberedPages(2), printLayout(QPageLayout::Landscape, 36));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, NeverEnds::ms()));
    for (QWidget *w : dlg.findChildren<QWidget *>())
        if ((qobject_cast<QPushButton *>(w) || qobject_cast<QSpinBox *>(w) || qobject_cast<QComboBox *>(w)))
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
    // zoom chosen from the list: the page at its printed size
    auto *zoom = dlg.findChild<QComboBox *>();
    const int at = zoom->findText(u"100%"_s);
    QVERIFY(at > 0);
    zoom->setCurrentIndex(at);
    emit zoom->activated(at);
    QCOMPARE(dlg.zoom(), 1.0);
}

// the print dialog's page range reaches the printer: only those pages are printed
void TstPagePreview::printsThePageRange()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"range.pdf"_s);
    PagePreview dlg(numberedPages(5), printLayout(QPageLayout::Portrait, 36));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    dlg.printOn(&printer);
    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    QVERIFY(text.waitForFinished(NeverEnds::ms()));
    // the CJK font maps 页 to its radical form
    const QString out = QString::fromUtf8(text.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC)
                            .remove(QRegularExpression(u"\\s"_s))
                            .replace(u'⻚', u'页');
    QVERIFY2(out.contains(u"第2页共5页"_s) && out.contains(u"第3页共5页"_s), qPrintable(out));
    QVERIFY(!out.contains(u"第1页"_s) && !out.contains(u"第4页"_s));
}

namespace {
// a folder's files and their contents
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(QDir(folder).filePath(name));
        out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
}

// what a print shows of its progress, and what its folder holds at each page
struct PageSteps : ProgressReport {
    QString folder;
    int total = -1, done = 0;
    QList<QMap<QString, QByteArray>> seen;   // the folder at each page written
    bool stop = false;
    void begin(int t) override { total = t; }
    void step(int steps) override
    {
        done += steps;
        seen << filesOf(folder);
    }
    void end() override {}
    bool stopRequested() const override { return stop && done >= 2; }
};
}

// a print to a file counts its pages as it writes them into a file of its own that has no name in
// the folder: the older file stays as it was until the new one is whole, a user's file named like a
// file aside is left alone, and a print stopped (or killed) leaves nothing
void TstPagePreview::writesAFileAsideShowingItsPages()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"long.pdf"_s);
    const QMap<QString, QByteArray> before{{u"long.pdf"_s, "old"}, {u"long.pdf.part"_s, "mine"}};
    for (auto it = before.begin(); it != before.end(); ++it) {
        QFile f(dir.filePath(it.key()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PageSteps steps;
    steps.folder = dir.path();
    QVERIFY(paintPages(&printer, numberedPages(4), &steps));
    QCOMPARE(steps.total, 4);
    QCOMPARE(steps.done, 4);
    using Folder = QMap<QString, QByteArray>;
    QCOMPARE(steps.seen, QList<Folder>(4, before));
    QVERIFY(QFileInfo(pdf).size() > 100);
    QCOMPARE(filesOf(dir.path()).value(u"long.pdf.part"_s), QByteArray("mine"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(printer.outputFileName(), pdf);

    QFile::remove(pdf);
    PageSteps stopped;
    stopped.folder = dir.path();
    stopped.stop = true;
    QVERIFY(!paintPages(&printer, numberedPages(4), &stopped));
    const QMap<QString, QByteArray> mine{{u"long.pdf.part"_s, "mine"}};
    QCOMPARE(filesOf(dir.path()), mine);
}

void TstPagePreview::fullDiskKeepsTheOlderFile()
{
    Messages::setScripted(true);
    Messages::clear();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"c.pdf"_s);
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(2000, 'o'));
    }
    PagePreview dlg(numberedPages(300), printLayout(QPageLayout::Portrait, 36));
    dlg.setWindowTitle(u"设置房间"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    bool printed = true;
    {
        const FileSizeLimit disk(12 * 1024);
        printed = dlg.printShowingProgress(&printer);
    }
    QVERIFY(!printed);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"不能写入文件 %1：磁盘已满，原有的文件未改动。"_s.arg(pdf));
    QCOMPARE(Messages::shown().at(0).icon, Messages::Warning);
    const QMap<QString, QByteArray> older{{u"c.pdf"_s, QByteArray(2000, 'o')}};
    QCOMPARE(filesOf(dir.path()), older);
    Messages::setScripted(false);
}

// the operator's print shows "已打印 n 页，共 m 页" while it writes and says in the program's words what
// it printed where
void TstPagePreview::printTellsWhatItPrinted()
{
    Messages::setScripted(true);
    Messages::clear();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"done.pdf"_s);
    PagePreview dlg(numberedPages(3), printLayout(QPageLayout::Portrait, 36));
    dlg.setWindowTitle(u"结帐情况明细表"_s);
    dlg.show();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QStringList labels;   // the progress as the modal shows it
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
                labels << p->labelText();
    });
    watch.start(0);
    QVERIFY(dlg.printShowingProgress(&printer));
    watch.stop();
    QVERIFY(QFileInfo(pdf).size() > 100);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"报表已打印到文件 %1，共 3 页。"_s.arg(pdf));
    QCOMPARE(Messages::shown().at(0).title, u"结帐情况明细表"_s);
    static const QRegularExpression pages(u"^正在打印到文件 .*done.pdf\\n已打印 [0-3] 页，共 3 页$"_s);
    QVERIFY2(!labels.isEmpty() && pages.match(labels.first()).hasMatch(), qPrintable(labels.join(u" | "_s)));

    // a file that cannot be written: the program says so, nothing is left
    Messages::clear();
    printer.setOutputFileName(dir.filePath(u"no/such/folder/x.pdf"_s));
    QVERIFY(!dlg.printShowingProgress(&printer));
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"不能写入文件 %1：文件夹不存在。"_s.arg(dir.filePath(u"no/such/folder/x.pdf"_s)));
    Messages::setScripted(false);
}

void TstPagePreview::aTextDrawnAlikeEachTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::newRow("figure, right") << u"12,345.60"_s << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("Chinese and Latin, left") << u"合计 (A12)"_s << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("heading, centred") << u"营业情况月报表"_s << int(Qt::AlignHCenter | Qt::AlignBottom);
}

// a text met once, met again and met many times is drawn the same in the same place each time
void TstPagePreview::aTextDrawnAlikeEachTime()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    constexpr int Times = 4, RowH = 30, Scale = 3;
    PrintPage page;
    for (int i = 0; i < Times; ++i)
        page.texts.append({QRectF(10, i * RowH + 5, 180, 20), text, printFont(12), align});
    QImage image(200 * Scale, Times * RowH * Scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QList<QRectF> drawn;
    PagePainter::setTextHook([&](const PrintText &, const QRectF &ink) { drawn.append(ink); });
    {
        QPainter p(&image);
        PagePainter(&image).paint(p, page, Scale);
    }
    PagePainter::setTextHook({});
    QCOMPARE(drawn.size(), Times);
    const QImage first = image.copy(0, 0, image.width(), RowH * Scale);
    QImage blank(first.size(), first.format());
    blank.fill(Qt::white);
    QVERIFY(first != blank);   // something drawn to compare
    for (int i = 1; i < Times; ++i) {
        QCOMPARE(drawn.at(i).translated(0, -i * RowH), drawn.first());
        QVERIFY2(image.copy(0, i * RowH * Scale, image.width(), RowH * Scale) == first, qPrintable(u"time %1"_s.arg(i + 1)));
    }
}

QB_TEST_MAIN(TstPagePreview)
#include "tst_pagepreview.moc"
