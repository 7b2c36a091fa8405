#pragma once
#include "core/ui/FormWindow.h"

#include <QImage>

class PhotoView;
class QPushButton;

// The photo editor of one owner (PhotoItemType, PhotoItemCode): shows the stored photo, takes a
// picture file or a camera picture, stores the shown picture as a JPEG, or deletes the photo.
class frmCard_Edit_Photo : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Edit_Photo(QWidget *parent = nullptr);

    PhotoView *photo() const { return m_photo; }
    QPushButton *button(const QString &caption) const;
    // what a save stores: the shown picture at its fitted size (null: nothing to save)
    const QImage &canvas() const { return m_canvas; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPicture(const QImage &image);
    void loadFile();
    void fromCamera();
    void save();
    void deletePhoto();
    void deleteRows();

    PhotoView *m_photo;
    QPushButton *m_save;
    QList<QPushButton *> m_buttons;
    QImage m_canvas;
    QString m_kind, m_code;
    bool m_firstShow = true;
};
