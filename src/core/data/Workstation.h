#pragma once
#include <QString>

// this workstation's computer name
QString GetPCName();
// a name as a system call filled it: every NUL dropped, blanks trimmed
QString CleanPCName(const QString &raw);
