#include "frmSet_PriceTicket_List.h"

#include "FreeItemRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"

#include <QStatusBar>

frmSet_PriceTicket_List::frmSet_PriceTicket_List() : FunctionWindow(QStringLiteral("门票赠送项目定义"))
{
    toolBar()->hide();
    statusBar()->hide();
    setDesignSize(12105, 8910);
    TDBList = addGrid();
    TDBList->setCaption(QStringLiteral("门票赠送项目定义"));
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("赠送数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
    });
    FreeItemRows::Config config;
    config.table = QStringLiteral("Prices_TicketSet");
    config.itemsColumn = QStringLiteral("赠送项目列表");
    config.roomsColumn = QStringLiteral("适用房间类型");
    config.itemSql = QStringLiteral("Select PriceID,PriceName From Prices Order By PriceID");
    config.rowText = PickListPanel::NameOnly;
    config.placement = PickListPanel::Centred;
    Details = new FreeItemRows(this, TDBList, nullptr, config);
    Details->onCompleteRow([this] {
        if (TDBList->value(QStringLiteral("赠送数量")).isNull())
            TDBList->setValue(QStringLiteral("赠送数量"), 1);
    });

    // the ticket of FormParam; rows are only added for a ticket item that exists
    const int ticket = PackageSql::idOf(g().FormParam);
    bool exists = false;
    try {
        exists = DBConn().scalar(QStringLiteral("Select Count(*) From Prices_TicketSet Where ID=? And SourceID Is Null"),
                                 {ticket}).toInt() > 0;
    } catch (const DbError &) {
        // an unreadable ticket counts as missing: no rows can be added
    }
    Details->load(ticket, exists);
}
