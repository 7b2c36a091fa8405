/*
 * Shows the card types of other sites in a grid where the user picks, row by row, the local type
 * whose discount applies. The constructor sets up the columns, then loads the drop-down entries
 * and the editable rows. Edits pass through beforeCellUpdate, which handles the choice of "无"
 * itself and leaves other values to the grid.
 */
#include "frmRC_RemoteCardType.h"

#include "CardSharing.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// The caption doubles as the key of the column: the column definition, the value list and the edit
// hook must use the same text.
const QString kLocalType = u"折扣对应本地卡"_s;
}

frmRC_RemoteCardType::frmRC_RemoteCardType(QWidget *parent) : FunctionWindow(u"远程贵宾卡类型"_s, parent)
{
    setObjectName(u"frmRC_RemoteCardType"_s);
    toolBar()->hide();
    body()->setContentsMargins(1, 0, 1, 2);
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"工作站"_s, u"WKID"_s).locked().valuesFrom(CardSharing::SitesSql),
        GridColumn(u"卡类型"_s, u"CardTypeName"_s).locked(),
        GridColumn(kLocalType, u"LocalCardType"_s).dropDown().visibleItems(20),
    });
    m_grid->view()->setAccessibleName(u"远程卡类型"_s);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    setRecordCounter(m_grid, RecordCounter::Plain);
    resize(560, 420);
    attempt(CardSharing::ReadError, [this] {
        // the local types as they stand at opening, after "无"
        QList<GridValueItem> local{{QString(), u"无"_s}};
        local += GridValues::fromQuery(u"Select CardType, CardName From CardTypes Order By CardType"_s);
        m_grid->setValueItems(kLocalType, local);
        m_grid->setRecordset(DBConn().queryEditable(u"Select * From CardShare_Client_CardType Order By WKID,CardType"_s,
                                                    u"CardShare_Client_CardType"_s, u"WKID,CardType"_s));
    });
}

// "无" stores null at once, without waiting for the row to be left
void frmRC_RemoteCardType::beforeCellUpdate(GridCellUpdate &e)
{
    if (e.caption != kLocalType || !e.newValue.toString().isEmpty())
        return;
    // The grid must not carry on with its own update, since the null is set and the row written
    // below.
    e.cancel = true;
    Recordset &rs = m_grid->recordset();
    const int row = m_grid->currentRow();
    rs.setValueAt(row, rs.fieldIndex(u"LocalCardType"_s), QVariant());
    m_grid->writeRowAt(row);
}
