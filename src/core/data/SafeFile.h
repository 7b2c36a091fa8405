#pragma once
#include <QByteArray>
#include <QString>

// Replaces a file's contents only once the new contents are wholly on disk: they are written to a
// file beside it, flushed and synced, and renamed over it. Every step is checked; on any failure the
// old file stays as it was and *error holds the system's reason (for example "No space left on device").
namespace SafeFile {

bool write(const QString &path, const QByteArray &bytes, QString *error);

}
