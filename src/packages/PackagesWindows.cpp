/*
 * Hands Windows one factory per window name. Each factory is a lambda that allocates a new window
 * when called and returns the bare pointer, so the constructors' database statements run when a
 * factory is called.
 */
#include "PackagesWindows.h"

#include "frmSet_HouseType_Pack.h"
#include "frmSet_PriceFreePack.h"
#include "frmSet_PricePack.h"
#include "frmSet_PriceTicket.h"
#include "frmSet_PriceTicket_List.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerPackagesWindows()
{
    Windows::registerWindow(u"frmSet_PriceTicket"_s, [] { return new frmSet_PriceTicket; });
    Windows::registerWindow(u"frmSet_PriceTicket_List"_s, [] { return new frmSet_PriceTicket_List; });
    Windows::registerWindow(u"frmSet_PricePack"_s, [] { return new frmSet_PricePack; });
    Windows::registerWindow(u"frmSet_HouseType_Pack"_s, [] { return new frmSet_HouseType_Pack; });
    Windows::registerWindow(u"frmSet_PriceFreePack"_s, [] { return new frmSet_PriceFreePack; });
}
