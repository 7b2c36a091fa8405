#pragma once
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QRectF>
#include <QString>

class QPrinter;

// Pages laid out in points from the printable area's top left, drawn on any printer (preview, PDF).
// Reports and the grid's own print preview share them.
struct PrintText {
    QRectF rect;
    QString text;
    QFont font;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
};

// a drawing recorded in points (a report's chart), placed with its top left at the rect's
struct PrintPicture {
    QRectF rect;
    QPicture picture;
};
struct PrintPage {
    QList<PrintText> texts;
    QList<QLineF> lines;
    QList<PrintPicture> pictures;
};

void paintPages(QPrinter *printer, const QList<PrintPage> &pages);
// every text of the pages, one a line, page after page
QString pagesText(const QList<PrintPage> &pages);
// The font of every printed text: one family with Chinese glyphs (fonts-noto-cjk), so that the digits
// and brackets of a line have the size of its Chinese characters
QFont printFont(int pixelSize);
// A4 with the orientation and margins (points) given
QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints);
