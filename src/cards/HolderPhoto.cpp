#include "HolderPhoto.h"

#include "core/data/Database.h"
#include "core/data/SafeFile.h"

#include <QBuffer>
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
    return QDir(programFolder()).filePath(name);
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

bool encodeJpeg(const QString &picturePath, const QString &jpegPath, QString *error)
{
    QImageReader reader(picturePath);
    const QImage image = reader.read();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (image.isNull() || !writer.write(image)) {
        QFile::remove(jpegPath);   // no earlier result is taken for this one
        return false;
    }
    return SafeFile::write(jpegPath, bytes, error);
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

bool PhotoView::showStored(const QString &kind, const QString &code, QString *error)
{
    clear();
    const QByteArray bytes = HolderPhoto::stored(kind, code);
    if (bytes.isEmpty())
        return false;
    // the working file holds the photo's bytes and nothing else, or is the older one still
    const QString path = HolderPhoto::tempPath();
    if (SafeFile::write(path, bytes, error))
        return showImage(QImage(path));
    return showBytes(bytes);   // no working file (a full disk, a read-only folder): shown from memory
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
