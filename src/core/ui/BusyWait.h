#pragma once
#include <QString>

// Waiting for another station's write lock on the embedded database: the windows stay painted while
// a statement waits, and each time the wait reaches the timeout the operator is told that another
// station holds the database and chooses to retry (wait again) or cancel (the statement fails with
// "database is locked").
namespace BusyWait {

void install(int timeoutMs = 10000);
QString message(int waitedSeconds);
QString title();

}
