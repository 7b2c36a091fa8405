#include "CardsWindows.h"

#include "frmCard.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardsWindows()
{
    Windows::registerWindow(u"frmCard"_s, [] { return new frmCard; });
}
