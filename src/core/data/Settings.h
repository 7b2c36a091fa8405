#pragma once
#include <QString>
#include <QVariant>

// Settings of the shared table System_Setup (main item, sub item, value, remark).

// The stored value when the row exists and is not null, else the default; a missing row is inserted
// with the default and the remark. Never throws: when the table cannot be read it answers the default.
QVariant GetSysSetup(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                     const QString &remark = QString());
// The same, but a setting that cannot be read or added throws DbError (the parameter editor must not
// take a default for a stored value).
QVariant ReadSysSetup(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                      const QString &remark = QString());
// Writes one setting, inserting the row (without a remark) when it is missing. Throws DbError.
void SaveSysSetup(const QString &mainItem, const QString &subItem, const QString &value);
// Writes one setting a window read earlier as `read` (ReadSysSetup with `defaultValue`), only while
// the database still holds what was read, else throws DbConflict
// (another station's setting stands). Throws DbError.
void SaveSysSetupOver(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                      const QString &read, const QString &value);
// Reads the start-up settings into the Cfg* globals.
void LoadSysParams();
