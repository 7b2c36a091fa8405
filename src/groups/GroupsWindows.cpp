/*
 * Ties the names of the group windows to functions that build them, so that a window can be opened
 * by name, as the booking list does with frmGroup_Booking_Add through Windows::showWith.
 */
#include "GroupsWindows.h"

#include "frmGroup_Booking.h"
#include "frmGroup_Booking_Add.h"
#include "frmGroup_Guest.h"
#include "frmGroup_PriceTemplate.h"
#include "frmGroup_Query.h"
#include "frmGroup_QueryPay.h"
#include "frmGroup_TCPay_List.h"
#include "frmGroup_TCPay.h"
#include "frmGroup_TCSum.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerGroupWindows()
{
    // Registering builds no window: each call of a function makes a new one, without a parent, so
    // its lifetime is up to the caller. The name must match the text used to open it.
    Windows::registerWindow(u"frmGroup_Guest"_s, [] { return new frmGroup_Guest; });
    Windows::registerWindow(u"frmGroup_PriceTemplate"_s, [] { return new frmGroup_PriceTemplate; });
    Windows::registerWindow(u"frmGroup_Booking"_s, [] { return new frmGroup_Booking; });
    Windows::registerWindow(u"frmGroup_Booking_Add"_s, [] { return new frmGroup_Booking_Add; });
    Windows::registerWindow(u"frmGroup_TCSum"_s, [] { return new frmGroup_TCSum; });
    Windows::registerWindow(u"frmGroup_TCPay"_s, [] { return new frmGroup_TCPay; });
    Windows::registerWindow(u"frmGroup_QueryPay"_s, [] { return new frmGroup_QueryPay; });
    Windows::registerWindow(u"frmGroup_Query"_s, [] { return new frmGroup_Query; });
    Windows::registerWindow(u"frmGroup_TCPay_List"_s, [] { return new frmGroup_TCPay_List; });
}
