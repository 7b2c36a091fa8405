#pragma once
// Prints laid-out pages to a PDF file through the print preview, as an operator's print goes, and
// lists what the texts drawn break: ink wider or taller than its box (cut or clipped), ink outside
// the printable area, two texts over each other or running into each other on a line, an elided text,
// a text of the body below its end (over the page's footer), a value in a column without a heading,
// and a page that shows no value but its row labels.
#include "core/report/PrintPages.h"

#include <QHash>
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
// a page's lines as they read: each line's texts left to right, joined by a blank
QStringList lines(const PrintPage &page);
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
// "page n: <what>" for money printed in two forms in one print: amounts of a thousand and more with two
// decimals, some with their thousands parted by "," ("3,137,653.45") and some without ("3187273.93");
// figures under a heading that names a count are left alone
QStringList moneyForms(const QList<PrintPage> &pages);
// "page n: <what>" for a totals line (a line of figures with a text naming 合计, 小计 or 总计) holding a
// text that is no figure or label (a record counter "记录: 1/155"), or naming 合计 more than once
// ("合计 合计：")
QStringList totalsLineFaults(const QList<PrintPage> &pages);
// "page n: <what>" for a total led by 合计 that adds rows of two kinds: its figure is the plain sum of
// the rows printed before it in its column, and among them are rows of a kind apart (a row or its
// group's heading names one of `apart`, the receipts' types) beside other rows, or rows under
// different column headings (sections of another sort of row), each with a figure
QStringList mixedKindTotals(const QList<PrintPage> &pages, const QStringList &apart);
// "page n: <what>" for a total that converts foreign money without saying so: rows in a foreign
// currency (`foreign`, as for mixedCurrencyTotals) printed since the last total, its figure other than
// their plain sum, and its label not naming the centre's money (本位币)
QStringList unnamedConversions(const QList<PrintPage> &pages, const QStringList &foreign);
// a column of a window's list that shows something other than what it holds: each stored code with the
// name the list shows for it, or a tick
struct ShownColumn {
    QString caption;
    QHash<QString, QString> names;   // stored code -> shown name
    bool tick = false;
};
// "page n: <what>" for a code printed under a heading that names such a column where its list shows a
// name in its place, or beside it ("101(金建娟)") and its row does not print the name, and a tick
// printed as its stored figure ("1", "0")
QStringList codesForNames(const QList<PrintPage> &pages, const QList<ShownColumn> &columns);
// "page n: <what>" for a page of a table that lacks the row's key: it shows values without the headings
// of the key's columns (`key`, the leading columns that tell the rows apart)
QStringList keylessPages(const QList<PrintPage> &pages, const QStringList &key);
// whether a value printed as `printed` is whole: as it is (line breaks "\r\n" taken as "\n"), or,
// as free text, broken into lines only between its words and beside its Chinese characters
bool printedWhole(const QString &value, const QString &printed, bool freeText);

}
