/*
 * Registers one factory per window under its class name. Registration builds no window; calling a
 * factory creates a new one without a parent.
 */
#include "CardTypesWindows.h"

#include "frmCard_Type.h"
#include "frmCard_AC_Template.h"
#include "frmCard_AC_Template_Price.h"
#include "frmCard_Type_Detail.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardTypesWindows()
{
    Windows::registerWindow(u"frmCard_Type"_s, [] { return new frmCard_Type; });
    Windows::registerWindow(u"frmCard_Type_Detail"_s, [] { return new frmCard_Type_Detail; });
    Windows::registerWindow(u"frmCard_AC_Template"_s, [] { return new frmCard_AC_Template; });
    Windows::registerWindow(u"frmCard_AC_Template_Price"_s, [] { return new frmCard_AC_Template_Price; });
    // The points-exchange classes have no include of their own name above; their declarations
    // arrive through the other headers, so keep those when tidying includes.
    Windows::registerWindow(u"frmCard_JFExchange_Template"_s, [] { return new frmCard_JFExchange_Template; });
    Windows::registerWindow(u"frmCard_JFExchange_Template_Price"_s, [] { return new frmCard_JFExchange_Template_Price; });
}
