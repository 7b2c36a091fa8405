#pragma once
#include <QString>

// Bound LIKE values that take the operator's text literally: '%', '_', '[' and the escape
// character are escaped with '!', which both databases accept with "LIKE ? ESCAPE '!'".
namespace LikePattern {

inline constexpr const char *escapeClause = " ESCAPE '!'";

QString escape(const QString &text);
inline QString contains(const QString &text) { return QStringLiteral("%") + escape(text) + QStringLiteral("%"); }
inline QString startsWith(const QString &text) { return escape(text) + QStringLiteral("%"); }

}
