#include "core/ui/Messages.h"
#include "core/data/Database.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/Settings.h"
#include "catalogue/CatalogueBaseWindows.h"
#include "catalogue/CatalogueWindows.h"
#include "login/LoginWindows.h"
#include "mainwindow/MainWindows.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/frmMain.h"
#include "packages/PackagesWindows.h"
#include "rooms/RoomsWindows.h"
#include "surcharges/SurchargesWindows.h"

#include <QApplication>
#include <memory>

// Registers every window the program has with the Windows service.
static void registerWindows()
{
    registerLoginWindows();
    registerMainWindowWindows();
    registerCatalogueWindows();
    registerCatalogueBaseWindows();
    registerRoomsWindows();
    registerPackagesWindows();
    registerSurchargesWindows();
}

// Main: the start-up sequence, then the window event loop until the confirmed exit.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnel"));
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends through the login's unloading
    registerWindows();
    Messages::takeNotifications();

    StartupSteps steps;
    steps.login = [] { return runLogin(); };
    steps.upgradeSchema = [] { return SchemaUpgrade::UpgradeSchema() == SchemaUpgrade::Result::Completed; };
    steps.loadSysParams = [] { LoadSysParams(); };
    steps.exitProgram = [] { unloadLogin(); };
    std::unique_ptr<frmMain> mainForm(RunStartup(steps));
    if (!mainForm)
        return 0;
    return app.exec();
}
