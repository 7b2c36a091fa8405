#pragma once
#include "core/ui/FormWindow.h"

class CameraSource;
class QLabel;

// The camera window: a live view of the first camera; "确认使用" puts the frame on the clipboard
// and sets CameraOK, "取 消" and the close box leave both alone.
class frmVideoCap : public FormWindow {
    Q_OBJECT
public:
    explicit frmVideoCap(QWidget *parent = nullptr);
    QLabel *view() const { return m_view; }
    CameraSource *source() const { return m_source; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void showFrame();
    void confirm();

    QLabel *m_view;
    CameraSource *m_source;
    bool m_started = false;
};
