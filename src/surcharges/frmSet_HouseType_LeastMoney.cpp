#include "frmSet_HouseType_LeastMoney.h"

#include "SurchargeRules.h"

#include "core/data/Database.h"
#include "core/ui/PickListPanel.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

using namespace SurchargeRules;

namespace {
const QString kRoomLeastInclude = u"计算最低消费金额的项目列表"_s;
const QString kRoomLeastExclude = u"不计算最低消费金额的项目列表"_s;
const QString kHandMode = u"手牌分组模式"_s;
const QString kHouseMode = u"房间分组模式"_s;
}

frmSet_HouseType_LeastMoney::frmSet_HouseType_LeastMoney() : FunctionWindow(u"设置房间的最低消费"_s)
{
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setCaption(u"设置房间的最低消费"_s);
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("房间类别", "HouseType").dropDown(),
        GridColumn("计费项目", "PriceID").dropDown(),
        GridColumn(kHandMode, "HandMoneyType").values({{0, "手牌合并计算"}, {1, "手牌单独计算"}}).dropDown(),
        GridColumn(kHouseMode, "HouseMoneyType")
            .values({{0, "房间单独计算"}, {1, "相同类型房间合并"}, {2, "所有房间合并"}})
            .dropDown(),
        GridColumn(kRoomLeastInclude, "Include_PriceList").locked().button(),
        GridColumn(kRoomLeastExclude, "NotInclude_PriceList").locked().button(),
        GridColumn("生效规则").button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
        GridColumn("PriceRule", "PriceRule").hidden().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    setRecordCounter(m_grid);
    setDesignSize(14475, 9195);
    addLeastMoneyNote(statusBar());

    m_items = makeItemListPanel(this, m_grid, {kRoomLeastInclude, kRoomLeastExclude});
    m_rule = new ItemRulePanel(this, u"PriceRule"_s, u"表一：包含规则生效的项目"_s, u"表二：包含规则不生效的项目"_s,
        u"生效规则：当该房间消费开单项目包含有表一所选的任一项目并且不包含表二所选的任一项目时，该规则生效；不选择任何项目即默认为生效。"_s);

    m_grid->onColumnSetup([this] {
        m_grid->setValueItems(u"房间类别"_s,
                              GridValues::fromQuery(u"Select HouseType, TypeName From HouseTypes Order By HouseType"_s));
        m_grid->setValueItems(u"计费项目"_s, itemChoices());
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (m_grid->value(kHandMode).toString().isEmpty())
            m_grid->setValue(kHandMode, 0);
        if (m_grid->value(kHouseMode).toString().isEmpty())
            m_grid->setValue(kHouseMode, 0);
        m_grid->operatorStamp();
    });
    // a rule goes only after a question
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    m_grid->setButtonsNeedSavedRow(true);
    for (const QString &list : {kRoomLeastInclude, kRoomLeastExclude})
        m_grid->column(list).onButton([this, list] { openItemListPanel(m_items, m_grid, list); });
    m_grid->column(u"生效规则"_s).onButton([this] {
        m_rule->fillOnce();
        m_rule->openRule(m_grid);
    });

    addColumnsEach(u"HouseType_LeastMoney"_s,
                   {u"Tno"_s, u"HandMoneyType"_s, u"HouseMoneyType"_s});
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From HouseType_LeastMoney Order By Tno"_s,
                                                u"HouseType_LeastMoney"_s, u"ID"_s));
    CodeListDisplay(m_grid, kRoomLeastInclude, QString::fromLatin1(kSqlPriceName));
    CodeListDisplay(m_grid, kRoomLeastExclude, QString::fromLatin1(kSqlPriceName));
}
