#pragma once
// Prints laid-out pages to a PDF file through the print preview, as an operator's print goes, and
// lists what the texts drawn break: ink wider or taller than its box (cut or clipped), ink outside
// the printable area, two texts over each other or running into each other on a line, an elided text,
// a text of the body below its end (over the page's footer), a value in a column without a heading,
// and a page that shows no value but its row labels.
#include "core/report/PrintPages.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace PrintCheck {

struct Drawn {
    int page = 0;   // from 1
    PrintText text;
    QRectF ink;     // points from the printable area's top left
    double bodyBottom = 0;   // the page's
};
// prints the pages into the PDF file and answers every text drawn
QList<Drawn> print(const QList<PrintPage> &pages, const QPageLayout &layout, const QString &pdf);
// "page n: <what>" for every fault of the texts drawn
QStringList faults(const QList<Drawn> &drawn, const QPageLayout &layout);
// "page n: <what>" for what the pages print in the wrong form: a count (its heading names one) printed
// with decimals it does not have ("615.00", "805.50"), and a page whose row labels outnumber its
// figures (a page across that repeats its rows' labels for a few figures)
QStringList formFaults(const QList<PrintPage> &pages);
// "page n: <what>" for a total (合计, 小计, 汇总, 总计) that adds rows of several currencies at face value:
// its figure is the plain sum of the rows printed since the last total, one of which is in a foreign
// currency (its label, the row's first text of words, names one of `foreign`, the payment names in a
// currency other than the centre's) and another in other money, both with a figure; counts are left alone
QStringList mixedCurrencyTotals(const QList<PrintPage> &pages, const QStringList &foreign);
// whether a value printed as `printed` is whole: as it is (line breaks "\r\n" taken as "\n"), or,
// as free text, broken into lines only between its words and beside its Chinese characters
bool printedWhole(const QString &value, const QString &printed, bool freeText);

}
