#include "CardQueryWindows.h"

#include "frmCardHis.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardQueryWindows()
{
    Windows::registerWindow(u"frmCardHis"_s, [] { return new frmCardHis; });
}
