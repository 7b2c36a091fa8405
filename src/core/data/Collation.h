#pragma once
#include <QString>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// Text order of the shared database: case- and trailing-blank-insensitive, Chinese by pinyin,
// digits and Latin letters before Chinese.
namespace Collation {
// the version of the order, kept in an embedded file (PRAGMA user_version) for its indexes: 1 takes a
// full-width form for its ASCII character
inline constexpr int OrderVersion = 1;
int compare(const QString &a, const QString &b);
inline bool equal(const QString &a, const QString &b) { return compare(a, b) == 0; }
// texts ordered as the shared database orders them (a key of a std::map or std::set, a sort)
struct Less {
    bool operator()(const QString &a, const QString &b) const { return compare(a, b) < 0; }
};
int compareUtf8(const char *a, int alen, const char *b, int blen);
// a hash of a UTF-8 text that texts comparing equal share (different texts may share it too)
size_t hashUtf8(const char *s, int n);
// each UTF-8 text's place in the order, texts comparing equal sharing one: rows are then sorted by
// their texts' places rather than by comparing their texts again and again
std::vector<int> ranksUtf8(const std::vector<std::string_view> &texts);
// a key of a UTF-8 text of ASCII characters (trailing blanks aside) that orders as compareUtf8 does
// when keys are compared byte by byte, the shorter first where one begins the other; false (key
// unset) for a text of other characters
bool asciiSortKey(const char *s, int n, std::string &key);
// LIKE of the shared database: '%' and '_' wildcards, without regard to case in any script
bool like(const QString &text, const QString &pattern);
// Registers the collation "CNCI", LIKE as above, gbklen(x) (code-page bytes) and the server's exact
// arithmetic (SqlArithmetic) on an open SQLite handle. A file with indexes made in an older order (its
// user_version) keeps that order on this connection until BaseSchema::reorder makes them again.
// Answers whether the connection took today's order.
bool registerOn(sqlite3 *db);
// the collation "CNCI" of the connection: today's order, or the one before width stopped counting;
// false when SQLite refuses the change (a statement of the connection is still running)
bool useOrder(sqlite3 *db, bool widthBlind);
}
