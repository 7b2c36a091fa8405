#include "core/report/PrintPages.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

void paintPages(QPrinter *printer, const QList<PrintPage> &pages)
{
    QPainter p;
    if (!p.begin(printer))
        return;
    const double scale = printer->resolution() / 72.0;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        p.save();
        p.scale(scale, scale);
        QPen pen(Qt::black);
        pen.setWidthF(0.5);
        p.setPen(pen);
        for (const QLineF &l : pages.at(i).lines)
            p.drawLine(l);
        for (const PrintText &t : pages.at(i).texts) {
            p.setFont(t.font);
            p.drawText(t.rect, t.align, t.text);
        }
        p.restore();
    }
    p.end();
}

QString pagesText(const QList<PrintPage> &pages)
{
    QStringList out;
    for (const PrintPage &pg : pages)
        for (const PrintText &t : pg.texts)
            out << t.text;
    return out.join(u'\n');
}

QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);
}
