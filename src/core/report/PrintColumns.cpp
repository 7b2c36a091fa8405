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

ColumnPlan planColumns(const QList<PrintColumn> &columns, const QPageLayout &asked, int rowLabels)
{
    ColumnPlan plan;
    plan.layout = asked;
    QList<double> need, whole;
    for (const PrintColumn &c : columns) {
        need << std::max(c.least, c.need);
        whole << std::max(need.last(), c.want);
    }
    QList<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    // on the page asked for, else landscape: everything whole, else what may not wrap
    QList<QPageLayout::Orientation> turns{asked.orientation()};
    if (asked.orientation() == QPageLayout::Portrait)
        turns << QPageLayout::Landscape;
    for (QPageLayout::Orientation o : std::as_const(turns)) {
        QPageLayout l = asked;
        l.setOrientation(o);
        const double page = l.paintRect(QPageLayout::Point).width();
        for (const QList<double> *base : {&whole, &need})
            if (const auto w = fill(*base, columns, page)) {
                plan.layout = l;
                plan.widths = *w;
                plan.bands = {all};
                return plan;
            }
    }
    // over pages across: the row labels, then as many other columns as the page holds
    plan.layout.setOrientation(QPageLayout::Landscape);
    const double page = plan.layout.paintRect(QPageLayout::Point).width();
    plan.widths = need;
    const int labels = std::clamp(rowLabels, 0, int(columns.size()));
    double labelW = 0;
    for (int i = 0; i < labels; ++i)
        labelW += need.at(i);
    QList<int> band;
    double w = labelW;
    for (int i = labels; i < columns.size(); ++i) {
        if (!band.isEmpty() && w + need.at(i) > page) {
            plan.bands << band;
            band.clear();
            w = labelW;
        }
        band << i;
        w += need.at(i);
    }
    if (!band.isEmpty() || plan.bands.isEmpty())
        plan.bands << band;
    for (QList<int> &b : plan.bands)
        for (int i = labels - 1; i >= 0; --i)
            b.prepend(i);
    return plan;
}

double columnGap(const QFont &font)
{
    return std::max(4.0, font.pixelSize() * 0.8);
}
