#pragma once
#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

// The camera behind the camera window: started and stopped by the window, it offers the frame it
// shows last. The program uses the first camera of the machine; tests put in a source of their own.
class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual QImage frame() const = 0;

    // makes the source of a camera window (the first camera unless a test set another)
    static CameraSource *create(QObject *parent);
    static void setFactory(std::function<CameraSource *(QObject *)> f);

    // the size a frame is shown at: at most 320 pixels wide, the ratio kept, halves to even
    static QSize shownSize(const QSize &frame);

Q_SIGNALS:
    void frameChanged();
};
