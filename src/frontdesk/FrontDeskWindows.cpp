#include "frontdesk/FrontDeskWindows.h"

#include "frontdesk/frmSumRequest.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerFrontDeskWindows()
{
    Windows::registerWindow(u"frmSumRequest"_s, [] { return new frmSumRequest; });
}
