/*
 * Routes messages through one shared handler slot; setting an empty handler brings back logging.
 */
#include "core/data/Notify.h"

#include <QDebug>

namespace Notify {
namespace {
Handler &handler()
{
    // Built on first use, so it is ready even during static initialisation.
    static Handler h;
    return h;
}
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

void inform(const QString &text, const QString &title)
{
    if (handler())
        handler()(text, title);
    else
        qWarning().noquote() << title << text;
}
}
