#include "coupons/CouponWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCouponWindows()
{
}
