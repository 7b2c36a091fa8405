#pragma once
#include "core/data/Recordset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// A list a window shows line by line and saves over the rows it read (the items a card type gives, the
// items of a report, the columns of a template), as an editor saves its record: only what the operator
// changed is written, over what was read of it, so another station's change of a line the operator
// left alone stands, and a line it removed is not written back.
namespace LineSave {

// one line as the operator leaves it: the stored row it shows (Null: none yet) and its values by field
// (none: the line is cleared and its row deleted)
struct Line {
    QVariant row;
    QList<QPair<QString, QVariant>> values;
};

// Writes the lines over the rows read (`rows`, editable by its key field), in one transaction: a line's
// changed values over what was read of its row, a cleared line's row deleted, a line without a row added
// as a new row. Rows no line names stay as they are. A row another station changed or removed meanwhile
// refuses the save (DbConflict); any refusal writes nothing and leaves `rows` as read. Answers the stored
// row of each line from now on (Null for a cleared line). `more` runs the save's other statements in the
// same transaction, after the lines.
QList<QVariant> write(Recordset &rows, const QList<Line> &lines, const std::function<void()> &more = {});

}
