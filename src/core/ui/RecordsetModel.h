#pragma once
#include "core/ui/GridColumn.h"
#include "core/ui/GridModelInfo.h"
#include "core/data/Recordset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>

// Colours and weight of a drawn cell or row (GridCellStyle / GridRowStyle).
struct GridStyle {
    QColor foreground;
    QColor background;
    bool bold = false;
};

// Exposes a Recordset to a QTableView through the grid's columns. Model row r is the recordset's
// view row r; the values are already in memory and each cell is read on demand, so a list of
// 200,000 rows shows at once (the view is kept to fixed row heights). With adding allowed, a
// new-row line follows the last row.
//
// The model does not decide about edits: setData hands the change to the commit handler (the
// grid's event chain), which writes it into the recordset through setStored().
class RecordsetModel : public QAbstractTableModel, public GridModelInfo {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject *parent = nullptr);

    void setRecordset(const Recordset &rs);
    Recordset &recordset() { return m_rs; }
    const Recordset &recordset() const { return m_rs; }

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_cols; }
    // counts the times the columns were built (declared, or made anew from other fields)
    int columnsBuilt() const { return m_columnsBuilt; }
    GridColumn &column(int c) { return m_cols[c]; }
    int fieldOf(int column) const;            // recordset field index, -1 when unbound

    void setNewRowLine(bool on);
    bool hasNewRowLine() const { return m_newRowLine && m_rs.isOpen(); }
    bool isNewRowLine(int row) const { return hasNewRowLine() && row == m_rs.recordCount(); }

    // stored value / shown text of a cell (model coordinates)
    QVariant stored(int row, int column) const;
    QString shown(int row, int column) const;
    // the text the column shows for a stored value: its value list, its format, or for money
    // without a format of its own two decimals ("514.80") in a grid that takes no edits (money by
    // the field's type, or a number under a caption that names an amount); a count shows as held
    // the shown text of a stored value; on a row (row >= 0) that countRow names, numbers as held
    QString textOf(int column, const QVariant &stored, int row = -1) const;
    // the format the column's numbers are shown in: its own, "0.00" for money, else none
    QString formatOf(int column) const;
    // a field that holds money: declared so, or so in the schema (by the table written to, else by
    // a name that is money wherever it stands)
    static bool isMoneyField(const Recordset &rs, int field);
    // the shown texts of the column most likely to be its widest, from a pass over every row's stored
    // value that formats nothing (a Chinese character counting two); at most `most` texts
    QStringList widestTexts(int column, int most = 24) const;
    // writes a value into the recordset, no events; adds the record when row is the new-row line
    void setStored(int row, int column, const QVariant &v);
    // the new-row line becomes a new record (a fresh line follows it); nothing on other rows
    void addRecordAt(int row);
    void removeDataRow(int row);               // after the recordset row was deleted
    void dropNewRecord(int row);               // takes back a record added from the new-row line
    // re-reads everything after the recordset was sorted, filtered or requeried
    void reload();
    void refreshRow(int row);

    // hooks of the grid
    std::function<bool(int row, int column, const QVariant &value)> commitHandler;
    // a row whose numbers are counts, in a list whose other rows hold money: shown as held
    std::function<bool(int row)> countRow;
    std::function<void(int row, int column, GridStyle &)> styleHandler;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // what export and printing read beyond the view
    const Recordset *gridRecordset() const override { return &m_rs; }
    QString columnDataField(int column) const override;
    QString columnNumberFormat(int column) const override;
    bool columnTranslates(int column) const override;
    bool columnSecret(int column) const override;

    bool editable = true;   // the grid's "allow change"

private:
    void bindFields();
    bool showsMoney(int column) const;
    Recordset m_rs;
    QList<GridColumn> m_cols;
    QVector<int> m_fieldOf;
    enum MoneyKind : char { NoMoney, MoneyField, MoneyCaption };
    QVector<MoneyKind> m_money;   // a money column shown without a format of its own
    bool m_newRowLine = false;
    bool m_autoColumns = true;
    int m_columnsBuilt = 0;
};
