#pragma once
#include <optional>
#include "core/ui/GridColumn.h"
#include "core/data/Recordset.h"
#include "core/ui/RecordsetModel.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include "core/data/Literals.h"

class QLabel;
class GridFooter;
namespace BaseSchema {
struct Column;
}
class DataGrid;

// Arguments of the grid events (named by role). Handlers set `cancel` to refuse.
struct GridCellUpdate {       // GridBeforeCellUpdate / GridAfterCellUpdate
    int column = -1;
    QString caption;
    QString field;
    QVariant oldValue;        // stored value before the edit
    QVariant newValue;        // stored value the operator entered (a handler may change it)
    bool cancel = false;
};
struct GridCellEdit {         // GridBeforeCellEdit
    int column = -1;
    QString caption;
    bool cancel = false;
};
struct GridDelete {           // GridBeforeDelete
    int row = -1;
    bool cancel = false;
    // A check run again with the delete, in one transaction that holds the write lock, so that
    // another station cannot add what it looks for in between; a text refuses the delete and is shown.
    std::function<QString()> recheck;
    // writes that go with the delete, in its transaction (a master's own detail rows): all or none
    std::function<void()> withDelete;
};
// How a detail grid follows its master grid (DataGrid::setMaster): the detail rows are the rows of
// detailTable whose detailKey holds the master row's masterKey (and that meet `condition`).
struct MasterLink {
    QString masterKey = u"ID"_s;          // field of the master row
    QString detailTable;
    QString detailKey = u"SourceID"_s;    // field of a detail row that holds the master's key
    QString detailId = u"ID"_s;           // the detail table's own key (rows in its order)
    QString order;                                     // the details' order column when not detailId
    QString condition;                                 // further condition of the detail rows ("Main_Item=?")
    QVariantList conditionParams;
    // shown when a master that still has detail rows is to be deleted (the delete is refused);
    // empty: no guard
    QString hasDetailsMessage;
};

struct GridDataError {        // GridDataError: a row could not be written
    int row = -1;
    QString text;             // the database's text
};

// The data grid of the function windows: a QTableView over a RecordsetModel.
//
//   auto *grid = new DataGrid(this);
//   grid->setColumns({GridColumn("代码", "PayMentCode"), GridColumn("名称", "PayMentName"), ...});
//   grid->setAllowAdd(true); grid->setAllowDelete(true);
//   grid->onBeforeCellUpdate([this](GridCellUpdate &e) { if (...) { info("..."); e.cancel = true; } });
//   grid->setRecordset(DBConn().queryEditable("select * from PayMents order by PayMentCode",
//                                            "PayMents", "PayMentCode"));
//
// Cells of the current row are read and set by column caption (or field name): value() gives the
// stored value, text() the shown text. An edited row is written through its recordset when the
// operator leaves it (or by writeRow()); a failed write is reported with the database's text and
// the row stays current and edited. A header click toggles the sort (Asc, then Desc) unless the
// window handles GridHeaderClick itself.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // ---- columns (fixed order) and value lists
    void setColumns(const QList<GridColumn> &columns);
    int columnCount() const;
    int columnIndex(const QString &captionOrField) const;   // caption first, then field; -1 when none
    GridColumn &column(int index);
    GridColumn &column(const QString &captionOrField);      // throws DbError when there is none
    void setValueItems(const QString &captionOrField, const QList<GridValueItem> &items, bool translate = true);
    void clearValueItems(const QString &captionOrField);
    void setColumnVisible(const QString &captionOrField, bool visible);
    // a text, or a number shown in the form of the column's cells: money in two decimals, a count as
    // held ("500" under "500.00" shows "500.00"), again whenever the rows change that form
    void setFooter(const QString &captionOrField, const QString &text);
    void setFootersVisible(bool on);
    bool footersVisible() const;
    // where a column's footer stands: right under numbers (or when it is a number), else left
    // (a column's own alignment first); a column is as wide as its shown footer needs
    Qt::Alignment footerAlignment(int column) const;
    // splits the grid: the first n columns stay in view on the left while the others scroll
    // sideways (0: no split)
    void setFrozenColumns(int n);
    int frozenColumns() const { return m_frozenCount; }
    void setCaption(const QString &caption);
    QString caption() const;
    // a word shown over the rows while the loaded list has none (a query that found nothing);
    // empty: no word
    void setNothingFoundText(const QString &text);

    // ---- flags
    void setAllowAdd(bool on);
    void setAllowChange(bool on);
    void setAllowDelete(bool on);
    bool allowAdd() const { return m_allowAdd; }
    bool allowChange() const { return m_allowChange; }
    bool allowDelete() const { return m_allowDelete; }
    // a grid that only shows: no adding, changing or deleting (false: all three allowed)
    void setReadOnly(bool on = true);

    // ---- master/detail
    // this grid shows the detail rows of `master`'s current row and follows it: reloaded whenever
    // the master moves, and when the master's new row is written. Rows can be added, changed and
    // deleted (as far as this grid's own flags allow) only under a written master row; a master
    // row with details is not deleted when the link has a hasDetailsMessage. master may be null:
    // showDetailsOf() then gives the master's key.
    void setMaster(DataGrid *master, const MasterLink &link);
    // loads the detail rows of one master key; saved: whether rows may be added for it
    void showDetailsOf(const QVariant &key, bool saved = true);
    // shows the details of the master's current row again (after a change made in code)
    void reloadDetails();
    DataGrid *master() const { return m_master; }
    QVariant masterKey() const { return m_masterKey; }
    bool masterSaved() const { return m_masterSaved; }
    // the current row exists in the database (its key field is filled)
    bool rowSaved(const QString &keyField = u"ID"_s) const;
    // reads the value lists of the columns declared with valuesFrom() again
    void reloadValueLists();

    // ---- data source
    // shows a recordset (runs GridColumnSetup, makes its current row current)
    void setRecordset(const Recordset &rs);
    Recordset &recordset();
    // shows the recordset again after code sorted, filtered, requeried or moved it
    void refresh();
    // requeries the recordset and shows it; the row of `findCriteria` ("Id=5") becomes current
    void requery(const QString &findCriteria = QString());

    // ---- current row
    int rowCount() const;                 // rows of the recordset (no new-row line)
    int currentRow() const;               // 0-based, -1 when there is none
    bool hasCurrentRow() const;           // a record is current (value() can be read)
    void setCurrentRow(int row);          // writes the row being left first
    int currentColumn() const;
    bool isOnNewRowLine() const;
    // on the new-row line: the line becomes a new record and stays current (no events); answers
    // whether there is a current record now
    bool startNewRow();

    // ---- cells by caption or field name
    QVariant value(const QString &captionOrField) const;    // stored value of the current row
    QVariant currentValue(const QString &captionOrField) const;   // the same, null when there is no row
    QString text(const QString &captionOrField) const;      // shown text of the current row
    QVariant valueAt(int row, const QString &captionOrField) const;
    QString textAt(int row, const QString &captionOrField) const;
    // sets a cell of the current row (no events); the row counts as edited
    void setValue(const QString &captionOrField, const QVariant &v);

    // ---- writing
    // writes the current row when it has changes, then any other edited row; a failure is
    // reported (database text) and the row stays edited; answers whether every row is clean now
    bool writeRow();
    bool writeRowAt(int row);
    // whether the last refused write was refused because another station changed the row meanwhile
    // (the row then shows what is stored now)
    bool lastWriteChangedMeanwhile() const { return m_changedMeanwhile; }
    // OperatorStamp on the current row: "操作员"/UserCode := LoginUserCode, "操作时间"/"修改日期"/ModiTime
    // := now (server clock unless serverClock is false); columns the row lacks are skipped
    void operatorStamp(bool serverClock = true);
    // stamp every row the operator edits (after each cell update)
    void setAutoStamp(bool on, bool serverClock = true);
    // the grid's delete: GridBeforeDelete, then the row is deleted (and written); false when refused
    bool deleteCurrentRow();
    // leaves the current cell's editor, committing what was typed
    void commitEditor();
    // takes back what the current row holds unwritten (Escape on a row not being edited, such as one
    // whose write was refused): a new row goes, a changed row shows again what was read; false when
    // the row holds nothing unwritten
    bool takeBackRow();
    // Before the rows go (a reload, the window's close): every edited row is written; a row whose write
    // is refused is told again, and the manager goes back to it (false: the row current, nothing
    // dropped) or drops its change
    bool leaveRows();

    // ---- sort (the header-click toggle)
    void toggleSort(int column);
    void sortBy(const QString &field, const QString &order);   // errors ignored
    QString sortField() const { return m_sortField; }
    QString sortOrder() const { return m_sortOrder; }

    // ---- events by role (one handler each; set the ones the window needs)
    // GridColumnSetup runs once per set of columns: as the grid first shows or first gets rows,
    // whichever comes first, and again only when its columns are built anew (setColumns, or a
    // recordset with other fields for a grid without declared columns), so lists filled there
    // and what the operator chose from them outlive a query. EveryLoad: at every setRecordset,
    // for a handler that builds its lists from the rows shown (it empties them before it fills)
    enum class SetupRuns { Once, EveryLoad };
    void onColumnSetup(std::function<void()> f, SetupRuns runs = SetupRuns::Once)
    {
        m_columnSetup = std::move(f);
        m_setupEveryLoad = runs == SetupRuns::EveryLoad;
    }
    // the codes fields hold where they are of another kind than the field's name says ({"PriceID",
    // "EmpCode"}: a technician's code staged where an item's code stands): a row a message names is named
    // by them as its window names it ("技师 012", never "项目 012")
    void setCodes(const QHash<QString, QString> &held);
    void onRowChange(std::function<void(int previousRow)> f) { m_rowChange = std::move(f); }
    void onBeforeCellUpdate(std::function<void(GridCellUpdate &)> f) { m_beforeUpdate = std::move(f); }
    // The refusal of the cell's new value by its number column's rule and domain (NumberRule::typed),
    // for a window whose before-update handler copies or reads the value and so checks it first; the grid
    // checks it anyway after the handler.
    std::optional<QString> numberRefusal(const GridCellUpdate &e) const;
    // the schema column (type and domain) of a number column the grid writes to its base table; null
    // for any other
    const BaseSchema::Column *numberColumn(int column) const;
    // a zero its number column's domain refuses while another column of the row is above zero (or such a
    // column above zero while the zero stands), in a manager's words; empty when the row takes it
    QString zeroWhileRefusal(int row, const QString &caption, const BaseSchema::Column &number, const QVariant &value) const;
    QString numberType(int column) const;
    // a column the grid writes to a date-time column of its base table
    bool isDateTimeColumn(int column) const;
    void onAfterCellUpdate(std::function<void(GridCellUpdate &)> f) { m_afterUpdate = std::move(f); }
    void onBeforeDelete(std::function<void(GridDelete &)> f) { m_beforeDelete = std::move(f); }
    // replaces the sort toggle
    void onHeaderClick(std::function<void(int column)> f) { m_headerClick = std::move(f); }
    void onDataError(std::function<void(GridDataError &)> f) { m_dataError = std::move(f); }
    // statements that go with a row write (rows of other tables that follow the row's key): run
    // in the write's transaction just before the row is written; a failure of either undoes both
    void onWriteRow(std::function<void(int row)> f) { m_withWrite = std::move(f); }
    // cell buttons of columns without a handler of their own (GridColumn::onButton)
    void onCellButton(std::function<void(int column)> f) { m_cellButton = std::move(f); }
    // cell buttons do nothing on a row not yet in the database (rowSaved(keyField))
    void setButtonsNeedSavedRow(bool on, const QString &keyField = u"ID"_s)
    {
        m_buttonsNeedSaved = on;
        m_buttonKey = keyField;
    }
    void onDblClick(std::function<void()> f) { m_dblClick = std::move(f); }
    void onClick(std::function<void()> f) { m_click = std::move(f); }
    void onMouseDown(std::function<void(int row, int column)> f) { m_mouseDown = std::move(f); }
    void onCellStyle(std::function<void(int row, int column, GridStyle &)> f);
    void onRowStyle(std::function<void(int row, GridStyle &)> f);
    // the rows whose numbers are counts in a list whose other rows hold money (shown as held there)
    void setCountRows(std::function<bool(int row)> f) { m_model->countRow = std::move(f); }
    void onBeforeCellEdit(std::function<void(GridCellEdit &)> f) { m_beforeEdit = std::move(f); }

    // ---- parts (export and print preview take the view; tests click its cells)
    QTableView *view() const { return m_view; }
    // the part that shows a column (the left part for a frozen column)
    QTableView *viewOf(int column) const;
    // where a move from the current cell of a part (way: 1 on, -1 back) goes across the split of a split
    // list: on from the left part's last column, back from the right part's first; none where it stays
    // within the part
    QModelIndex acrossTheSplit(const QTableView *from, int way) const;
    RecordsetModel *model() const { return m_model; }
    QRect cellRect(int row, int column) const;          // in viewport coordinates of viewOf(column)
    QRect cellButtonRect(int row, int column) const;    // in viewport coordinates
    void pressCellButton(int column);                   // as the cell button of the current row

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

Q_SIGNALS:
    // current row or row count changed (record counters listen)
    void positionChanged();
    // the current row changed (after GridRowChange; detail grids listen)
    void rowChanged();

private:
    friend class GridView;
    friend class GridDelegate;
    // the figures past what money holds among the rows just loaded: told once, each by its row
    void tellUnshownFigures();
    // a row as a message about its figures names it: by its codes where it holds them, else as the
    // list shows it (its first shown column that holds no number); "第 n 行" where neither does
    QString rowNamed(int row) const;
    // the rows whose figures in the column took its total past what money holds (MoneyRange::rowsBehind)
    QStringList rowsBehindTotal(int column) const;
    bool commitCell(int row, int column, const QVariant &v);
    // a cell refused: the message shown if any, the cell back to what it held (a new record dropped once
    // the edit is over), the cursor back in the cell
    bool refuseCell(int row, int column, bool newLine, const QString &message);
    // the current cell, without opening an editor (none while one is open)
    void placeCursor(int row, int column);
    // The record and column the manager is on, found again once the rows are sorted or loaded anew: by
    // the record itself while the rows stay (a sort, a filter), else by its key (all its values in a
    // list without one), never by its row number
    struct Place {
        int column = -1;
        bool newLine = false;      // the new-record line
        int storageRow = -1;
        QStringList fields;
        QVariantList values;
    };
    Place place() const;
    // the place's record made the recordset's current one; false where the rows hold it no more
    bool findPlace(const Place &p, bool sameRows);
    // shows the rows again with the recordset's current record current, in the place's column (on the
    // new-record line where the place is)
    void showAt(const Place &p);
    // the new record refused at its first cell goes at once: the rows are about to be loaded anew
    void dropRefusedLine();
    bool takeBackRowAt(int row);
    bool m_settling = false;   // leaveRows writes: a refusal is told as its question
    int m_written = 0;         // rows written, counted
    bool m_refusing = false;                 // a cell refused, its cursor not yet back in it
    QPersistentModelIndex m_dropping;        // a new record refused at its first cell, not to be written
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void headerClicked(int column);
    bool beforeEdit(const QModelIndex &index);
    void applyColumnsToView();
    // the columns declared required: the recordset writes no row without them
    void applyRequired();
    void showFooterFigures();
    void fireCellButton(int column);
    void updateStyleHook();
    int requireColumn(const QString &captionOrField) const;
    // a refused write told (field: the column the refusal names, when it names one)
    // (missing: the field holds no value it must; the cursor goes to its cell)
    bool reportWriteError(int row, const QString &text, const QString &field = QString(), bool missing = false);
    void rowChange(int previousRow);
    void loadValueLists();
    void followMaster();
    void applyAllowFlags();
    void runColumnSetup(bool loading);
    void addDetailGuards(GridDelete &e);
    // the check that refuses deleting (update: changing the code of) the row while rows of other tables
    // hold it through a reference the program keeps (References::kept); none where nothing can hold it or
    // the code stays. A cell's edit gives its field and the value typed (else: the row as it is)
    std::function<QString()> keptGuard(int row, bool update, const QString &field = QString(),
                                       const QVariant &typed = QVariant()) const;
    // the caption of the column that shows the field (its shown one first); empty when none does
    QString captionOf(const QString &field) const;

    QLabel *m_caption;
    QLabel *m_nothing = nullptr;
    void showNothingFound();
    QTableView *m_view;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    void applyFrozen();
    void placeFrozen();   // the left part as tall as the right part's rows
    void connectViewSignals(QTableView *v);
    RecordsetModel *m_model;
    GridFooter *m_footer;
    bool m_allowAdd = false;
    bool m_allowChange = true;
    bool m_allowDelete = false;
    bool m_autoStamp = false;
    bool m_stampServerClock = true;
    bool m_guard = false;
    bool m_committing = false;   // an update handler is deciding a cell edit
    // widths fitted to the loaded rows, and the columns whose width the manager set by hand
    QHash<int, int> m_fittedWidths;
    QSet<int> m_ownWidths;
    bool m_headerPressed = false;
    void fitColumnWidths();
    void noteOwnWidth(int column);
    QString m_sortField;
    QString m_sortOrder;
    // the cell being committed: value() reads the new value during GridBeforeCellUpdate
    int m_pendingRow = -1, m_pendingCol = -1;
    QVariant m_pendingValue;

    DataGrid *m_master = nullptr;
    MasterLink m_link;
    QList<QPointer<DataGrid>> m_details;
    QVariant m_masterKey;
    bool m_masterSaved = true;
    bool m_buttonsNeedSaved = false;
    QString m_buttonKey;
    bool m_declaredAdd = false, m_declaredChange = true, m_declaredDelete = false;

    QHash<QString, QString> m_codes;   // setCodes, by the field in lower case
    std::function<void()> m_columnSetup;
    bool m_setupEveryLoad = false;
    int m_setupFor = -1;   // the set of columns the handler last ran for
    std::function<void(int)> m_rowChange;
    std::function<void(GridCellUpdate &)> m_beforeUpdate;
    std::function<void(GridCellUpdate &)> m_afterUpdate;
    std::function<void(GridDelete &)> m_beforeDelete;
    std::function<void(int)> m_headerClick;
    std::function<void(GridDataError &)> m_dataError;
    bool m_changedMeanwhile = false;
    int m_justRefused = -1;   // the row whose write was refused by the event being handled
    struct Told {
        int row = -1;
        QString text;
        QString field;
    } m_told;                 // the refusal last told, while its row stays current
    bool m_leaving = false;   // a row being written as the manager leaves it
    bool m_justRefusedQuiet = false;   // that refusal was not told again
    std::function<void(int)> m_withWrite;
    std::function<void(int)> m_cellButton;
    std::function<void()> m_dblClick;
    std::function<void()> m_click;
    std::function<void(int, int)> m_mouseDown;
    std::function<void(int, int, GridStyle &)> m_cellStyle;
    std::function<void(int, GridStyle &)> m_rowStyle;
    std::function<void(GridCellEdit &)> m_beforeEdit;
};
