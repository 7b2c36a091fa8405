/*
 * Runs a detail grid whose rows hold lists of item codes and, if configured, room type codes, all
 * chosen through one shared list panel. The constructor hooks the grid and panel events and ties
 * the grid to its master; load() then shows the rows of one master. A cell's button leads to
 * openPanel(), the panel's before-write step links a new row to the master, and the confirm step
 * refreshes the names shown for the codes. Typing in a row whose guard field is still null is
 * cancelled.
 */
#include "FreeItemRows.h"

#include "core/data/Codes.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/TextUtil.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace PackageSql {

// COALESCE turns NULL into an empty text, so one test leaves out items whose code or name is
// either NULL or empty.
QList<GridValueItem> itemChoices()
{
    return GridValues::codedFromQuery(
        u"Select PriceID, PriceName From Prices Where COALESCE(PriceID,'')<>'' And COALESCE(PriceName,'')<>'' "
                       "Order By PriceID"_s,
        u" "_s);
}

int nextTno(const QString &table)
{
    // A table name cannot be bound as a parameter, so it must pass this check before it is put
    // into the SQL text.
    if (!Database::isPlainIdentifier(table))
        throw DbError(u"bad table name: %1"_s.arg(table));
    const QVariant max = DBConn().scalar(u"Select Max(Tno) From %1"_s.arg(table));
    // Max is NULL for an empty table, which gives 1; a highest Tno of 7 gives 8.
    return max.isNull() ? 1 : max.toInt() + 1;
}

int idOf(const QVariant &v)
{
    return v.isNull() ? 0 : int(TextUtil::leadingNumber(v.toString()));
}

}

FreeItemRows::FreeItemRows(FunctionWindow *window, DataGrid *grid, DataGrid *master, const Config &config)
    : QObject(window), m_window(window), m_grid(grid), m_master(master), m_config(config)
{
    m_panel = new SingleListPanel(window);
    // Needed because new rows begin in the panel, not by typing into the grid.
    m_panel->setWorksOnNewRow(true);
    // Runs before the panel writes its codes. The link is set only when it is null, so an existing
    // row keeps its master, and it is set before m_complete so that the callback finds the row
    // linked.
    m_panel->onBeforeWrite([this] {
        if (m_grid->value(m_config.linkField).isNull())
            m_grid->setValue(m_config.linkField, masterId());
        if (m_complete)
            m_complete();
    });
    m_panel->onConfirmed([this] {
        CodeListDisplay(m_grid, m_panel->column(),
                        m_panel->column() == m_config.itemsColumn ? PackageSql::kItemName : PackageSql::kRoomTypeName);
    });
    m_grid->setAutoStamp(true);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        // rows come into being only through the item panel, which links them to the master
        if (m_grid->value(m_config.guardField).isNull())
            e.cancel = true;
    });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        e.cancel = !m_window->ask(u"是否要删除该项？"_s);
    });
    // Runs on every load, so the names are read afresh each time.
    m_grid->onColumnSetup([this] { rebuildDisplays(); }, DataGrid::SetupRuns::EveryLoad);
    m_grid->column(m_config.itemsColumn).onButton([this] { openPanel(m_config.itemsColumn); });
    // The rooms column is optional. Its button needs a current row that is already linked, so a
    // row has to begin with its items.
    if (!m_config.roomsColumn.isEmpty())
        m_grid->column(m_config.roomsColumn).onButton([this] {
            if (m_grid->currentRow() >= 0 && !m_grid->value(m_config.linkField).isNull())
                openPanel(m_config.roomsColumn);
        });
    m_grid->setAllowAdd(true);
    m_grid->setAllowChange(true);
    m_grid->setAllowDelete(true);
    MasterLink link;
    link.detailTable = m_config.table;
    link.masterKey = m_config.masterKey;
    link.detailKey = m_config.linkField;
    link.hasDetailsMessage = m_config.hasDetailsMessage;
    m_grid->setMaster(master, link);
    // followCaption() uses m_master without a test, so it is connected only when there is a
    // master.
    if (m_master && !m_config.captionCells.isEmpty())
        connect(m_master, &DataGrid::rowChanged, this, &FreeItemRows::followCaption);
}

void FreeItemRows::load(int masterId, bool masterExists)
{
    m_grid->showDetailsOf(masterId, masterExists);
}

int FreeItemRows::masterId() const
{
    return PackageSql::idOf(m_grid->masterKey());
}

void FreeItemRows::followCaption()
{
    // Cells A01 and Gold give "A01 Gold" plus the suffix. Off any row each cell counts as empty
    // text, so the old master's values disappear.
    QStringList shown;
    const bool onRow = m_master->currentRow() >= 0;
    for (const QString &cell : m_config.captionCells)
        shown << (onRow ? m_master->text(cell) : QString());
    m_grid->setCaption(shown.join(u' ') + m_config.captionSuffix);
}

void FreeItemRows::rebuildDisplays()
{
    m_window->attempt(u"读取项目名称出错"_s, [&] {
        CodeListDisplay(m_grid, m_config.itemsColumn, PackageSql::kItemName);
        if (!m_config.roomsColumn.isEmpty())
            CodeListDisplay(m_grid, m_config.roomsColumn, PackageSql::kRoomTypeName);
    });
}

void FreeItemRows::openPanel(const QString &column)
{
    // a row is only ever begun for a saved master
    if (!m_grid->masterSaved())
        return;
    const bool rooms = column == m_config.roomsColumn;
    // The panel serves both columns, so it is filled again before each opening with the source,
    // code field and name field of the column asked for.
    m_panel->fill(0, rooms ? PackageSql::kRoomTypes : m_config.itemSql,
                  rooms ? u"HouseType"_s : u"PriceID"_s,
                  rooms ? u"TypeName"_s : u"PriceName"_s, {}, m_config.rowText);
    m_panel->open(m_grid, column, m_config.placement);
}
