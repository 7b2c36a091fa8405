#include "PackagesWindows.h"

#include "frmSet_HouseType_Pack.h"
#include "frmSet_PriceFreePack.h"
#include "frmSet_PricePack.h"
#include "frmSet_PriceTicket.h"
#include "frmSet_PriceTicket_List.h"

#include "core/ui/Windows.h"

void registerPackagesWindows()
{
    Windows::registerWindow(QStringLiteral("frmSet_PriceTicket"), [] { return new frmSet_PriceTicket; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceTicket_List"), [] { return new frmSet_PriceTicket_List; });
    Windows::registerWindow(QStringLiteral("frmSet_PricePack"), [] { return new frmSet_PricePack; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseType_Pack"), [] { return new frmSet_HouseType_Pack; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceFreePack"), [] { return new frmSet_PriceFreePack; });
}
