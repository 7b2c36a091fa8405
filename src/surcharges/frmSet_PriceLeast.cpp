#include "frmSet_PriceLeast.h"

#include "SurchargeRules.h"

#include "core/data/Database.h"
#include "core/ui/PickListPanel.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

using namespace SurchargeRules;

namespace {
const QString kLeastHandTypes = u"适用手牌类型"_s;
const QString kLeastInclude = u"计算最低消费金额的项目列表"_s;
const QString kLeastExclude = u"不计算最低消费金额的项目列表"_s;
}

frmSet_PriceLeast::frmSet_PriceLeast() : FunctionWindow(u"设置最低消费"_s)
{
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("最低消费项目", "PriceID").dropDown(),
        GridColumn(kLeastHandTypes, "HandTypeList").locked().button(),
        GridColumn(kLeastInclude, "Include_PriceList").locked().button(),
        GridColumn(kLeastExclude, "NotInclude_PriceList").locked().button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    setRecordCounter(m_grid);
    addLeastMoneyNote(statusBar());

    m_handTypes = makeHandTypePanel(this, m_grid, kLeastHandTypes);
    m_items = makeItemListPanel(this, m_grid, {kLeastInclude, kLeastExclude});

    m_grid->onColumnSetup([this] { m_grid->setValueItems(u"最低消费项目"_s, itemChoices()); });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) { m_grid->operatorStamp(); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    m_grid->setButtonsNeedSavedRow(true);
    m_grid->column(kLeastHandTypes).onButton([this] { openHandTypePanel(m_handTypes, m_grid, kLeastHandTypes); });
    for (const QString &list : {kLeastInclude, kLeastExclude})
        m_grid->column(list).onButton([this, list] { openItemListPanel(m_items, m_grid, list); });

    addColumnsEach(u"Prices_LeastMoney"_s,
                   {u"Tno"_s, u"Include_PriceList"_s, u"NotInclude_PriceList"_s});
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Prices_LeastMoney "_s,
                                                u"Prices_LeastMoney"_s, u"ID"_s));
    CodeListDisplay(m_grid, kLeastHandTypes, QString::fromLatin1(kSqlHandTypeName));
    CodeListDisplay(m_grid, kLeastInclude, QString::fromLatin1(kSqlPriceName));
    CodeListDisplay(m_grid, kLeastExclude, QString::fromLatin1(kSqlPriceName));
}
