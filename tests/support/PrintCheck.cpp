#include "support/PrintCheck.h"
#include "core/report/PagePreview.h"

#include "core/ui/GridColumn.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace PrintCheck {

QList<Drawn> print(const QList<PrintPage> &pages, const QPageLayout &layout, const QString &pdf)
{
    QList<Drawn> drawn;
    PagePainter::setTextHook([&](const PrintText &t, const QRectF &ink) { drawn.append({0, t, ink}); });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(layout);
    PagePreview(pages, layout).printOn(&printer);
    PagePainter::setTextHook({});
    // the painter draws each page's texts in order, the empty ones left out
    int i = 0;
    for (int p = 0; p < pages.size(); ++p)
        for (const PrintText &t : pages.at(p).texts)
            if (!t.text.isEmpty() && i < drawn.size()) {
                drawn[i].bodyBottom = pages.at(p).bodyBottom;
                drawn[i++].page = p + 1;
            }
    return drawn;
}

QStringList faults(const QList<Drawn> &drawn, const QPageLayout &layout)
{
    constexpr double slack = 0.5;   // points
    const QRectF area = QRectF(QPointF(0, 0), layout.paintRect(QPageLayout::Point).size()).adjusted(-slack, -slack, slack, slack);
    QStringList out;
    auto name = [](const Drawn &d) { return u"\"%1\""_s.arg(QString(d.text.text).replace(u'\n', u"⏎"_s)); };
    QList<QList<const Drawn *>> byPage;
    for (const Drawn &d : drawn) {
        const QString where = u"page %1: "_s.arg(d.page);
        if (d.page < 1)
            out << u"a text drawn on no page: "_s + name(d);
        if (!d.text.rect.adjusted(-slack, -slack, slack, slack).contains(d.ink))
            out << where + name(d) + u" does not fit its box (%1 x %2 in %3 x %4)"_s.arg(d.ink.width(), 0, 'f', 1)
                                          .arg(d.ink.height(), 0, 'f', 1).arg(d.text.rect.width(), 0, 'f', 1)
                                          .arg(d.text.rect.height(), 0, 'f', 1);
        if (!area.contains(d.ink))
            out << where + name(d) + u" outside the page"_s;
        if (d.text.text.contains(u'…'))
            out << where + name(d) + u" elided"_s;
        // the body's texts end above the page's footer
        if (d.page >= 1 && d.bodyBottom <= 0)
            out << where + u"the page does not say where its body ends"_s;
        else if (d.text.rect.top() < d.bodyBottom - slack && d.ink.bottom() > d.bodyBottom + slack)
            out << where + name(d) + u" runs below the body, %1 pt over the footer"_s.arg(d.ink.bottom() - d.bodyBottom, 0, 'f', 1);
        if (d.page >= 1) {
            if (byPage.size() < d.page)
                byPage.resize(d.page);
            byPage[d.page - 1].append(&d);
        }
    }
    for (int p = 0; p < byPage.size(); ++p) {
        QList<const Drawn *> texts = byPage.at(p);
        std::sort(texts.begin(), texts.end(), [](const Drawn *a, const Drawn *b) { return a->ink.top() < b->ink.top(); });
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size() && texts.at(j)->ink.top() < texts.at(i)->ink.bottom() - slack; ++j) {
                const QRectF &a = texts.at(i)->ink, &b = texts.at(j)->ink;
                const QRectF both = a & b;
                if (both.width() > slack && both.height() > slack) {
                    out << u"page %1: %2 and %3 overlap"_s.arg(p + 1).arg(name(*texts.at(i)), name(*texts.at(j)));
                    continue;
                }
                // side by side on one line with less room between them than 0.6 of the smaller font's
                // size: two figures read as one
                const double high = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                const double apart = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                const int size = std::min(texts.at(i)->text.font.pixelSize(), texts.at(j)->text.font.pixelSize());
                if (high > std::min(a.height(), b.height()) / 2 && apart >= -slack && apart < 0.6 * size)
                    out << u"page %1: %2 and %3 run into each other"_s.arg(p + 1).arg(name(*texts.at(i)), name(*texts.at(j)));
            }
    }
    // every value stands under a heading of its column; a page shows more than its row labels
    const bool anyValue = std::any_of(drawn.begin(), drawn.end(), [](const Drawn &d) { return d.text.kind == PrintText::Value; });
    for (int p = 0; p < byPage.size(); ++p) {
        QList<QRectF> headings;
        bool labels = false, values = false;
        for (const Drawn *d : byPage.at(p)) {
            if (d->text.kind == PrintText::Heading && !d->text.text.trimmed().isEmpty())
                headings << d->text.rect;
            labels = labels || d->text.kind == PrintText::RowLabel;
            values = values || d->text.kind == PrintText::Value;
        }
        QStringList headless;
        for (const Drawn *d : byPage.at(p)) {
            if (d->text.kind != PrintText::Value && d->text.kind != PrintText::RowLabel)
                continue;
            const QRectF &r = d->text.rect;
            if (std::none_of(headings.begin(), headings.end(), [&](const QRectF &h) {
                    return std::min(h.right(), r.right()) - std::max(h.left(), r.left()) > std::min(h.width(), r.width()) / 2;
                }))
                headless << name(*d);
        }
        headless.removeDuplicates();
        if (!headless.isEmpty())
            out << u"page %1: %2 values in a column without a heading (%3)"_s.arg(p + 1).arg(headless.size())
                       .arg(headless.mid(0, 3).join(u", "_s));
        if (anyValue && labels && !values)
            out << u"page %1: no value but its row labels"_s.arg(p + 1);
    }
    return out;
}

QStringList formFaults(const QList<PrintPage> &pages)
{
    static const QRegularExpression decimals(u"^-?[\\d,]+\\.\\d*0$"_s);
    QStringList out;
    for (int p = 0; p < pages.size(); ++p) {
        const QList<PrintText> &texts = pages.at(p).texts;
        QList<const PrintText *> headings;
        for (const PrintText &t : texts)
            if (t.kind == PrintText::Heading && !t.text.trimmed().isEmpty())
                headings << &t;
        QStringList shown;
        QSet<int> labelRows;
        int figures = 0;
        for (const PrintText &t : texts) {
            if (t.kind == PrintText::RowLabel && !t.text.trimmed().isEmpty())
                labelRows.insert(qRound(t.rect.top()));
            if (t.kind != PrintText::Value || t.text.trimmed().isEmpty())
                continue;
            ++figures;
            if (!decimals.match(t.text.trimmed()).hasMatch())
                continue;
            // its heading: the nearest above it in its column (a stub has a line of headings each)
            const PrintText *own = nullptr;
            for (const PrintText *h : std::as_const(headings))
                if (h->rect.bottom() <= t.rect.top() + 0.5 && (!own || h->rect.bottom() > own->rect.bottom())
                    && std::min(h->rect.right(), t.rect.right()) - std::max(h->rect.left(), t.rect.left()) > std::min(h->rect.width(), t.rect.width()) / 2)
                    own = h;
            if (own && GridFormat::namesCount(QString(own->text).remove(u'\n')))
                shown << u"\"%1\" under %2"_s.arg(t.text, QString(own->text).remove(u'\n'));
        }
        shown.removeDuplicates();
        if (!shown.isEmpty())
            out << u"page %1: %2 counts printed with decimals (%3)"_s.arg(p + 1).arg(shown.size()).arg(shown.mid(0, 3).join(u", "_s));
        if (figures > 0 && figures < labelRows.size())
            out << u"page %1: %2 labelled rows for %3 figures"_s.arg(p + 1).arg(labelRows.size()).arg(figures);
    }
    return out;
}

QStringList mixedCurrencyTotals(const QList<PrintPage> &pages, const QStringList &foreign)
{
    static const QRegularExpression figure(u"^-?[\\d,]+(\\.\\d+)?$"_s), total(u"合计|小计|汇总|总计"_s),
        words(u"[^\\p{L}\\p{N}]+"_s);
    auto units = [](const QString &text) { return qRound64(QString(text).remove(u',').toDouble() * 10000.0); };
    auto across = [](const QRectF &a, const QRectF &b) {
        return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > std::min(a.width(), b.width()) / 2;
    };
    struct Line {
        int page = 0;
        QList<const PrintText *> texts;   // left to right
        bool isTotal = false;
        QString currency;   // the foreign currency its label names
    };
    QStringList out;
    QList<const PrintText *> headings;
    QList<Line> lines;
    for (int p = 0; p < pages.size(); ++p) {
        QMap<qint64, Line> byY;
        for (const PrintText &t : pages.at(p).texts) {
            if (t.text.trimmed().isEmpty())
                continue;
            if (t.kind == PrintText::Heading)
                headings << &t;
            else
                byY[qRound64(t.rect.center().y() * 10)].texts << &t;
        }
        for (Line &l : byY) {
            l.page = p;
            std::sort(l.texts.begin(), l.texts.end(), [](const PrintText *a, const PrintText *b) { return a->rect.left() < b->rect.left(); });
            for (const PrintText *t : std::as_const(l.texts))
                l.isTotal = l.isTotal || total.match(t->text).hasMatch();
            for (const PrintText *t : std::as_const(l.texts))
                if (!figure.match(t->text.trimmed()).hasMatch()) {
                    if (!l.isTotal)
                        for (const QString &w : t->text.split(words, Qt::SkipEmptyParts))
                            if (foreign.contains(w))
                                l.currency = w;
                    break;
                }
            lines << l;
        }
    }
    // a figure's column counts: the heading nearest above it in its column names a count
    auto counts = [&](const PrintText &t) {
        const PrintText *own = nullptr;
        for (const PrintText *h : std::as_const(headings))
            if (h->rect.bottom() <= t.rect.top() + 0.5 && across(h->rect, t.rect) && (!own || h->rect.bottom() > own->rect.bottom()))
                own = h;
        return own && GridFormat::namesCount(QString(own->text).remove(u'\n'));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).isTotal)
            continue;
        for (const PrintText *t : std::as_const(lines.at(i).texts)) {
            if (t->kind != PrintText::Value || !figure.match(t->text.trimmed()).hasMatch() || counts(*t))
                continue;
            qint64 face = 0;
            QSet<QString> kinds;
            QString currency;
            for (qsizetype r = start; r < i; ++r)
                for (const PrintText *v : std::as_const(lines.at(r).texts))
                    if (v->kind == PrintText::Value && across(v->rect, t->rect) && figure.match(v->text.trimmed()).hasMatch()) {
                        if (const qint64 u = units(v->text.trimmed()); u != 0) {
                            face += u;
                            kinds.insert(lines.at(r).currency);
                            if (!lines.at(r).currency.isEmpty())
                                currency = lines.at(r).currency;
                        }
                    }
            if (kinds.size() > 1 && !currency.isEmpty() && face == units(t->text.trimmed()))
                out << u"page %1: the total \"%2\" adds %3 at face value with other money"_s.arg(lines.at(i).page + 1)
                           .arg(t->text.trimmed(), currency);
        }
        start = i + 1;
    }
    out.removeDuplicates();
    return out;
}

namespace {

// a figure as prints show one: "1,234.50", "-3", "805.5", "12%"
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(u"^-?[\\d,]*\\d(\\.\\d+)?%?$"_s);
    return figure.match(text.trimmed()).hasMatch();
}
qint64 unitsOf(const QString &text)
{
    return qRound64(QString(text).remove(u',').remove(u'%').trimmed().toDouble() * 10000.0);
}
bool across(const QRectF &a, const QRectF &b)
{
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > std::min(a.width(), b.width()) / 2;
}
// a text naming a total (合计 合计： 合计数 小计 总计 项目合计)
bool namesTotal(const QString &text)
{
    static const QRegularExpression total(u"合计|小计|总计"_s);
    return total.match(text).hasMatch();
}
// a total's label as a print sets it: a template's beside or over its figures, a grid's footer in
// bold; a row's own text naming a total ("扣款合计", a staged "储值小计:") is none
bool totalLabel(const PrintText &t)
{
    return namesTotal(t.text) && (t.kind == PrintText::Other || (t.font.bold() && t.kind != PrintText::Heading));
}

// the texts of a print line by line, each line's left to right
struct PrintLine {
    int page = 0;
    QList<const PrintText *> texts;
    bool headings = false;   // a line of column headings
    bool hasFigure() const
    {
        return std::any_of(texts.begin(), texts.end(), [](const PrintText *t) {
            return (t->kind == PrintText::Value || t->kind == PrintText::RowLabel) && isFigure(t->text);
        });
    }
    // figures only: the figures of a total whose label stands on the line above
    bool onlyFigures() const
    {
        return std::all_of(texts.begin(), texts.end(), [](const PrintText *t) { return isFigure(t->text); });
    }
    bool isTotal() const
    {
        return hasFigure() && std::any_of(texts.begin(), texts.end(), [](const PrintText *t) { return totalLabel(*t); });
    }
};
QList<PrintLine> linesOf(const QList<PrintPage> &pages)
{
    QList<PrintLine> out;
    for (int p = 0; p < pages.size(); ++p) {
        QMap<qint64, PrintLine> byY;
        for (const PrintText &t : pages.at(p).texts)
            if (!t.text.trimmed().isEmpty())
                byY[qRound64(t.rect.center().y() * 10)].texts << &t;
        for (PrintLine &l : byY) {
            l.page = p;
            std::sort(l.texts.begin(), l.texts.end(), [](const PrintText *a, const PrintText *b) { return a->rect.left() < b->rect.left(); });
            l.headings = std::all_of(l.texts.begin(), l.texts.end(), [](const PrintText *t) { return t->kind == PrintText::Heading; });
            out << l;
        }
    }
    return out;
}
// whether the figure stands under a heading that names a count: the nearest heading above it in its
// column on its page
bool underCount(const QList<PrintLine> &lines, qsizetype line, const PrintText &t)
{
    for (qsizetype i = line - 1; i >= 0 && lines.at(i).page == lines.at(line).page; --i)
        if (lines.at(i).headings)
            for (const PrintText *h : lines.at(i).texts)
                if (across(h->rect, t.rect))
                    return GridFormat::namesCount(QString(h->text).remove(u'\n'));
    return false;
}
// whether a text names one of the words (whole, between its other characters)
bool namesWord(const QString &text, const QStringList &words)
{
    static const QRegularExpression apart(u"[^\\p{L}\\p{N}]+"_s);
    const QStringList own = text.split(apart, Qt::SkipEmptyParts);
    return std::any_of(own.begin(), own.end(), [&](const QString &w) { return words.contains(w); });
}
QString lineText(const PrintLine &l)
{
    QStringList out;
    for (const PrintText *t : l.texts)
        out << t->text;
    return out.join(u' ');
}

}

QStringList moneyForms(const QList<PrintPage> &pages)
{
    static const QRegularExpression grouped(u"^-?\\d{1,3}(,\\d{3})+\\.\\d\\d$"_s), plain(u"^-?\\d{4,}\\.\\d\\d$"_s);
    const QList<PrintLine> lines = linesOf(pages);
    QString withCommas, without;
    int pageWith = 0, pageWithout = 0;
    for (qsizetype i = 0; i < lines.size() && (withCommas.isEmpty() || without.isEmpty()); ++i)
        for (const PrintText *t : lines.at(i).texts) {
            if (t->kind != PrintText::Value && t->kind != PrintText::RowLabel)
                continue;
            const QString v = t->text.trimmed();
            const bool g = grouped.match(v).hasMatch(), p = !g && plain.match(v).hasMatch();
            if ((!g || !withCommas.isEmpty()) && (!p || !without.isEmpty()))
                continue;
            if (underCount(lines, i, *t))
                continue;
            (g ? withCommas : without) = v;
            (g ? pageWith : pageWithout) = lines.at(i).page + 1;
        }
    if (withCommas.isEmpty() || without.isEmpty())
        return {};
    return {u"page %1: money in two forms, \"%2\" and \"%3\" (page %4)"_s.arg(pageWith).arg(withCommas, without).arg(pageWithout)};
}

QStringList totalsLineFaults(const QList<PrintPage> &pages)
{
    // a figure with its unit ("3笔"), after its label ("手牌总数: 32", "合计 5")
    static const QRegularExpression labelled(u"^(\\D*[^\\d\\s:：][:：]?\\s*)?-?[\\d,]*\\d(\\.\\d+)?(%|[^\\d\\s,.:：/]{1,2})?$"_s);
    QStringList out;
    for (const PrintLine &l : linesOf(pages)) {
        if (l.headings || !l.isTotal())
            continue;
        const QString where = u"page %1: the totals line \"%2\""_s.arg(l.page + 1).arg(lineText(l));
        if (lineText(l).count(u"合计"_s) > 1)
            out << where + u" names 合计 more than once"_s;
        for (const PrintText *t : l.texts) {
            const QString v = t->text.trimmed();
            if ((t->kind == PrintText::Value || t->kind == PrintText::RowLabel) && !isFigure(v)
                && std::any_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); }) && !labelled.match(v).hasMatch())
                out << where + u" holds \"%1\", no figure or label"_s.arg(v);
        }
    }
    out.removeDuplicates();
    return out;
}

QStringList mixedKindTotals(const QList<PrintPage> &pages, const QStringList &apart)
{
    const QList<PrintLine> lines = linesOf(pages);
    // the texts every page repeats (headers, conditions) are no group's heading
    QHash<QString, QSet<int>> pagesOf;
    for (const PrintLine &l : lines)
        for (const PrintText *t : l.texts)
            if (t->kind == PrintText::Other)
                pagesOf[t->text].insert(l.page);
    struct Row {
        qsizetype line;
        QString kind;
    };
    QList<Row> rows;
    QString headings;   // the column headings the rows stand under
    bool apartGroup = false;
    bool labelAbove = false;   // a total's label on a line of its own, its figures on the next
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PrintLine &l = lines.at(i);
        if (l.headings) {
            headings = lineText(l);
            continue;
        }
        const bool figures = l.hasFigure();
        if (!figures) {
            const bool label = std::any_of(l.texts.begin(), l.texts.end(), [](const PrintText *t) { return totalLabel(*t); });
            labelAbove = label && l.texts.size() == 1;
            // a group's heading
            if (!label && l.texts.size() == 1 && l.texts.first()->kind == PrintText::Other && l.texts.first()->font.bold()
                && pagesOf.value(l.texts.first()->text).size() < 2)
                apartGroup = namesWord(l.texts.first()->text, apart);
            continue;
        }
        const bool total = l.isTotal() || (std::exchange(labelAbove, false) && l.onlyFigures());
        if (!total) {
            bool own = false;
            for (const PrintText *t : l.texts)
                own = own || (!isFigure(t->text) && namesWord(t->text, apart));
            rows.append({i, ((apartGroup || own) ? u"apart|"_s : u"|"_s) + headings});
            continue;
        }
        const bool grand = !l.texts.isEmpty() && (l.texts.first()->text.trimmed().startsWith(u"合计"_s)
                                                 || (i > 0 && lines.at(i - 1).texts.size() == 1
                                                     && lines.at(i - 1).texts.first()->text.trimmed().startsWith(u"合计"_s)));
        if (!grand)
            continue;
        for (const PrintText *t : l.texts) {
            if (t->kind != PrintText::Value || !isFigure(t->text))
                continue;
            qint64 face = 0;
            QSet<QString> kinds;
            for (const Row &r : std::as_const(rows))
                for (const PrintText *v : lines.at(r.line).texts)
                    if (v->kind == PrintText::Value && across(v->rect, t->rect) && isFigure(v->text))
                        if (const qint64 u = unitsOf(v->text); u != 0) {
                            face += u;
                            kinds.insert(r.kind);
                        }
            if (kinds.size() > 1 && face == unitsOf(t->text))
                out << u"page %1: the total \"%2\" adds rows of %3 kinds"_s.arg(l.page + 1).arg(t->text.trimmed()).arg(kinds.size());
        }
        rows.clear();
    }
    out.removeDuplicates();
    return out;
}

QStringList unnamedConversions(const QList<PrintPage> &pages, const QStringList &foreign)
{
    const QList<PrintLine> lines = linesOf(pages);
    QStringList out;
    qsizetype start = 0;
    QString labelAbove;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PrintLine &l = lines.at(i);
        if (!l.hasFigure()) {
            labelAbove = l.texts.size() == 1 && totalLabel(*l.texts.first()) ? l.texts.first()->text : QString();
            continue;
        }
        QString label = std::exchange(labelAbove, QString());
        if (!l.isTotal() && (label.isEmpty() || !l.onlyFigures()))
            continue;
        for (const PrintText *t : l.texts)
            if (!isFigure(t->text))
                label += t->text;
        const qsizetype from = std::exchange(start, i + 1);
        if (label.contains(u"本位币"_s))
            continue;
        for (const PrintText *t : l.texts) {
            if (t->kind != PrintText::Value || !isFigure(t->text) || underCount(lines, i, *t))
                continue;
            qint64 face = 0;
            bool converts = false;
            for (qsizetype r = from; r < i; ++r) {
                const PrintLine &row = lines.at(r);
                if (row.headings || row.isTotal())
                    continue;
                for (const PrintText *v : row.texts)
                    if (v->kind == PrintText::Value && across(v->rect, t->rect) && isFigure(v->text) && unitsOf(v->text) != 0) {
                        face += unitsOf(v->text);
                        for (const PrintText *w : row.texts)
                            converts = converts || (!isFigure(w->text) && namesWord(w->text, foreign));
                    }
            }
            if (converts && face != unitsOf(t->text))
                out << u"page %1: the total \"%2\" converts foreign money without saying so (its rows add up to %3)"_s
                           .arg(l.page + 1).arg(t->text.trimmed()).arg(double(face) / 10000.0, 0, 'f', 2);
        }
    }
    out.removeDuplicates();
    return out;
}

namespace {
// a heading as it names a list's column: "工种" names "工种名称", "卡类型" names "卡类型"
bool headingNames(QString heading, const QString &caption)
{
    heading.remove(u'\n').remove(u' ');
    const QString c = QString(caption).remove(u' ');
    return heading == c || (heading.size() >= 2 && c.startsWith(heading)) || (c.size() >= 2 && heading.startsWith(c));
}
// the heading a value stands under: the nearest above it in its column
const PrintText *headingOf(const QList<const PrintText *> &headings, const PrintText &t)
{
    const PrintText *own = nullptr;
    for (const PrintText *h : headings)
        if (h->rect.bottom() <= t.rect.top() + 0.5 && (!own || h->rect.bottom() > own->rect.bottom()) && across(h->rect, t.rect))
            own = h;
    return own;
}
}

namespace {
// the name a list shows beside a code ("金建娟" of "101(金建娟)" or "101 (金建娟)"); empty for none
QString nameBeside(const QString &shown, const QString &code)
{
    QString rest = QString(shown).remove(shown.indexOf(code), code.size()).trimmed();
    if (rest.startsWith(u'(') && rest.endsWith(u')'))
        rest = rest.mid(1, rest.size() - 2).trimmed();
    return rest;
}

// whether the row of `at` prints `text` (nothing to print: it does)
bool rowPrints(const PrintPage &page, const PrintText &at, const QString &text)
{
    if (text.isEmpty())
        return true;
    return std::any_of(page.texts.begin(), page.texts.end(), [&](const PrintText &t) {
        return (t.kind == PrintText::Value || t.kind == PrintText::RowLabel) && t.text.trimmed() == text
            && t.rect.top() < at.rect.bottom() && at.rect.top() < t.rect.bottom();
    });
}
}

QStringList codesForNames(const QList<PrintPage> &pages, const QList<ShownColumn> &columns)
{
    static const QStringList figures{u"0"_s, u"1"_s, u"-1"_s, u"True"_s, u"False"_s};
    QStringList out;
    for (int p = 0; p < pages.size(); ++p) {
        QList<const PrintText *> headings;
        for (const PrintText &t : pages.at(p).texts)
            if (t.kind == PrintText::Heading && !t.text.trimmed().isEmpty())
                headings << &t;
        QStringList found;
        for (const PrintText &t : pages.at(p).texts) {
            if (t.kind != PrintText::Value && t.kind != PrintText::RowLabel)
                continue;
            const PrintText *h = headingOf(headings, t);
            const QString v = t.text.trimmed();
            for (const ShownColumn &c : columns)
                if (h && headingNames(h->text, c.caption)) {
                    if (c.tick && figures.contains(v))
                        found << u"a tick printed as \"%1\" under %2"_s.arg(v, c.caption);
                    // a code its list shows by a name ("02" as "银卡"), or beside one ("101" as "101(金建娟)")
                    // whose name its row does not print
                    else if (const QString name = c.names.value(v); !c.tick && !name.isEmpty() && name != v
                             && !std::any_of(c.names.begin(), c.names.end(), [&](const QString &n) { return n == v; })
                             && !(name.contains(v) && rowPrints(pages.at(p), t, nameBeside(name, v))))
                        found << u"the code \"%1\" printed under %2 where its list shows \"%3\""_s.arg(v, c.caption, name);
                }
        }
        found.removeDuplicates();
        if (!found.isEmpty())
            out << u"page %1: %2"_s.arg(p + 1).arg(found.mid(0, 3).join(u"; "_s));
    }
    return out;
}

QStringList keylessPages(const QList<PrintPage> &pages, const QStringList &key)
{
    QStringList out;
    for (int p = 0; p < pages.size(); ++p) {
        QStringList shown;
        bool values = false;
        for (const PrintText &t : pages.at(p).texts) {
            if (t.kind == PrintText::Heading)
                shown << QString(t.text).remove(u'\n');
            values = values || (t.kind == PrintText::Value && !t.text.trimmed().isEmpty());
        }
        if (!values)
            continue;
        QStringList missing;
        for (const QString &k : key)
            if (!shown.contains(QString(k).remove(u'\n')))
                missing << k;
        if (!missing.isEmpty())
            out << u"page %1: values without the row's key (%2)"_s.arg(p + 1).arg(missing.join(u", "_s));
    }
    return out;
}

namespace {
bool isIdeograph(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2e80 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f)
        || (u >= 0xff00 && u <= 0xffef);
}
// the words of a text, line breaks taken as blanks, each Chinese character a word of its own
QStringList words(const QString &text)
{
    QStringList out;
    QString word;
    for (QChar c : text) {
        if (c.isSpace() || isIdeograph(c)) {
            if (!word.isEmpty())
                out << std::exchange(word, QString());
            if (isIdeograph(c))
                out << QString(c);
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        out << word;
    return out;
}
}

bool printedWhole(const QString &value, const QString &printed, bool freeText)
{
    const QString v = QString(value).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return printed == v || (freeText && words(printed) == words(v));
}

QStringList lines(const PrintPage &page)
{
    QMap<double, QList<const PrintText *>> byY;
    for (const PrintText &t : page.texts)
        byY[t.rect.center().y()] << &t;
    QStringList out;
    for (auto &l : byY) {
        std::sort(l.begin(), l.end(), [](const PrintText *a, const PrintText *b) { return a->rect.left() < b->rect.left(); });
        QStringList texts;
        for (const PrintText *t : std::as_const(l))
            texts << t->text;
        out << texts.join(u' ').trimmed();
    }
    return out;
}

}
