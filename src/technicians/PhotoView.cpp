/*
 * Scales a picture to an area and paints it there, and reads stored photo bytes. showBytes and
 * clear replace the held image and request a repaint; paintEvent then takes its place from
 * drawnRect, which runs fitPhoto on the current inner area, so no geometry is kept between paints.
 */
#include "PhotoView.h"

#include "core/data/Database.h"

#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

QRectF fitPhoto(const QSize &picture, const QSize &area)
{
    const double wp = picture.width(), hp = picture.height();
    const double wb = area.width(), hb = area.height();
    // A picture without extent gives an empty rectangle, which also keeps zero out of the
    // divisions below.
    if (wp <= 0 || hp <= 0)
        return {};
    double w = wp, h = hp;
    if (wp > wb || hp > hb) {
        if (hp >= wp) {
            h = hb;
            w = std::round(wp * hb / hp);
            // Fitting the height can leave the width too large: 400x600 in 100x200 first gives
            // 133x200, then 100x150.
            if (w > wb) {
                w = wb;
                h = std::round(hp * wb / wp);
            }
        } else {
            w = wb;
            h = std::round(hp * wb / wp);
            if (h >= hb) {
                h = hb;
                w = std::round(wp * hb / hp);
            }
        }
    }
    return QRectF((wb - w) / 2, (hb - h) / 2, w, h);
}

PhotoView::PhotoView(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setToolTip(u"Double click to view full screen"_s);
}

bool PhotoView::showBytes(const QByteArray &bytes)
{
    m_image = QImage::fromData(bytes);
    update();
    return !m_image.isNull();
}

void PhotoView::clear()
{
    m_image = QImage();
    update();
}

QRectF PhotoView::drawnRect() const
{
    return m_image.isNull() ? QRectF() : fitPhoto(m_image.size(), contentsRect().size());
}

void PhotoView::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // drawnRect counts from the inner area's corner, so it is shifted past the frame here.
    p.drawImage(drawnRect().translated(contentsRect().topLeft()), m_image);
}

QByteArray storedPhoto(const QString &itemType, const QString &itemCode)
{
    const QVariant v = DBConn().scalar(u"select Photo from Photos where ItemType=? and ItemCode=?"_s,
                                       {itemType, itemCode});
    return v.toByteArray();
}
