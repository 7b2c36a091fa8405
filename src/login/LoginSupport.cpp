#include "LoginSupport.h"

QString AppVersionText()
{
    return QStringLiteral(QB_APP_VERSION);
}
