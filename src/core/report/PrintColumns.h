#pragma once
#include <QFont>
#include <QList>
#include <QPageLayout>

// The one column layout of report templates and grid prints. A column is never narrower than what it
// needs: its widest value that may not wrap, its heading in at most two lines, the gap beside it, and
// a template's width. The columns take their widths, and the page's free width in proportion to their
// shares; they want their headings and their free texts whole on one line where the page has room
// (where it has room for some only, those that gain least by it). Columns too wide for the page turn
// it landscape; wider still they spread over pages across, the row-label columns repeated on each,
// and each page's columns take that page's free width.
struct PrintColumn {
    double least = 0;   // points: a template's width
    double need = 0;    // points: the widest value that may not wrap and the heading in two lines, gap included
    double want = 0;    // points: the same with the heading and the free text whole (at least need)
    double share = 0;   // the part of the page's free width it takes (a grid print's columns take none)
};

struct ColumnPlan {
    QPageLayout layout;        // the page asked for, turned landscape where the columns need it
    QList<double> widths;      // points, each column's, the gap included
    QList<QList<int>> bands;   // the columns of each page across (one band when they fit the page)
    bool spread() const { return bands.size() > 1; }
    // a column's left edge on its page across, -1 when the band does not show it
    double left(int band, int column) const;
    double bandWidth(int band) const;
};

// stubs (a pay slip's lines of headings and values): the page keeps its orientation, each column is as
// wide as its heading and values whole, no wider, and the lines after the first take the columns the
// page cannot hold across
ColumnPlan planColumns(const QList<PrintColumn> &columns, const QPageLayout &asked, int rowLabels, bool stubs = false);

// the room between two columns' texts: never less than half the font's size
double columnGap(const QFont &font);
