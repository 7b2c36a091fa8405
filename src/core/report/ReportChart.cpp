#include "core/report/ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

void paintBarChart(QPainter &p, const QRectF &rect, const QList<ChartBar> &bars, const QFont &font)
{
    const QSizeF size = rect.size();
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    auto *set = new QBarSet(QString());
    set->setColor(QColor(0x4a, 0x7e, 0xbb));
    set->setLabelColor(Qt::black);
    set->setLabelFont(font);
    QStringList labels;
    double top = 0;
    for (const ChartBar &b : bars) {
        *set << b.value;
        labels << b.label;
        top = std::max(top, b.value);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsFont(font);
    // upright labels that do not fit turn a quarter: the axis cuts labels at other angles
    x->setLabelsAngle(labels.size() > 8 ? -90 : 0);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelsFont(font);
    y->setLabelFormat(u"%.0f"_s);
    // room above the highest bar for its value
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->setGeometry(QRectF(QPointF(0, 0), size));

    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, rect, QRectF(QPointF(0, 0), size));
}
