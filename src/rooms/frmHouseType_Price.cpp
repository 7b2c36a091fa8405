/*
 * Edits the charging items of a room type in the upper grid and the consumption items of the
 * selected one in the lower. Both grids work on HouseType_Prices: a row with an empty ItemPriceID
 * is a charging item, and one with ItemPriceID filled belongs to the charging item in its
 * TypePriceID. A row change above runs loadConsumption(), which reloads the lower grid and then
 * the names shown for its clock kinds. The update handlers fill in the linking columns and refuse
 * changes that would cut lower rows off.
 */
#include "frmHouseType_Price.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/ui/PickListPanel.h"
#include "core/data/TextUtil.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kPriceRoomType = u"房间类别"_s;
const QString kCharging = u"计费项目"_s;
const QString kItem = u"项目名称"_s;
const QString kMerge = u"合并金额"_s;
const QString kPayNum = u"每客人最多收取数量"_s;
const QString kClockKinds = u"适用上钟类别"_s;

QList<GridValueItem> serviceItems()
{
    return GridValues::codedFromQuery(
        u"Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' and COALESCE(PriceName,'')<>'' Order by PriceID"_s,
        u" "_s);
}
}

// With kinds 1 and 3, "1,3" becomes a slash and the name of 1, then a slash and the name of 3.
// Empty parts are skipped, so an empty list gives an empty text.
QString frmHouseType_Price::clockKindsText(const QString &list)
{
    QString shown;
    for (const QString &code : list.split(u',', Qt::SkipEmptyParts))
        shown += u'/' + LookupTimeKindName(short(TextUtil::leadingNumber(code)));
    return shown;
}

frmHouseType_Price::frmHouseType_Price(QWidget *parent) : FunctionWindow(u"房费明细定义"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_houseType = g().FormParam.toString();
    // Read once here and shared by the item columns of both grids.
    const QList<GridValueItem> items = serviceItems();

    m_title = new QLabel(u"房费明细定义（"_s + g().FormParam2.toString() + u"）"_s, this);
    body()->addWidget(m_title);

    m_grid1 = addGrid();
    m_grid1->setCaption(kCharging);
    m_grid1->setColumns({
        GridColumn(kPriceRoomType, u"HouseType"_s).hidden(),
        GridColumn(kCharging, u"TypePriceID"_s).values(items).dropDown(),
        GridColumn(kItem, u"ItemPriceID"_s).values(items).dropDown().hidden(),
    });
    m_grid1->setAllowAdd(true);
    m_grid1->setAllowDelete(true);

    m_grid2 = addGrid();
    m_grid2->setCaption(u"对应消费项目"_s);
    m_grid2->setColumns({
        GridColumn(kPriceRoomType, u"HouseType"_s).hidden(),
        GridColumn(kCharging, u"TypePriceID"_s).values(items).dropDown().hidden(),
        GridColumn(kItem, u"ItemPriceID"_s).values(items).dropDown(),
        GridColumn(kMerge, u"HeBingBL"_s).checkBox(),
        GridColumn(kPayNum, u"PayNum"_s),
        GridColumn(kClockKinds, u"WorkSeleList"_s).button(),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_grid2->setAllowDelete(true);

    auto *note = new QLabel(u"说明：当“每客人最多收取数量”设为零示为不限制数量"_s, this);
    body()->addWidget(note);

    m_picker = new PickListPanel(this, u"确 认"_s, u"取 消"_s);
    // The comma joins the chosen codes in the cell and has to match the one clockKindsText()
    // splits at.
    m_picker->addList(kClockKinds, u',');
    // A newly chosen combination has no display text yet, so the texts are built again.
    m_picker->onConfirmed([this] { buildClockKindList(); });

    m_grid1->onRowChange([this](int) { loadConsumption(); });
    m_grid1->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (!checkRowStart(m_grid1, e, kCharging, u"计费项目不能为空"_s))
            return;
        // The lower rows refer to the charging item by its id, so another id would leave them out
        // of loadConsumption()'s query. A first entry and retyping the same item pass.
        if (e.caption == kCharging && !e.oldValue.toString().isEmpty()
            && e.oldValue.toString() != e.newValue.toString() && m_grid2->rowCount() > 0) {
            e.cancel = true;
            info(u"该计费项目已设置了对应的消费项目,请取消所有的消费项目后再取变更该项目名!"_s);
        }
    });
    m_grid1->onBeforeDelete([this](GridDelete &e) {
        // Deleting the charging row first would leave its consumption rows in the table with no
        // row above to reach them.
        if (m_grid2->rowCount() > 0) {
            info(u"请先删除该记费项目对应的消费项目后再删除本项目！"_s);
            e.cancel = true;
        }
    });
    m_grid2->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (!checkRowStart(m_grid2, e, kItem, u"项目名称不能为空"_s))
            return;
        // Links a new row to the charging item selected above; without it the row would not be
        // found at the next load.
        if (m_grid2->text(kCharging).isEmpty())
            m_grid2->setValue(kCharging, m_grid1->value(kCharging));
        // An empty count becomes 0, which the note in the window explains as no limit. When the
        // edit is in this very column, the 0 has to go in through the pending value.
        if (m_grid2->text(kPayNum).isEmpty()) {
            if (e.caption == kPayNum)
                e.newValue = 0;
            else
                m_grid2->setValue(kPayNum, 0);
        }
    });
    m_grid2->column(kClockKinds).onButton([this] {
        if (m_grid2->currentRow() < 0)
            return;
        // Filled again at each press, so the list shows the clock kinds as they now stand in
        // TimeKind.
        m_picker->fill(0, GridValues::codedFromQuery(
                              u"Select COALESCE(TimeType,0) as TimeType,COALESCE(TimeName,'') as TimeName "
                                             "From TimeKind Order By TimeType"_s,
                              u" \t"_s));
        m_picker->open(m_grid2, kClockKinds, PickListPanel::Centred);
    });
    resize(640, 520);

    // Comes last, when the handlers and the picker are in place, so a row change raised by loading
    // finds everything it uses.
    m_grid1->setRecordset(DBConn().queryEditable(
        DBConn().dialect().blanks(u"Select * From HouseType_Prices Where HouseType=? and COALESCE(ItemPriceID,'')='' order by TypePriceID"_s),
        u"HouseType_Prices"_s, u"ID"_s, {m_houseType}));
}

// Shared start of both update handlers: cancels the edit and returns false while the row's item is
// empty, and otherwise fills in the room type if it is missing. loadConsumption() depends on that,
// as it takes a row without room type for a new one.
bool frmHouseType_Price::checkRowStart(DataGrid *grid, GridCellUpdate &e, const QString &item, const QString &refusal)
{
    if (grid->text(item).isEmpty()) {
        info(refusal);
        e.cancel = true;
        return false;
    }
    if (grid->text(kPriceRoomType).isEmpty())
        grid->setValue(kPriceRoomType, m_houseType);
    return true;
}

void frmHouseType_Price::loadConsumption()
{
    const int row = m_grid1->currentRow();
    const bool typed = row >= 0 && !m_grid1->text(kPriceRoomType).isEmpty();
    if (typed) {
        m_grid2->setAllowAdd(true);
        m_grid2->setAllowChange(true);
        m_grid2->setRecordset(DBConn().queryEditable(
            DBConn().dialect().blanks(u"Select * From HouseType_Prices Where HouseType=? and TypePriceID=? "
                           "and COALESCE(ItemPriceID,'')<>'' Order by ItemPriceID"_s),
            u"HouseType_Prices"_s, u"ID"_s, {m_houseType, m_grid1->value(kCharging)}));
    } else {
        // a new charging row without its room type yet: nothing below
        m_grid2->setAllowAdd(false);
        m_grid2->setAllowChange(false);
        // Gives the grid its columns through a condition that no row with a room type meets.
        m_grid2->setRecordset(DBConn().query(u"Select * From HouseType_Prices Where HouseType Is Null"_s));
    }
    buildClockKindList();
}

void frmHouseType_Price::buildClockKindList()
{
    QList<GridValueItem> shown;
    try {
        // Walks a copy, so the grid's own recordset keeps its current row.
        Recordset rs = m_grid2->recordset().clone();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString list = rs.text(u"WorkSeleList"_s);
            // The whole list text is the key: a cell holding "1,3" needs its own entry, separate
            // from those for "1" and "3".
            if (!list.isEmpty())
                shown.append({list, clockKindsText(list)});
        }
    } catch (const DbError &) {
        // the clock kinds keep their codes when the names cannot be read
    }
    // Also reached after a read error, with the entries gathered up to then.
    m_grid2->setValueItems(kClockKinds, shown, true);
}
