#pragma once
#include "core/ui/PickListPanel.h"
#include "core/data/Database.h"

#include <QObject>
#include <QString>
#include <functional>
#include "core/data/Literals.h"

class DataGrid;
struct GridDelete;
class FunctionWindow;

// The item queries of the package windows' lists and name displays.
namespace PackageSql {
inline const QString kItems = u"Select COALESCE(PriceID,'') as PriceID,COALESCE(PriceName,'') as PriceName From Prices Order By PriceID"_s;
inline const QString kItemsPlain = u"Select PriceID,PriceName From Prices Order By PriceID"_s;
inline const QString kRoomTypes = u"Select HouseType,TypeName From HouseTypes Order By HouseType"_s;
inline const QString kHandTypes = u"Select HandType,TypeName From HandTypes Order By HandType"_s;
inline const QString kItemName = u"Select PriceName From Prices Where PriceID=?"_s;
inline const QString kRoomTypeName = u"Select TypeName From HouseTypes Where HouseType=?"_s;
inline const QString kHandTypeName = u"Select TypeName From HandTypes Where HandType=?"_s;
// drop-down entries: items with a code and a name, shown as code, blank, name
QList<GridValueItem> itemChoices();
// the next sequence number of a table: its largest Tno plus one, 1 when it has none
int nextTno(const QString &table);
// the numeric value of a cell (0 when empty or not a number)
int idOf(const QVariant &v);
}

// The free-item rows of one master row: rows of the master's own table whose SourceID is the
// master's ID, shown in a detail grid that follows the master (DataGrid::setMaster) and completed
// through one SingleListPanel, which edits the item list and, where the window has it, the
// room-type list.
//
// A row can only be begun for a saved master: the grid then allows adding, deleting and editing,
// and its new-row line is completed by the item panel (SourceID and the defaults the window sets in
// completeRow). A typed cell of a row that has no link yet is refused without a message; every edit
// is stamped. The master is not deleted while it has rows (hasDetailsMessage). While the panel is
// open the whole window is locked, so that its confirmation always writes for the master shown.
class FreeItemRows : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString table;
        QString itemsColumn;                 // caption of the item list column
        QString roomsColumn;                 // caption of the room-type list column, "" for none
        QString itemSql = DBConn().dialect().blanks(PackageSql::kItems);
        PickListPanel::RowText rowText = PickListPanel::CodeTabName;
        QString guardField = u"SourceID"_s;   // a typed edit needs this cell filled
        QString masterKey = u"ID"_s;          // the master row's key
        QString linkField = u"SourceID"_s;    // the detail row's field holding the master's key
        PickListPanel::Placement placement = PickListPanel::OverGrid;
        QString hasDetailsMessage;           // refusal of deleting a master that has rows
        QStringList captionCells;            // the detail grid's caption: these master cells joined
        QString captionSuffix;               // by blanks, then this
    };

    FreeItemRows(FunctionWindow *window, DataGrid *grid, DataGrid *master, const Config &config);

    // reads the rows of a master given by its ID (a window without master grid); rows can be
    // added, changed and deleted only for a saved master that exists
    void load(int masterId, bool masterExists = true);
    int masterId() const;
    // defaults of a row the panel completes, each set by the window only where the cell is empty
    // (SourceID is set here)
    void onCompleteRow(std::function<void()> f) { m_complete = std::move(f); }
    void rebuildDisplays();
    SingleListPanel *panel() const { return m_panel; }
    DataGrid *grid() const { return m_grid; }

private:
    void openPanel(const QString &column);
    void followCaption();
    FunctionWindow *m_window;
    DataGrid *m_grid;
    DataGrid *m_master;
    Config m_config;
    SingleListPanel *m_panel;
    std::function<void()> m_complete;
};
