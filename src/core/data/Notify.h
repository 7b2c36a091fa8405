#pragma once
#include <QString>
#include <functional>

// How the data layer tells the operator something: the window layer installs its message box here
// (the program at start, the tests' fixture); without one the text goes to the log.
namespace Notify {
using Handler = std::function<void(const QString &text, const QString &title)>;
void setHandler(Handler handler);
void inform(const QString &text, const QString &title);
}
