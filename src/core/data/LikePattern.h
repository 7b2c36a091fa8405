#pragma once
#include <QString>
#include "core/data/Literals.h"

// Bound LIKE values that take the operator's text literally: '%', '_', '[' and the escape
// character are escaped with '!', which both databases accept with "LIKE ? ESCAPE '!'".
namespace LikePattern {

inline constexpr const char *escapeClause = " ESCAPE '!'";

QString escape(const QString &text);
inline QString contains(const QString &text) { return u"%"_s + escape(text) + u"%"_s; }
inline QString startsWith(const QString &text) { return escape(text) + u"%"_s; }

}
