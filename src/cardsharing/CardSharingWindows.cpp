#include "cardsharing/CardSharingWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCardSharingWindows()
{
}
