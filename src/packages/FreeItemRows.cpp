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

namespace PackageSql {

QList<GridValueItem> itemChoices()
{
    QList<GridValueItem> items;
    Recordset rs = DBConn().query(kItems);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("PriceID")), name = rs.text(QStringLiteral("PriceName"));
        if (!code.isEmpty() && !name.isEmpty())
            items.append({code, code + u' ' + name});
    }
    return items;
}

int nextTno(const QString &table)
{
    if (!Database::isPlainIdentifier(table))
        throw DbError(QStringLiteral("bad table name: %1").arg(table));
    const QVariant max = DBConn().scalar(QStringLiteral("Select Max(Tno) From %1").arg(table));
    return max.isNull() ? 1 : max.toInt() + 1;
}

int idOf(const QVariant &v)
{
    return v.isNull() ? 0 : int(TextUtil::leadingNumber(v.toString()));
}

void sideBySide(FunctionWindow *window, DataGrid *left, DataGrid *right)
{
    window->toolBar()->hide();
    window->body()->removeWidget(left);
    window->body()->removeWidget(right);
    auto *row = new QHBoxLayout;
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    window->body()->addLayout(row, 1);
}

void masterDeleteGuard(FunctionWindow *window, DataGrid *master, const QString &table,
                       const QString &hasRowsMessage, GridDelete &e)
{
    if (!window->ask(QStringLiteral("是否要删除该项？"))) {
        e.cancel = true;
        return;
    }
    if (!Database::isPlainIdentifier(table)) {
        e.cancel = true;
        return;
    }
    const int id = idOf(master->value(QStringLiteral("ID")));
    // looked at again with the delete, under the write lock: no detail row can come in between
    e.recheck = [table, id, hasRowsMessage] {
        const QString details = DBConn().dialect().lockedTable(table);
        const Recordset rs = DBConn().query(QStringLiteral("Select ID From %1 Where SourceID=?").arg(details), {id});
        return rs.isEmpty() ? QString() : hasRowsMessage;
    };
}

}

FreeItemRows::FreeItemRows(FunctionWindow *window, DataGrid *grid, DataGrid *master, const Config &config)
    : QObject(window), m_window(window), m_grid(grid), m_master(master), m_config(config)
{
    m_panel = new SingleListPanel(window);
    m_panel->setWorksOnNewRow(true);
    if (m_master)
        m_panel->setAlsoDisabled({m_master});
    m_panel->onBeforeWrite([this] {
        if (m_grid->value(QStringLiteral("SourceID")).isNull())
            m_grid->setValue(QStringLiteral("SourceID"), m_masterId);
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
        e.cancel = !m_window->ask(QStringLiteral("是否要删除该项？"));
    });
    m_grid->onCellButton([this](int column) { cellButton(column); });
}

void FreeItemRows::load(int masterId, bool masterExists)
{
    m_masterId = masterId;
    m_open = masterId != 0 && masterExists;
    const bool saved = m_open;
    m_grid->setAllowAdd(saved);
    m_grid->setAllowDelete(saved);
    m_grid->setAllowChange(saved);
    try {
        m_grid->setRecordset(DBConn().queryEditable(
            QStringLiteral("Select * From %1 Where SourceID=?").arg(m_config.table), m_config.table,
            QStringLiteral("ID"), {masterId}));
    } catch (const DbError &) {
        return;
    }
    rebuildDisplays();
}

void FreeItemRows::followMaster(const QStringList &captionCells, const QString &suffix)
{
    int id = 0;
    QStringList shown;
    try {
        const bool onRow = m_master->currentRow() >= 0;
        if (onRow)
            id = PackageSql::idOf(m_master->value(QStringLiteral("ID")));
        for (const QString &cell : captionCells)
            shown << (onRow ? m_master->text(cell) : QString());
    } catch (const DbError &) {
        // an unreadable master row shows as empty cells
    }
    m_grid->setCaption(shown.join(u' ') + suffix);
    load(id);
}

void FreeItemRows::rebuildDisplays()
{
    try {
        CodeListDisplay(m_grid, m_config.itemsColumn, PackageSql::kItemName);
        if (!m_config.roomsColumn.isEmpty())
            CodeListDisplay(m_grid, m_config.roomsColumn, PackageSql::kRoomTypeName);
    } catch (const DbError &) {
        // the code lists keep their codes when the names cannot be read
    }
}

void FreeItemRows::cellButton(int column)
{
    // a row is only ever begun for a saved master
    if (!m_open)
        return;
    const QString caption = m_grid->column(column).caption;
    QString sql;
    PickListPanel::RowText form = m_config.rowText;
    if (caption == m_config.itemsColumn) {
        sql = m_config.itemSql;
    } else if (!m_config.roomsColumn.isEmpty() && caption == m_config.roomsColumn) {
        if (m_grid->currentRow() < 0 || m_grid->value(QStringLiteral("SourceID")).isNull())
            return;
        sql = PackageSql::kRoomTypes;
    } else {
        return;
    }
    const bool rooms = sql == PackageSql::kRoomTypes;
    m_panel->fill(0, sql, rooms ? QStringLiteral("HouseType") : QStringLiteral("PriceID"),
                  rooms ? QStringLiteral("TypeName") : QStringLiteral("PriceName"), {}, form);
    m_panel->open(m_grid, caption, m_config.placement);
}
