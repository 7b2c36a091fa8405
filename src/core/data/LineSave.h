#pragma once
#include "core/data/Recordset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A list a window shows line by line and saves over the rows it read (the items a card type gives, the
// items of a report, the columns of a template), as a manager means it: only what the operator changed
// is written, over what was read of it, so another station's change of a line the operator left alone
// stands, and a line it removed is not written back.
namespace LineSave {

// one line as the operator leaves it: the stored row it shows (Null: none yet) and its values by field
// (none: the line is cleared and its row deleted)
struct Line {
    QVariant row;
    QList<QPair<QString, QVariant>> values;
};

// What the rows make together: the fields naming the list and their values as it is saved (each line
// written takes them; the list's rows now are found by them), the fields a line is known by within the
// list (its item, its column, its item code), and whether the list is kept under a name of its own (a
// template, a selection) rather than under a record (a card type).
struct List {
    QList<QPair<QString, QVariant>> scope;
    QStringList key;
    bool byName = false;
};

// Writes the lines over the rows read (`rows`, editable by its key field), in one transaction, each
// judged against what was read: a cleared line's row is deleted only while it holds what was read; a
// line whose key changed is another line (its old row deleted so, a new row added); a changed line is
// written over what was read of its row and of the list's name; a line without a row is added, unless
// the list now holds a row of its key that was not read (another station added it meanwhile). A list
// kept by name is refused when none of the rows read stands under its name any more (renamed or deleted
// meanwhile), and when it is saved under a name for which no row was read while rows stand there now
// (made meanwhile). Rows no line names stay as they are. Any refusal (DbConflict, in words) writes
// nothing and leaves `rows` as read, for the window to read the list anew. Answers the stored row of
// each line from now on (Null for a cleared line). `more` runs the save's other statements in the same
// transaction, after the lines.
QList<QVariant> write(Recordset &rows, const List &list, const QList<Line> &lines,
                      const std::function<void()> &more = {});

// the refusals' words
QString addedMeanwhileText();
QString renamedMeanwhileText();
QString madeMeanwhileText();

}
