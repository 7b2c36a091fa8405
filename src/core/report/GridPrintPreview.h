#pragma once
#include "core/report/PrintPages.h"
#include "core/report/PrintSubject.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <functional>
#include "core/data/Literals.h"

class QAbstractItemModel;
class QTableView;
class QWidget;

// The grid's own print preview: the title and what the print covers (its window's period or
// conditions, PrintSubject), the column headings on every page, the rows as the grid shows them, the
// totals line led by "合计", and the page footer. The header's first part is the title (the window's
// caption when empty, or when it names a period: then it goes with the conditions); its further parts
// ("\t" before each) are conditions. In the footer "\t" moves to the next third of the line (left,
// centre, right) and "\p" stands for the page's number, "第 n 页 共 m 页" (put in a free third when the
// footer has none).
// The columns are laid out as a report template's are (planColumns): each as wide as its widest value
// and its heading (which may take two lines); a table wider than a portrait page prints landscape, one
// wider still in a smaller font (down to 7 points), and one wider still spreads over pages across,
// each repeating the row's key: the leading columns that tell the rows apart (at most three, at least
// rowLabelColumns). No value is ever cut.
// A row taller than a page's body runs on over the next pages, split between its lines, its row
// labels repeated; the last row is followed by the grid's footer line as the screen shows it.
struct GridPrintSettings {
    QString header;                                        // as a rule the grid's or the window's caption
    QString footer = u"\\tPage: \\p"_s;                 // the page's number in the centre
    PrintSubject subject;                                  // empty: the printed grid's window's
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QMarginsF margins = QMarginsF(24, 24, 24, 24);         // points
    int zoom = 100;                                        // percent
    bool maximized = true;
    int rowLabelColumns = 1;                               // the least of the key's columns (printed: the key's)
    QString numberFormat;                                  // numbers of columns without a format ("0.00": money)
};

// the pages and the settings they were laid out with (the orientation a wide table needs)
struct GridPrint {
    QList<PrintPage> pages;
    GridPrintSettings settings;
    QPageLayout layout() const;
};
// a cell as the print shows it: as the grid shows it (a tick as gridCellText); a number of a column without a format of its
// own in numberFormat, and money (a column of the database's money type) with two decimals
QString gridPrintText(const QAbstractItemModel *model, int row, int column, const QString &numberFormat = QString());
GridPrint gridPrint(const QTableView *grid, const GridPrintSettings &settings);
// the footer texts the grid shows under its model's columns (none when it shows no footer)
QStringList gridFooters(const QTableView *grid);
QList<PrintPage> gridPages(const QTableView *grid, const GridPrintSettings &settings);
// shows the preview, from which the operator prints
void GridPrintPreview(QWidget *parent, const QTableView *grid, const GridPrintSettings &settings);
// writes the print as a PDF file; false as paintPages answers
bool gridToPdf(const QTableView *grid, const GridPrintSettings &settings, const QString &path, QString *error = nullptr);

// Tests: when set, GridPrintPreview hands the pages and the settings asked for to the hook instead of
// showing a dialog (gridPrint tells the orientation printed).
void setGridPreviewHook(std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> hook);
// Tests: when set, GridPrintPreview hands the grid and its print (the settings printed with) to the
// hook instead of showing a dialog
void setGridPrintHook(std::function<void(const QTableView *, const GridPrint &)> hook);
