#pragma once

// Registers the windows of rooms and room charging with Windows (by class name):
// frmSet_Houses, frmSet_HouseType, frmHouseType_Price, frmHouseType_Bed_Price,
// frmSet_HouseType_Time, frmSet_HTSet.
void registerRoomsWindows();
