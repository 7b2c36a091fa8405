/*
 * Delivers camera pictures as QImage through an interface whose implementation can be swapped.
 * create() asks the installed factory first and falls back to the Qt Multimedia source, where a
 * sink receives each video frame, stores it as an image and then signals the change. With no
 * camera nothing is signalled and frame() stays a null image.
 */
#include "CameraSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace {
// the first camera through Qt Multimedia; no camera: no frames
class QtCameraSource : public CameraSource {
public:
    explicit QtCameraSource(QObject *parent) : CameraSource(parent)
    {
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            // Stored before the signal, so a slot that calls frame() gets the new picture.
            m_frame = f.toImage();
            Q_EMIT frameChanged();
        });
    }
    void start() override
    {
        const auto inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty() || m_camera)
            return;
        m_camera = new QCamera(inputs.first(), this);
        m_session.setCamera(m_camera);
        m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    QImage frame() const override { return m_frame; }

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QCamera *m_camera = nullptr;
    QImage m_frame;
};

// A function-local static is built on first use, so setFactory() works however early it is called.
// An empty function means the Qt source.
std::function<CameraSource *(QObject *)> &factory()
{
    static std::function<CameraSource *(QObject *)> f;
    return f;
}
}

CameraSource *CameraSource::create(QObject *parent)
{
    return factory() ? factory()(parent) : new QtCameraSource(parent);
}

void CameraSource::setFactory(std::function<CameraSource *(QObject *)> f) { factory() = std::move(f); }

QSize CameraSource::shownSize(const QSize &frame)
{
    // A 1280x722 frame has scale 4 and gives 320x180, since 180.5 rounds to the even 180. Frames
    // up to 320 wide, empty ones included, return unchanged and are never enlarged.
    const double scale = frame.width() / 320.0;
    if (scale <= 1)
        return frame;
    return QSize(int(std::nearbyint(frame.width() / scale)), int(std::nearbyint(frame.height() / scale)));
}
