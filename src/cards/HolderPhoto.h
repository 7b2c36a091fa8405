#pragma once
#include <QFrame>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// Holder photos: one stored picture per owner, in Cards_Photo for the kind "Card" (exactly) and in
// Photos for any other kind, and the fitted display of a picture in a photo box.
namespace HolderPhoto {

// Where a picture of natural size `picture` is drawn in a box of inner size `box` (one unit for
// both: twips or pixels): its natural size when it fits, else scaled to fit (the height first for
// an upright or square picture, the width first for a wide one), each side rounded halves to even,
// centred.
QRectF fit(const QSize &picture, const QSize &box);

// the stored photo of an owner; empty when there is none (throws DbError)
QByteArray stored(const QString &kind, const QString &code);

// the two working files in the program folder
QString tempPath();       // "PhotoTemp.bak": a stored photo written out, the bitmap before encoding
QString tempSavePath();   // "PhotoTempSave.bak": the encoded JPEG that is stored

// Encodes the picture file as a JPEG of quality 100 into `jpegPath`; false when the picture cannot be
// read or encoded (`jpegPath` is then removed, so that no earlier result is taken for it) or the file
// cannot be written (*error names it and why; the older file stays).
bool encodeJpeg(const QString &picturePath, const QString &jpegPath, QString *error = nullptr);

}

// A photo box: one picture fitted (or stretched) into its inner area, in pixels.
class PhotoView : public QFrame {
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);
    // shows the picture of the bytes; an unreadable picture leaves the box empty
    bool showBytes(const QByteArray &bytes);
    bool showImage(const QImage &image);
    // the stored photo of the owner, written out to the working file and shown from it; false when
    // the owner has none or it is no picture (the box is then empty). A working file that cannot be
    // written sets *error (naming it and why) and the photo is shown from memory. Throws DbError.
    bool showStored(const QString &kind, const QString &code, QString *error = nullptr);
    // the picture of a file; a file that is no readable picture leaves the box empty
    bool showFile(const QString &path);
    void clear();
    // stretched to the whole inner area instead of fitted
    void setStretch(bool on);
    bool isEmpty() const { return m_image.isNull(); }
    const QImage &image() const { return m_image; }
    // where the picture is drawn, in the inner area's coordinates (empty when none)
    QRectF drawnRect() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage m_image;
    bool m_stretch = false;
};
