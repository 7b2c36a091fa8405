/*
 * Enters the coupon windows under the names that Windows::open looks up. Each factory runs only
 * when its window is needed; until this function has run, opening one gives nullptr.
 */
#include "coupons/CouponWindows.h"

#include "frmCoupon.h"
#include "frmCoupon_Add.h"
#include "frmCoupon_SellTemplate.h"
#include "frmCoupon_Type.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCouponWindows()
{
    Windows::registerWindow(u"frmCoupon_Type"_s, [] { return new frmCoupon_Type; });
    Windows::registerWindow(u"frmCoupon"_s, [] { return new frmCoupon; });
    Windows::registerWindow(u"frmCoupon_Add"_s, [] { return new frmCoupon_Add; });
    Windows::registerWindow(u"frmCoupon_SellTemplate"_s, [] { return new frmCoupon_SellTemplate; });
}
