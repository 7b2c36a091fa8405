/*
 * Declares the registration to call before any coupon window is opened.
 */
#pragma once

void registerCouponWindows();
