#pragma once
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>

// The chart element of the report templates: one bar per row, the row's label under it and its
// value above it, drawn for the device it prints on so that it prints sharp and in its fonts' sizes.
// Every label and value prints whole and apart from the others: turned a quarter where its bar's
// room is narrower than it, the value axis raised to hold the values above the bars.
struct ChartBar {
    QString label;
    double value = 0;
};
class QGraphicsScene;
class QPainter;
class QRectF;
// the chart laid out in a scene of the size given (points), the values in the number format given
// ("0.00": an amount's two decimals)
std::unique_ptr<QGraphicsScene> barChartScene(const QSizeF &size, const QList<ChartBar> &bars, const QFont &font,
                                              const QString &valueFormat = QString());
// draws the chart into rect, the painter in points
void paintBarChart(QPainter &p, const QRectF &rect, const QList<ChartBar> &bars, const QFont &font,
                   const QString &valueFormat = QString());
// a bar's value as the chart shows it: in the format given, else its places up to four; no exponent
QString chartValueText(double value, const QString &format = QString());
