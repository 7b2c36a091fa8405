#include "frmSet_PriceStay_OverTime.h"

#include "SurchargeRules.h"

#include "core/data/Database.h"
#include "core/ui/PickListPanel.h"
#include "core/data/TextUtil.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace SurchargeRules;

namespace {
const QString kOverTimeHandTypes = u"适用手牌类型"_s;
const QString kKind = u"类别"_s;
const QString kHours = u"超时小时数"_s;
const QString kInterval = u"隔 n 小时计费一次"_s;
const QString kOverTimeRule = u"规则"_s;
}

frmSet_PriceStay_OverTime::frmSet_PriceStay_OverTime()
    : FunctionWindow(u"设置逗留或离开超时的附加费用"_s)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setCaption(u"逗留或离开超时附加费用的项目定义"_s);
    // "休息费" is not offered: rest fees have their own table and window, and the code it was
    // given here is the temporary leave's
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("收费项目", "PriceID").dropDown().required(),
        GridColumn(kOverTimeHandTypes, "HandTypeList").locked().button(),
        GridColumn(kKind, "StayType").values({{0, "逗留"}, {1, "临时离开"}, {2, "过夜费"}}).dropDown(),
        GridColumn(kHours, "OverTime_Hours"),
        GridColumn(kInterval, "MaxNum"),
        GridColumn("减免规则定义").button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
        GridColumn(kOverTimeRule, "PriceRule").hidden().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    auto *note = new QLabel(u"说明：计费小时间隔不能大于99，为空或为0或大于等于100时，则表示超出时间不再计费。"_s, this);
    body()->addWidget(note);

    m_handTypes = makeHandTypePanel(this, m_grid, kOverTimeHandTypes);
    m_rule = new ItemRulePanel(this, kOverTimeRule, u"表一：包含以下任一项目可减免"_s, u"表二：包含以下任一项目时都不可减免"_s,
        u"减免规则：在开单记录中，如果包含有表一中选定的任一项目时该费用可以减免，但如果包含有表二中选定的任一项目时，则该费用无论如何都不可以减免(表一不生效)。"_s);

    m_grid->onColumnSetup([this] {
        m_grid->setValueItems(u"收费项目"_s, itemChoices());
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    m_grid->setButtonsNeedSavedRow(true);
    m_grid->column(kOverTimeHandTypes).onButton([this] { openHandTypePanel(m_handTypes, m_grid, kOverTimeHandTypes); });
    m_grid->column(u"减免规则定义"_s).onButton([this] {
        m_rule->fillOnce();
        m_rule->openRule(m_grid);
    });

    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Prices_Stay_OverTime Order By PriceID"_s,
                                                u"Prices_Stay_OverTime"_s, u"ID"_s));
    CodeListDisplay(m_grid, kOverTimeHandTypes, QString::fromLatin1(kSqlHandTypeName));
}

void frmSet_PriceStay_OverTime::beforeCellUpdate(GridCellUpdate &e)
{
    // the interval the row will hold: empty counts as 0
    const double interval = numberOf(m_grid->value(kInterval));
    if (interval < 0 || interval >= 100) {
        info(u"计费小时间隔不能大于99或小于0。请重新输入！"_s);
        e.cancel = true;
        return;
    }
    if (interval > 0 && interval < 0.5) {
        info(u"计费小时间隔不能在0至0.5之间。请重新输入！"_s);
        e.cancel = true;
        return;
    }
    if (m_grid->value(kKind).toString().isEmpty())
        m_grid->setValue(kKind, 0);
    if (m_grid->value(kHours).toString().isEmpty())
        m_grid->setValue(kHours, 12);
    if (m_grid->value(kInterval).toString().isEmpty())
        m_grid->setValue(kInterval, 0);
    m_grid->operatorStamp();
}
