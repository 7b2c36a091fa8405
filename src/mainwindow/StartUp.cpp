#include "StartUp.h"

#include "frmMain.h"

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
    return w;
}
