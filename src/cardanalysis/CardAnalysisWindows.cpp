#include "CardAnalysisWindows.h"

#include "frmCard_ErrorUse.h"
#include "frmCard_SumSEBalance.h"
#include "frmCard_SumUseTimes.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardAnalysisWindows()
{
    Windows::registerWindow(u"frmCard_SumUseTimes"_s, [] { return new frmCard_SumUseTimes; });
    Windows::registerWindow(u"frmCard_ErrorUse"_s, [] { return new frmCard_ErrorUse; });
    Windows::registerWindow(u"frmCard_SumSEBalance"_s, [] { return new frmCard_SumSEBalance; });
}
