#include "core/report/GridPrintPreview.h"
#include "core/report/PagePreview.h"
#include "core/report/PrintColumns.h"
#include "core/report/ReportEngine.h"

#include "core/data/Recordset.h"
#include "core/ui/DataGrid.h"
#include "core/ui/GridColumn.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/WindowRun.h"

#include <QHash>
#include <QHeaderView>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString TotalsLabel = u"合计"_s;

std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> &hook()
{
    static std::function<void(const QList<PrintPage> &, const GridPrintSettings &)> h;
    return h;
}

std::function<void(const QTableView *, const GridPrint &)> &printHook()
{
    static std::function<void(const QTableView *, const GridPrint &)> h;
    return h;
}

QPageLayout layoutOf(const GridPrintSettings &s)
{
    return QPageLayout(QPageSize(QPageSize::A4), s.orientation, s.margins, QPageLayout::Point);
}

// a footer line: "\t" moves to the next third, "\p" is the page's number in its one form (a
// footer without one has it in a free third)
void pageText(PrintPage &page, const QString &text, double y, double width, double height, const QFont &font,
              const QString &pageNo)
{
    QString t = text;
    t.replace(u"Page: \\p"_s, u"\\p"_s).replace(u"Page:\\p"_s, u"\\p"_s);
    QStringList thirds = t.split(u"\\t"_s);
    while (thirds.size() < 3)
        thirds << QString();
    if (!t.contains(u"\\p"_s)) {
        for (int i : {1, 2})
            if (thirds.at(i).trimmed().isEmpty()) {
                thirds[i] = u"\\p"_s;
                break;
            }
    }
    static const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i)
        if (const QString part = thirds.at(i).trimmed().replace(u"\\p"_s, pageNo); !part.isEmpty())
            page.texts.append({QRectF(0, y, width, height), part, font, aligns[i] | Qt::AlignVCenter});
}

// the header's title and conditions: the header's first part, or the window's caption where it is
// empty or names a period; the header's further parts and the window's conditions it does not name
PrintSubject headerSubject(const QString &header, const PrintSubject &window)
{
    QStringList parts;
    for (const QString &p : header.split(u"\\t"_s))
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    PrintSubject s;
    s.title = parts.isEmpty() || !namedDates(parts.first()).isEmpty() ? window.title : parts.takeFirst();
    if (s.title.isEmpty() && !parts.isEmpty())
        s.title = parts.takeFirst();
    // a header that names a period of its own says it as the window's query had it
    const bool ownPeriod = std::any_of(parts.begin(), parts.end(), [](const QString &p) { return !namedDates(p).isEmpty(); });
    if (const QString unnamed = ownPeriod ? QString() : unnamedConditions(QStringList(parts) << s.title, window.conditions);
        !unnamed.isEmpty())
        parts << unnamed;
    s.conditions = parts.join(u"    "_s);
    if (!s.title.contains(window.part))
        s.part = window.part;
    return s;
}

// The totals line as it prints: figures, led by the label that names the total once. The screen's
// footer may hold more (a record counter "记录: 1/155"), and a label naming the total in a column of
// its own ("合计：", "项目合计") which leads the line in place of the bare "合计".
QStringList totalsLine(const QStringList &footers)
{
    // a figure, maybe with its unit ("3笔", "12%"), maybe after its label ("手牌总数: 32")
    static const QRegularExpression figure(u"^(\\D*[^\\d\\s:：][:：]?\\s*)?-?[\\d,]*\\d(\\.\\d+)?(%|[^\\d\\s,.:：/]{1,2})?$"_s),
        total(u"合计|小计|总计"_s);
    QStringList out;
    QString lead;
    for (const QString &f : footers) {
        const QString t = f.trimmed();
        const bool digits = std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        if (t.isEmpty() || (digits && !figure.match(t).hasMatch())) {
            out << QString();   // no figure: a counter, a state
        } else if (!digits && total.match(t).hasMatch()) {
            if (lead.isEmpty())
                lead = t;
            out << QString();
        } else {
            out << t;
        }
    }
    if (out.isEmpty() || std::all_of(out.begin(), out.end(), [](const QString &t) { return t.isEmpty(); }))
        return out;
    if (lead.isEmpty())
        lead = TotalsLabel;
    out.first() = out.first().isEmpty() ? lead : lead + u" "_s + out.first();
    return out;
}

// The leading columns that tell a print's rows apart, its key: at least `least`, at most three; the
// fewest whose texts together differ from row to row, else those that tell the most rows apart
int rowKey(const QList<QStringList> &cells, int least)
{
    const int columns = cells.isEmpty() ? 0 : int(cells.first().size());
    int best = least;
    qsizetype told = -1;
    for (int k = std::max(1, least); k <= std::min(3, columns); ++k) {
        QSet<QString> seen;
        for (const QStringList &row : cells)
            seen.insert(row.mid(0, k).join(u'\x1f'));
        if (seen.size() == cells.size())
            return k;
        if (seen.size() > told) {
            best = k;
            told = seen.size();
        }
    }
    return best;
}

// the program's grid whose view is printed, when it shows its footer
const DataGrid *footedGrid(const QTableView *view)
{
    const DataGrid *owner = nullptr;
    for (const QWidget *p = view ? view->parentWidget() : nullptr; p && !owner; p = p->parentWidget())
        owner = qobject_cast<const DataGrid *>(p);
    return owner && owner->view() == view && owner->footersVisible() ? owner : nullptr;
}

} // namespace

QStringList gridFooters(const QTableView *grid)
{
    const DataGrid *owner = footedGrid(grid);
    if (!owner)
        return {};
    QStringList out;
    for (const GridColumn &c : owner->model()->columns())
        out << c.footerText;
    return out;
}

QPageLayout GridPrint::layout() const
{
    return layoutOf(settings);
}

namespace {
// the format a column's figures print in (empty: as the grid shows them): money in two decimals where
// the column has no format of its own (the stored value unchanged)
QString figureFormat(const QAbstractItemModel *model, int column, const QString &numberFormat)
{
    const auto *info = dynamic_cast<const GridModelInfo *>(model);
    if (!info || !info->columnNumberFormat(column).isEmpty() || info->columnTranslates(column) || info->columnSecret(column))
        return QString();
    if (!numberFormat.isEmpty())
        return numberFormat;
    if (const Recordset *rs = info->gridRecordset()) {
        const int f = rs->fieldIndex(info->columnDataField(column));
        if (f >= 0 && rs->fieldType(f) == u"money"_s)
            return u"0.00"_s;
    }
    return QString();
}

// a cell as gridPrintText gives it, its column's figure format found once for all its rows
QString printText(const QAbstractItemModel *model, int row, int column, const QString &figures)
{
    const QModelIndex at = model->index(row, column);
    if (model->data(at, Qt::CheckStateRole).isValid())   // a tick: never a figure
        return gridCellText(model, row, column);
    if (!figures.isEmpty()) {
        const QVariant v = model->data(at, Qt::EditRole);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return GridFormat::apply(v, figures);
    }
    QString t = gridCellText(model, row, column);
    if (t.contains(u'\r'))
        t.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return t;
}
}

QString gridPrintText(const QAbstractItemModel *model, int row, int column, const QString &numberFormat)
{
    return printText(model, row, column, figureFormat(model, column, numberFormat));
}

GridPrint gridPrint(const QTableView *grid, const GridPrintSettings &settings)
{
    GridPrint out;
    out.settings = settings;
    GridPrintSettings &s = out.settings;
    QList<PrintPage> &pages = out.pages;
    const QAbstractItemModel *m = grid->model();
    QFont titleFont = printFont(14);
    titleFont.setBold(true);
    const QFont conditionsFont = printFont(9);
    const double footerH = 12 * 2.0, titleH = 14 * 1.8;

    const QList<int> cols = m ? gridVisibleColumns(grid) : QList<int>();
    const int rows = gridDataRows(grid);
    // the footer's line as the grid shows it under its columns, its figures led by what it totals
    const QStringList shownFooters = gridFooters(grid);
    const DataGrid *owner = footedGrid(grid);
    QStringList footers;
    QList<Qt::Alignment> footerAligns;
    for (int c : cols) {
        footers << shownFooters.value(c);
        footerAligns << (owner ? owner->footerAlignment(c) & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
    }
    footers = totalsLine(footers);
    const bool hasFooter = std::any_of(footers.begin(), footers.end(), [](const QString &f) { return !f.isEmpty(); });
    if (hasFooter)
        footerAligns.first() = Qt::AlignLeft;
    // the texts as the grid shows them, and each row's lines
    QList<QStringList> cells(rows);
    QList<int> rowLines(rows, 1);
    QStringList figures;
    for (int c : cols)
        figures << figureFormat(m, c, s.numberFormat);
    for (int r = 0; r < rows; ++r) {
        cells[r].reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            const QString t = printText(m, r, cols.at(i), figures.at(i));
            if (t.contains(u'\n'))
                rowLines[r] = std::max(rowLines.at(r), int(t.count(u'\n')) + 1);
            cells[r] << t;
        }
    }
    QStringList headings;
    for (int c : cols)
        headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();

    // The columns in a body font: every column as wide as its widest value, its heading whole where the
    // page has room, else in two lines; a column of texts wider than half a landscape page holds free
    // text (notes): it wraps between words and beside Chinese characters
    QPageLayout wide = layoutOf(s);
    wide.setOrientation(QPageLayout::Landscape);
    const double most = wide.paintRect(QPageLayout::Point).width() / 2;
    struct Sizing {
        QFont body, heading;
        double gap = 0;
        QList<PrintColumn> need;
        QStringList split;
        QList<bool> wraps;
        ColumnPlan plan;
    };
    auto sized = [&](int px, int labels) {
        Sizing z;
        z.body = printFont(px);
        z.heading = z.body;
        z.heading.setBold(true);
        z.gap = columnGap(z.body);
        QList<double> widths(cols.size(), 0.0);
        QHash<QString, double> advance;   // values repeat: each measured once
        const PlainWidths &plain = plainWidths(z.body);
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < cols.size(); ++i) {
                const QString &t = cells.at(r).at(i);
                double w = plainWidth(t, plain);   // -1: a line break or a character measured by the font
                if (w >= 0)
                    w += layoutSlack;
                else {
                    auto it = advance.constFind(t);
                    if (it == advance.constEnd())
                        it = advance.insert(t, textWidth(t, z.body));
                    w = *it;
                }
                widths[i] = std::max(widths.at(i), w);
            }
        z.wraps.fill(false, cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            double splitW = 0;
            z.split << twoLineHeading(headings.at(i), z.heading, &splitW);
            double value = widths.at(i);
            if (value > most) {
                z.wraps[i] = true;
                double words = 0;
                for (int r = 0; r < rows; ++r)
                    words = std::max(words, unbreakableWidth(cells.at(r).at(i), z.body));
                value = std::max(words, most);
            }
            if (!footers.at(i).isEmpty())   // the footer prints whole too
                value = std::max(value, lineWidth(footers.at(i), z.heading));
            PrintColumn c;
            c.need = std::max(value, splitW) + z.gap;
            c.want = std::max(value, textWidth(headings.at(i), z.heading)) + z.gap;
            z.need << c;
        }
        z.plan = planColumns(z.need, layoutOf(s), labels);
        return z;
    };
    // a table too wide for a landscape page takes a smaller font, down to the least that still reads
    // well; wider still it spreads over pages across, each repeating the columns that tell its rows apart
    int labels = s.rowLabelColumns;
    Sizing z;
    for (int px : {9, 8, 7}) {
        z = sized(px, labels);
        if (!z.plan.spread())
            break;
    }
    if (z.plan.spread()) {
        int key = rowKey(cells, labels);
        // the key's columns leave at least half of a page across to the others
        auto keyWidth = [&](int k) {
            double w = 0;
            for (int i = 0; i < k && i < z.need.size(); ++i)
                w += z.need.at(i).need;
            return w;
        };
        while (key > labels && keyWidth(key) > most)
            --key;
        if (key != labels) {
            labels = key;
            z = sized(z.body.pixelSize(), labels);
        }
    }
    s.rowLabelColumns = labels;
    const QFont &body = z.body;
    const QFont &heading = z.heading;
    const double gap = z.gap;
    const double lineH = body.pixelSize() * 1.7;
    const ColumnPlan &plan = z.plan;
    const QList<PrintColumn> &need = z.need;
    const QStringList &split = z.split;
    const QList<bool> &wraps = z.wraps;
    s.orientation = plan.layout.orientation();
    const QSizeF area = layoutOf(s).paintRect(QPageLayout::Point).size();
    // the title, and what the print covers in lines of its own under it
    const PrintSubject subject = headerSubject(s.header, s.subject.isEmpty() ? printSubject(grid->window()) : s.subject);
    const QString title = wrapText(subject.heading(), titleFont, area.width());
    const double titleBlock = title.isEmpty() ? 0 : titleH * (title.count(u'\n') + 1);
    const QString conditions = wrapText(subject.conditions, conditionsFont, area.width());
    const double conditionsH = conditions.isEmpty() ? 0 : 9 * 1.8 * (conditions.count(u'\n') + 1);
    const double headerH = titleBlock + conditionsH + 4;
    int headingRows = 1;
    for (int i = 0; i < cols.size(); ++i) {
        if (plan.widths.at(i) + 0.01 < need.at(i).want)
            headings[i] = split.at(i);
        headingRows = std::max(headingRows, int(headings.at(i).count(u'\n')) + 1);
        if (wraps.at(i))
            for (int r = 0; r < rows; ++r) {
                QString &t = cells[r][i];
                t = wrapText(t, body, plan.widths.at(i) - gap);
                rowLines[r] = std::max(rowLines.at(r), int(t.count(u'\n')) + 1);
            }
    }

    // the rows of each page down, each row's lines from its first to before its end: a row taller
    // than a page's body runs on over the next pages, split between its lines; the footer's line
    // after the last row
    const double headingH = lineH * headingRows;
    const double bottom = area.height() - footerH;
    const double top = headerH + headingH;
    struct Piece {
        int row, from, to;   // row -1: the footer's line
    };
    QList<QList<Piece>> down(1);
    {
        double y = top;
        auto place = [&](int row, int lines) {
            // whole on the next page where it fits one, else from here on
            if (y + lineH * lines > bottom && y > top && lineH * lines <= bottom - top) {
                down.append(QList<Piece>());
                y = top;
            }
            for (int from = 0; from < lines;) {
                if (y + lineH > bottom && y > top) {
                    down.append(QList<Piece>());
                    y = top;
                }
                const int to = std::min(lines, from + std::max(1, int((bottom - y + 0.01) / lineH)));
                down.last().append({row, from, to});
                y += lineH * (to - from);
                from = to;
            }
        };
        for (int r = 0; r < rows; ++r)
            place(r, rowLines.at(r));
        if (hasFooter) {
            // the totals line never stands alone on a page: the last row goes over with it
            if (y + lineH > bottom && y > top && down.last().size() > 1
                && lineH * (down.last().last().to - down.last().last().from + 1) <= bottom - top) {
                const Piece last = down.last().takeLast();
                down.append({last});
                y = top + lineH * (last.to - last.from);
            }
            place(-1, 1);
        }
    }

    labels = std::clamp(labels, 0, int(cols.size()));
    // a page across after the first shows only the rows (and totals) that carry a figure in its
    // columns, and is left out where none does: never a page of row labels for a few figures
    struct Sheet {
        QList<Piece> pieces;
        int band;
    };
    QList<Sheet> sheets;
    for (const QList<Piece> &pieces : std::as_const(down))
        for (int b = 0; b < plan.bands.size(); ++b) {
            QList<Piece> shown = pieces;
            auto carries = [&](const Piece &piece, int band) {
                return std::any_of(plan.bands.at(band).begin(), plan.bands.at(band).end(), [&](int i) {
                    return i >= labels && !(piece.row < 0 ? footers.at(i) : cells.at(piece.row).at(i)).trimmed().isEmpty();
                });
            };
            // the first page across keeps its rows, and its totals line unless the figures of that
            // stand on the other pages only
            shown.removeIf([&](const Piece &piece) {
                if (b > 0)
                    return !carries(piece, b);
                if (piece.row >= 0 || carries(piece, 0))
                    return false;
                bool elsewhere = false;
                for (int o = 1; o < plan.bands.size() && !elsewhere; ++o)
                    elsewhere = carries(piece, o);
                return elsewhere;
            });
            if (shown.isEmpty() && !(b == 0 && pieces.isEmpty()))
                continue;
            sheets.append({shown, b});
        }
    // the columns of figures: those holding numbers with decimals (amounts, counts), not codes
    QList<bool> figureColumns(cols.size(), false);
    for (int i = 0; i < cols.size(); ++i)
        for (int r = 0; r < rows && !figureColumns.at(i); ++r)
            figureColumns[i] = m->data(m->index(r, cols.at(i)), Qt::EditRole).typeId() == QMetaType::Double;
    const int count = int(sheets.size());
    const double linePad = std::max(0.0, (lineH - QFontMetricsF(body).height()) / 2);
    for (const Sheet &sheet : std::as_const(sheets)) {
        const QList<Piece> &pieces = sheet.pieces;
        const QList<int> &band = plan.bands.at(sheet.band);
        pages.append(PrintPage());
        PrintPage &p = pages.last();
        p.bodyBottom = bottom;
        QList<double> xs;
        double x = 0;
        for (int i : band) {
            xs << x;
            x += plan.widths.at(i);
        }
        const double bandW = x;
        p.texts.reserve((pieces.size() + 1) * band.size() + 8);   // its cells, headings, title and footer
        p.lines.reserve(pieces.size() + 2);
        if (!title.isEmpty())
            p.texts.append({QRectF(0, 0, area.width(), titleBlock), title, titleFont, Qt::AlignHCenter | Qt::AlignVCenter});
        if (!conditions.isEmpty())
            p.texts.append({QRectF(0, headerH - 4 - conditionsH, area.width(), conditionsH), conditions, conditionsFont,
                            Qt::AlignLeft | Qt::AlignVCenter});
        double y = headerH;
        p.lines.append(QLineF(0, y, bandW, y));
        for (int k = 0; k < band.size(); ++k)
            p.texts.append({QRectF(xs.at(k) + gap / 2, y, plan.widths.at(band.at(k)) - gap, headingH),
                            headings.at(band.at(k)), heading, Qt::AlignHCenter | Qt::AlignVCenter, PrintText::Heading});
        y += headingH;
        p.lines.append(QLineF(0, y, bandW, y));
        for (const Piece &piece : pieces) {
            const int n = piece.to - piece.from;
            for (int k = 0; k < band.size(); ++k) {
                const int i = band.at(k);
                const PrintText::Kind kind = i < labels ? PrintText::RowLabel : PrintText::Value;
                if (piece.row < 0) {
                    p.texts.append({QRectF(xs.at(k) + gap / 2, y, plan.widths.at(i) - gap, lineH), footers.at(i), heading,
                                    int(footerAligns.at(i)) | Qt::AlignVCenter, kind, figureColumns.at(i)});
                    continue;
                }
                const QString &text = cells.at(piece.row).at(i);
                const int own = int(text.count(u'\n')) + 1;
                // a row's continuation names its row again
                const bool again = piece.from > 0 && i < labels && own <= piece.from;
                const QString part = own == 1 && (piece.from == 0 || again) ? text
                                                                           : textLines(text, again ? 0 : piece.from, again ? n : piece.to);
                if (part.isEmpty() && piece.from > 0)   // its lines ended on an earlier page
                    continue;
                const QVariant a = m->data(m->index(piece.row, cols.at(i)), Qt::TextAlignmentRole);
                int align = a.isValid() ? a.toInt() : Qt::AlignLeft | Qt::AlignVCenter;
                QRectF rect(xs.at(k) + gap / 2, y, plan.widths.at(i) - gap, lineH);
                if (part.contains(u'\n')) {   // from the top of its first line, as one line beside it stands
                    rect.setTop(y + linePad);
                    rect.setHeight(lineH * (part.count(u'\n') + 1) - linePad);
                    align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                }
                p.texts.append({rect, part, body, align, kind, figureColumns.at(i)});
            }
            y += lineH * n;
            p.lines.append(QLineF(0, y, bandW, y));
        }
    }
    for (int i = 0; i < count; ++i)
        pageText(pages[i], s.footer, bottom, area.width(), footerH, body, PrintFooter::pageOf(i + 1, count));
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

void setGridPrintHook(std::function<void(const QTableView *, const GridPrint &)> h)
{
    printHook() = std::move(h);
}

void GridPrintPreview(QWidget *parent, const QTableView *grid, const GridPrintSettings &settings)
{
    printAsked(parent ? parent : static_cast<const QWidget *>(grid));
    // the window's run stopped: its grids show no figures computed
    if (WindowRun::stopped(grid)) {
        Messages::info(parent, WindowRun::stoppedText());
        return;
    }
    // a grid without rows: a page of headings holds nothing to print
    if (gridDataRows(grid) == 0) {
        Messages::info(parent, ReportText::NothingToPrint);
        return;
    }
    const GridPrint print = gridPrint(grid, settings);
    if (printHook()) {
        printHook()(grid, print);
        return;
    }
    if (hook()) {
        hook()(print.pages, settings);
        return;
    }
    PagePreview dlg(print.pages, print.layout(), parent);
    dlg.setZoom(settings.zoom / 100.0);
    if (settings.maximized)
        dlg.setWindowState(Qt::WindowMaximized);
    OwnBoxes::exec(dlg);
}

bool gridToPdf(const QTableView *grid, const GridPrintSettings &settings, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const GridPrint print = gridPrint(grid, settings);
    printer.setPageLayout(print.layout());
    return paintPages(&printer, print.pages, nullptr, error);
}
