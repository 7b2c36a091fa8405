#include "CardAnalysisWindows.h"

#include "frmCard_CheckSum.h"
#include "frmCard_SumAll.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardAnalysisWindows()
{
    Windows::registerWindow(u"frmCard_CheckSum"_s, [] { return new frmCard_CheckSum; });
    // nothing opens it: the menu item of the same caption opens the card check
    Windows::registerWindow(u"frmCard_SumAll"_s, [] { return new frmCard_SumAll; });
}
