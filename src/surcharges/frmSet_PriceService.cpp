#include "frmSet_PriceService.h"

#include "SurchargeRules.h"

#include "core/ui/AmountRulePanel.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/PickListPanel.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

using namespace SurchargeRules;

namespace {
const QString kServiceHandTypes = u"适用手牌类型"_s;
const QString kRate = u"计算比率"_s;
const QString kRecvType = u"收取方式"_s;
const QString kServiceRule = u"规则"_s;
}

bool checkServiceRate(FunctionWindow *window, DataGrid *grid, GridCellUpdate &e)
{
    const QVariant rate = grid->value(kRate);
    // a rate typed as zero (or emptied, which stores zero) is refused in the same words as one below
    // it: the column takes no zero
    const QString typed = rate.toString().trimmed();
    const bool zeroTyped = e.caption == kRate && (typed.isEmpty() || TextUtil::isNumeric(typed))
                           && SurchargeRules::numberOf(rate) == 0;
    if (SurchargeRules::numberOf(rate) < 0 || zeroTyped) {
        window->info(u"计算比率必须大于零！"_s);
        e.cancel = true;
        return false;
    }
    if (rate.toString().isEmpty())
        grid->setValue(kRate, 0);
    return true;
}

frmSet_PriceService::frmSet_PriceService() : FunctionWindow(u"设置服务费及其它附加费用"_s)
{
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("项目", "PriceID").dropDown(),
        GridColumn(kRate, "Rate"),
        GridColumn("取整方式", "Calcu_Mode")
            .values({{0, "不取整"}, {1, "四舍五入至角"}, {2, "四舍五入至元"}, {3, "去余数取整至元"}, {4, "含余数加一元"}})
            .dropDown(),
        GridColumn(kRecvType, "RecvType").values({{0, "每手牌单独计算收取"}, {1, "所有手牌合计收取"}}).dropDown(),
        GridColumn(kServiceHandTypes, "HandTypeList").locked().button(),
        GridColumn("减免规则定义").button(),
        GridColumn("金额规则").button(),
        GridColumn("特定项目计算比率").button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
        GridColumn(kServiceRule, "PriceRule").hidden().locked(),
        GridColumn("MoneyRule", "MoneyRule").hidden(),
        GridColumn("MoneyRule_MinMoney", "MoneyRule_MinMoney").hidden(),
        GridColumn("MoneyRule_MaxMoney", "MoneyRule_MaxMoney").hidden(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    const QString note = u"说明：当计算比率为0至1时示为按百分比率计算，大于1时，按设置数收取"_s;
    counterLabel()->setText(note);
    counterLabel()->setToolTip(note);

    m_handTypes = makeHandTypePanel(this, m_grid, kServiceHandTypes);
    m_rule = new ItemRulePanel(this, kServiceRule, u"表一：必须包含至少一个选定项目"_s, u"表二：包含以下任一项目时都不可减免"_s,
        u"减免规则：在开单记录中，如果包含有表一中选定的任一项目时该费用可以减免，但如果包含有表二中选定的任一项目时，则该费用无论如何都不可以减免(表一不生效)。"_s);

    m_amount = new AmountRulePanel(this, false);

    m_grid->onColumnSetup([this] { m_grid->setValueItems(u"项目"_s, itemChoices()); });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (!checkServiceRate(this, m_grid, e))
            return;
        if (m_grid->value(kRecvType).toString().isEmpty())
            m_grid->setValue(kRecvType, 0);
        m_grid->operatorStamp();
    });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        if (!ask(u"是否要删除该项？"_s)) {
            e.cancel = true;
            return;
        }
        const qlonglong id = m_grid->value(u"ID"_s).toLongLong();
        if (!DBConn().query(u"Select ID From Prices_ServiceSet Where SourceID=?"_s, {id}).isEmpty()) {
            e.cancel = true;
            info(u"已有项目明细定义,请删除后再执行此操作！"_s);
        }
    });
    m_grid->setButtonsNeedSavedRow(true);
    m_grid->column(kServiceHandTypes).onButton([this] { openHandTypePanel(m_handTypes, m_grid, kServiceHandTypes); });
    m_grid->column(u"减免规则定义"_s).onButton([this] {
        m_rule->fillOnce();
        m_rule->openRule(m_grid);
    });
    m_grid->column(u"金额规则"_s).onButton([this] {
        // the item lists are read once in the window's life
        if (m_amount->list(0)->count() == 0)
            m_amount->fill(0, QString::fromLatin1(kSqlItems), u"PriceID"_s, u"PriceName"_s,
                           {}, PickListPanel::CodeTwoBlanks);
        m_amount->openFor(m_grid);
    });
    m_grid->column(u"特定项目计算比率"_s).onButton([this] {
        m_grid->writeRow();
        Windows::showWith(u"frmSet_PriceService_List"_s, m_grid->value(u"ID"_s).toLongLong());
    });

    SurchargeRules::addColumnsEach(u"Prices_ServiceSet"_s,
                                   {u"Tno"_s, u"MoneyRule"_s,
                                    u"MoneyRule_MinMoney"_s, u"MoneyRule_MaxMoney"_s});
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Prices_ServiceSet Where SourceID Is Null"_s,
                                                u"Prices_ServiceSet"_s, u"ID"_s));
    CodeListDisplay(m_grid, kServiceHandTypes, QString::fromLatin1(kSqlHandTypeName));
}
