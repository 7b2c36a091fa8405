#include "core/report/GridPrintPreview.h"
#include "core/report/PagePreview.h"

#include "core/ui/GridModelInfo.h"

#include <QHash>
#include <QHeaderView>
#include <QPageSize>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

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
void pageText(PrintPage &page, const QString &text, double y, double width, double height, const QFont &font,
              const QString &pageNo)
{
    const QStringList thirds = QString(text).replace(u"\\p"_s, pageNo).split(u"\\t"_s);
    static const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < thirds.size() && i < 3; ++i)
        if (!thirds.at(i).isEmpty())
            page.texts.append({QRectF(0, y, width, height), thirds.at(i), font, aligns[i] | Qt::AlignVCenter});
}

} // namespace

namespace {

// a heading in at most two lines: whole when it is no wider than the values, else split where the
// wider half is narrowest
QString headingLines(const QString &text, const QFont &font, double valuesWidth)
{
    if (text.contains(u'\n') || text.size() < 2 || textWidth(text, font) <= valuesWidth)
        return text;
    QString best = text;
    double bestW = textWidth(text, font);
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QString a = text.left(i).trimmed(), b = text.mid(i).trimmed();
        const double w = std::max(textWidth(a, font), textWidth(b, font));
        if (w < bestW) {
            bestW = w;
            best = a + u'\n' + b;
        }
    }
    return best;
}

} // namespace

QPageLayout GridPrint::layout() const
{
    return layoutOf(settings);
}

GridPrint gridPrint(const QTableView *grid, const GridPrintSettings &settings)
{
    GridPrint out;
    out.settings = settings;
    GridPrintSettings &s = out.settings;
    QList<PrintPage> &pages = out.pages;
    const QAbstractItemModel *m = grid->model();
    const QFont body = printFont(9);
    QFont heading = body;
    heading.setBold(true);
    QFont headerFont = printFont(12);
    headerFont.setItalic(true);
    const double lineH = 9 * 1.7, headerH = 12 * 2.0, pad = 4;

    const QList<int> cols = m ? gridVisibleColumns(grid) : QList<int>();
    const int rows = gridDataRows(grid);
    // the texts as the grid shows them, and each row's lines
    QList<QStringList> cells(rows);
    QList<int> rowLines(rows, 1);
    QList<double> widths(cols.size(), 0.0);
    QHash<QString, double> advance;   // values repeat: each measured once
    for (int r = 0; r < rows; ++r) {
        cells[r].reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            QString t = m->data(m->index(r, cols.at(i)), Qt::DisplayRole).toString();
            if (t.contains(u'\r'))
                t.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
            auto it = advance.constFind(t);
            if (it == advance.constEnd())
                it = advance.insert(t, textWidth(t, body));
            widths[i] = std::max(widths.at(i), *it);
            rowLines[r] = std::max(rowLines.at(r), int(t.count(u'\n')) + 1);
            cells[r] << t;
        }
    }
    // headings whole, or in two lines where the table is wider than the page asked for
    QStringList headings;
    for (int c : cols)
        headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    auto tableWidth = [&] {
        double w = 0;
        for (int i = 0; i < cols.size(); ++i)
            w += std::max(20.0, std::max(widths.at(i), textWidth(headings.at(i), heading)) + pad);
        return w;
    };
    if (tableWidth() > layoutOf(s).paintRect(QPageLayout::Point).width())
        for (int i = 0; i < cols.size(); ++i)
            headings[i] = headingLines(headings.at(i), heading, widths.at(i));
    const double tableW = tableWidth();
    int headingRows = 1;
    for (int i = 0; i < cols.size(); ++i) {
        headingRows = std::max(headingRows, int(headings.at(i).count(u'\n')) + 1);
        widths[i] = std::max(20.0, std::max(widths.at(i), textWidth(headings.at(i), heading)) + pad);
    }
    if (s.orientation == QPageLayout::Portrait && tableW > layoutOf(s).paintRect(QPageLayout::Point).width())
        s.orientation = QPageLayout::Landscape;
    const QSizeF area = layoutOf(s).paintRect(QPageLayout::Point).size();

    // the columns of each page across: the row labels, then as many others as fit
    const int labels = tableW > area.width() ? std::clamp(s.rowLabelColumns, 0, int(cols.size())) : 0;
    double labelW = 0;
    for (int i = 0; i < labels; ++i)
        labelW += widths.at(i);
    QList<QList<int>> across;
    {
        QList<int> band;
        double w = labelW;
        for (int i = labels; i < cols.size(); ++i) {
            if (!band.isEmpty() && w + widths.at(i) > area.width()) {
                across << band;
                band.clear();
                w = labelW;
            }
            band << i;
            w += widths.at(i);
        }
        if (!band.isEmpty() || across.isEmpty())
            across << band;
        for (QList<int> &b : across)
            for (int i = labels - 1; i >= 0; --i)
                b.prepend(i);
    }

    // the rows of each page down
    const double headingH = lineH * headingRows;
    const double bottom = area.height() - headerH;
    QList<std::pair<int, int>> down;   // first row, end
    {
        int first = 0;
        double y = headerH + headingH;
        for (int r = 0; r < rows; ++r) {
            const double h = lineH * rowLines.at(r);
            if (y + h > bottom && r > first) {
                down.append({first, r});
                first = r;
                y = headerH + headingH;
            }
            y += h;
        }
        down.append({first, rows});
    }

    const int count = int(down.size() * across.size());
    auto numberOf = [&](int page) {
        return across.size() > 1 ? u"%1/%2"_s.arg(page).arg(count) : QString::number(page);
    };
    for (const auto &[first, end] : std::as_const(down))
        for (const QList<int> &band : std::as_const(across)) {
            pages.append(PrintPage());
            PrintPage &p = pages.last();
            QList<double> xs;
            double x = 0;
            for (int i : band) {
                xs << x;
                x += widths.at(i);
            }
            const double bandW = x;
            pageText(p, s.header, 0, area.width(), headerH, headerFont, numberOf(int(pages.size())));
            double y = headerH;
            p.lines.append(QLineF(0, y, bandW, y));
            for (int k = 0; k < band.size(); ++k)
                p.texts.append({QRectF(xs.at(k) + 2, y, widths.at(band.at(k)) - pad, headingH), headings.at(band.at(k)),
                                heading, Qt::AlignHCenter | Qt::AlignVCenter});
            y += headingH;
            p.lines.append(QLineF(0, y, bandW, y));
            for (int r = first; r < end; ++r) {
                const double h = lineH * rowLines.at(r);
                for (int k = 0; k < band.size(); ++k) {
                    const int i = band.at(k);
                    const QVariant a = m->data(m->index(r, cols.at(i)), Qt::TextAlignmentRole);
                    const int align = a.isValid() ? a.toInt() : Qt::AlignLeft | Qt::AlignVCenter;
                    p.texts.append({QRectF(xs.at(k) + 2, y, widths.at(i) - pad, h), cells.at(r).at(i), body, align});
                }
                y += h;
                p.lines.append(QLineF(0, y, bandW, y));
            }
        }
    for (int i = 0; i < count; ++i)
        pageText(pages[i], s.footer, bottom, area.width(), headerH, body, numberOf(i + 1));
    return out;
}

QList<PrintPage> gridPages(const QTableView *grid, const GridPrintSettings &settings)
{
    return gridPrint(grid, settings).pages;
}

void setGridPreviewHook(std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> h)
{
    hook() = std::move(h);
}

void GridPrintPreview(QWidget *parent, const QTableView *grid, const GridPrintSettings &settings)
{
    const GridPrint print = gridPrint(grid, settings);
    if (hook()) {
        hook()(print.pages, settings);
        return;
    }
    PagePreview dlg(print.pages, print.layout(), parent);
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
    const GridPrint print = gridPrint(grid, settings);
    printer.setPageLayout(print.layout());
    paintPages(&printer, print.pages);
}
