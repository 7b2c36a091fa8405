#include "CardTypesWindows.h"

#include "frmCard_Type.h"
#include "frmCard_Type_Detail.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardTypesWindows()
{
    Windows::registerWindow(u"frmCard_Type"_s, [] { return new frmCard_Type; });
    Windows::registerWindow(u"frmCard_Type_Detail"_s, [] { return new frmCard_Type_Detail; });
}
