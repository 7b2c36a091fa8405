/*
 * Returns the current time as text, from GetServerTime or ServerTime::localNow.
 */
#include "ClockText.h"

#include "ServerTime.h"

QString ClockText(bool serverClock)
{
    return serverClock ? GetServerTime() : ServerTime::localNow().toString(ServerTime::kFormat);
}
