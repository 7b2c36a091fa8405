#pragma once
#include <QString>
#include <functional>

// The few things the window framework asks of the rest of the program: the clocks and this
// workstation's name. They default to plain implementations; the start-up code may point them at
// the shared procedures (server time with the clock kept in step, the workstation name).
namespace Framework {

// the database server's time as "yyyy-MM-dd hh:mm:ss"
std::function<QString()> &serverTimeSource();
// this workstation's computer name
std::function<QString()> &computerNameSource();

QString serverTime();
QString localTime();                      // the workstation clock, same form
QString computerName();
// the stamp time of edited rows: the server's clock unless a window uses the workstation clock
inline QString stampTime(bool serverClock) { return serverClock ? serverTime() : localTime(); }

}
