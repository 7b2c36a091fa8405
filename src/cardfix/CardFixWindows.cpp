/*
 * Registers the card correction and housekeeping windows under their class names, each with a
 * factory that creates a new parentless window when called; a name used to open one must match the
 * string given here.
 */
#include "CardFixWindows.h"

#include "frmCard_CMEdit.h"
#include "frmCard_ChangeMoney.h"
#include "frmCard_Clear.h"
#include "frmCard_DelLost.h"
#include "frmPayRead_Card.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardFixWindows()
{
    Windows::registerWindow(u"frmCard_ChangeMoney"_s, [] { return new frmCard_ChangeMoney; });
    Windows::registerWindow(u"frmCard_CMEdit"_s, [] { return new frmCard_CMEdit; });
    Windows::registerWindow(u"frmCard_DelLost"_s, [] { return new frmCard_DelLost; });
    Windows::registerWindow(u"frmPayRead_Card"_s, [] { return new frmPayRead_Card; });
    Windows::registerWindow(u"frmCard_Clear"_s, [] { return new frmCard_Clear; });
}
