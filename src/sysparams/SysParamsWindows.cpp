#include "sysparams/SysParamsWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSysParamsWindows()
{
}
