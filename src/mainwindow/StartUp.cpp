#include "StartUp.h"

#include "frmMain.h"

#include <QScreen>

frmMain *RunStartup(const StartupSteps &steps)
{
    if (!steps.login())
        return nullptr;
    if (!steps.upgradeSchema())
        return nullptr;
    auto *w = new frmMain;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setExitHandler(steps.exitProgram);
    w->load();
    steps.loadSysParams();
    w->showMaximized();
    // without a window manager nothing maximises the window: it takes the available screen itself
    if (const QScreen *s = w->screen()) {
        const QRect avail = s->availableGeometry();
        if (w->frameGeometry().width() < avail.width() - 40 || w->frameGeometry().height() < avail.height() - 80) {
            w->setGeometry(avail);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        }
    }
    return w;
}
