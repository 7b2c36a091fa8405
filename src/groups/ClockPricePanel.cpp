/*
 * Lets the user edit one item's prices by clock count in an overlay grid, and keeps those rows in
 * step with the item rows they hang on. The constructor builds the widgets once and leaves the
 * panel hidden; open() then sets the owner and item, which the edit hook reads to fill new rows,
 * and finish() writes the pending row before closing. The static functions need no panel:
 * followItemRows() hooks another grid and hands its changes to moveRows() and deleteRowsOf().
 */
#include "ClockPricePanel.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Serves both as the column's title and as the name the edit hook reads the cell by, so the two
// uses must stay equal.
const QString kItemNum = u"钟数"_s;

// Table and column names cannot be bound as statement parameters and are pasted into the SQL text,
// so a name that is not a plain identifier throws here before a statement is built from it.
void checkNames(const QString &table, const QString &ownerField)
{
    for (const QString &name : {table, ownerField})
        if (!Database::isPlainIdentifier(name))
            throw DbError(u"bad table or column name: %1"_s.arg(name));
}
}

ClockPricePanel::ClockPricePanel(QWidget *window, const QString &table, const QString &ownerField)
    : OverlayPanel(window), m_table(table), m_ownerField(ownerField)
{
    // Comes before the widgets are built, so a bad name ends the construction with a DbError.
    checkNames(table, ownerField);
    auto *lay = new QVBoxLayout(this);
    m_label = new QLabel(this);
    lay->addWidget(m_label);
    m_grid = new DataGrid(this);
    m_grid->setAccessibleName(u"按钟数设置上钟价格"_s);
    m_grid->setColumns({
        GridColumn(kItemNum, u"ItemNum"_s),
        GridColumn(u"领队结帐价"_s, u"Guide_Price"_s),
        GridColumn(u"客人结帐价"_s, u"Guest_Price"_s),
        GridColumn(ownerField, ownerField).locked(),
        GridColumn(u"项目代码"_s, u"PriceID"_s).locked(),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_grid->setMinimumSize(520, 260);
    lay->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(u"关 闭"_s, this);
    m_close->setAccessibleName(m_close->text());
    buttons->addWidget(m_close);
    lay->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &ClockPricePanel::finish);

    m_grid->setAutoStamp(true);   // the booking rows carry the operator; columns a table lacks are skipped
    // The hook reads m_owner and m_priceId when a cell is edited, not when it is installed, so one
    // hook serves each later open().
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        // the clock count is typed first
        if (m_grid->value(kItemNum).toString().trimmed().isEmpty()) {
            e.cancel = true;
            return;
        }
        // Filled in only where still empty: a stored row keeps the owner and item it already has.
        if (m_grid->value(m_ownerField).toString().isEmpty())
            m_grid->setValue(m_ownerField, m_owner);
        if (m_grid->value(u"PriceID"_s).toString().isEmpty())
            m_grid->setValue(u"PriceID"_s, m_priceId);
    });
    hide();
}

bool ClockPricePanel::open(const QVariant &owner, const QString &priceId, const QString &itemName)
{
    // An empty item name is refused as well. The test stands before the assignments, so a refused
    // call leaves the previous owner, item and grid as they were.
    if (owner.toString().trimmed().isEmpty() || priceId.isEmpty() || itemName.isEmpty())
        return false;
    m_owner = owner;
    m_priceId = priceId;
    m_grid->setAllowAdd(true);
    m_grid->setAllowChange(true);
    m_grid->setAllowDelete(true);
    // There is no master grid here: the link names the owner column, the owner's value goes to
    // showDetailsOf(), and the item is narrowed by a bound condition.
    MasterLink link;
    link.detailTable = m_table;
    link.detailKey = m_ownerField;
    link.condition = u"PriceID=?"_s;
    link.conditionParams = {priceId};
    m_grid->setMaster(nullptr, link);
    m_grid->showDetailsOf(owner, true);
    m_grid->sortBy(u"ItemNum"_s, u"asc"_s);
    m_label->setText(u"按钟数设置上钟价格 ------ "_s + itemName);
    openPanel();
    m_grid->setFocus();
    return true;
}

void ClockPricePanel::finish()
{
    // The open cell editor goes first; text still in it would otherwise not be in the row when
    // isRowDirty() is asked.
    m_grid->commitEditor();
    Recordset &rs = m_grid->recordset();
    const int row = m_grid->currentRow();
    // The row index is checked at both ends before it is used, which covers an empty grid and a
    // grid with no current row.
    if (rs.isOpen() && row >= 0 && row < rs.recordCount() && rs.isRowDirty(row)) {
        try {
            rs.updateAt(row);
        } catch (const DbError &) {
            rs.discardChanges();   // the panel closes whatever the write answers
        }
    }
    closePanel();
}

void ClockPricePanel::deleteRowsOf(const QString &table, const QString &ownerField, const QVariant &owner,
                                   const QString &priceId)
{
    checkNames(table, ownerField);
    DBConn().exec(u"Delete From %1 Where %2=? And PriceID=?"_s.arg(table, ownerField), {owner, priceId});
}

// Only PriceID changes; owner, counts and prices stay. The bound values follow the order of the
// question marks: new item, owner, old item.
void ClockPricePanel::moveRows(const QString &table, const QString &ownerField, const QVariant &owner,
                               const QString &oldPriceId, const QString &newPriceId)
{
    checkNames(table, ownerField);
    if (oldPriceId == newPriceId)
        return;
    DBConn().exec(u"Update %1 Set PriceID=? Where %2=? And PriceID=?"_s.arg(table, ownerField),
                  {newPriceId, owner, oldPriceId});
}

void ClockPricePanel::followItemRows(DataGrid *items, const QString &itemTable, const QString &clockTable,
                                     const QString &ownerField)
{
    // Both hooks outlive this call, so they capture the names by value. The old item is read from
    // the table because the grid already holds the new one; the hook therefore has to run before
    // the row is written, or both codes would be equal and moveRows() would do nothing.
    items->onWriteRow([=](int row) {
        const QVariant id = items->valueAt(row, u"ID"_s);
        // A row without an ID has no stored version, hence no earlier item to move rows from.
        if (id.isNull())
            return;
        const Recordset stored =
            DBConn().query(u"Select %1, PriceID From %2 Where ID=?"_s.arg(ownerField, itemTable), {id});
        if (stored.isEmpty())
            return;
        moveRows(clockTable, ownerField, stored.value(ownerField), stored.value(u"PriceID"_s).toString(),
                 items->valueAt(row, u"PriceID"_s).toString());
    });
    items->onBeforeDelete([=](GridDelete &e) {
        // no question; the item row's clock-count rows go with it, in the delete's transaction
        const QVariant owner = items->value(ownerField);
        const QString priceId = items->value(u"PriceID"_s).toString();
        e.recheck = [=] {
            deleteRowsOf(clockTable, ownerField, owner, priceId);
            return QString();
        };
    });
}
