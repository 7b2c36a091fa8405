#include "core/report/PrintPages.h"
#include "core/data/ProgressReport.h"

#include "core/data/SafeFile.h"

#include <QPdfWriter>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QSet>
#include <unordered_map>
#include <QTextLayout>
#include <algorithm>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// a font's metrics and the texts laid out in it, for one print: a report repeats its texts (numbers,
// names, captions) many times, and shaping a text costs more than drawing it. A text met once is drawn
// from its layout; its glyphs are kept from its second time on
struct Measure {
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
    };
    QFont font;
    QPaintDevice *device;
    double ascent, descent, height;
    QHash<QString, Shaped> texts;
    QSet<QString> met;    // texts drawn once
    QTextLayout layout;   // the text met last, where it is new
    Measure(const QFont &f, QPaintDevice *d) : font(f), device(d), layout(QString(), f, d)
    {
        const QFontMetricsF m(f, d);
        ascent = m.ascent();
        descent = m.descent();
        height = m.height();
    }
    // the text's glyphs where it was met before; null where it is new, laid out in `layout`; its width
    // in *width
    const Shaped *shaped(const QString &text, double *width)
    {
        auto it = texts.constFind(text);
        if (it != texts.constEnd()) {
            *width = it->width;
            return &*it;
        }
        layout.setText(text);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        *width = line.isValid() ? line.naturalTextWidth() : 0.0;
        auto once = met.find(text);
        if (once == met.end()) {
            met.insert(text);
            return nullptr;
        }
        met.erase(once);
        return &*texts.insert(text, Shaped{layout.glyphRuns(), *width});
    }
};

std::function<void(const PrintText &, const QRectF &)> &textHook()
{
    static std::function<void(const PrintText &, const QRectF &)> h;
    return h;
}

}

struct PagePainter::Measures {
    QPaintDevice *device = nullptr;
    std::vector<std::pair<QFont, std::unique_ptr<Measure>>> fonts;
    Measure &of(const QFont &f)
    {
        for (const auto &[font, m] : fonts)
            if (font == f)
                return *m;
        fonts.emplace_back(f, std::make_unique<Measure>(f, device));
        return *fonts.back().second;
    }
};

PagePainter::PagePainter(QPaintDevice *device) : m(std::make_unique<Measures>())
{
    m->device = device;
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter &p, const PrintPage &page, double scale)
{
    p.save();
    p.scale(scale, scale);
    QPen pen(Qt::black);
    pen.setWidthF(0.5);
    p.setPen(pen);
    for (const QLineF &l : page.lines)
        p.drawLine(l);
    for (const PrintPicture &pic : page.pictures) {
        if (!pic.draw)
            continue;
        p.save();
        pic.draw(p, pic.rect);
        p.restore();
    }
    for (const PrintText &t : page.texts) {
        if (t.text.isEmpty())
            continue;
        if (t.text.contains(u'\n')) {
            p.setFont(t.font);
            QRectF drawn;
            p.drawText(t.rect, t.align, t.text, &drawn);
            if (textHook())
                textHook()(t, drawn);
            continue;
        }
        // one line: placed by the font's metrics, its glyphs shaped once where it repeats
        Measure &fm = m->of(t.font);
        double width = 0;
        const Measure::Shaped *shaped = fm.shaped(t.text, &width);
        double x = t.rect.left();
        if (t.align & Qt::AlignRight)
            x = t.rect.right() - width;
        else if (t.align & Qt::AlignHCenter)
            x = t.rect.left() + (t.rect.width() - width) / 2;
        double y = t.rect.top();   // the layout's top: its glyphs stand on the line's baseline
        if (t.align & Qt::AlignVCenter)
            y = t.rect.top() + (t.rect.height() - fm.height) / 2;
        else if (t.align & Qt::AlignBottom)
            y = t.rect.bottom() - fm.height;
        if (shaped)
            for (const QGlyphRun &run : shaped->runs)
                p.drawGlyphRun(QPointF(x, y), run);
        else
            fm.layout.draw(&p, QPointF(x, y));
        if (textHook())
            textHook()(t, QRectF(x, y, width, fm.height));
    }
    p.restore();
}

namespace {
std::function<void(const QWidget *)> &askedHook()
{
    static std::function<void(const QWidget *)> h;
    return h;
}
}

void printAsked(const QWidget *printedFor)
{
    if (askedHook())
        askedHook()(printedFor);
}

void setPrintAskedHook(std::function<void(const QWidget *)> hook)
{
    askedHook() = std::move(hook);
}

void PagePainter::setTextHook(std::function<void(const PrintText &, const QRectF &)> hook)
{
    textHook() = std::move(hook);
}

namespace {
// the pages from first to last on a device begun by p, one step of the progress each; false when the
// progress was stopped or the device failed (failed() tells after each page)
bool paintRange(QPainter &p, QPaintDevice *device, double scale, const QList<PrintPage> &pages, int first,
                int last, ProgressReport *progress, const std::function<void()> &newPage,
                const std::function<bool()> &failed)
{
    ProgressScope shown(progress);
    shown.begin(last - first + 1);
    PagePainter painter(device);
    for (int i = first; i <= last; ++i) {
        if (shown.stopRequested() || failed())
            return false;
        if (i > first)
            newPage();
        painter.paint(p, pages.at(i), scale);
        shown.step();
    }
    return !failed();
}
}

bool paintPages(QPrinter *printer, const QList<PrintPage> &pages, ProgressReport *progress, QString *error)
{
#ifdef __GLIBC__
    // The PDF writer takes a 10 MB buffer per page to compress it: kept by the allocator rather than
    // given back to the system and faulted in again on every page
    static const bool keep = [] {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(keep);
#endif
    int first = 0, last = int(pages.size()) - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage() - 1;
        last = std::min(last, printer->toPage() > 0 ? printer->toPage() - 1 : last);
    }
    if (first > last)
        return false;
    const QString file = printer->outputFileName();
    if (file.isEmpty()) {
        QPainter p;
        if (!p.begin(printer))
            return false;
        const bool done = paintRange(p, printer, printer->resolution() / 72.0, pages, first, last, progress,
                                     [printer] { printer->newPage(); }, [] { return false; });
        if (!done) {
            printer->abort();
            p.end();
            return false;
        }
        return p.end();
    }
    // a file: the PDF written through the one writer of whole files, which the printer's own engine
    // is not (it answers true although its writes failed)
    SafeFile::Writer out(file);
    const auto told = [&] {
        if (error)
            *error = out.error();
        return false;
    };
    if (!out.open())
        return told();
    QPdfWriter pdf(&out);
    pdf.setPageLayout(printer->pageLayout());
    pdf.setResolution(printer->resolution());
    pdf.setPdfVersion(printer->pdfVersion());
    pdf.setTitle(printer->docName());
    pdf.setCreator(printer->creator());
    QPainter p;
    if (!p.begin(&pdf)) {
        out.discard();
        return out.failed() ? told() : false;
    }
    const bool done = paintRange(p, &pdf, pdf.resolution() / 72.0, pages, first, last, progress,
                                 [&pdf] { pdf.newPage(); }, [&out] { return out.failed(); });
    p.end();
    if (!done || out.failed()) {
        out.discard();
        return out.failed() ? told() : false;
    }
    return out.commit() || told();
}

QFont printFont(int pixelSize)
{
    static const QString family = [] {
        for (const char *f : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "SimSun"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(f)))
                return QString::fromLatin1(f);
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return chinese.isEmpty() ? QString() : chinese.first();
    }();
    QFont f;
    if (!family.isEmpty())
        f.setFamilies({family});
    f.setPixelSize(pixelSize);
    // shaping substitutes digits after Latin letters by glyphs a PDF's text layer cannot map back
    // ("Page: 1" would read "Page:"); Chinese and Latin print the same without it
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString pagesText(const QList<PrintPage> &pages)
{
    QStringList out;
    for (const PrintPage &pg : pages)
        for (const PrintText &t : pg.texts)
            out << t.text;
    return out.join(u'\n');
}

double textWidth(const QString &text, const QFont &font)
{
    double w = 0;
    for (const QString &line : text.split(u'\n')) {
        // laid out as the painter lays it out: a last glyph's overhang counts
        QTextLayout layout(line, font);
        layout.beginLayout();
        const QTextLine l = layout.createLine();
        layout.endLayout();
        w = std::max(w, l.isValid() ? l.naturalTextWidth() : 0.0);
    }
    return w;
}

const PlainWidths &plainWidths(const QFont &font)
{
    // a node map: the widths handed out stay where they are as fonts are added
    static std::unordered_map<QString, PlainWidths> known;
    const QString key = font.key();
    if (auto it = known.find(key); it != known.end())
        return it->second;
    const QFontMetricsF m(font);
    PlainWidths w;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        w.ascii[c - 0x20] = m.horizontalAdvance(QChar(c));
        w.widest = std::max(w.widest, w.ascii[c - 0x20]);
    }
    for (char16_t c : u"\u4e00\u56fd\u9f98\u9fa5\u5b9d\u8d35\u5361\u9451\u51f9\u9fff")
        if (c)
            w.ideograph = std::max(w.ideograph, m.horizontalAdvance(QChar(c)));
    return known.emplace(key, w).first->second;
}

double plainWidth(QStringView line, const PlainWidths &widths)
{
    double w = 0;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f)
            w += widths.ascii[u - 0x20];
        else if (u >= 0x4e00 && u <= 0x9fff && widths.ideograph > 0)
            w += widths.ideograph;
        else
            return -1;
    }
    return w;
}

bool plainlyFits(QStringView line, const PlainWidths &widths, double width)
{
    const double w = plainWidth(line, widths);
    return w >= 0 && w + widths.widest <= width;   // the widest: a last glyph's overhang
}

double lineWidth(QStringView line, const QFont &font)
{
    const double w = plainWidth(line, plainWidths(font));
    return w >= 0 ? w + layoutSlack : textWidth(line.toString(), font);
}

namespace {

// Chinese characters and full-width signs: a line may break before and after each
bool isIdeograph(char16_t u)
{
    return (u >= 0x2e80 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f)
        || (u >= 0xff00 && u <= 0xffef);
}

bool isBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000; }

// the pieces of a line, each what may not break (word): a Chinese character or a run of other
// characters, and the same with the blanks after it (piece); blanks that lead the line are a piece
// of their own
template<typename F>
void forPieces(QStringView line, F &&f)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const qsizetype start = i;
        if (isIdeograph(line.at(i).unicode()))
            ++i;
        else
            while (i < n && !isBlank(line.at(i).unicode()) && !isIdeograph(line.at(i).unicode()))
                ++i;
        const qsizetype word = i;
        while (i < n && isBlank(line.at(i).unicode()))
            ++i;
        f(line.mid(start, word - start), line.mid(start, i - start));
    }
}

QStringList lineBreaks(const QString &text)
{
    return QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n');
}

bool isOnePiece(QStringView line)
{
    return std::none_of(line.begin(), line.end(), [](QChar c) { return isBlank(c.unicode()) || isIdeograph(c.unicode()); });
}

} // namespace

QString wrapText(const QString &text, const QFont &font, double width)
{
    QStringList out;
    const PlainWidths &widths = plainWidths(font);
    for (const QString &line : lineBreaks(text)) {
        // codes, figures, dates and names that plainly fit are not cut into pieces
        if (plainlyFits(line, widths, width) || isOnePiece(line)) {
            out << line;
            continue;
        }
        QString current;     // the line being filled
        double filled = 0;   // its width, the blanks after its last piece included
        forPieces(line, [&](QStringView word, QStringView piece) {
            const double w = lineWidth(word, font);
            if (!current.isEmpty() && filled + w > width) {
                out << current.trimmed();
                current.clear();
                filled = 0;
            }
            current += piece;
            filled += piece.size() > word.size() ? lineWidth(piece, font) : w;
        });
        out << current.trimmed();
    }
    return out.join(u'\n');
}

QString textLines(const QString &text, int from, int to)
{
    return text.split(u'\n').mid(from, std::max(0, to - from)).join(u'\n');
}

double unbreakableWidth(const QString &text, const QFont &font)
{
    double most = 0;
    for (const QString &line : lineBreaks(text)) {
        if (isOnePiece(line))
            most = std::max(most, lineWidth(line, font));
        else
            forPieces(line, [&](QStringView word, QStringView) { most = std::max(most, lineWidth(word, font)); });
    }
    return most;
}

QString twoLineHeading(const QString &text, const QFont &font, double *width)
{
    QString best = text;
    double bestW = textWidth(text, font);
    if (!text.contains(u'\n')) {
        qsizetype at = 0;   // where the piece starts: the heading may break there
        forPieces(text, [&](QStringView, QStringView piece) {
            if (at > 0) {
                const QString first = text.left(at).trimmed(), second = text.mid(at).trimmed();
                // of two as narrow, the one with the longer first line
                const double w = std::max(lineWidth(first, font), lineWidth(second, font));
                if (w <= bestW + 0.01 && (w < bestW - 0.01 || first.size() >= second.size())) {
                    bestW = w;
                    best = first + u'\n' + second;
                }
            }
            at += piece.size();
        });
    }
    if (width)
        *width = bestW;
    return best;
}

QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);
}
