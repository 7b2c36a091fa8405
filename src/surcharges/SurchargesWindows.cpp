#include "SurchargesWindows.h"

#include "frmSet_HouseType_LeastMoney.h"
#include "frmSet_PriceLeast.h"
#include "frmSet_PriceService.h"
#include "frmSet_PriceService_List.h"
#include "frmSet_PriceStay_OverTime.h"
#include "frmSet_PriceXiuXiFei.h"

#include "core/ui/Windows.h"

void registerSurchargesWindows()
{
    Windows::registerWindow(QStringLiteral("frmSet_PriceLeast"), [] { return new frmSet_PriceLeast; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceService"), [] { return new frmSet_PriceService; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceService_List"), [] { return new frmSet_PriceService_List; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseType_LeastMoney"), [] { return new frmSet_HouseType_LeastMoney; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceStay_OverTime"), [] { return new frmSet_PriceStay_OverTime; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceXiuXiFei"), [] { return new frmSet_PriceXiuXiFei; });
}
