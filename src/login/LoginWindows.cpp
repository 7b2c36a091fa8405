#include "LoginWindows.h"

#include "frmLogin.h"
#include "frmOwnPwd.h"
#include "frmRoles.h"
#include "frmUsers.h"
#include "core/ui/Windows.h"

#include <QPointer>

void registerLoginWindows()
{
    Windows::registerWindow(QStringLiteral("frmLogin"), [] { return new frmLogin; });
    Windows::registerWindow(QStringLiteral("frmOwnPwd"), [] { return new frmOwnPwd; });
    Windows::registerWindow(QStringLiteral("frmUsers"), [] { return new frmUsers; });
    Windows::registerWindow(QStringLiteral("frmRoles"), [] { return new frmRoles; });
}

bool runLogin()
{
    auto *login = qobject_cast<frmLogin *>(Windows::load(QStringLiteral("frmLogin")));
    if (!login)
        return false;
    QPointer<frmLogin> guard(login);
    Windows::runModal(login);
    // a login closed by its close box is unloaded: no login then
    return guard && guard->LogOK && !frmLogin::programEnded();
}

void unloadLogin()
{
    if (auto *login = qobject_cast<frmLogin *>(Windows::instance(QStringLiteral("frmLogin"))))
        login->Logout();
    Windows::unload(QStringLiteral("frmLogin"));
}
