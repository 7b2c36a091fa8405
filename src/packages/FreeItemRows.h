#pragma once
#include "core/ui/PickListPanel.h"
#include "core/data/Database.h"

#include <QObject>
#include <QString>
#include <functional>

class DataGrid;
struct GridDelete;
class FunctionWindow;

// The item queries of the package windows' lists and name displays.
namespace PackageSql {
inline const QString kItems = QStringLiteral(
    "Select COALESCE(PriceID,'') as PriceID,COALESCE(PriceName,'') as PriceName From Prices Order By PriceID");
inline const QString kItemsPlain = QStringLiteral("Select PriceID,PriceName From Prices Order By PriceID");
inline const QString kRoomTypes = QStringLiteral("Select HouseType,TypeName From HouseTypes Order By HouseType");
inline const QString kHandTypes = QStringLiteral("Select HandType,TypeName From HandTypes Order By HandType");
inline const QString kItemName = QStringLiteral("Select PriceName From Prices Where PriceID=?");
inline const QString kRoomTypeName = QStringLiteral("Select TypeName From HouseTypes Where HouseType=?");
inline const QString kHandTypeName = QStringLiteral("Select TypeName From HandTypes Where HandType=?");
// drop-down entries: items with a code and a name, shown as code, blank, name
QList<GridValueItem> itemChoices();
// the next sequence number of a table: its largest Tno plus one, 1 when it has none
int nextTno(const QString &table);
// the numeric value of a cell (0 when empty or not a number)
int idOf(const QVariant &v);
// the window without toolbar, its two grids side by side (master left, details right)
void sideBySide(FunctionWindow *window, DataGrid *left, DataGrid *right);
// GridBeforeDelete of a master grid: the delete question, then the refusal (an information
// message) while the master still has rows whose SourceID is its ID
void masterDeleteGuard(FunctionWindow *window, DataGrid *master, const QString &table,
                       const QString &hasRowsMessage, GridDelete &e);
}

// The free-item rows of one master row: rows of the master's own table whose SourceID is the
// master's ID, shown in a detail grid and completed through one SingleListPanel, which edits the
// item list (mode "项目") and, where the window has it, the room-type list (mode "房间类型").
//
// A row can only be begun for a saved master (ID not 0): the grid then allows adding, deleting and
// editing, and its new-row line is completed by the item panel (SourceID and the defaults the window
// sets in completeRow). A typed cell of a row that has no link yet is refused without a message;
// every edit is stamped. While the panel is open the master grid is locked too, so that its
// confirmation always writes for the master shown.
class FreeItemRows : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString table;
        QString itemsColumn;                 // caption of the item list column
        QString roomsColumn;                 // caption of the room-type list column, "" for none
        QString itemSql = DBConn().dialect().blanks(PackageSql::kItems);
        PickListPanel::RowText rowText = PickListPanel::CodeTabName;
        QString guardField = QStringLiteral("SourceID");   // a typed edit needs this cell filled
        PickListPanel::Placement placement = PickListPanel::OverGrid;
    };

    FreeItemRows(FunctionWindow *window, DataGrid *grid, DataGrid *master, const Config &config);

    // reads the rows of the master (0: none) and rebuilds the name displays; rows can be added,
    // changed and deleted only for a saved master that exists
    void load(int masterId, bool masterExists = true);
    // GridRowChange of the master grid: the current master's ID, the detail grid's caption (the
    // shown texts of the master's cells joined by blanks, then the suffix) and its rows
    void followMaster(const QStringList &captionCells, const QString &suffix);
    int masterId() const { return m_masterId; }
    // defaults of a row the panel completes, each set by the window only where the cell is empty
    // (SourceID is set here)
    void onCompleteRow(std::function<void()> f) { m_complete = std::move(f); }
    void rebuildDisplays();
    SingleListPanel *panel() const { return m_panel; }
    DataGrid *grid() const { return m_grid; }

private:
    void cellButton(int column);
    FunctionWindow *m_window;
    DataGrid *m_grid;
    DataGrid *m_master;
    Config m_config;
    int m_masterId = 0;
    bool m_open = false;
    SingleListPanel *m_panel;
    std::function<void()> m_complete;
};
