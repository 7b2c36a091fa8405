#include "RevenueReportsWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerRevenueReportsWindows()
{
}
