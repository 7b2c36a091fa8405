#include "sysparams/SysParamsWindows.h"

#include "sysparams/Sys_Setup.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSysParamsWindows()
{
    Windows::registerWindow(u"Sys_Setup"_s, [] { return new Sys_Setup; });
}
