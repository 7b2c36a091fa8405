#pragma once

// Registers the surcharge and minimum-charge windows with Windows. The menu items open:
// "设置最低消费" frmSet_PriceLeast, "设置服务费及其它附加费用" frmSet_PriceService,
// "设置房间的最低消费" frmSet_HouseType_LeastMoney, "设置逗留或离开超时的附加费用"
// frmSet_PriceStay_OverTime, "设置休息费" frmSet_PriceXiuXiFei (each non-modal, no argument);
// frmSet_PriceService opens frmSet_PriceService_List modally with the rule's ID in FormParam.
void registerSurchargesWindows();
