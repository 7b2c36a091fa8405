#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

// One column of a result held in memory, stored by kind so that large results stay compact.
class ColumnData {
public:
    enum Kind : unsigned char { Empty, Int, Real, Text, Var };
    QVariant get(int row) const;
    void set(int row, const QVariant &v);
    void append(const QVariant &v);
    void appendInt(qint64 v);
    void appendReal(double v);
    void appendText(QString &&v);
    void appendNull();
    bool isNull(int row) const { return m_null[size_t(row)]; }
    int size() const { return int(m_null.size()); }
    Kind kind() const { return m_kind; }
    void reserve(int n);
    // fast typed reads for sorting and filtering
    qint64 intAt(int row) const { return m_i[size_t(row)]; }
    double realAt(int row) const { return m_r[size_t(row)]; }
    const QString &textAt(int row) const { return m_s[size_t(row)]; }

private:
    void becomeVar();
    void promoteToReal();
    Kind m_kind = Empty;
    std::vector<qint64> m_i;
    std::vector<double> m_r;
    std::vector<QString> m_s;
    std::vector<QVariant> m_v;
    std::vector<bool> m_null;
};

struct RecordsetData;

// The client cursor of the windows: rows held in memory, fields by name without regard to case,
// a current position, find / filter / sort, clones sharing the rows with their own position, and,
// when opened editable on a base table and key, rows written back to the database.
class Recordset {
public:
    Recordset();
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

    // editing
    void setValue(const QString &field, const QVariant &v);
    void setValue(int col, const QVariant &v);
    void setValueAt(int viewRow, int col, const QVariant &v);
    void addNew();
    bool isNewRow() const;
    bool isDirty() const;               // the current row has unwritten changes
    bool isRowDirty(int viewRow) const;
    void update();                      // writes the current row (throws DbError); the row stays as it was
    void updateAt(int viewRow);
    void cancelUpdate();
    void deleteCurrent();               // deletes in the database when editable, then from the rows
    void deleteAt(int viewRow);

    // editable set-up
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
    // filter by a predicate on storage rows
    template <class Pred> void setFilterFn(Pred pred);

    Recordset clone() const;
    void requery();
    QString source() const;

    // building (used by the database layer and tests)
    static Recordset fromColumns(const QStringList &names, std::vector<ColumnData> &&columns,
                                 const QString &sql = QString(), const QVariantList &params = {});
    void appendRow(const QVariantList &values);
    void setFieldTypes(const QStringList &types);

private:
    std::shared_ptr<RecordsetData> d;
    std::vector<int> m_view;
    int m_pos = -1;     // index into m_view; -1 before the first, size() after the last
    QString m_filter;
    QString m_sort;
    void rebuildView();
    void applyFilterAndSort();
    int currentRow() const;
    void writeRow(int row);
    friend class RecordsetModel;
};

struct RecordsetData {
    QStringList names;
    QStringList types;   // declared types, "" where unknown
    std::vector<ColumnData> cols;
    std::vector<char> deleted;
    std::vector<char> isNew;
    // changed cells of rows not yet written: row -> columns
    QHash<int, QSet<int>> dirty;
    // original key values of rows whose key changed
    QHash<int, QVariant> originalKey;
    QString sql;
    QVariantList params;
    QString table;
    QString key;
    int rowCount() const { return cols.empty() ? int(deleted.size()) : cols[0].size(); }
    int fieldIndex(const QString &name) const;
};

template <class Pred> void Recordset::setFilterFn(Pred pred)
{
    m_filter = QStringLiteral("<fn>");
    m_view.clear();
    for (int r = 0, n = d ? d->rowCount() : 0; r < n; ++r)
        if (!d->deleted[size_t(r)] && pred(r))
            m_view.push_back(r);
    m_pos = m_view.empty() ? -1 : 0;
}
