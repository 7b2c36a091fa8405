#include "main/TestMain.h"
#include "core/report/PagePreview.h"

#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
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
};

// a long report shows its first page without drawing the others; keys and mouse move through it
void TstPagePreview::drawsOnlyThePagesShown()
{
    PagePreview dlg(numberedPages(300), printLayout(QPageLayout::Portrait, 36));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pagesDrawn(), QSet<int>{1}, 30000);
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
    QTRY_VERIFY_WITH_TIMEOUT(dlg.pagesDrawn().contains(150), 30000);
    QVERIFY(dlg.pagesDrawn().size() <= 4);

    // a page number past the end stays on the last page
    dlg.showPage(999);
    QCOMPARE(dlg.currentPage(), 300);
}

void TstPagePreview::everyControlNamed()
{
    PagePreview dlg(numberedPages(2), printLayout(QPageLayout::Landscape, 36));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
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
    QVERIFY(text.waitForFinished(30000));
    // the CJK font maps 页 to its radical form
    const QString out = QString::fromUtf8(text.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC)
                            .remove(QRegularExpression(u"\\s"_s))
                            .replace(u'⻚', u'页');
    QVERIFY2(out.contains(u"第2页共5页"_s) && out.contains(u"第3页共5页"_s), qPrintable(out));
    QVERIFY(!out.contains(u"第1页"_s) && !out.contains(u"第4页"_s));
}

QB_TEST_MAIN(TstPagePreview)
#include "tst_pagepreview.moc"
