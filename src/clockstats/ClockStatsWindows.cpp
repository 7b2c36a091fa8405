#include "ClockStatsWindows.h"

#include "frmEmp_SumZS.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerClockStatsWindows()
{
    Windows::registerWindow(u"frmEmp_SumZS"_s, [] { return new frmEmp_SumZS; });
}
