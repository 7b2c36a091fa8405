#pragma once
#include <QString>

struct sqlite3;

// Text order of the shared database: case- and trailing-blank-insensitive, Chinese by pinyin,
// digits and Latin letters before Chinese.
namespace Collation {
int compare(const QString &a, const QString &b);
inline bool equal(const QString &a, const QString &b) { return compare(a, b) == 0; }
int compareUtf8(const char *a, int alen, const char *b, int blen);
// LIKE of the shared database: '%' and '_' wildcards, without regard to case in any script
bool like(const QString &text, const QString &pattern);
// Registers the collation "CNCI", LIKE as above and gbklen(x) (code-page bytes) on an open
// SQLite handle.
void registerOn(sqlite3 *db);
}
