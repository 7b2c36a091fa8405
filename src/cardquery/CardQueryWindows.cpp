#include "CardQueryWindows.h"

#include "frmCardHis.h"
#include "frmCard_ACList.h"
#include "frmCard_QueryQianKuan.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardQueryWindows()
{
    Windows::registerWindow(u"frmCardHis"_s, [] { return new frmCardHis; });
    Windows::registerWindow(u"frmCard_ACList"_s, [] { return new frmCard_ACList; });
    Windows::registerWindow(u"frmCard_QueryQianKuan"_s, [] { return new frmCard_QueryQianKuan; });
}
