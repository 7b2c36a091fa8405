#include "MainWindows.h"

#include "frmAbout.h"
#include "frmBgManagerRolse.h"
#include "core/Windows.h"

using namespace Qt::StringLiterals;

void registerMainWindowWindows()
{
    Windows::registerWindow(u"frmAbout"_s, [] { return new frmAbout; });
    Windows::registerWindow(u"frmBgManagerRolse"_s, [] { return new frmBgManagerRolse; });
}
