#include "CardAnalysisWindows.h"

#include "frmCard_CheckSum.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardAnalysisWindows()
{
    Windows::registerWindow(u"frmCard_CheckSum"_s, [] { return new frmCard_CheckSum; });
}
