#include "SurchargesWindows.h"

#include "frmSet_HouseType_LeastMoney.h"
#include "frmSet_PriceLeast.h"
#include "frmSet_PriceService.h"
#include "frmSet_PriceService_List.h"
#include "frmSet_PriceStay_OverTime.h"
#include "frmSet_PriceXiuXiFei.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSurchargesWindows()
{
    Windows::registerWindow(u"frmSet_PriceLeast"_s, [] { return new frmSet_PriceLeast; });
    Windows::registerWindow(u"frmSet_PriceService"_s, [] { return new frmSet_PriceService; });
    Windows::registerWindow(u"frmSet_PriceService_List"_s, [] { return new frmSet_PriceService_List; });
    Windows::registerWindow(u"frmSet_HouseType_LeastMoney"_s, [] { return new frmSet_HouseType_LeastMoney; });
    Windows::registerWindow(u"frmSet_PriceStay_OverTime"_s, [] { return new frmSet_PriceStay_OverTime; });
    Windows::registerWindow(u"frmSet_PriceXiuXiFei"_s, [] { return new frmSet_PriceXiuXiFei; });
}
