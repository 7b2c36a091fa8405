/*
 * Lays out one grid of gift-item rows and hands it to a FreeItemRows, which is told the table, the
 * two list columns and the item query it works with. The constructor must keep its order: the
 * columns exist before the helper receives the grid, and the load for the ticket in FormParam
 * comes last.
 */
#include "frmSet_PriceTicket_List.h"

#include "FreeItemRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"

#include <QStatusBar>

using namespace Qt::StringLiterals;

frmSet_PriceTicket_List::frmSet_PriceTicket_List() : FunctionWindow(u"门票赠送项目定义"_s)
{
    toolBar()->hide();
    statusBar()->hide();
    setDesignSize(12105, 8910);
    TDBList = addGrid();
    TDBList->setCaption(u"门票赠送项目定义"_s);
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("赠送数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
    });
    FreeItemRows::Config config;
    config.table = u"Prices_TicketSet"_s;
    config.itemsColumn = u"赠送项目列表"_s;
    config.roomsColumn = u"适用房间类型"_s;
    config.itemSql = u"Select PriceID,PriceName From Prices Order By PriceID"_s;
    config.rowText = PickListPanel::NameOnly;
    config.placement = PickListPanel::Centred;
    Details = new FreeItemRows(this, TDBList, nullptr, config);
    // A quantity that is null becomes 1; one already entered, 0 included, is kept.
    Details->onCompleteRow([this] {
        if (TDBList->value(u"赠送数量"_s).isNull())
            TDBList->setValue(u"赠送数量"_s, 1);
    });

    // the ticket of FormParam; rows are only added for a ticket item that exists
    const int ticket = PackageSql::idOf(g().FormParam);
    // Turns true only for a row without SourceID, so the ID of a gift row, which has one, is no
    // ticket here.
    bool exists = false;
    try {
        exists = DBConn().scalar(u"Select Count(*) From Prices_TicketSet Where ID=? And SourceID Is Null"_s,
                                 {ticket}).toInt() > 0;
    } catch (const DbError &) {
        // an unreadable ticket counts as missing: no rows can be added
    }
    Details->load(ticket, exists);
}
