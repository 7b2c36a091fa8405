#pragma once

// Registers the windows of rooms and room charging with Windows (by class name):
// frmSet_Houses, frmSet_HouseType, frmHouseType_Price, frmHouseType_Bed_Price,
// frmSet_HouseType_Time, frmSet_HTSet, frmSet_HouseType_Auto, frmSet_HouseOtherStatus, frmSet_Place,
// frmSet_HandKeys, frmSet_HandKeyType.
void registerRoomsWindows();
