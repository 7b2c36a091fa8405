#include "RoomsWindows.h"

#include "frmHouseType_Bed_Price.h"
#include "frmHouseType_Price.h"
#include "frmSet_HTSet.h"
#include "frmSet_HandKeyType.h"
#include "frmSet_HandKeys.h"
#include "frmSet_HouseOtherStatus.h"
#include "frmSet_HouseType.h"
#include "frmSet_HouseType_Auto.h"
#include "frmSet_HouseType_Time.h"
#include "frmSet_Place.h"
#include "frmSet_Houses.h"

#include "core/ui/Windows.h"

void registerRoomsWindows()
{
    Windows::registerWindow(QStringLiteral("frmSet_Houses"), [] { return new frmSet_Houses; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseType"), [] { return new frmSet_HouseType; });
    Windows::registerWindow(QStringLiteral("frmHouseType_Price"), [] { return new frmHouseType_Price; });
    Windows::registerWindow(QStringLiteral("frmHouseType_Bed_Price"), [] { return new frmHouseType_Bed_Price; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseType_Time"), [] { return new frmSet_HouseType_Time; });
    Windows::registerWindow(QStringLiteral("frmSet_HTSet"), [] { return new frmSet_HTSet; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseType_Auto"), [] { return new frmSet_HouseType_Auto; });
    Windows::registerWindow(QStringLiteral("frmSet_HouseOtherStatus"), [] { return new frmSet_HouseOtherStatus; });
    Windows::registerWindow(QStringLiteral("frmSet_Place"), [] { return new frmSet_Place; });
    Windows::registerWindow(QStringLiteral("frmSet_HandKeys"), [] { return new frmSet_HandKeys; });
    Windows::registerWindow(QStringLiteral("frmSet_HandKeyType"), [] { return new frmSet_HandKeyType; });
}
