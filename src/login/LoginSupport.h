#pragma once
#include <QString>

// The program's version "major.minor.revision" as the login window, the request and Logs write it.
QString AppVersionText();
