#include "core/report/PrintPages.h"

#include <QFontDatabase>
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

QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);
}
