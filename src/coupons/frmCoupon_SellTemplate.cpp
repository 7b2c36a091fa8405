/*
 * Runs the editable grid of coupon sale templates. The types column is bound to the row's ID, and
 * rebuildTypeTexts() supplies the text shown for that ID from the row's CouponTypeList. A cell
 * edit first fills empty amounts and stamps the row, then writeNewRow() saves the row if it is not
 * saved yet. The picker is filled from the coupon types when it is opened, and confirming it
 * rebuilds the texts.
 */
#include "frmCoupon_SellTemplate.h"

#include "CouponStore.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/PickListPanel.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {
// The column definition, setValueItems() and the picker all find the column by this caption, so it
// must be the same text in all three.
const QString kTypesColumn = u"适用优惠券类型"_s;
}

frmCoupon_SellTemplate::frmCoupon_SellTemplate() : FunctionWindow(u"定义优惠券出售模板"_s)
{
    toolBar()->hide();
    m_grid = addGrid();
    body()->setContentsMargins(twipsToPixels(20), twipsToPixels(20), twipsToPixels(20), twipsToPixels(20));
    m_grid->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("编号", "Tno"),
        GridColumn("模板名称", "TemplateName"),
        GridColumn(kTypesColumn, "ID").locked().onButton([this] { openPicker(); }),
        GridColumn("售价", "SellMoney"),
        GridColumn("出售张数", "SellCount"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked(),
        GridColumn("CouponTypeList", "CouponTypeList").hidden().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setButtonsNeedSavedRow(true);
    // Editing just the name of a new row therefore also sets its price and its count to 0.
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) {
        // the cell being edited included
        for (const QString &caption : {u"售价"_s, u"出售张数"_s})
            if (m_grid->value(caption).toString().isEmpty())
                m_grid->setValue(caption, 0);
        // stamped before a new row is written at once
        m_grid->operatorStamp();
    });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { writeNewRow(); });
    m_grid->onColumnSetup([this] { rebuildTypeTexts(); }, DataGrid::SetupRuns::EveryLoad);

    m_picker = new PickListPanel(this, u"确 认"_s, u"取 消"_s);
    m_picker->addList(QString(), u'/', false, u"CouponTypeList"_s);
    // The column shows the prepared texts and not the list field itself, so a new choice needs a
    // rebuild to become visible.
    m_picker->onConfirmed([this] { rebuildTypeTexts(); });

    // Loaded last, so that columns, handlers and picker are in place when the first rows arrive.
    attempt(u"读取优惠券出售模板时出错："_s, [&] {
        m_grid->setRecordset(DBConn().queryEditable(u"Select * From Coupon_SellTemplate Order By Tno"_s,
                                                    u"Coupon_SellTemplate"_s, u"ID"_s));
    });
}

void frmCoupon_SellTemplate::writeNewRow()
{
    // a row the grid has just added is written at once, so that its types can be picked
    if (m_grid->rowSaved())
        return;
    const int row = m_grid->currentRow();
    try {
        m_grid->recordset().updateAt(row);
        m_grid->model()->refreshRow(row);
    } catch (const DbError &) {
        // a refused row stays edited and is written (and its error shown) when it is left
        return;
    }
    rebuildTypeTexts();
}

void frmCoupon_SellTemplate::rebuildTypeTexts()
{
    attempt(u"读取优惠券类型出错"_s, [&] {
        QHash<int, QString> names;   // one query per type of this build
        // Asked twice for id 3, this calls typeName(3) once. The cache ends with this rebuild, so
        // a renamed type shows its new name at the next one.
        auto nameOf = [&](int id) {
            auto it = names.constFind(id);
            if (it == names.constEnd())
                it = names.insert(id, CouponStore::typeName(id));
            return *it;
        };
        QList<GridValueItem> items;
        for (int r = 0, n = m_grid->rowCount(); r < n; ++r)
            items.append({m_grid->valueAt(r, u"ID"_s),
                          CouponStore::typeListText(m_grid->valueAt(r, u"CouponTypeList"_s).toString(), nameOf)});
        // Being the last step, this is not reached when a lookup throws, and the earlier texts
        // stay in place.
        m_grid->setValueItems(kTypesColumn, items, true);
    });
}

void frmCoupon_SellTemplate::openPicker()
{
    QList<GridValueItem> types;
    // Read anew at each opening, so types added meanwhile are offered; after a failed read the
    // picker stays closed.
    if (!attempt(u"读取优惠券类型出错"_s, [&] {
            Recordset rs = DBConn().query(u"Select TypeID,TypeName From CouponTypes Order By TypeCode"_s);
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                types.append({rs.value(u"TypeID"_s).toString(), rs.value(u"TypeName"_s).toString()});
        }))
        return;
    if (types.isEmpty()) {
        info(u"没有设置优惠券类型"_s);
        return;
    }
    m_picker->fill(0, types);
    m_picker->open(m_grid, kTypesColumn, PickListPanel::Centred);
}
