#include "LoginWindows.h"

#include "LoginService.h"
#include "frmLogin.h"
#include "frmOwnPwd.h"
#include "frmRoles.h"
#include "frmUsers.h"
#include "OwnPwd.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

#include <QPointer>

using namespace Qt::StringLiterals;

void registerLoginWindows()
{
    Windows::registerWindow(u"frmLogin"_s, [] { return new frmLogin; });
    Windows::registerWindow(u"frmOwnPwd"_s, [] { return new frmOwnPwd; });
    Windows::registerWindow(u"frmUsers"_s, [] { return new frmUsers; });
    Windows::registerWindow(u"frmRoles"_s, [] { return new frmRoles; });
}

bool runLogin()
{
    // a shift the codec cannot bring back would spoil every own password stored with it
    QStringList refused;
    OwnPwdShifts::fromSettings(PrivateProfile::sysIniPath(), &refused);
    for (const QString &message : std::as_const(refused))
        Messages::warning(nullptr, message, u"Login"_s);
    auto *login = qobject_cast<frmLogin *>(Windows::load(u"frmLogin"_s));
    if (!login)
        return false;
    QPointer<frmLogin> guard(login);
    Windows::runModal(login);
    // a login closed by its close box is unloaded: no login then
    return guard && guard->LogOK && !LoginService::programEnded();
}

void unloadLogin()
{
    if (auto *login = qobject_cast<frmLogin *>(Windows::instance(u"frmLogin"_s)))
        login->Logout();
    Windows::unload(u"frmLogin"_s);
}
