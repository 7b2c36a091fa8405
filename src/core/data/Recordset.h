#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>
#include "core/data/Literals.h"

// the rows in memory (RecordsetStorage_p.h) and where they are written back to (RecordSource.h)
class ColumnData;
struct RecordsetData;
class RecordSource;
class SqlValue;
namespace CodeKeys {
struct Code;
}

// The client cursor of the windows: rows held in memory, fields by name without regard to case,
// a current position, find / filter / sort, clones sharing the rows with their own position, and,
// when opened editable on a base table and key, rows written back to the database.
class Recordset {
public:
    Recordset();
    Recordset(const Recordset &other);
    Recordset(Recordset &&other) noexcept;
    Recordset &operator=(const Recordset &other);
    Recordset &operator=(Recordset &&other) noexcept;
    ~Recordset();
    bool isOpen() const;

    // fields
    int fieldCount() const;
    QStringList fieldNames() const;
    QString fieldName(int col) const;
    int fieldIndex(const QString &name) const;   // -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // the field's type in lower case: the declared column type without its size ("int", "money",
    // "varchar", "numeric", "datetime"), else "integer", "real" or "text" after the values held
    QString fieldType(int col) const;

    // position (1-based absolute position, 0 when there is no current row)
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const;
    bool eof() const;
    int absolutePosition() const;
    void setAbsolutePosition(int pos);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // values of the current row
    QVariant value(const QString &field) const;
    QVariant value(int col) const;
    QString text(const QString &field) const { return value(field).toString(); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // values by view row (0-based), for models
    QVariant valueAt(int viewRow, int col) const;
    int sourceRow(int viewRow) const;   // storage row behind a view row
    // whether two view rows hold the same value in the column, compared as stored (no value made)
    bool sameAt(int viewRowA, int viewRowB, int col) const;

    // editing; on an editable recordset a value set back to what was read is no change
    void setValue(const QString &field, const QVariant &v);
    void setValue(int col, const QVariant &v);
    void setValueAt(int viewRow, int col, const QVariant &v);
    // `v` as the row's cell takes it: a code of the table's rows (CodeKeys) without the blanks at its ends,
    // where nobody sees them; one as the cell holds it, or as it was read (another station's code with
    // blanks), stays as it is, so that a code not changed is never written anew
    QVariant codeAsTyped(int viewRow, int col, const QVariant &v) const;
    void addNew();
    bool isNewRow() const;
    bool isDirty() const;               // the current row has unwritten changes
    bool isRowDirty(int viewRow) const;
    bool isRowNew(int viewRow) const;   // added and not yet written
    // a field a row is not written without: a new row, or one whose value was emptied, is refused
    // (ValueRequired naming it as `named`) before anything is written
    void setRequired(const QString &field, const QString &named);
    bool hasDirtyRows() const;
    // the row's key as the database holds it (before an unwritten change of the key); Null for a
    // row not yet written
    QVariant storedKeyAt(int viewRow) const;
    // writes the current row (throws DbError); the row stays as it was. Inside a transaction that then
    // rolls back, the row is again as before the write: its changes still to write, judged against what
    // was read (a new row new again); so is a row deleted inside it.
    void update();
    void updateAt(int viewRow);
    void cancelUpdate();
    // forgets every unwritten change: the rows hold what was read again (a refused write leaves them
    // as read, and the next write is judged against that)
    void discardChanges();
    // the current row's next write goes through only while the field, left as it is, still holds what
    // was read (a value written was worked out from it)
    void checkRead(const QString &field);
    void deleteCurrent();               // deletes in the database when editable, then from the rows
    void deleteAt(int viewRow);
    // deletes the row only while it still holds what was read of every field of its table: a row another
    // station changed meanwhile is read again and refuses (DbConflict); one it deleted is gone as meant
    void deleteAsReadAt(int viewRow);

    // editable set-up; a key of several fields names them joined with "," ("WKID,CardType")
    void setEditable(const QString &table, const QString &keyField);
    bool isEditable() const;
    QString baseTable() const;
    QString keyField() const;

    // find / filter / sort
    bool find(const QString &criteria, bool fromStart = true);
    void setFilter(const QString &criteria);   // "" removes the filter
    QString filter() const;
    void setSort(const QString &sort);         // "A Desc, B"
    QString sort() const;
    // filter by a predicate on storage rows; it stays in force through later sorts until setFilter()
    void setFilterFn(const std::function<bool(int storageRow)> &pred);
    // keeps the rows whose field equals the value as the database compares (a filter as above)
    void setFilterEqual(const QString &field, const QVariant &value);

    // ---- figures of the rows in view (the filter applied), read without the database
    // each distinct combination of the fields' values once, ordered by the fields as the database
    // orders and compares them: the values of its first row in view
    QList<QVariantList> distinctValues(const QStringList &fields) const;
    // how many distinct combinations of the fields' values the rows in view that `counted` passes
    // (every row when it is empty) hold, compared as the database compares
    int distinctCount(const QStringList &fields, const std::function<bool(int viewRow)> &counted = {}) const;
    // each distinct value of a field among the rows in view, told apart as stored (a text by its bytes,
    // a number by its kind and bits), and the one each row in view holds: what depends on the value
    // alone (its printed text, its width) is worked out once for each
    struct ValueIds {
        std::vector<int> ofRow;      // by view row
        std::vector<int> firstRow;   // by value: the first view row holding it
    };
    ValueIds valueIds(int col) const;
    // the sum of a number field over the rows in view, to the ten-thousandth; Null when no row holds
    // a value there (as SQL's Sum)
    // (throws MoneyOverflow naming the row where a figure, or the sum, is past what money holds)
    QVariant sum(const QString &field) const;
    // the rows in view (at most `most`, in view order) whose number in the field is past what money
    // holds (MoneyRange::fits)
    QList<int> rowsPastMoneyRange(int col, int most) const;

    // what a row takes whose key is null or missing from the table looked up in: nothing (the lookup
    // is refused, as an inner join would drop the row), null (a left join), or its key itself (a name
    // of a code whose catalogue row is gone, shown by its code)
    enum class Unmatched { Refuse, Null, Key };
    // Adds the field `name` to rows just read: each row's value of `keyField` looked up among `table`'s
    // rows (its first field the key, its second the value), keys compared as the database compares,
    // as a join of the two would give it. Answers false and adds nothing where that join would not
    // keep every row once: a key the table holds twice, or a row without a match that `unmatched`
    // refuses. `joinSql` reads the same rows with the field: a requery reads it. The field goes
    // at column `at` (the later ones move up one) or, where `at` is -1, after the others.
    bool addLookupField(const QString &name, const QString &keyField, const Recordset &table,
                        const QString &joinSql, int at = -1, Unmatched unmatched = Unmatched::Refuse);

    Recordset clone() const;
    void requery();
    QString source() const;

    // building (used by the database layer and tests)
    static Recordset fromColumns(const QStringList &names, std::vector<ColumnData> &&columns,
                                 const QString &sql = QString(), const QVariantList &params = {});
    // no rows, the named fields
    static Recordset withFields(const QStringList &names);
    void appendRow(const QVariantList &values);
    // a row this connection has just written to the embedded database, appended as a read of it would
    // give it (a row as read, not one to write): each field's value in field order, taken as the
    // field's declared type stores it. False, with nothing appended, where one would be stored in
    // another form than it comes in (a number in a text field, a text that reads as a number in a
    // number field).
    bool appendStored(const SqlValue *const *values, int count);
    void setFieldTypes(const QStringList &types);
    // the connection the rows came from and are written back to (DBConn when not set)
    void setSource(RecordSource *source);
    // the text the operator reads when another station changed the row meanwhile (DbConflict), and when
    // it deleted the row (DbVanished)
    static QString conflictText();
    static QString vanishedText();

private:
    std::shared_ptr<RecordsetData> d;
    // where this object is now, for a rollback that puts a deleted row back into its view (made on
    // the first delete; a copy has none of its own until then)
    std::shared_ptr<Recordset *> m_self;
    std::vector<int> m_view;
    int m_pos = -1;     // index into m_view; -1 before the first, size() after the last
    QString m_filter;
    std::function<bool(int)> m_filterFn;
    QString m_sort;
    void rebuildView();
    // the row just appended to the columns taken as read, and shown
    void rowAppended();
    void applyFilterAndSort();
    // every row in the order of m_sort, sorted again only after a value or row changed
    const std::vector<int> &sortedRows() const;
    int currentRow() const;
    void writeRow(int row);
    // the code of the row's catalogue where the write gives the row one (a new row, a changed code)
    const CodeKeys::Code *writtenCode(int row) const;
    void writeChanges(int row, RecordSource &db);
    void removeRow(int viewRow, bool asRead);
    bool reloadRow(int row, RecordSource &db, const QVariantList &key);   // false: the row is gone
    friend class RecordsetModel;
};
