/*
 * Enters three parameter windows in the window registry by name; the lambdas create a window when
 * they are called, so registering builds none.
 */
#include "sysparams/SysParamsWindows.h"

#include "sysparams/Sys_Setup.h"
#include "sysparams/Sys_Setup_DPSHBSet.h"
#include "sysparams/Sys_Setup_PaiType.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSysParamsWindows()
{
    Windows::registerWindow(u"Sys_Setup"_s, [] { return new Sys_Setup; });
    Windows::registerWindow(u"Sys_Setup_PaiType"_s, [] { return new Sys_Setup_PaiType; });
    Windows::registerWindow(u"Sys_Setup_DPSHBSet"_s, [] { return new Sys_Setup_DPSHBSet; });
}
