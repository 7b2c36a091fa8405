#include "core/ui/Messages.h"
#include "core/ui/QtTranslation.h"
#include "core/data/Database.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/Settings.h"
#include "catalogue/CatalogueBaseWindows.h"
#include "catalogue/CatalogueWindows.h"
#include "cardanalysis/CardAnalysisWindows.h"
#include "cardtypes/CardTypesWindows.h"
#include "cards/CardsWindows.h"
#include "commissions/CommissionsWindows.h"
#include "clockstats/ClockStatsWindows.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "cardfix/CardFixWindows.h"
#include "frontdesk/FrontDeskWindows.h"
#include "cardquery/CardQueryWindows.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "login/LoginWindows.h"
#include "mainwindow/MainWindows.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/frmMain.h"
#include "packages/PackagesWindows.h"
#include "rooms/RoomsWindows.h"
#include "surcharges/SurchargesWindows.h"
#include "technicians/TechnicianWindows.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techattendance/TechAttendanceWindows.h"

#include <QApplication>
#include <memory>

using namespace Qt::StringLiterals;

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
    registerTechnicianWindows();
    registerCardTypesWindows();
    registerCardsWindows();
    registerCardFixWindows();
    registerCardQueryWindows();
    registerCardAnalysisWindows();
    registerTechAttendanceWindows();
    registerCommissionsWindows();
    registerClockStatsWindows();
    registerCheckoutReportsWindows();
    registerTechAccountsWindows();
    registerFrontDeskWindows();
    registerServiceOrdersWindows();
}

// Main: the start-up sequence, then the window event loop until the confirmed exit.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // the program's own name (screen readers and the window system show it); the per-user
    // settings name their organisation and application themselves
    QApplication::setApplicationName(u"backoffice"_s);
    QApplication::setApplicationDisplayName(u"Solvane（后台管理）"_s);
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends through the login's unloading
    setChineseLocale();
    installQtTranslation();   // without the file the standard buttons stay English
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
