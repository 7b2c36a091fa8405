#include "app/AllWindows.h"

#include "cardanalysis/CardAnalysisWindows.h"
#include "cardfix/CardFixWindows.h"
#include "cardquery/CardQueryWindows.h"
#include "cards/CardsWindows.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "cardtypes/CardTypesWindows.h"
#include "catalogue/CatalogueBaseWindows.h"
#include "catalogue/CatalogueWindows.h"
#include "clockstats/ClockStatsWindows.h"
#include "commissions/CommissionsWindows.h"
#include "login/LoginWindows.h"
#include "mainwindow/MainWindows.h"
#include "packages/PackagesWindows.h"
#include "revenuereports/RevenueReportsWindows.h"
#include "groups/GroupsWindows.h"
#include "frontdesk/FrontDeskWindows.h"
#include "salesreports/SalesReportsWindows.h"
#include "staff/StaffWindows.h"
#include "staffattendance/StaffAttendanceWindows.h"
#include "salaries/SalariesWindows.h"
#include "sysparams/SysParamsWindows.h"
#include "cardsharing/CardSharingWindows.h"
#include "coupons/CouponWindows.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "rooms/RoomsWindows.h"
#include "surcharges/SurchargesWindows.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techattendance/TechAttendanceWindows.h"
#include "technicians/TechnicianWindows.h"

// Registers every window the program has with the Windows service.
void registerAllWindows()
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
    registerServiceOrdersWindows();
    registerRevenueReportsWindows();
    registerGroupWindows();
    registerSalesReportsWindows();
    registerStaffWindows();
    registerFrontDeskWindows();
    registerStaffAttendanceWindows();
    registerSalariesWindows();
    registerSysParamsWindows();
    registerCardSharingWindows();
    registerCouponWindows();
}
