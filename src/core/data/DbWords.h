#pragma once
#include <QString>

// The database's own sentences (SQL Server's in its English or Chinese messages, FreeTDS's, SQLite's and
// the drivers') as a manager reads them, each in its own meaning, keeping what the manager needs to act
// (the duplicate value, the column, the catalogue a table is known by): no driver tag, no English left.
//
// A database failure (DbError) is worded where it is made, by the server's error numbers and SQLSTATEs,
// its text only a second hint (failure()); every message box passes its text through said() as well, so
// that a sentence that reaches a box some other way is worded by its text. A sentence not known here
// stays as it is.
namespace DbWords {

// `text` with each known database sentence in it put in the manager's words, known by its words in
// either language of the server's messages; the driver's tags and closing words go with them
QString said(const QString &text);

// The failure `text` (the database's text, whole) in the manager's words: known by the first error number
// among `codes` (the driver's native codes, "1222;3621": QODBC gives every diagnostic record's from Qt 6.5
// on, the last one's before) that has a meaning of its own, else by the first such SQLSTATE among `states`
// (or those the driver appends to its text, ", 42000;01000"), else by its words. `sql` (the statement
// refused) tells a reference refusal's two directions apart where the database does not (the embedded
// one). Answers the text as said() words it when nothing is known.
QString failure(const QString &text, const QString &codes = QString(), const QString &states = QString(),
                const QString &sql = QString());

// The program's own refusal of a value its column does not take, in the same words as the server's:
// `kind` "number" or "datetime" (a text that is none), "text" (longer than the column holds)
QString columnRefusal(const QString &table, const QString &column, const QString &kind);

}
