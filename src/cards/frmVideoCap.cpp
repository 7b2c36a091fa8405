/*
 * Shows the frames of a CameraSource in a label and hands the chosen one to the caller through the
 * clipboard. g().CameraOK is the result: 0 from construction on, 1 once confirmed. The camera runs
 * from the first show until the window closes.
 */
#include "frmVideoCap.h"

#include "CameraSource.h"

#include "core/data/Globals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;

frmVideoCap::frmVideoCap(QWidget *parent) : FormWindow(u"从摄像头获取"_s, parent)
{
    setObjectName(u"frmVideoCap"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_view = new QLabel(this);
    m_view->setAccessibleName(u"摄像头画面"_s);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body()->addWidget(m_view, 1);
    addButton(u"确认使用"_s, [this] { confirm(); });
    addButton(u"取 消"_s, [this] { close(); });
    setFixedSize(7185 / 15, 5400 / 15);
    g().CameraOK = 0;
    m_source = CameraSource::create(this);
    connect(m_source, &CameraSource::frameChanged, this, [this] { showFrame(); });
}

void frmVideoCap::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    // A window can be shown more than once; the flag keeps the source from being started again.
    if (!m_started) {
        m_started = true;
        m_source->start();
    }
}

void frmVideoCap::closeEvent(QCloseEvent *e)
{
    m_source->stop();
    FormWindow::closeEvent(e);
}

void frmVideoCap::showFrame()
{
    const QImage f = m_source->frame();
    if (f.isNull())
        return;
    m_view->setPixmap(QPixmap::fromImage(f.scaled(CameraSource::shownSize(f.size()), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation)));
}

// The clipboard is cleared first, so an older picture cannot pass for the camera's. CameraOK
// becomes 1 even without a frame, so a caller has to check that the clipboard holds an image.
void frmVideoCap::confirm()
{
    QClipboard *clip = QGuiApplication::clipboard();
    clip->clear();
    const QImage f = m_source->frame();
    if (!f.isNull())
        clip->setImage(f);
    g().CameraOK = 1;
    close();
}
