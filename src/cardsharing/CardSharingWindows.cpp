/*
 * Registers a factory for each card-sharing window under its name; a window is created only when
 * its factory runs.
 */
#include "cardsharing/CardSharingWindows.h"

#include "frmRC_LocalCardType.h"
#include "frmRC_OptList.h"
#include "frmRC_RemoteCardType.h"
#include "frmRC_WKSum.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardSharingWindows()
{
    Windows::registerWindow(u"frmRC_LocalCardType"_s, [] { return new frmRC_LocalCardType; });
    Windows::registerWindow(u"frmRC_RemoteCardType"_s, [] { return new frmRC_RemoteCardType; });
    // Both operation lists are one class; the side passed here decides which of the two it
    // becomes.
    Windows::registerWindow(u"frmRC_LocalOptList"_s, [] { return new frmRC_OptList(frmRC_OptList::Local); });
    Windows::registerWindow(u"frmRC_RemoteOptList"_s, [] { return new frmRC_OptList(frmRC_OptList::Remote); });
    Windows::registerWindow(u"frmRC_WKSum"_s, [] { return new frmRC_WKSum; });
}
