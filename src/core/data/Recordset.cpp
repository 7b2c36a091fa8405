#include "core/data/Recordset.h"
#include "core/data/MoneyRange.h"

#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/RecordSource.h"
#include "core/data/RecordsetCriteria_p.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/data/SqlGuard.h"
#include "core/data/ValueCompare.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;


// ---------------------------------------------------------------- Recordset

namespace {

// the key fields of an editable recordset: one field, or several joined with ","
QStringList keyNames(const RecordsetData &d)
{
    QStringList out;
    for (const QString &k : d.key.split(u',', Qt::SkipEmptyParts))
        out << k.trimmed();
    return out;
}

QString keyWhere(const RecordsetData &d)
{
    QStringList parts;
    for (const QString &k : keyNames(d))
        parts << k + u"=?"_s;
    return parts.join(u" AND "_s);
}

// the row's key as the database holds it (before an unwritten change of a key field)
QVariantList storedKey(const RecordsetData &d, int row)
{
    const QStringList names = keyNames(d);
    QVariantList out;
    for (const QString &k : names) {
        const int c = d.fieldIndex(k);
        if (c < 0)
            throw DbError(u"The recordset has no key field %1"_s.arg(k));
        if (names.size() == 1 && d.originalKey.contains(row))
            out << d.originalKey.value(row);
        else if (d.original.value(row).contains(c))
            out << d.original.value(row).value(c);
        else
            out << d.cols[size_t(c)].asRead(row);
    }
    if (out.isEmpty())
        throw DbError(u"The recordset has no key field %1"_s.arg(d.key));
    return out;
}

const BaseSchema::Column *schemaColumn(const QString &table, const QString &field)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t)
        return nullptr;
    for (const BaseSchema::Column &c : t->columns)
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A value as its column takes it: a number column a number (an empty text is NULL), a datetime
// column a date text or NULL. A text that is no number stays text, for the database to refuse.
QVariant asColumnType(const BaseSchema::Column *c, const QVariant &v)
{
    if (!c || v.typeId() != QMetaType::QString)
        return v;
    const QString t = v.toString().trimmed();
    if (SqlGuard::isNumberType(c->type)) {
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double x = t.toDouble(&ok);
        const bool whole = c->type != u"money"_s && c->type != u"float"_s
            && c->type != u"real"_s && !c->type.startsWith(u"decimal"_s)
            && !c->type.startsWith(u"numeric"_s);
        if (ok && !whole)
            return x;
        return v;
    }
    if (SqlGuard::isDateTimeType(c->type) && t.isEmpty())
        return QVariant();
    return v;
}

// whether a value set is the one the cell holds, as stored: numbers by value, texts exactly (a change
// of case or of blanks is a change), Null only as Null
bool sameAsStored(const QVariant &stored, const QVariant &v)
{
    if (stored.isNull() || v.isNull())
        return stored.isNull() && v.isNull();
    const auto isNumber = [](const QVariant &x) {
        switch (x.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(stored) && isNumber(v))
        return stored.toDouble() == v.toDouble();
    if (isNumber(stored) != isNumber(v) || stored.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QByteArray)
        return stored.typeId() == v.typeId() && stored == v;
    return stored.toString() == v.toString();
}

// the changed cells of a row written to take back the values read
void restoreRead(RecordsetData &d, int row)
{
    const auto was = d.original.constFind(row);
    if (was == d.original.cend())
        return;
    for (auto cell = was->cbegin(); cell != was->cend(); ++cell)
        d.cols[size_t(cell.key())].setAsRead(row, cell.value());
    ++d.version;
}

bool isInexact(const QString &type)
{
    return type == u"money"_s || type == u"float"_s || type == u"real"_s;
}

// the condition that column c still holds `read` (money and binary numbers to the ten-thousandth, as
// the database keeps them; a time compared as the column's own type, to the millisecond it was read to),
// its value bound
void holdsAsRead(const RecordsetData &d, RecordSource &db, int c, const QVariant &read, QStringList &same,
                 QVariantList &vals)
{
    const QString &name = d.names.at(c);
    const BaseSchema::Column *sc = schemaColumn(d.table, name);
    // a column the schema does not declare: as the database answered it
    QString type = sc ? sc->type : (c < d.types.size() ? d.types.at(c).trimmed().toLower() : QString());
    if (read.isNull()) {
        same << name + u" IS NULL"_s;
    } else if (sc && isInexact(sc->type)) {
        same << db.moneyRound(name) + u"=?"_s;
        vals << Money::toTenThousandth(read.toDouble());
    } else if (SqlGuard::isDateTimeType(type)) {
        same << db.timeAsRead(name, type);
        vals << read;
    } else {
        same << name + u"=?"_s;
        vals << read;
    }
}

// what a write took of a row's changes, to put back when its transaction rolls back
struct WrittenRow {
    int row = 0;
    bool wasNew = false;
    bool identity = false;                  // the key was the identity the insert read back
    QSet<int> dirty;
    QHash<int, QVariant> original;
    std::optional<QVariant> originalKey;
    QHash<int, QVariant> checked;
};

WrittenRow takenFrom(const RecordsetData &d, int row)
{
    WrittenRow w;
    w.row = row;
    w.wasNew = d.isNew[size_t(row)];
    w.dirty = d.dirty.value(row);
    w.original = d.original.value(row);
    if (d.originalKey.contains(row))
        w.originalKey = d.originalKey.value(row);
    w.checked = d.checked.value(row);
    return w;
}

// The row as before the write, with what changed since kept: a new row is new again, the cells written
// are changes again over the values read (unless they hold those values now)
void putBack(RecordsetData &d, const WrittenRow &w)
{
    const int row = w.row;
    if (w.wasNew) {
        d.isNew[size_t(row)] = 1;
        if (w.identity) {
            const int keyCol = d.fieldIndex(d.key);
            if (keyCol >= 0)
                d.cols[size_t(keyCol)].set(row, QVariant());
        }
        d.dirty[row].unite(w.dirty);
        d.original.remove(row);
        d.originalKey.remove(row);
        d.checked.remove(row);
        ++d.version;
        return;
    }
    for (const int c : w.dirty) {
        const QVariant read = w.original.value(c);
        if (sameAsStored(read, d.cols[size_t(c)].asRead(row))) {
            if (const auto it = d.original.find(row); it != d.original.end())
                it->remove(c);
            if (const auto it = d.dirty.find(row); it != d.dirty.end())
                it->remove(c);
            continue;
        }
        d.original[row].insert(c, read);
        d.dirty[row].insert(c);
    }
    if (const auto it = d.original.find(row); it != d.original.end() && it->isEmpty())
        d.original.erase(it);
    if (const auto it = d.dirty.find(row); it != d.dirty.end() && it->isEmpty())
        d.dirty.erase(it);
    if (w.originalKey)
        d.originalKey.insert(row, *w.originalKey);
    for (auto it = w.checked.cbegin(); it != w.checked.cend(); ++it)
        if (!d.checked.value(row).contains(it.key()))
            d.checked[row].insert(it.key(), it.value());
    ++d.version;
}

} // namespace


Recordset::Recordset() = default;

Recordset::Recordset(const Recordset &o)
    : d(o.d), m_view(o.m_view), m_pos(o.m_pos), m_filter(o.m_filter), m_filterFn(o.m_filterFn), m_sort(o.m_sort)
{
}

Recordset::Recordset(Recordset &&o) noexcept
    : d(std::move(o.d)), m_self(std::move(o.m_self)), m_view(std::move(o.m_view)), m_pos(o.m_pos),
      m_filter(std::move(o.m_filter)), m_filterFn(std::move(o.m_filterFn)), m_sort(std::move(o.m_sort))
{
    if (m_self)
        *m_self = this;
}

Recordset &Recordset::operator=(const Recordset &o)
{
    if (this != &o) {
        d = o.d;
        m_view = o.m_view;
        m_pos = o.m_pos;
        m_filter = o.m_filter;
        m_filterFn = o.m_filterFn;
        m_sort = o.m_sort;
    }
    return *this;
}

Recordset &Recordset::operator=(Recordset &&o) noexcept
{
    if (this != &o) {
        d = std::move(o.d);
        m_self = std::move(o.m_self);
        if (m_self)
            *m_self = this;
        m_view = std::move(o.m_view);
        m_pos = o.m_pos;
        m_filter = std::move(o.m_filter);
        m_filterFn = std::move(o.m_filterFn);
        m_sort = std::move(o.m_sort);
    }
    return *this;
}

Recordset::~Recordset()
{
    if (m_self)
        *m_self = nullptr;
}

bool Recordset::isOpen() const { return bool(d); }
int Recordset::fieldCount() const { return d ? int(d->names.size()) : 0; }
QStringList Recordset::fieldNames() const { return d ? d->names : QStringList(); }
QString Recordset::fieldName(int col) const { return d ? d->names.value(col) : QString(); }
int Recordset::fieldIndex(const QString &name) const { return d ? d->fieldIndex(name) : -1; }
int Recordset::recordCount() const { return int(m_view.size()); }
bool Recordset::bof() const { return m_view.empty() || m_pos < 0; }
bool Recordset::eof() const { return m_view.empty() || m_pos >= int(m_view.size()); }
int Recordset::absolutePosition() const { return (bof() || eof()) ? 0 : m_pos + 1; }

void Recordset::setAbsolutePosition(int pos)
{
    if (m_view.empty())
        m_pos = -1;
    else
        m_pos = qBound(-1, pos - 1, int(m_view.size()));
}

void Recordset::moveFirst() { m_pos = m_view.empty() ? -1 : 0; }
void Recordset::moveLast() { m_pos = m_view.empty() ? -1 : int(m_view.size()) - 1; }
void Recordset::moveNext() { if (m_pos < int(m_view.size())) ++m_pos; }
void Recordset::movePrevious() { if (m_pos >= 0) --m_pos; }

int Recordset::currentRow() const
{
    if (bof() || eof())
        throw NoCurrentRow();
    return m_view[size_t(m_pos)];
}

int Recordset::sourceRow(int viewRow) const { return m_view[size_t(viewRow)]; }

QVariant Recordset::value(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    return value(c);
}

QVariant Recordset::value(int col) const
{
    return d->cols[size_t(col)].get(currentRow());
}

QVariant Recordset::valueAt(int viewRow, int col) const
{
    return d->cols[size_t(col)].get(m_view[size_t(viewRow)]);
}

bool Recordset::sameAt(int viewRowA, int viewRowB, int col) const
{
    return d->cols[size_t(col)].same(m_view[size_t(viewRowA)], m_view[size_t(viewRowB)]);
}

void Recordset::setValue(const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    setValue(c, v);
}

void Recordset::setValue(int col, const QVariant &v)
{
    setValueAt(m_pos, col, v);
}

void Recordset::setValueAt(int viewRow, int col, const QVariant &v)
{
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        throw NoCurrentRow();
    const int row = m_view[size_t(viewRow)];
    ColumnData &cd = d->cols[size_t(col)];
    if (!d->key.isEmpty() && col == d->fieldIndex(d->key) && !d->isNew[size_t(row)]
        && !d->originalKey.contains(row))
        d->originalKey.insert(row, cd.asRead(row));
    if (!d->isNew[size_t(row)] && !d->original[row].contains(col))
        d->original[row].insert(col, cd.asRead(row));
    const QVariant typed =
        d->table.isEmpty() ? v : codeAsTyped(viewRow, col, asColumnType(schemaColumn(d->table, d->names.at(col)), v));
    cd.set(row, typed);
    ++d->version;
    // a value set back to what was read is no change: it is neither written nor checked, so a change
    // another station made there meanwhile stands
    if (!d->table.isEmpty() && !d->isNew[size_t(row)] && sameAsStored(d->original[row].value(col), typed)) {
        d->original[row].remove(col);
        if (d->original[row].isEmpty())
            d->original.remove(row);
        if (col == d->fieldIndex(d->key))
            d->originalKey.remove(row);
        if (const auto it = d->dirty.find(row); it != d->dirty.end()) {
            it->remove(col);
            if (it->isEmpty())
                d->dirty.erase(it);
        }
        return;
    }
    d->dirty[row].insert(col);
}

void Recordset::addNew()
{
    if (!d)
        return;
    for (auto &c : d->cols)
        c.appendNull();
    d->deleted.push_back(0);
    d->isNew.push_back(1);
    ++d->version;
    const int row = d->rowCount() - 1;
    d->dirty[row];
    m_view.push_back(row);
    m_pos = int(m_view.size()) - 1;
}

void Recordset::appendRow(const QVariantList &values)
{
    for (int c = 0; c < int(d->cols.size()); ++c)
        d->cols[size_t(c)].append(values.value(c));
    rowAppended();
}

void Recordset::rowAppended()
{
    d->deleted.push_back(0);
    d->isNew.push_back(0);
    ++d->version;
    m_view.push_back(d->rowCount() - 1);
    if (m_pos < 0)
        m_pos = 0;
}

bool Recordset::isNewRow() const
{
    return !bof() && !eof() && d->isNew[size_t(currentRow())];
}

bool Recordset::isDirty() const
{
    return !bof() && !eof() && d->dirty.contains(currentRow());
}

bool Recordset::isRowDirty(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_view.size()) && d->dirty.contains(m_view[size_t(viewRow)]);
}

void Recordset::update()
{
    writeRow(currentRow());
}

bool Recordset::isRowNew(int viewRow) const
{
    return d && viewRow >= 0 && viewRow < int(m_view.size()) && d->isNew[size_t(m_view[size_t(viewRow)])];
}

void Recordset::setRequired(const QString &field, const QString &named)
{
    if (const int f = d ? d->fieldIndex(field) : -1; f >= 0)
        d->required.insert(f, named);
}

bool Recordset::hasDirtyRows() const
{
    return d && !d->dirty.isEmpty();
}

QVariant Recordset::storedKeyAt(int viewRow) const
{
    if (!d || viewRow < 0 || viewRow >= int(m_view.size()))
        return {};
    const int row = m_view[size_t(viewRow)];
    const int keyCol = d->fieldIndex(d->key);
    if (d->isNew[size_t(row)] || keyCol < 0)
        return {};
    return d->originalKey.contains(row) ? d->originalKey.value(row) : d->cols[size_t(keyCol)].get(row);
}

void Recordset::updateAt(int viewRow)
{
    writeRow(m_view[size_t(viewRow)]);
}

void Recordset::writeRow(int row)
{
    if (!d->dirty.contains(row))
        return;
    if (d->table.isEmpty()) {
        d->dirty.remove(row);
        d->original.remove(row);
        d->isNew[size_t(row)] = 0;
        return;
    }
    // a value the row must hold, told after its code
    const auto required = [&] {
        for (auto it = d->required.cbegin(); it != d->required.cend(); ++it)
            if ((d->isNew[size_t(row)] || d->dirty.value(row).contains(it.key()))
                && CodeKeys::isBlank(d->cols[size_t(it.key())].get(row)))
                throw ValueRequired(d->table, d->names.at(it.key()), QString(), it.value());
    };
    RecordSource &db = RecordSource::of(d->db);
    // a code written that another row holds is refused before anything is written, the read of its
    // holder and the write in one transaction so that no other station writes the code in between
    if (const CodeKeys::Code *code = writtenCode(row)) {
        QVariantList values;
        for (const QString &c : code->columns) {
            const int f = d->fieldIndex(c);
            values << asColumnType(schemaColumn(d->table, c), d->cols[size_t(f)].get(row));
        }
        // a catalogue's row is never written without its code
        if (const QString column = CodeKeys::missing(*code, values); !column.isEmpty())
            throw ValueRequired(d->table, column, QString(), code->word);
        const bool isNew = d->isNew[size_t(row)];
        const QVariantList own = isNew ? QVariantList() : storedKey(*d, row);
        db.inTransaction([&] {
            if (const auto held = CodeKeys::holder(db, *code, values, isNew ? QString() : keyWhere(*d), own))
                throw CodeTaken(*code, values, held);
            required();
            writeChanges(row, db);
        });
        return;
    }
    required();
    writeChanges(row, db);
}

QVariant Recordset::codeAsTyped(int viewRow, int col, const QVariant &v) const
{
    const QString t = v.typeId() == QMetaType::QString ? v.toString() : QString();
    if (t.isEmpty() || !(t.front().isSpace() || t.back().isSpace()) || !d || d->table.isEmpty() || viewRow < 0
        || viewRow >= int(m_view.size()))
        return v;
    const CodeKeys::Code *code = CodeKeys::of(d->table);
    if (!code || !code->columns.contains(d->names.at(col), Qt::CaseInsensitive))
        return v;
    const int row = m_view[size_t(viewRow)];
    QStringList held{d->cols[size_t(col)].get(row).toString()};
    if (const auto read = d->original.constFind(row); read != d->original.cend() && read->contains(col))
        held << read->value(col).toString();
    const QString typed = CodeKeys::typed(t, held);
    return typed.size() == t.size() ? v : QVariant(typed);
}

const CodeKeys::Code *Recordset::writtenCode(int row) const
{
    const CodeKeys::Code *code = CodeKeys::of(d->table);
    if (!code)
        return nullptr;
    const bool isNew = d->isNew[size_t(row)];
    const QSet<int> changed = d->dirty.value(row);
    bool written = false;
    for (const QString &c : code->columns) {
        const int f = d->fieldIndex(c);
        if (f < 0)
            return nullptr;   // rows read without their code
        written = written || isNew || changed.contains(f);
    }
    if (!code->whileNull.isEmpty()) {
        // a row outside those that keep codes apart holds its code alone; one coming into them gets it anew
        const int f = d->fieldIndex(code->whileNull);
        if (f < 0)
            return isNew ? code : nullptr;   // a new row without it has none
        if (!d->cols[size_t(f)].get(row).isNull())
            return nullptr;
        written = written || changed.contains(f);
    }
    return written ? code : nullptr;
}

void Recordset::writeChanges(int row, RecordSource &db)
{
    const QStringList tableCols = db.columnsOf(d->table);
    auto inTable = [&](int c) {
        for (const QString &t : tableCols)
            if (t.compare(d->names.at(c), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto typed = [&](int c, const QVariant &v) {
        const BaseSchema::Column *sc = schemaColumn(d->table, d->names.at(c));
        // a column the schema does not declare (a table of another program) is typed as the database
        // answered it: a date text for a datetime goes as a datetime, never as a text the server reads
        if (!sc && v.typeId() == QMetaType::QString && SqlGuard::isDateTimeType(fieldType(c))
            && SqlGuard::isDateTimeText(v.toString()))
            return QVariant(SqlGuard::dateTimeOf(v.toString()));
        return asColumnType(sc, v);
    };
    const int keyCol = d->fieldIndex(d->key);
    WrittenRow written = takenFrom(*d, row);
    bool wrote = false;
    QStringList cols;
    QVariantList vals;
    if (d->isNew[size_t(row)]) {
        for (int c = 0; c < int(d->names.size()); ++c) {
            if (d->cols[size_t(c)].isNull(row) || !inTable(c))
                continue;
            cols << d->names.at(c);
            vals << typed(c, d->cols[size_t(c)].get(row));
        }
        QStringList marks;
        for (int k = 0; k < cols.size(); ++k)
            marks << u"?"_s;
        const QString sql = cols.isEmpty()
            ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(d->table)
            : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(d->table, cols.join(u','), marks.join(u','));
        if (keyCol >= 0 && d->cols[size_t(keyCol)].isNull(row)) {
            d->cols[size_t(keyCol)].set(row, db.writeIdentity(sql, vals));
            written.identity = true;
            ++d->version;
        } else {
            db.write(sql, vals);
        }
        wrote = true;
        d->isNew[size_t(row)] = 0;
    } else {
        // Optimistic write: the row is changed only while the changed columns still hold what was
        // read, so an edit of another station in between is never overwritten.
        QSet<int> keyCols;
        for (const QString &k : keyNames(*d))
            keyCols.insert(d->fieldIndex(k));
        const QSet<int> changed = d->dirty.value(row);
        const QHash<int, QVariant> was = d->original.value(row);
        QStringList sets;
        QStringList same;
        QVariantList sameVals;
        for (int c = 0; c < int(d->names.size()); ++c) {
            if (!changed.contains(c) || !inTable(c))
                continue;
            sets << d->names.at(c) + u"=?"_s;
            vals << typed(c, d->cols[size_t(c)].get(row));
            if (!keyCols.contains(c) && was.contains(c))
                holdsAsRead(*d, db, c, was.value(c), same, sameVals);
        }
        // fields the written values were worked out from: unchanged, but still as read
        const QHash<int, QVariant> kept = d->checked.value(row);
        for (auto it = kept.cbegin(); it != kept.cend() && !sets.isEmpty(); ++it) {
            const int c = it.key();
            if (!changed.contains(c) && !keyCols.contains(c) && inTable(c))
                holdsAsRead(*d, db, c, it.value(), same, sameVals);
        }
        if (!sets.isEmpty()) {
            const QVariantList key = storedKey(*d, row);
            vals += key;
            vals += sameVals;
            same.prepend(keyWhere(*d));
            const QString sql = u"UPDATE %1 SET %2 WHERE %3"_s.arg(d->table, sets.join(u','), same.join(u" AND "_s));
            if (db.write(sql, vals) == 0) {
                if (!reloadRow(row, db, key))
                    throw DbVanished(vanishedText(), sql);
                throw DbConflict(conflictText(), sql);
            }
            wrote = true;
        }
    }
    d->dirty.remove(row);
    d->original.remove(row);
    d->originalKey.remove(row);
    d->checked.remove(row);
    if (wrote)
        db.afterWrite([data = d, written] { putBack(*data, written); });
}

QString Recordset::conflictText()
{
    return u"这一行已被其他工作站修改或删除，您的修改没有保存。\n已重新读取这一行，请重新修改。"_s;
}

QString Recordset::vanishedText()
{
    return u"这一行已被其他工作站删除，您的修改没有保存。"_s;
}

// Reads the row again after a refused write; its changes are dropped.
bool Recordset::reloadRow(int row, RecordSource &db, const QVariantList &key)
{
    const QStringList tableCols = db.columnsOf(d->table);
    QList<int> mine;
    QStringList names;
    for (int c = 0; c < int(d->names.size()); ++c)
        for (const QString &t : tableCols)
            if (t.compare(d->names.at(c), Qt::CaseInsensitive) == 0) {
                mine << c;
                names << t;
                break;
            }
    restoreRead(*d, row);   // what a row deleted meanwhile keeps showing
    d->dirty.remove(row);
    d->original.remove(row);
    d->originalKey.remove(row);
    d->checked.remove(row);
    if (names.isEmpty())
        return true;
    const Recordset now = db.reread(u"SELECT %1 FROM %2 WHERE %3"_s.arg(names.join(u','), d->table, keyWhere(*d)), key);
    if (now.isEmpty())
        return false;   // deleted meanwhile: the row shows what was read
    for (int k = 0; k < mine.size(); ++k)
        d->cols[size_t(mine.at(k))].setAsRead(row, now.d->cols[size_t(k)].asRead(now.currentRow()));
    ++d->version;
    return true;
}

void Recordset::cancelUpdate()
{
    if (bof() || eof())
        return;
    const int row = currentRow();
    if (d->isNew[size_t(row)]) {
        d->deleted[size_t(row)] = 1;
        ++d->version;
        d->dirty.remove(row);
        m_view.erase(m_view.begin() + m_pos);
        if (m_pos >= int(m_view.size()))
            m_pos = int(m_view.size()) - 1;
    }
    // an existing row holds what was read again
    restoreRead(*d, row);
    d->dirty.remove(row);
    d->original.remove(row);
    d->originalKey.remove(row);
    d->checked.remove(row);
}

void Recordset::discardChanges()
{
    if (!d)
        return;
    // the changed cells take back the values read, so that the next write is judged against them
    for (const int row : d->original.keys())
        restoreRead(*d, row);
    d->dirty.clear();
    d->original.clear();
    d->originalKey.clear();
    d->checked.clear();
}

void Recordset::checkRead(const QString &field)
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    const int row = currentRow();
    if (!d->isNew[size_t(row)] && !d->original.value(row).contains(c))
        d->checked[row].insert(c, d->cols[size_t(c)].asRead(row));
}

void Recordset::deleteCurrent()
{
    deleteAt(m_pos);
}

void Recordset::deleteAt(int viewRow)
{
    removeRow(viewRow, false);
}

void Recordset::deleteAsReadAt(int viewRow)
{
    removeRow(viewRow, true);
}

void Recordset::removeRow(int viewRow, bool asRead)
{
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        throw NoCurrentRow();
    const int row = m_view[size_t(viewRow)];
    if (!d->table.isEmpty() && !d->isNew[size_t(row)]) {
        RecordSource &db = RecordSource::of(d->db);
        const QVariantList key = storedKey(*d, row);
        QStringList where{keyWhere(*d)};
        QVariantList vals = key;
        if (asRead) {
            // every other field of the table as read: a row another station changed meanwhile stays
            const QStringList tableCols = db.columnsOf(d->table);
            const QStringList keys = keyNames(*d);
            const QHash<int, QVariant> was = d->original.value(row);
            for (int c = 0; c < int(d->names.size()); ++c) {
                const QString &name = d->names.at(c);
                if (keys.contains(name, Qt::CaseInsensitive) || !tableCols.contains(name, Qt::CaseInsensitive))
                    continue;
                holdsAsRead(*d, db, c, was.contains(c) ? was.value(c) : d->cols[size_t(c)].asRead(row), where, vals);
            }
        }
        const QString sql = u"DELETE FROM %1 WHERE %2"_s.arg(d->table, where.join(u" AND "_s));
        // nothing deleted: changed meanwhile (the row read again), or gone already as the delete means it
        if (db.write(sql, vals) == 0 && asRead && reloadRow(row, db, key))
            throw DbConflict(conflictText(), sql);
        if (!m_self)
            m_self = std::make_shared<Recordset *>(this);
        // a rollback brings the row back, into this view where it stood
        db.afterWrite([data = d, self = std::weak_ptr<Recordset *>(m_self), row, viewRow, pos = m_pos,
                       dirty = d->dirty.value(row)] {
            data->deleted[size_t(row)] = 0;
            if (!dirty.isEmpty())
                data->dirty.insert(row, dirty);
            ++data->version;
            const std::shared_ptr<Recordset *> at = self.lock();
            Recordset *rs = at ? *at : nullptr;
            if (!rs || rs->d != data || std::find(rs->m_view.begin(), rs->m_view.end(), row) != rs->m_view.end())
                return;
            rs->m_view.insert(rs->m_view.begin() + std::min<qsizetype>(viewRow, qsizetype(rs->m_view.size())), row);
            rs->m_pos = qBound(-1, pos, int(rs->m_view.size()));
        });
    }
    d->deleted[size_t(row)] = 1;
    ++d->version;
    d->dirty.remove(row);
    m_view.erase(m_view.begin() + viewRow);
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
}

void Recordset::setEditable(const QString &table, const QString &keyField)
{
    if (!d)
        return;
    d->table = table;
    d->key = keyField;
}

bool Recordset::isEditable() const { return d && !d->table.isEmpty(); }
QString Recordset::baseTable() const { return d ? d->table : QString(); }
QString Recordset::keyField() const { return d ? d->key : QString(); }

bool Recordset::find(const QString &criteria, bool fromStart)
{
    if (!d)
        return false;
    const RecordsetCriteria::RowTest keep = RecordsetCriteria::compile(criteria, *d);
    const int start = fromStart ? 0 : qMax(0, m_pos);
    for (int v = start; v < int(m_view.size()); ++v) {
        if (keep(m_view[size_t(v)])) {
            m_pos = v;
            return true;
        }
    }
    m_pos = int(m_view.size());
    return false;
}

void Recordset::setFilter(const QString &criteria)
{
    // criteria that cannot be read are refused before anything changes
    if (d && !criteria.trimmed().isEmpty())
        RecordsetCriteria::compile(criteria.trimmed(), *d);
    m_filterFn = nullptr;
    m_filter = criteria.trimmed();
    applyFilterAndSort();
}

QString Recordset::filter() const { return m_filter; }

void Recordset::setSort(const QString &sort)
{
    if (d && !sort.trimmed().isEmpty())
        RecordsetCriteria::sortOrder(sort.trimmed(), *d, {});
    m_sort = sort.trimmed();
    applyFilterAndSort();
}

QString Recordset::sort() const { return m_sort; }

void Recordset::rebuildView()
{
    m_view.clear();
    if (!d)
        return;
    const int n = d->rowCount();
    m_view.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (!d->deleted[size_t(r)])
            m_view.push_back(r);
}

void Recordset::applyFilterAndSort()
{
    if (!d)
        return;
    if (m_sort.isEmpty())
        rebuildView();
    else
        m_view = sortedRows();
    if (m_filterFn) {
        std::vector<int> kept;
        for (int r : m_view)
            if (m_filterFn(r))
                kept.push_back(r);
        m_view.swap(kept);
    } else if (!m_filter.isEmpty() && m_filter != u"<fn>"_s) {
        const RecordsetCriteria::RowTest keep = RecordsetCriteria::compile(m_filter, *d);
        std::vector<int> kept;
        kept.reserve(m_view.size());
        for (int r : m_view)
            if (keep(r))
                kept.push_back(r);
        m_view.swap(kept);
    }
    m_pos = m_view.empty() ? -1 : 0;
}

const std::vector<int> &Recordset::sortedRows() const
{
    // stably sorted, every row in order: a filter's rows taken from it in that order are its rows sorted
    std::optional<RecordsetData::Sorted> &kept = d->sorted;
    if (!kept || kept->sort != m_sort || kept->version != d->version) {
        kept = RecordsetData::Sorted{m_sort, d->version, {}};
        const int n = d->rowCount();
        kept->rows.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            if (!d->deleted[size_t(r)])
                kept->rows.push_back(r);
        RecordsetCriteria::sortRows(m_sort, *d, kept->rows);
    }
    return kept->rows;
}

void Recordset::setFilterFn(const std::function<bool(int)> &pred)
{
    m_filter = u"<fn>"_s;
    m_filterFn = pred;
    applyFilterAndSort();
}

namespace {

int columnOf(const RecordsetData &d, const QString &field)
{
    const int c = d.fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    return c;
}

// a hash of the row's values in the columns: equal for rows equal in them as the database compares
// (`collated`), or else for rows storing the same values
size_t rowHash(const RecordsetData &d, const std::vector<int> &cols, int row, bool collated)
{
    size_t h = 0;
    for (int c : cols) {
        const ColumnData &col = d.cols[size_t(c)];
        size_t v = 0;
        if (!col.isNull(row)) {
            switch (col.kind()) {
            case ColumnData::Int: v = qHash(col.intAt(row)); break;
            case ColumnData::Real: v = col.realAt(row) == 0 ? 0 : qHash(col.realAt(row)); break;
            case ColumnData::Text: {
                const QByteArrayView t = col.textAt(row);
                v = collated ? Collation::hashUtf8(t.data(), int(t.size())) : qHash(t);
                break;
            }
            default: v = qHash(col.get(row).toString()); break;
            }
            v = v * 31 + 1;
        }
        h = h * 1000003u ^ v;
    }
    return h;
}

// the first row of each set of rows equal in the fields (as the database compares), in the order
// of `rows`; `ordered` sorts them by the fields
std::vector<int> firstOfEach(const RecordsetData &d, const std::vector<int> &rows, const QStringList &fields,
                             bool ordered)
{
    std::vector<int> cols;
    for (const QString &f : fields)
        cols.push_back(columnOf(d, f));
    // a column of mixed kinds may hold equal values in different kinds: its rows storing the same
    // values are told apart by a hash, then sorted, and the first of each run kept
    const bool mixed = std::any_of(cols.begin(), cols.end(), [&](int c) {
        const ColumnData::Kind k = d.cols[size_t(c)].kind();
        return k != ColumnData::Int && k != ColumnData::Real && k != ColumnData::Text && k != ColumnData::Empty;
    });
    const auto equal = [&](int a, int b) {
        return std::all_of(cols.begin(), cols.end(), [&](int c) {
            const ColumnData &col = d.cols[size_t(c)];
            return mixed ? col.same(a, b) : ValueCompare::compareCells(col, a, b) == 0;
        });
    };
    // open addressing: a slot holds a kept row and its hash's low half (a month of rows: a table of
    // megabytes, whose fresh pages cost more than the lookups)
    struct Slot {
        quint32 hash;
        int row = -1;
    };
    size_t size = 64;
    while (size < rows.size() * 2)
        size *= 2;
    std::vector<Slot> seen(size);
    std::vector<int> first;
    for (int row : rows) {
        const size_t full = rowHash(d, cols, row, !mixed);
        const quint32 h = quint32(full ^ (full >> 32));
        size_t k = (full ^ (full >> 29)) & (size - 1);
        while (seen[k].row >= 0 && !(seen[k].hash == h && equal(seen[k].row, row)))
            k = (k + 1) & (size - 1);
        if (seen[k].row < 0) {
            seen[k] = {h, row};
            first.push_back(row);
        }
    }
    if (!mixed) {
        if (ordered && cols.size() == 1 && d.cols[size_t(cols[0])].kind() == ColumnData::Text)
            RecordsetCriteria::sortDistinctTexts(d.cols[size_t(cols[0])], first);
        else if (ordered)
            RecordsetCriteria::sortRows(fields.join(u','), d, first);
        return first;
    }
    const RecordsetCriteria::RowOrder before = RecordsetCriteria::sortOrder(fields.join(u','), d, first);
    std::stable_sort(first.begin(), first.end(), before);
    std::vector<int> runs;
    for (size_t k = 0; k < first.size(); ++k)
        if (k == 0 || before(first[k - 1], first[k]))
            runs.push_back(first[k]);
    return runs;
}

}

bool Recordset::addLookupField(const QString &name, const QString &keyField, const Recordset &table,
                               const QString &joinSql, int at, Unmatched unmatched)
{
    if (!d || !table.d || table.fieldCount() < 2 || hasField(name) || at < -1 || at > d->names.size())
        return false;
    if (at >= 0 && at < d->names.size() && (!d->dirty.isEmpty() || !d->checked.isEmpty()))
        return false;   // changed cells are held by column
    const ColumnData &keys = d->cols[size_t(columnOf(*d, keyField))];
    const ColumnData &tableKeys = table.d->cols[0];
    const ColumnData &values = table.d->cols[1];
    const int rows = d->rowCount();
    if (rows > 0 && keys.kind() != ColumnData::Text)
        return false;
    if (tableKeys.kind() != ColumnData::Text && tableKeys.kind() != ColumnData::Empty)
        return false;
    // the table's keys by their collated hash; a key held twice would repeat rows
    QMultiHash<size_t, int> byHash;
    const auto rowOf = [&](QByteArrayView k, size_t h) {
        for (auto it = byHash.constFind(h); it != byHash.cend() && it.key() == h; ++it) {
            const QByteArrayView o = tableKeys.textAt(*it);
            if (Collation::compareUtf8(k.data(), int(k.size()), o.data(), int(o.size())) == 0)
                return *it;
        }
        return -1;
    };
    for (int t : table.m_view) {
        if (tableKeys.isNull(t))
            continue;
        const QByteArrayView k = tableKeys.textAt(t);
        const size_t h = Collation::hashUtf8(k.data(), int(k.size()));
        if (rowOf(k, h) >= 0)
            return false;
        byHash.insert(h, t);
    }
    // each key as stored looked up once; -1: no match
    QHash<QByteArrayView, int> found;
    std::vector<int> match(size_t(rows), -1);
    for (int r = 0; r < rows; ++r) {
        if (keys.isNull(r)) {
            if (unmatched == Unmatched::Refuse)
                return false;
            continue;
        }
        const QByteArrayView k = keys.textAt(r);
        auto hit = found.constFind(k);
        if (hit == found.cend()) {
            const int t = rowOf(k, Collation::hashUtf8(k.data(), int(k.size())));
            if (t < 0 && unmatched == Unmatched::Refuse)
                return false;
            hit = found.insert(k, t);
        }
        match[size_t(r)] = *hit;
    }
    // each value stored once, at the first row that takes it
    ColumnData added;
    std::vector<int> firstOf(size_t(table.d->rowCount()), -1);
    QHash<QByteArrayView, int> firstUnmatched;   // a key without a match: the first row showing it
    for (int r = 0; r < rows; ++r) {
        const int t = match[size_t(r)];
        if (t < 0) {
            if (unmatched != Unmatched::Key || keys.isNull(r)) {
                added.appendNull();
                continue;
            }
            const QByteArrayView k = keys.textAt(r);
            if (const auto first = firstUnmatched.constFind(k); first != firstUnmatched.cend()) {
                added.appendSame(*first);
            } else {
                firstUnmatched.insert(k, r);
                added.appendUtf8(k.data(), int(k.size()));
            }
            continue;
        }
        if (firstOf[size_t(t)] >= 0) {
            added.appendSame(firstOf[size_t(t)]);
            continue;
        }
        firstOf[size_t(t)] = r;
        if (values.isNull(t)) {
            added.appendNull();
        } else if (values.kind() == ColumnData::Text) {
            const QByteArrayView v = values.textAt(t);
            added.appendUtf8(v.data(), int(v.size()));
        } else {
            added.append(values.get(t));
        }
    }
    while (d->types.size() < d->names.size())
        d->types.append(QString());
    if (at < 0)
        at = int(d->names.size());
    d->names.insert(at, name);
    d->types.insert(at, table.d->types.value(1));
    d->cols.insert(d->cols.begin() + at, std::move(added));
    d->found.clear();   // the later fields moved
    d->sorted.reset();
    d->sql = joinSql;
    return true;
}

void Recordset::setFilterEqual(const QString &field, const QVariant &value)
{
    if (!d)
        return;
    auto test = std::make_shared<ValueCompare::CellTest>(d->cols[size_t(columnOf(*d, field))], value);
    setFilterFn([test, rows = d](int r) { return test->compare(r) == 0; });
}

QList<QVariantList> Recordset::distinctValues(const QStringList &fields) const
{
    QList<QVariantList> out;
    if (!d)
        return out;
    std::vector<int> cols;
    for (const QString &f : fields)
        cols.push_back(columnOf(*d, f));
    for (int row : firstOfEach(*d, m_view, fields, true)) {
        QVariantList values;
        for (int c : cols)
            values << d->cols[size_t(c)].get(row);
        out << values;
    }
    return out;
}

int Recordset::distinctCount(const QStringList &fields, const std::function<bool(int)> &counted) const
{
    if (!d)
        return 0;
    std::vector<int> rows;
    rows.reserve(m_view.size());
    for (size_t v = 0; v < m_view.size(); ++v)
        if (!counted || counted(int(v)))
            rows.push_back(m_view[v]);
    return int(firstOfEach(*d, rows, fields, false).size());
}

Recordset::ValueIds Recordset::valueIds(int col) const
{
    ValueIds out;
    if (!d || col < 0 || col >= int(d->cols.size()))
        return out;
    const ColumnData &c = d->cols[size_t(col)];
    const auto bits = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const auto hashOf = [&](int r) -> size_t {
        if (c.isNull(r))
            return 0;
        switch (c.kind()) {
        case ColumnData::Int: return qHash(c.intAt(r)) * 31 + 1;
        case ColumnData::Real: return qHash(bits(c.realAt(r))) * 31 + 2;
        case ColumnData::Text: return qHash(c.textAt(r)) * 31 + 3;
        default: return qHash(c.get(r).toString()) * 31 + 4;
        }
    };
    const auto same = [&](int a, int b) {
        if (c.isNull(a) || c.isNull(b))
            return c.isNull(a) == c.isNull(b);
        switch (c.kind()) {
        case ColumnData::Int: return c.intAt(a) == c.intAt(b);
        case ColumnData::Real: return bits(c.realAt(a)) == bits(c.realAt(b));
        case ColumnData::Text: return c.textAt(a) == c.textAt(b);
        default: {
            const QVariant x = c.get(a), y = c.get(b);
            return x.typeId() == y.typeId() && x == y;
        }
        }
    };
    // open addressing: a slot holds a value's id and its hash folded to 32 bits; the table starts at
    // room for a value in every other row, and grows past that
    struct Slot {
        quint32 hash = 0;
        int id = -1;
    };
    std::vector<Slot> table;
    const auto slotOf = [&](quint32 h) { return (h ^ (h >> 15)) & (table.size() - 1); };
    // the ids of rows rowAt(0..n-1) by first appearance, and where each id first appears; a row that
    // holds its predecessor's value (the lines of one bill side by side) takes its id unhashed
    std::vector<int> ids, first;
    const auto number = [&](size_t n, auto rowAt) {
        ids.resize(n);
        table.assign(std::bit_ceil(std::max<size_t>(64, n / 2)), Slot{});
        int before = -1, beforeId = -1;
        for (size_t p = 0; p < n; ++p) {
            const int row = rowAt(p);
            if (before >= 0 && same(before, row)) {
                ids[p] = beforeId;
                continue;
            }
            const size_t full = hashOf(row);
            const quint32 h = quint32(full ^ (full >> 32));
            size_t k = slotOf(h);
            while (table[k].id >= 0 && !(table[k].hash == h && same(rowAt(size_t(first[size_t(table[k].id)])), row)))
                k = (k + 1) & (table.size() - 1);
            const int id = table[k].id >= 0 ? table[k].id : int(first.size());
            ids[p] = id;
            before = row;
            beforeId = id;
            if (table[k].id >= 0)
                continue;
            table[k] = {h, id};
            first.push_back(int(p));
            if (first.size() * 2 > table.size()) {
                std::vector<Slot> old(table.size() * 2);
                old.swap(table);
                for (const Slot &s : old)
                    if (s.id >= 0) {
                        size_t m = slotOf(s.hash);
                        while (table[m].id >= 0)
                            m = (m + 1) & (table.size() - 1);
                        table[m] = s;
                    }
            }
        }
    };
    const size_t stored = size_t(c.size());
    if (m_view.size() * 2 < stored) {
        number(m_view.size(), [&](size_t v) { return m_view[v]; });
        out.ofRow = std::move(ids);
        out.firstRow = std::move(first);
        return out;
    }
    // most rows in view: read in storage order, where the values lie side by side, then numbered
    // again by first appearance in view order
    number(stored, [](size_t row) { return int(row); });
    std::vector<int> renumbered(first.size(), -1);
    out.ofRow.resize(m_view.size());
    for (size_t v = 0; v < m_view.size(); ++v) {
        int &id = renumbered[size_t(ids[size_t(m_view[v])])];
        if (id < 0) {
            id = int(out.firstRow.size());
            out.firstRow.push_back(int(v));
        }
        out.ofRow[v] = id;
    }
    return out;
}

QVariant Recordset::sum(const QString &field) const
{
    if (!d)
        return QVariant();
    const ColumnData &col = d->cols[size_t(columnOf(*d, field))];
    Money total;
    bool any = false;
    for (int i = 0; i < int(m_view.size()); ++i) {
        const int row = m_view[size_t(i)];
        if (col.isNull(row))
            continue;
        any = true;
        try {
            total += col.kind() == ColumnData::Real ? Money::fromDouble(col.realAt(row)) : Money::fromVariant(col.get(row));
        } catch (MoneyOverflow &e) {
            e.named(MoneyRange::rowName(*this, i));
            throw;
        }
    }
    return any ? total.toVariant() : QVariant();
}

QList<int> Recordset::rowsPastMoneyRange(int col, int most) const
{
    QList<int> out;
    if (!d || col < 0 || col >= int(d->cols.size()))
        return out;
    const ColumnData &c = d->cols[size_t(col)];
    if (c.kind() != ColumnData::Real && c.kind() != ColumnData::Var)
        return out;
    // most columns hold none: the rows as stored, read side by side, say so before the view is walked
    if (c.kind() == ColumnData::Real) {
        bool any = false;
        for (int row = 0; row < c.size() && !any; ++row)
            any = !c.isNull(row) && !MoneyRange::fits(c.realAt(row));
        if (!any)
            return out;
    }
    for (int i = 0; i < int(m_view.size()) && out.size() < most; ++i) {
        const int row = m_view[size_t(i)];
        if (c.isNull(row))
            continue;
        const double v = c.kind() == ColumnData::Real ? c.realAt(row) : c.get(row).toDouble();
        if ((c.kind() == ColumnData::Real || c.get(row).typeId() == QMetaType::Double) && !MoneyRange::fits(v))
            out << i;
    }
    return out;
}

Recordset Recordset::clone() const
{
    Recordset r;
    r.d = d;
    r.rebuildView();
    r.m_pos = r.m_view.empty() ? -1 : 0;
    return r;
}

void Recordset::requery()
{
    if (!d)
        return;
    Recordset fresh = RecordSource::of(d->db).reread(d->sql, d->params);
    const QString table = d->table, key = d->key;
    const QHash<int, QString> required = d->required;
    d = fresh.d;
    d->table = table;
    d->key = key;
    d->required = required;
    if (m_filterFn) {   // it names rows of the earlier read
        m_filterFn = nullptr;
        m_filter.clear();
    }
    applyFilterAndSort();
    m_pos = m_view.empty() ? -1 : 0;
}

void Recordset::setSource(RecordSource *source)
{
    if (d)
        d->db = source;
}

void Recordset::setFieldTypes(const QStringList &types)
{
    if (d) {
        d->types = types;
        d->affinities.clear();
    }
}

namespace {
// whether a text may read as a number to a column of numeric affinity: one of digits, signs, points,
// exponents and blanks alone (a time has its colons, a code its letters)
bool mayReadAsNumber(QByteArrayView t)
{
    if (t.isEmpty())
        return false;
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == ' '
              || (c >= '\t' && c <= '\r')))
            return false;
    return true;
}
}

bool Recordset::appendStored(const SqlValue *const *values, int count)
{
    if (!d || count != int(d->cols.size()))
        return false;
    if (d->affinities.size() != size_t(count)) {
        d->affinities.assign(size_t(count), Dialect::NoAffinity);
        for (int c = 0; c < count && c < d->types.size(); ++c)
            d->affinities[size_t(c)] = Dialect::affinityOf(d->types.at(c));
    }
    // each value in the form the column keeps it, judged before any is appended
    enum As : char { AsNull, AsInt, AsReal, AsText };
    As as[64];
    if (count > int(std::size(as)))
        return false;
    for (int c = 0; c < count; ++c) {
        const SqlValue &v = *values[c];
        const char a = d->affinities[size_t(c)];
        switch (v.kind()) {
        case SqlValue::Null: as[c] = AsNull; break;
        case SqlValue::Integer:
            if (a == Dialect::TextAffinity)
                return false;
            as[c] = a == Dialect::RealAffinity ? AsReal : AsInt;
            break;
        case SqlValue::Real:
            if (a == Dialect::TextAffinity || !std::isfinite(v.real()))
                return false;
            // an integer and a number column keep a whole number as an integer
            as[c] = (a == Dialect::IntegerAffinity || a == Dialect::NumericAffinity) && v.real() == std::trunc(v.real())
                        && v.real() > -9223372036854775808.0 && v.real() < 9223372036854775808.0
                    ? AsInt
                    : AsReal;
            break;
        case SqlValue::Utf8:
            if (a != Dialect::TextAffinity && a != Dialect::NoAffinity && mayReadAsNumber(v.utf8()))
                return false;
            as[c] = AsText;
            break;
        default: return false;
        }
    }
    const int last = d->rowCount() - 1;
    for (int c = 0; c < count; ++c) {
        ColumnData &col = d->cols[size_t(c)];
        const SqlValue &v = *values[c];
        switch (as[c]) {
        case AsNull: col.appendNull(); break;
        case AsInt: col.appendInt(v.kind() == SqlValue::Integer ? v.integer() : qint64(v.real())); break;
        case AsReal:
            // a real column reads a zero back without its sign
            col.appendReal(v.kind() == SqlValue::Integer                                   ? double(v.integer())
                           : v.real() == 0 && d->affinities[size_t(c)] == Dialect::RealAffinity ? 0.0
                                                                                        : v.real());
            break;
        case AsText:
            // a text the row before holds shares its bytes
            if (last >= 0 && col.kind() == ColumnData::Text && !col.isNull(last) && col.textAt(last) == v.utf8())
                col.appendSame(last);
            else
                col.appendUtf8(v.utf8().data(), int(v.utf8().size()));
            break;
        }
    }
    rowAppended();
    return true;
}

QString Recordset::fieldType(int col) const
{
    if (!d || col < 0 || col >= d->names.size())
        return QString();
    QString t = col < d->types.size() ? d->types.at(col).trimmed().toLower() : QString();
    const int paren = t.indexOf(u'(');
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (!t.isEmpty())
        return t;
    switch (d->cols[size_t(col)].kind()) {
    case ColumnData::Int: return u"integer"_s;
    case ColumnData::Real: return u"real"_s;
    default: return u"text"_s;
    }
}

QString Recordset::source() const { return d ? d->sql : QString(); }

Recordset Recordset::withFields(const QStringList &names)
{
    return fromColumns(names, std::vector<ColumnData>(size_t(names.size())));
}

Recordset Recordset::fromColumns(const QStringList &names, std::vector<ColumnData> &&columns, const QString &sql,
                                 const QVariantList &params)
{
    Recordset r;
    r.d = std::make_shared<RecordsetData>();
    r.d->names = names;
    r.d->cols = std::move(columns);
    const int n = r.d->cols.empty() ? 0 : r.d->cols[0].size();
    r.d->deleted.assign(size_t(n), 0);
    r.d->isNew.assign(size_t(n), 0);
    r.d->sql = sql;
    r.d->params = params;
    r.rebuildView();
    r.m_pos = r.m_view.empty() ? -1 : 0;
    return r;
}
