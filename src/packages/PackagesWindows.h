#pragma once

// Registers the windows of tickets and packages with Windows. The menu items open them without an
// argument: "设置门票项目" frmSet_PriceTicket, "设置套餐项目" frmSet_PricePack, "设置减免项目套餐"
// frmSet_PriceFreePack, "设置房间的套餐项目" frmSet_HouseType_Pack. frmSet_PriceTicket_List takes the
// ticket's ID in FormParam; nothing opens it.
void registerPackagesWindows();
