#pragma once
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

// The chart element of the report templates: one bar per row, the row's label under it and its
// value above it, drawn for the device it prints on so that it prints sharp and in its fonts' sizes.
struct ChartBar {
    QString label;
    double value = 0;
};
class QPainter;
class QRectF;
// draws the chart into rect, the painter in points
void paintBarChart(QPainter &p, const QRectF &rect, const QList<ChartBar> &bars, const QFont &font);
