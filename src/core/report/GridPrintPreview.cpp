#include "core/report/GridPrintPreview.h"
#include "core/report/PagePreview.h"

#include "core/ui/GridModelInfo.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSize>
#include <QPrinter>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> &hook()
{
    static std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> h;
    return h;
}

QPageLayout layoutOf(const GridPrintSettings &s)
{
    return QPageLayout(QPageSize(QPageSize::A4), s.orientation, s.margins, QPageLayout::Point);
}

// a header or footer line: "\t" moves to the next third, "\p" is the page number
void pageText(PrintPage &page, const QString &text, double y, double width, double height, const QFont &font, int pageNo)
{
    const QStringList thirds = QString(text).replace(u"\\p"_s, QString::number(pageNo)).split(u"\\t"_s);
    static const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < thirds.size() && i < 3; ++i)
        if (!thirds.at(i).isEmpty())
            page.texts.append({QRectF(0, y, width, height), thirds.at(i), font, aligns[i] | Qt::AlignVCenter});
}

} // namespace

QList<PrintPage> gridPages(const QTableView *grid, const GridPrintSettings &s)
{
    QList<PrintPage> pages;
    const QAbstractItemModel *m = grid->model();
    const QSizeF area = layoutOf(s).paintRect(QPageLayout::Point).size();
    QFont body = printFont(9);
    QFont heading = body;
    heading.setBold(true);
    QFont headerFont = printFont(12);
    headerFont.setItalic(true);
    const double lineH = 9 * 1.7, headerH = 12 * 2.0;

    const QList<int> cols = m ? gridVisibleColumns(grid) : QList<int>();
    // the grid's column widths, narrowed together when the page is narrower
    double total = 0;
    QList<double> widths;
    for (int c : cols) {
        widths << qMax(20.0, double(grid->columnWidth(c)) * 0.75);
        total += widths.last();
    }
    const double factor = total > area.width() ? area.width() / total : 1.0;
    QList<double> xs;
    double x = 0;
    for (double &w : widths) {
        w *= factor;
        xs << x;
        x += w;
    }
    const double tableW = x;
    const double bottom = area.height() - headerH;
    const int rows = gridDataRows(grid);

    double y = 0;
    auto newPage = [&] {
        pages.append(PrintPage());
        PrintPage &p = pages.last();
        pageText(p, s.header, 0, area.width(), headerH, headerFont, int(pages.size()));
        y = headerH;
        p.lines.append(QLineF(0, y, tableW, y));
        for (int i = 0; i < cols.size(); ++i)
            p.texts.append({QRectF(xs.at(i) + 2, y, widths.at(i) - 4, lineH),
                            m->headerData(cols.at(i), Qt::Horizontal, Qt::DisplayRole).toString(), heading,
                            Qt::AlignHCenter | Qt::AlignVCenter});
        y += lineH;
        p.lines.append(QLineF(0, y, tableW, y));
    };
    newPage();
    for (int r = 0; r < rows; ++r) {
        if (y + lineH > bottom)
            newPage();
        PrintPage &p = pages.last();
        for (int i = 0; i < cols.size(); ++i) {
            const QModelIndex idx = m->index(r, cols.at(i));
            const QVariant a = m->data(idx, Qt::TextAlignmentRole);
            const int align = a.isValid() ? a.toInt() : Qt::AlignLeft | Qt::AlignVCenter;
            const QString t = QFontMetricsF(body).elidedText(m->data(idx, Qt::DisplayRole).toString(), Qt::ElideRight, widths.at(i) - 4);
            p.texts.append({QRectF(xs.at(i) + 2, y, widths.at(i) - 4, lineH), t, body, align});
        }
        y += lineH;
        p.lines.append(QLineF(0, y, tableW, y));
    }
    for (int i = 0; i < pages.size(); ++i)
        pageText(pages[i], s.footer, bottom, area.width(), headerH, body, i + 1);
    return pages;
}

void setGridPreviewHook(std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> h)
{
    hook() = std::move(h);
}

void GridPrintPreview(QWidget *parent, const QTableView *grid, const GridPrintSettings &settings)
{
    const QList<PrintPage> pages = gridPages(grid, settings);
    if (hook()) {
        hook()(pages, settings);
        return;
    }
    PagePreview dlg(pages, layoutOf(settings), parent);
    dlg.setZoom(settings.zoom / 100.0);
    if (settings.maximized)
        dlg.setWindowState(Qt::WindowMaximized);
    dlg.exec();
}

void gridToPdf(const QTableView *grid, const GridPrintSettings &settings, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(layoutOf(settings));
    paintPages(&printer, gridPages(grid, settings));
}
