#pragma once
// Who holds a lock on a file, as the kernel tells another process: F_GETLK asked by the lockholder
// process (a process is never told of its own locks), over the bytes SQLite locks (a database's lock
// bytes; a -shm's lock slots, for a file whose name ends in -shm). SQLite's locks are the classic
// per-process ones, each told with its holder's pid. Never read from /proc/locks, which skips entries
// while other processes take and drop locks.
#include <QList>
#include <QString>

namespace LockHolders {

// the pids of the processes holding a lock on those bytes (empty when none does, or when the file
// cannot be opened)
QList<qint64> of(const QString &file);
// whether this process holds one
bool heldHere(const QString &file);

}
