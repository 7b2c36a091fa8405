#include "core/data/LineSave.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace LineSave {

QList<QVariant> write(Recordset &rows, const QList<Line> &lines, const std::function<void()> &more)
{
    const int key = rows.fieldIndex(rows.keyField());
    const auto viewRowOf = [&](const QVariant &id) {
        for (int v = 0; key >= 0 && !id.isNull() && v < rows.recordCount(); ++v)
            if (!rows.isRowNew(v) && rows.valueAt(v, key) == id)
                return v;
        return -1;
    };
    QList<QVariant> out;
    try {
        Transaction tx;
        for (const Line &line : lines) {
            int v = viewRowOf(line.row);
            if (line.values.isEmpty()) {
                if (v >= 0)
                    rows.deleteAt(v);
                out << QVariant();
                continue;
            }
            if (v < 0) {
                rows.addNew();
                v = rows.absolutePosition() - 1;
            }
            for (const auto &[field, value] : line.values)
                rows.setValueAt(v, rows.fieldIndex(field), value);
            rows.updateAt(v);
            out << rows.valueAt(v, key);
        }
        if (more)
            more();
        tx.commit();
    } catch (const DbError &e) {
        // rolled back: the rows read are as read again, and the rows this save added go (the next save
        // adds them anew)
        rows.discardChanges();
        for (int v = rows.recordCount() - 1; v >= 0; --v)
            if (rows.isRowNew(v))
                rows.deleteAt(v);
        if (dynamic_cast<const DbConflict *>(&e))   // a row changed or removed: the list is to be read anew
            throw DbConflict(Recordset::conflictText(), e.sql());
        throw;
    }
    return out;
}

}
