#include "core/data/LineSave.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace LineSave {

namespace {

// two values of a field as the database compares them
bool same(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return Collation::equal(a.toString(), b.toString());
}

bool sameKey(const QVariantList &a, const QVariantList &b)
{
    for (qsizetype k = 0; k < a.size(); ++k)
        if (!same(a.at(k), b.value(k)))
            return false;
    return true;
}

// the line's values of the key fields (a field the line does not set: the row's own)
QVariantList keyOf(const QStringList &key, const Line &line, const Recordset &rows, int viewRow)
{
    QVariantList out;
    for (const QString &field : key) {
        QVariant v = viewRow >= 0 ? rows.valueAt(viewRow, rows.fieldIndex(field)) : QVariant();
        for (const auto &[f, value] : line.values)
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                v = value;
        out << v;
    }
    return out;
}

} // namespace

QString addedMeanwhileText()
{
    return u"其他工作站刚刚在这份列表中添加了同一项，您的修改没有保存。\n已重新读取，请重新修改。"_s;
}

QString renamedMeanwhileText()
{
    return u"这份列表已被其他工作站改名或删除，您的修改没有保存。\n已重新读取，请重新修改。"_s;
}

QString madeMeanwhileText()
{
    return u"其他工作站刚刚以同一名称保存了列表，您的修改没有保存。\n已重新读取，请重新修改。"_s;
}

QList<QVariant> write(Recordset &rows, const List &list, const QList<Line> &lines, const std::function<void()> &more)
{
    Database &db = DBConn();
    const QString idField = rows.keyField();
    const int id = rows.fieldIndex(idField);
    const auto viewRowOf = [&](const QVariant &row) {
        for (int v = 0; id >= 0 && !row.isNull() && v < rows.recordCount(); ++v)
            if (!rows.isRowNew(v) && rows.valueAt(v, id) == row)
                return v;
        return -1;
    };
    // the rows read and the list's name as read, before this save sets anything
    QVariantList read;
    QList<QPair<QString, QVariant>> readScope;
    for (int v = 0; v < rows.recordCount(); ++v) {
        if (rows.isRowNew(v))
            continue;
        if (read.isEmpty())
            for (const auto &[field, value] : list.scope)
                readScope.append({field, rows.valueAt(v, rows.fieldIndex(field))});
        read << rows.valueAt(v, id);
    }
    const auto wasRead = [&](const QVariant &row) {
        return std::any_of(read.cbegin(), read.cend(), [&](const QVariant &r) { return same(r, row); });
    };
    // the list's rows as stored now under a name, held until the commit: their ids and the fields asked for
    const auto storedUnder = [&](const QList<QPair<QString, QVariant>> &scope, const QStringList &fields) {
        QStringList where;
        QVariantList params;
        for (const auto &[field, value] : scope) {
            where << (value.isNull() ? field + u" IS NULL"_s : field + u"=?"_s);
            if (!value.isNull())
                params << value;
        }
        return db.query(u"SELECT %1 FROM %2 WHERE %3"_s.arg((QStringList{idField} + fields).join(u','),
                                                             db.dialect().lockedTable(rows.baseTable()),
                                                             where.isEmpty() ? u"1=1"_s : where.join(u" AND "_s)),
                        params);
    };
    const auto setLine = [&](int v, const Line &line) {
        for (const auto &[field, value] : list.scope + line.values)
            rows.setValueAt(v, rows.fieldIndex(field), value);
        rows.updateAt(v);
    };

    QList<QVariant> out(lines.size());
    try {
        Transaction tx;
        if (list.byName) {
            if (!read.isEmpty()) {   // some row read still stands under the name read
                Recordset now = storedUnder(readScope, {});
                bool stands = false;
                for (; !now.eof() && !stands; now.moveNext())
                    stands = wasRead(now.value(0));
                if (!stands)
                    throw DbConflict(renamedMeanwhileText());
            }
            bool renamed = read.isEmpty();
            for (qsizetype k = 0; k < readScope.size() && !renamed; ++k)
                renamed = readScope.at(k).second.toString() != list.scope.at(k).second.toString();
            if (renamed)   // saved under a name for which the rows read were not: nothing else stands there
                for (Recordset now = storedUnder(list.scope, {}); !now.eof(); now.moveNext())
                    if (!wasRead(now.value(0)))
                        throw DbConflict(madeMeanwhileText());
        }
        // the rows that go: cleared lines', and those of lines whose key changed (another line in meaning)
        QList<bool> added(lines.size(), false);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const Line &line = lines.at(k);
            const int v = viewRowOf(line.row);
            if (line.values.isEmpty()) {
                if (v >= 0)
                    rows.deleteAsReadAt(v);
                continue;
            }
            added[k] = v < 0 || !sameKey(keyOf(list.key, line, rows, v), keyOf(list.key, Line{}, rows, v));
            if (v >= 0 && added.at(k))
                rows.deleteAsReadAt(v);
        }
        // the lines kept, over what was read of their rows and of the list's name
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (added.at(k) || lines.at(k).values.isEmpty())
                continue;
            const int v = viewRowOf(lines.at(k).row);
            rows.setAbsolutePosition(v + 1);
            for (const auto &[field, value] : list.scope)
                rows.checkRead(field);
            setLine(v, lines.at(k));
            out[k] = rows.valueAt(v, id);
        }
        // the lines added, unless another station added a line of the same key meanwhile
        if (added.contains(true)) {
            QList<QVariantList> theirs;
            for (Recordset now = storedUnder(list.scope, list.key); !now.eof(); now.moveNext()) {
                if (wasRead(now.value(0)))
                    continue;
                QVariantList key;
                for (int f = 1; f <= list.key.size(); ++f)
                    key << now.value(f);
                theirs << key;
            }
            for (qsizetype k = 0; k < lines.size(); ++k)
                if (added.at(k))
                    for (const QVariantList &key : std::as_const(theirs))
                        if (sameKey(keyOf(list.key, lines.at(k), rows, -1), key))
                            throw DbConflict(addedMeanwhileText());
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (!added.at(k))
                    continue;
                rows.addNew();
                const int v = rows.absolutePosition() - 1;
                setLine(v, lines.at(k));
                out[k] = rows.valueAt(v, id);
            }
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
        if (dynamic_cast<const DbVanished *>(&e))   // a row removed: the list is to be read anew
            throw DbConflict(Recordset::conflictText(), e.sql());
        throw;
    }
    return out;
}

}
