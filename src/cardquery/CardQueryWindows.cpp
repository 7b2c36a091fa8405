/*
 * Registers the five card query windows under their class names, each with a function that makes a
 * new window whenever it is called; registering creates none, and no pointer to a window is kept
 * here.
 */
#include "CardQueryWindows.h"

#include "frmCardHis.h"
#include "frmCard_ACList.h"
#include "frmCard_Item_UseList.h"
#include "frmCard_JFExchange_QueryList.h"
#include "frmCard_QueryQianKuan.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardQueryWindows()
{
    Windows::registerWindow(u"frmCardHis"_s, [] { return new frmCardHis; });
    Windows::registerWindow(u"frmCard_ACList"_s, [] { return new frmCard_ACList; });
    Windows::registerWindow(u"frmCard_QueryQianKuan"_s, [] { return new frmCard_QueryQianKuan; });
    Windows::registerWindow(u"frmCard_JFExchange_QueryList"_s, [] { return new frmCard_JFExchange_QueryList; });
    Windows::registerWindow(u"frmCard_Item_UseList"_s, [] { return new frmCard_Item_UseList; });
}
