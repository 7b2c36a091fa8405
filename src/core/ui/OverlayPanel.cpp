#include "core/ui/OverlayPanel.h"

#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Keyboard.h"

#include <QHideEvent>

OverlayPanel::OverlayPanel(QWidget *window) : QFrame(window)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    hide();
}

OverlayPanel::~OverlayPanel()
{
    unlockWindow();
}

void OverlayPanel::openPanel(std::optional<QPoint> at)
{
    lockWindow();
    adjustSize();
    FunctionWindow::placePanel(this, at);
    show();
    raise();
    Keyboard::focusFirstInput(this);
}

void OverlayPanel::closePanel()
{
    hide();
    unlockWindow();
}

void OverlayPanel::hideEvent(QHideEvent *e)
{
    QFrame::hideEvent(e);
    // hidden by the window itself, not because the window was: the window is unlocked
    if (!e->spontaneous() && parentWidget() && parentWidget()->isVisible())
        unlockWindow();
}

void OverlayPanel::lockWindow()
{
    QWidget *w = parentWidget();
    if (!w || m_locking)
        return;
    m_locking = true;
    m_locked.clear();
    // the window's other parts and an open panel under this one, except the status bar; a panel
    // that is shut is left as it is, to be opened enabled
    for (QObject *o : w->children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (!c || c == this || c->isWindow() || !c->isEnabled() || (qobject_cast<OverlayPanel *>(c) && c->isHidden()))
            continue;
        if (auto *fw = qobject_cast<FunctionWindow *>(w); fw && c == fw->statusBar())
            continue;
        c->setEnabled(false);
        m_locked.append(c);
    }
}

void OverlayPanel::unlockWindow()
{
    if (!m_locking)
        return;
    m_locking = false;
    for (const QPointer<QWidget> &c : std::as_const(m_locked))
        if (c)
            c->setEnabled(true);
    m_locked.clear();
    // a panel that closes hands the keyboard back to the first grid of the window
    if (auto *fw = qobject_cast<FunctionWindow *>(parentWidget()); fw && !fw->grids().isEmpty()) {
        QWidget *f = fw->focusWidget();
        if ((!f || !f->isVisible() || !f->isEnabled() || f == fw || isAncestorOf(f) || fw->toolBar()->isAncestorOf(f))
            && fw->grids().first()->isEnabled())
            fw->grids().first()->setFocus();
    }
}
