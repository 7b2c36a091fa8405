/*
 * Edits the commission rules in a grid on EmpGongZi_PriceTC and keeps one checkbox setting beside
 * it. The table holds more than rules, and the rows with an ItemName are the ones shown here. An
 * edit first passes beforeCellUpdate(), which may alter or cancel it, and its row is then written
 * at once. Deleting goes through Rules::deleteRule() and a fresh load() instead of the grid's own
 * delete.
 */
#include "frmEmpGongZi_PriceTC.h"

#include "Rules.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kRuleName = u"规则名称"_s;
const QString kTarget = u"升级后规则名"_s;
const QString kThreshold = u"升级应达到钟数"_s;
}

frmEmpGongZi_PriceTC::frmEmpGongZi_PriceTC(QWidget *parent) : FunctionWindow(u"技师提成规则设置"_s, parent)
{
    setObjectName(u"frmEmpGongZi_PriceTC"_s);
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setCaption(u"技师提成规则"_s);
    m_grid->setColumns({
        GridColumn(u"编号"_s, u"ID"_s).locked(),
        GridColumn(kRuleName, u"ItemName"_s),
        GridColumn(kTarget, u"AutoUp_TargetID"_s).dropDown().showNullAs(u"(无升级)"_s),
        GridColumn(kThreshold, u"AutoUp_Num"_s),
        GridColumn(u"项目提成设置"_s).locked().onButton([this] { openRates(); }),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) {
        // Asked before writeRow(), because the write is what makes a new row a saved one. Only a
        // row's first successful write refills the target list here.
        const bool added = !m_grid->rowSaved();
        if (m_grid->writeRow() && added)
            refillTargets();
    });
    m_grid->onBeforeDelete([this](GridDelete &e) { beforeDelete(e); });
    m_option = new QCheckBox(u"若按开单时间统计提成，同一技师同一客人，第二次开单的钟数默认为点钟"_s, this);
    m_option->setAccessibleName(m_option->text());
    body()->addWidget(m_option);
    connect(m_option, &QCheckBox::toggled, this, [this](bool on) {
        attempt(u"保存设置出错"_s, [on] { Rules::setRepeatClocksAsRequested(on); });
    });
    setRecordCounter(m_grid);
    resize(640, 420);
    load();
    // The handler is already connected: a stored true raises toggled and writes the same value
    // back, while a stored false changes nothing and raises nothing.
    m_option->setChecked(Rules::repeatClocksAsRequested());
}

void frmEmpGongZi_PriceTC::load()
{
    try {
        m_grid->setRecordset(DBConn().queryEditable(u"select * from EmpGongZi_PriceTC where ItemName is not null"_s,
                                                    u"EmpGongZi_PriceTC"_s, u"ID"_s));
    } catch (const DbError &e) {
        errorBox(u"读取提成规则出错"_s, e.text());
    }
    refillTargets();
}

void frmEmpGongZi_PriceTC::refillTargets()
{
    // The null entry comes first so that an upgrade can be taken back. If the query below fails,
    // it is the only entry left.
    QList<GridValueItem> items{{QVariant(), u"(无升级)"_s}};
    try {
        // Member and item rows carry their rule's id in SourceID, so the null test keeps them out
        // of the targets.
        items += GridValues::fromQuery(DBConn().dialect().blanks(
            u"select ID, ItemName from EmpGongZi_PriceTC where SourceID is null and COALESCE(ItemName,'')<>'' "
            "order by ItemName"_s));
    } catch (const DbError &e) {
        errorBox(u"读取提成规则出错"_s, e.text());
    }
    m_grid->setValueItems(kTarget, items, true);
}

void frmEmpGongZi_PriceTC::beforeCellUpdate(GridCellUpdate &e)
{
    const QVariant id = m_grid->value(u"ID"_s);
    if (e.caption == kRuleName) {
        if (e.newValue.toString().trimmed().isEmpty()) {
            info(u"规则名称不可以为空"_s);
            e.cancel = true;
        }
    } else if (e.caption == kTarget) {
        // A row without an ID is not stored yet, so there is no rule that could be given a target.
        if (id.isNull()) {
            e.cancel = true;
        } else if (e.newValue.isNull() || e.newValue.toString().isEmpty()) {
            // Empty text is turned into null, and the threshold goes with the target, since a
            // threshold is accepted only beside one.
            e.newValue = QVariant();
            m_grid->setValue(kThreshold, QVariant());
        } else {
            try {
                // The targets are read anew for each check. If rule 2 already leads to rule 1,
                // giving rule 1 the target 2 would close a circle.
                switch (Rules::checkTarget(id.toInt(), e.newValue.toInt(), Rules::readTargets())) {
                case Rules::TargetCheck::Accept:
                    break;
                case Rules::TargetCheck::RefuseSilently:
                    e.cancel = true;
                    break;
                case Rules::TargetCheck::Cycle:
                    Messages::show(this, u"系统发现升级规则出现死循环,操作无效！"_s, windowTitle(), Messages::Critical);
                    e.cancel = true;
                    break;
                }
            } catch (const DbError &ex) {
                errorBox(u"读取提成规则出错"_s, ex.text());
                e.cancel = true;
            }
        }
    } else if (e.caption == kThreshold) {
        if (id.isNull() || m_grid->value(kTarget).isNull())
            e.cancel = true;
    }
}

void frmEmpGongZi_PriceTC::beforeDelete(GridDelete &e)
{
    // The grid's own delete is cancelled in every case: it would take the rule's row alone, while
    // the user is asked about the rule together with its technician group.
    e.cancel = true;
    const QVariant id = m_grid->value(u"ID"_s);
    if (id.isNull())
        return;
    try {
        if (Rules::isSomeTarget(id.toInt())) {
            info(u"请注意：该规则已被其它规则作为升级对象，请取消升级后再删除"_s);
            return;
        }
    } catch (const DbError &ex) {
        errorBox(u"删除提成规则出错"_s, ex.text());
        return;
    }
    if (!ask(u"请注意：删除该记录将会把提成规则和技师分组一起删除，是否继续？"_s))
        return;
    if (attempt(u"删除提成规则出错"_s, [&] { Rules::deleteRule(id.toInt()); }))
        load();
}

void frmEmpGongZi_PriceTC::openRates()
{
    if (m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull())
        return;
    const int id = m_grid->value(u"ID"_s).toInt();
    // The window opened next reads the rule's item rows in its constructor, so they have to be
    // seeded before it opens.
    if (!attempt(u"生成项目提成出错"_s, [id] { Rules::seedItemRates(id); }))
        return;
    Windows::open(u"frmEmpGongZi_PriceTC_List"_s, Windows::Modal, this);
}
