#include "frmSet_PriceService_List.h"

#include "SurchargeRules.h"
#include "frmSet_PriceService.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

frmSet_PriceService_List::frmSet_PriceService_List()
    : FunctionWindow(u"设置服务费及其它附加费用  特定项目计算比率定义"_s)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("特定项目名称", "PriceID").dropDown(),
        GridColumn("计算比率", "Rate"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
        GridColumn("规则", "PriceRule").hidden().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onColumnSetup([this] { m_grid->setValueItems(u"特定项目名称"_s, SurchargeRules::itemChoices()); });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (!checkServiceRate(this, m_grid, e))
            return;
        if (m_grid->value(u"SourceID"_s).toString().isEmpty())
            m_grid->setValue(u"SourceID"_s, sourceId());
        m_grid->operatorStamp();
    });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Prices_ServiceSet Where SourceID=?"_s,
                                                u"Prices_ServiceSet"_s, u"ID"_s,
                                                {sourceId()}));
}

qlonglong frmSet_PriceService_List::sourceId() const
{
    bool ok = false;
    const qlonglong id = g().FormParam.toLongLong(&ok);
    return ok ? id : 0;
}
