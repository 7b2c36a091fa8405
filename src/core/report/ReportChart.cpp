#include "core/report/ReportChart.h"
#include "core/report/PrintPages.h"
#include "core/ui/GridColumn.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

QString chartValueText(double value, const QString &format)
{
    // as a grid shows a real: in its format, else as many places as the value holds, up to four; no exponent
    return GridFormat::apply(QVariant(value), format);
}

std::unique_ptr<QGraphicsScene> barChartScene(const QSizeF &size, const QList<ChartBar> &bars, const QFont &font,
                                              const QString &valueFormat)
{
    auto scene = std::make_unique<QGraphicsScene>(QRectF(QPointF(0, 0), size));
    auto *chart = new QChart;
    scene->addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    // room beside the plot for the outer bars' labels
    const double em = font.pixelSize();
    chart->setMargins(QMargins(int(em), int(em / 2), int(em), 0));
    auto *set = new QBarSet(QString());
    set->setColor(QColor(0x4a, 0x7e, 0xbb));
    set->setLabelColor(Qt::black);
    set->setLabelFont(font);
    QStringList labels;
    double top = 0, bottom = 0, widestValue = 0, widestLabel = 0;
    for (const ChartBar &b : bars) {
        *set << b.value;
        labels << b.label;
        top = std::max(top, b.value);
        bottom = std::min(bottom, b.value);
        widestValue = std::max(widestValue, lineWidth(chartValueText(b.value, valueFormat), font));
        widestLabel = std::max(widestLabel, lineWidth(b.label, font));
    }
    // the values are the chart's own texts, in their format (the series' labels know no fixed places)
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsFont(font);
    x->setTruncateLabels(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelsFont(font);
    y->setLabelFormat(u"%.0f"_s);
    y->setTruncateLabels(false);
    y->setRange(bottom, top > bottom ? top : bottom + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->setGeometry(QRectF(QPointF(0, 0), size));

    // a label upright where each bar's room holds it, else turned a quarter; where the room is
    // narrower than a turned line the labels take a smaller font: whole and apart either way
    const double room = (chart->plotArea().width() > 0 ? chart->plotArea().width() : size.width()) / std::max<qsizetype>(1, bars.size());
    auto thickness = [](const QFont &f) {
        QGraphicsTextItem line(u"0"_s);
        line.setFont(f);
        return line.boundingRect().height();
    };
    auto turned = [&](double widest, auto setAngle, auto setFont) {
        if (widest <= room * 0.95) {
            setAngle(0);
            return false;
        }
        setAngle(-90);
        QFont f = font;
        while (f.pixelSize() > 4 && thickness(f) > room - 1)
            f.setPixelSize(f.pixelSize() - 1);
        setFont(f);
        return true;
    };
    QFont valueFont = font;
    const bool turnValues = turned(widestValue, [](int) {}, [&](const QFont &f) { valueFont = f; });
    turned(widestLabel, [&](int a) { x->setLabelsAngle(a); }, [&](const QFont &f) { x->setLabelsFont(f); });
    widestValue = 0;
    for (const ChartBar &b : bars)
        widestValue = std::max(widestValue, lineWidth(chartValueText(b.value, valueFormat), valueFont));
    chart->layout()->activate();
    // room above the highest bar (and under the lowest) for its value
    const double plotH = chart->plotArea().height();
    const double above = (turnValues ? widestValue : QFontMetricsF(valueFont).height()) + em / 2;
    const double span = std::max(top, 0.0) - std::min(bottom, 0.0);
    const double share = plotH > 0 ? std::min(0.6, above / plotH) : 0.2;
    const double extra = span > 0 ? span * share / (1 - 2 * share) : 1;
    y->setRange(bottom < 0 ? bottom - extra : 0, top > 0 ? top + extra : (bottom < 0 ? 0 : 1));
    y->applyNiceNumbers();
    chart->layout()->activate();
    // each value by the end of its bar: above it, or under a bar below zero; turned a quarter where
    // the bars' room is narrower than the values
    for (qsizetype i = 0; i < bars.size(); ++i) {
        auto *text = new QGraphicsTextItem(chartValueText(bars.at(i).value, valueFormat));
        text->setFont(valueFont);
        text->setDefaultTextColor(Qt::black);
        scene->addItem(text);
        const QRectF r = text->boundingRect();
        const QPointF end = chart->mapToPosition(QPointF(double(i), bars.at(i).value), series);
        const bool below = bars.at(i).value < 0;
        if (turnValues) {
            text->setRotation(-90);
            text->setPos(end.x() - r.height() / 2, below ? end.y() + r.width() : end.y());
        } else {
            text->setPos(end.x() - r.width() / 2, below ? end.y() : end.y() - r.height());
        }
    }
    return scene;
}

void paintBarChart(QPainter &p, const QRectF &rect, const QList<ChartBar> &bars, const QFont &font, const QString &valueFormat)
{
    const std::unique_ptr<QGraphicsScene> scene = barChartScene(rect.size(), bars, font, valueFormat);
    p.setRenderHint(QPainter::Antialiasing);
    scene->render(&p, rect, QRectF(QPointF(0, 0), rect.size()));
}
