#pragma once
#include <QString>

// The database's own sentences (SQL Server's, SQLite's and the driver's, all in English) as a manager
// reads them: every message box passes its text through here, so that a refusal or a failure the
// database words reaches no window in English. A sentence not known here stays as it is.
namespace DbWords {

// `text` with each known database sentence in it put in the manager's words
QString said(const QString &text);

}
