#pragma once
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;

// Pages laid out in points from the printable area's top left, drawn on any printer (preview, PDF).
// Reports and the grid's own print preview share them.
struct PrintText {
    QRectF rect;
    QString text;
    QFont font;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
};
// moved in memory when a page's list grows, not copied text by text
Q_DECLARE_TYPEINFO(PrintText, Q_RELOCATABLE_TYPE);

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
Q_DECLARE_TYPEINFO(PrintPage, Q_RELOCATABLE_TYPE);

// Draws pages one at a time on a device, each distinct text shaped once for all of them
class PagePainter {
public:
    explicit PagePainter(QPaintDevice *device);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;
    // the page in points from p's origin, scale device pixels a point
    void paint(QPainter &p, const PrintPage &page, double scale);

private:
    struct Measures;
    std::unique_ptr<Measures> m;
};

// every page, or the printer's page range where one is set
void paintPages(QPrinter *printer, const QList<PrintPage> &pages);
// every text of the pages, one a line, page after page
QString pagesText(const QList<PrintPage> &pages);
// The font of every printed text: one family with Chinese glyphs (fonts-noto-cjk), so that the digits
// and brackets of a line have the size of its Chinese characters
QFont printFont(int pixelSize);
// A4 with the orientation and margins (points) given
QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints);
