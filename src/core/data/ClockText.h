#pragma once
#include <QString>

// "yyyy-MM-dd hh:mm:ss" of the database server's clock (GetServerTime), or of the workstation
// clock for the windows that stamp with it
QString ClockText(bool serverClock);
