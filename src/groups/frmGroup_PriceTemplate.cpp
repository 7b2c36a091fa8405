/*
 * Edits price templates in two linked grids: the left one lists the templates, the right one the
 * item prices of the current template, tied to it by TemplateID. The constructor sets up columns,
 * handlers and the master link before it loads the templates. It gives no recordset to the item
 * grid, whose rows come through the link. A button in an item row opens the prices by clock count
 * for that template and item.
 */
#include "frmGroup_PriceTemplate.h"

#include "ClockPricePanel.h"

#include "core/data/Database.h"
#include "core/ui/DataGrid.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kTemplateId = u"模板编号"_s;
const QString kTemplateItem = u"项目名称"_s;
const QString kTemplateClockTable = u"Group_PriceTemplate_MultiPrice"_s;
}

frmGroup_PriceTemplate::frmGroup_PriceTemplate(QWidget *parent) : FunctionWindow(u"设置团体消费价格模板"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    m_templates = grids.at(0);
    m_items = grids.at(1);

    m_templates->setColumns({
        GridColumn(kTemplateId, u"TemplateID"_s).locked(),   // given by the database
        GridColumn(u"模板名称"_s, u"TemplateName"_s).width(160),
    });
    m_templates->setAllowAdd(true);
    m_templates->setAllowDelete(true);
    m_templates->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该模板定义？"_s); });

    m_items->setColumns({
        GridColumn(kTemplateId, u"TemplateID"_s).locked(),
        GridColumn(kTemplateItem, u"PriceID"_s)
            .valuesFrom(DBConn().dialect().blanks(u"Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' And "
                                                   "COALESCE(PriceName,'')<>'' And COALESCE(TcEnable,0)<>0 Order by PriceID"_s))
            .dropDown()
            .width(140),
        GridColumn(u"项目分组"_s, u"PriceGroup"_s),
        GridColumn(u"领队结帐价"_s, u"Guide_Price"_s),
        GridColumn(u"客人结帐价"_s, u"Guest_Price"_s),
        GridColumn(u"明细定义"_s).locked().onButton([this] { openClockPanel(); }),
        GridColumn(u"编号"_s, u"ID"_s).locked(),
    });
    m_items->setAllowAdd(true);
    m_items->setAllowDelete(true);
    // The TemplateID column is locked, so the user cannot type the key that ties an item row to
    // its template. This handler fills it from the current template once the row has an item.
    m_items->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (!m_items->text(kTemplateItem).isEmpty())
            m_items->setValue(kTemplateId, m_items->masterKey());
    });
    ClockPricePanel::followItemRows(m_items, u"Group_PriceTemplate_Price"_s, kTemplateClockTable, u"TemplateID"_s);
    MasterLink link;
    link.masterKey = u"TemplateID"_s;
    link.detailTable = u"Group_PriceTemplate_Price"_s;
    link.detailKey = u"TemplateID"_s;
    link.hasDetailsMessage = u"该模板已定义优惠项目价格，请删除优惠项目价格后再删除模板！"_s;
    m_items->setMaster(m_templates, link);

    m_clock = new ClockPricePanel(this, kTemplateClockTable, u"TemplateID"_s);
    resize(960, 520);
    attempt(u"读取价格模板出错"_s, [this] {
        m_templates->setRecordset(DBConn().queryEditable(
            u"Select * From Group_PriceTemplate Order by TemplateID"_s, u"Group_PriceTemplate"_s, u"TemplateID"_s));
    });
}

void frmGroup_PriceTemplate::openClockPanel()
{
    // Without a current item row there is no template and item to open the panel for.
    if (m_items->currentRow() < 0)
        return;
    // The item goes in twice: as its stored PriceID and as the text the grid shows for it.
    m_clock->open(m_items->value(kTemplateId), m_items->value(kTemplateItem).toString(), m_items->text(kTemplateItem));
}
