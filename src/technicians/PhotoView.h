#pragma once
#include <QFrame>
#include <QImage>
#include <QRectF>
#include <QSize>

// Where a picture is drawn in a photo area: its natural size when it fits, else scaled to fit
// (the height first for an upright picture, the width first for a wide one), centred.
QRectF fitPhoto(const QSize &picture, const QSize &area);

// The photo area of an editor: shows one picture fitted into its inner area.
class PhotoView : public QFrame {
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);
    // shows the picture of the bytes; an unreadable picture leaves the area empty
    bool showBytes(const QByteArray &bytes);
    void clear();
    bool isEmpty() const { return m_image.isNull(); }
    // where the picture is drawn, in the inner area's coordinates (empty when none)
    QRectF drawnRect() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage m_image;
};

// The stored photo of an owner ('Employee', code) from Photos; empty when none. Throws DbError.
QByteArray storedPhoto(const QString &itemType, const QString &itemCode);
