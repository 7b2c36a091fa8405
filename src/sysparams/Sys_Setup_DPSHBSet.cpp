/*
 * Builds a window with two grids over one table, QZClassHBSet: rows with a null SourceID are
 * rules, and rows whose SourceID holds a rule's key are that rule's lines. The left grid is the
 * master of the right one through a MasterLink. All behaviour sits in callbacks set in the
 * constructor, and the rules are loaded last, once columns, callbacks and link are in place.
 */
#include "sysparams/Sys_Setup_DPSHBSet.h"

#include "core/data/Database.h"
#include "core/ui/DataGrid.h"

using namespace Qt::StringLiterals;

Sys_Setup_DPSHBSet::Sys_Setup_DPSHBSet() : FunctionWindow(u"上钟点排数合并班次规则设置"_s)
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    m_rules = grids.at(0);
    m_lines = grids.at(1);

    m_rules->setCaption(u"规则设置"_s);
    m_rules->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"HBType"_s, u"HBType"_s).hidden(),
        GridColumn(u"序号"_s, u"Tno"_s),
        GridColumn(u"规则名称"_s, u"HBName"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).hidden(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).hidden(),
    });
    m_rules->setAllowAdd(true);
    m_rules->setAllowDelete(true);
    m_rules->setAutoStamp(true);
    // The load below and the delete of lines both filter on HBType=0, so a rule stored without it
    // would not come back on the next load.
    m_rules->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (m_rules->value(u"HBType"_s).toString().isEmpty())
            m_rules->setValue(u"HBType"_s, 0);
    });
    // a rule goes with its lines, in one transaction
    m_rules->onBeforeDelete([this](GridDelete &e) {
        e.cancel = !ask(deleteQuestion());
        const QVariant id = m_rules->value(u"ID"_s);
        // A rule that has no ID yet is not stored and can have no lines, so no extra delete is
        // attached. The ID is captured by value, which frees the statement from the grid's current
        // row.
        if (!e.cancel && !id.toString().isEmpty())
            e.withDelete = [id] {
                DBConn().exec(u"Delete From QZClassHBSet Where HBType=0 And SourceID=?"_s, {id});
            };
    });

    m_lines->setCaption(u"明细定义"_s);
    m_lines->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"HBType"_s, u"HBType"_s).hidden(),
        GridColumn(u"SourceID"_s, u"SourceID"_s).hidden(),
        GridColumn(u"序号"_s, u"Tno"_s),
        GridColumn(u"班别"_s, u"RollTypeID"_s)
            .valuesFrom(u"select TypeId,TypeName from C_RollType where TypeName Is Not Null Order by WorkStart"_s)
            .dropDown()
            .visibleItems(20),
        GridColumn(u"最少排钟数"_s, u"DPSBaseNum"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).hidden(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).hidden(),
    });
    m_lines->setAllowAdd(true);
    m_lines->setAllowDelete(true);
    m_lines->setAutoStamp(true);
    m_lines->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (m_lines->value(u"HBType"_s).toString().isEmpty())
            m_lines->setValue(u"HBType"_s, 0);
        // SourceID ties the line to the current rule: under the rule with key 7 a new line gets 7.
        // Left null, the row would match the rules query and appear at the left.
        if (m_lines->value(u"SourceID"_s).toString().isEmpty())
            m_lines->setValue(u"SourceID"_s, m_lines->masterKey().toInt());
    });
    MasterLink link;
    link.detailTable = u"QZClassHBSet"_s;
    link.condition = u"HBType=0"_s;
    link.order = u"Tno"_s;
    m_lines->setMaster(m_rules, link);

    attempt(u"合并班次规则读取失败："_s, [this] {
        m_rules->setRecordset(DBConn().queryEditable(
            u"Select * From QZClassHBSet Where HBType=0 And SourceID Is Null Order By Tno"_s,
            u"QZClassHBSet"_s, u"ID"_s));
    });
}
