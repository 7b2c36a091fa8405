#include "core/ui/Application.h"
#include "core/ui/Messages.h"
#include "core/ui/QtTranslation.h"
#include "core/data/Database.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/Settings.h"
#include "app/AllWindows.h"
#include "login/LoginWindows.h"
#include "mainwindow/MenuRights.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <memory>

using namespace Qt::StringLiterals;

// Main: the start-up sequence, then the window event loop until the confirmed exit.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    // the program's own name (screen readers and the window system show it); the per-user
    // settings name their organisation and application themselves
    QApplication::setApplicationName(u"backoffice"_s);
    QApplication::setApplicationDisplayName(u"Solvane（后台管理）"_s);
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends through the login's unloading
    setChineseLocale();
    installQtTranslation();   // without the file the standard buttons stay English
    registerAllWindows();
    Messages::takeNotifications();

    StartupSteps steps;
    steps.login = [] { return runLogin(); };
    SchemaUpgrade::setRefusalReader(HoldsManagerRight);
    steps.upgradeSchema = [] { return SchemaUpgrade::UpgradeSchema() == SchemaUpgrade::Result::Completed; };
    steps.loadSysParams = [] { LoadSysParams(); };
    steps.exitProgram = [] { unloadLogin(); };
    std::unique_ptr<frmMain> mainForm(RunStartup(steps));
    if (!mainForm)
        return 0;
    return app.exec();
}
