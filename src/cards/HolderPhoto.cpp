#include "HolderPhoto.h"

#include "core/data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace HolderPhoto {

namespace {
// a computed side: halves to the even neighbour, held as a 16-bit number
double side(double v)
{
    return double(qint16(std::nearbyint(v)));   // the default rounding mode is to nearest, ties to even
}

QString programFile(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}
}

QRectF fit(const QSize &picture, const QSize &box)
{
    const double wp = picture.width(), hp = picture.height();
    const double wb = box.width(), hb = box.height();
    if (wp <= 0 || hp <= 0)
        return {};
    double w = wp, h = hp;
    if (hb < hp || wb < wp) {
        if (hp >= wp) {
            h = side(hb);
            w = side(wp * hb / hp);
            if (w > wb) {
                w = side(wb);
                h = side(hp * wb / wp);
            }
        } else {
            w = side(wb);
            h = side(hp * wb / wp);
            if (h >= hb) {
                h = side(hb);
                w = side(wp * hb / hp);
            }
        }
    }
    return QRectF((wb - w) / 2, (hb - h) / 2, w, h);
}

QByteArray stored(const QString &kind, const QString &code)
{
    Recordset r = kind == u"Card"_s
        ? DBConn().query(u"Select Photo From Cards_Photo Where CardNo=?"_s, {code})
        : DBConn().query(u"Select Photo From Photos Where ItemType=? And ItemCode=?"_s, {kind, code});
    return r.eof() ? QByteArray() : r.value(0).toByteArray();
}

QString tempPath() { return programFile(u"PhotoTemp.bak"_s); }
QString tempSavePath() { return programFile(u"PhotoTempSave.bak"_s); }

bool encodeJpeg(const QString &picturePath, const QString &jpegPath)
{
    QFile::remove(jpegPath);
    QImageReader reader(picturePath);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QImageWriter writer(jpegPath, "jpeg");
    writer.setQuality(100);
    if (writer.write(image))
        return true;
    QFile::remove(jpegPath);
    return false;
}

}

PhotoView::PhotoView(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

bool PhotoView::showBytes(const QByteArray &bytes)
{
    return showImage(QImage::fromData(bytes));
}

bool PhotoView::showImage(const QImage &image)
{
    m_image = image;
    update();
    return !m_image.isNull();
}

bool PhotoView::showStored(const QString &kind, const QString &code)
{
    clear();
    const QByteArray bytes = HolderPhoto::stored(kind, code);
    if (bytes.isEmpty())
        return false;
    // the working file is written afresh, so a shorter photo keeps nothing of an older one
    const QString path = HolderPhoto::tempPath();
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.close();
        return showImage(QImage(path));
    }
    return showBytes(bytes);   // no working file (a read-only folder): shown from memory
}

bool PhotoView::showFile(const QString &path)
{
    if (path.isEmpty())
        return showImage(QImage());
    return showImage(QImageReader(path).read());
}

void PhotoView::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void PhotoView::clear()
{
    m_image = QImage();
    update();
}

QRectF PhotoView::drawnRect() const
{
    if (m_image.isNull())
        return {};
    if (m_stretch)
        return QRectF(QPointF(0, 0), contentsRect().size());
    return HolderPhoto::fit(m_image.size(), contentsRect().size());
}

void PhotoView::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(drawnRect().translated(contentsRect().topLeft()), m_image);
}
