#pragma once
#include <functional>

class frmMain;

// The steps of the program's start that other subsystems own; Main fills them in.
struct StartupSteps {
    std::function<bool()> login;           // shows the login window modally; answers its LogOK
    std::function<bool()> upgradeSchema;   // false when the upgrade stopped the program
    std::function<void()> loadSysParams;   // reads the start-up settings
    std::function<void()> exitProgram;     // unloads the login window: logout time, program end
};

// Login, schema upgrade, the main window created and loaded hidden (its menu rights applied),
// the start-up settings, then the main window shown maximised. Answers the main window, or
// nullptr when the program ends during the start.
frmMain *RunStartup(const StartupSteps &steps);
