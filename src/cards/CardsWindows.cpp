#include "CardsWindows.h"

#include "frmCard.h"
#include "frmCard_Add.h"
#include "frmCard_Info.h"
#include "frmCard_Item.h"
#include "frmCard_Edit.h"
#include "frmCard_Edit_Photo.h"
#include "frmVideoCap.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardsWindows()
{
    Windows::registerWindow(u"frmCard"_s, [] { return new frmCard; });
    Windows::registerWindow(u"frmCard_Add"_s, [] { return new frmCard_Add; });
    Windows::registerWindow(u"frmCard_Item"_s, [] { return new frmCard_Item; });
    Windows::registerWindow(u"frmCard_Info"_s, [] { return new frmCard_Info; });
    Windows::registerWindow(u"frmCard_Edit"_s, [] { return new frmCard_Edit; });
    Windows::registerWindow(u"frmCard_Edit_Photo"_s, [] { return new frmCard_Edit_Photo; });
    Windows::registerWindow(u"frmVideoCap"_s, [] { return new frmVideoCap; });
}
