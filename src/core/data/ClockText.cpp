#include "core/data/ClockText.h"

#include "core/data/ServerTime.h"

QString ClockText(bool serverClock)
{
    return serverClock ? GetServerTime() : ServerTime::localNow().toString(ServerTime::kFormat);
}
