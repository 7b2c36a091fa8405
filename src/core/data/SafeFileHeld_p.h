#pragma once
// The register of the files the program holds (SafeFile::Held), as the other parts of SafeFile ask it.
#include <QByteArray>
#include <sys/stat.h>

namespace SafeFile::detail {

// the file (found at `st`, its links followed) is a database the program holds, or a journal beside one
bool heldByIdentity(const struct stat &st);
// the name (an absolute path: a folder and a name in it, the file there or not yet) is one a held
// database or its journals go by
bool heldByName(const QByteArray &file);

}
