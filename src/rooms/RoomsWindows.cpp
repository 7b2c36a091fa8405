/*
 * Ties the window names of the rooms area to functions that create the windows, so that a window
 * can be opened by name without its caller including its header.
 */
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

using namespace Qt::StringLiterals;

// Each entry stores a function and creates nothing yet; every call of it makes a new window
// without a parent and hands over the bare pointer. The name is plain text that the compiler does
// not compare with the class, so renaming a class means changing both.
void registerRoomsWindows()
{
    Windows::registerWindow(u"frmSet_Houses"_s, [] { return new frmSet_Houses; });
    Windows::registerWindow(u"frmSet_HouseType"_s, [] { return new frmSet_HouseType; });
    Windows::registerWindow(u"frmHouseType_Price"_s, [] { return new frmHouseType_Price; });
    Windows::registerWindow(u"frmHouseType_Bed_Price"_s, [] { return new frmHouseType_Bed_Price; });
    Windows::registerWindow(u"frmSet_HouseType_Time"_s, [] { return new frmSet_HouseType_Time; });
    Windows::registerWindow(u"frmSet_HTSet"_s, [] { return new frmSet_HTSet; });
    Windows::registerWindow(u"frmSet_HouseType_Auto"_s, [] { return new frmSet_HouseType_Auto; });
    Windows::registerWindow(u"frmSet_HouseOtherStatus"_s, [] { return new frmSet_HouseOtherStatus; });
    Windows::registerWindow(u"frmSet_Place"_s, [] { return new frmSet_Place; });
    Windows::registerWindow(u"frmSet_HandKeys"_s, [] { return new frmSet_HandKeys; });
    Windows::registerWindow(u"frmSet_HandKeyType"_s, [] { return new frmSet_HandKeyType; });
}
