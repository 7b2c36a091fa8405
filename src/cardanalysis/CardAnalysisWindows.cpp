/*
 * Ties window names to factories, so that registering builds no window; a window comes into being
 * when its factory is called, and the names must be registered before they are used to open one.
 */
#include "CardAnalysisWindows.h"

#include "frmCard_ErrorUse.h"
#include "frmCard_SumSEBalance.h"
#include "frmCard_SumUseTimes.h"
#include "frmCard_CheckSum.h"
#include "frmCard_SumAll.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardAnalysisWindows()
{
    Windows::registerWindow(u"frmCard_SumUseTimes"_s, [] { return new frmCard_SumUseTimes; });
    Windows::registerWindow(u"frmCard_ErrorUse"_s, [] { return new frmCard_ErrorUse; });
    Windows::registerWindow(u"frmCard_SumSEBalance"_s, [] { return new frmCard_SumSEBalance; });
    Windows::registerWindow(u"frmCard_CheckSum"_s, [] { return new frmCard_CheckSum; });
    // nothing opens it: the menu item of the same caption opens the card check
    Windows::registerWindow(u"frmCard_SumAll"_s, [] { return new frmCard_SumAll; });
}
