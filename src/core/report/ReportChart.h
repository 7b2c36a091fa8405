#pragma once
#include <QFont>
#include <QList>
#include <QPicture>
#include <QSizeF>
#include <QString>

// The chart element of the report templates: one bar per row, the row's label under it and its
// value above it, recorded in points so that it prints sharp on any printer.
struct ChartBar {
    QString label;
    double value = 0;
};
QPicture ReportBarChart(const QList<ChartBar> &bars, const QSizeF &size, const QFont &font);
