#include "core/report/PrintColumns.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// each column at least its base width, the page's free width shared out in proportion to the shares:
// the widths max(base, k * share) that fill the page; nullopt when the bases alone are wider
std::optional<QList<double>> fill(const QList<double> &base, const QList<PrintColumn> &cols, double page)
{
    const double least = std::accumulate(base.begin(), base.end(), 0.0);
    if (least > page + 0.01)
        return std::nullopt;
    const double shares = std::accumulate(cols.begin(), cols.end(), 0.0, [](double s, const PrintColumn &c) { return s + c.share; });
    if (shares <= 0)
        return base;
    auto widths = [&](double k) {
        QList<double> w(base.size());
        for (qsizetype i = 0; i < base.size(); ++i)
            w[i] = std::max(base.at(i), k * cols.at(i).share);
        return w;
    };
    auto total = [&](double k) {
        const QList<double> w = widths(k);
        return std::accumulate(w.begin(), w.end(), 0.0);
    };
    double lo = 0, hi = page / shares;   // total(hi) >= page
    for (int i = 0; i < 60 && hi - lo > 1e-6; ++i) {
        const double mid = (lo + hi) / 2;
        (total(mid) > page ? hi : lo) = mid;
    }
    return widths(lo);
}

// the widths of some of the columns on a page: each whole where the page has room for it (those
// that gain least by it first), else what it needs, the page's free width then shared out;
// nullopt when what they need is wider than the page
std::optional<QList<double>> fitWidths(const QList<int> &which, const QList<double> &need, const QList<double> &whole,
                                       const QList<PrintColumn> &columns, double page)
{
    QList<double> base;
    QList<PrintColumn> cols;
    double sum = 0;
    for (int i : which) {
        base << need.at(i);
        cols << columns.at(i);
        sum += need.at(i);
    }
    if (sum > page + 0.01)
        return std::nullopt;
    QList<int> order(which.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return whole.at(which.at(a)) - need.at(which.at(a)) < whole.at(which.at(b)) - need.at(which.at(b));
    });
    for (int k : std::as_const(order)) {
        const double more = whole.at(which.at(k)) - need.at(which.at(k));
        if (sum + more <= page + 0.01) {
            base[k] = whole.at(which.at(k));
            sum += more;
        }
    }
    return fill(base, cols, page);
}

} // namespace

double ColumnPlan::left(int band, int column) const
{
    double x = 0;
    for (int c : bands.at(band)) {
        if (c == column)
            return x;
        x += widths.at(c);
    }
    return -1;
}

double ColumnPlan::bandWidth(int band) const
{
    double w = 0;
    for (int c : bands.at(band))
        w += widths.at(c);
    return w;
}

ColumnPlan planColumns(const QList<PrintColumn> &asGiven, const QPageLayout &asked, int rowLabels, bool stubs)
{
    QList<PrintColumn> columns = asGiven;
    if (stubs)   // whole, and no share of the free width
        for (PrintColumn &c : columns) {
            c.need = std::max({c.least, c.need, c.want});
            c.share = 0;
        }
    ColumnPlan plan;
    plan.layout = asked;
    QList<double> need, whole;
    for (const PrintColumn &c : columns) {
        need << std::max(c.least, c.need);
        whole << std::max(need.last(), c.want);
    }
    QList<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    // on the page asked for, else landscape
    QList<QPageLayout::Orientation> turns{asked.orientation()};
    if (asked.orientation() == QPageLayout::Portrait && !stubs)
        turns << QPageLayout::Landscape;
    for (QPageLayout::Orientation o : std::as_const(turns)) {
        QPageLayout l = asked;
        l.setOrientation(o);
        if (const auto w = fitWidths(all, need, whole, columns, l.paintRect(QPageLayout::Point).width())) {
            plan.layout = l;
            plan.widths = *w;
            plan.bands = {all};
            return plan;
        }
    }
    // over pages across: the row labels, then as many other columns as the page holds
    if (!stubs)
        plan.layout.setOrientation(QPageLayout::Landscape);
    const double page = plan.layout.paintRect(QPageLayout::Point).width();
    plan.widths = need;
    const int labels = std::clamp(rowLabels, 0, int(columns.size()));
    double labelW = 0, labelWhole = 0;
    for (int i = 0; i < labels; ++i) {
        labelW += need.at(i);
        labelWhole += whole.at(i);
    }
    QList<int> band;
    double w = labelW, widest = 0;   // widest: the fullest band's columns
    for (int i = labels; i < columns.size(); ++i) {
        if (!band.isEmpty() && w + need.at(i) > page) {
            plan.bands << band;
            band.clear();
            w = labelW;
        }
        band << i;
        w += need.at(i);
        widest = std::max(widest, w - labelW);
    }
    if (!band.isEmpty() || plan.bands.isEmpty())
        plan.bands << band;
    // the row labels as wide on every page: whole where every page has room for them so
    if (labelWhole + widest <= page + 0.01) {
        for (int i = 0; i < labels; ++i)
            plan.widths[i] = whole.at(i);
        labelW = labelWhole;
    }
    // each page's other columns take its free width: headings whole where it has room for them
    for (const QList<int> &b : std::as_const(plan.bands))
        if (const auto bw = fitWidths(b, need, whole, columns, page - labelW))
            for (qsizetype k = 0; k < b.size(); ++k)
                plan.widths[b.at(k)] = bw->at(k);
    for (QList<int> &b : plan.bands)
        for (int i = labels - 1; i >= 0; --i)
            b.prepend(i);
    return plan;
}

double columnGap(const QFont &font)
{
    return std::max(4.0, font.pixelSize() * 0.8);
}
