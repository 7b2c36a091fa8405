/*
 * Sets up two linked grids, coupon types on the left and the item rows of a type on the right. The
 * type grid is handled here: edits fill empty cells with defaults, and a delete passes a use check
 * and a question first. The detail grid is left to FreeItemRows, which is told the table, the
 * columns and the linking fields and also supplies the picker. The types are loaded last, once
 * both grids and their handlers are ready.
 */
#include "frmCoupon_Type.h"

#include "CouponStore.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "packages/FreeItemRows.h"

using namespace Qt::StringLiterals;

frmCoupon_Type::frmCoupon_Type() : FunctionWindow(u"优惠券类型设置"_s)
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    m_types = grids.at(0);
    m_details = grids.at(1);

    m_types->setCaption(u"优惠券类型设置"_s);
    m_types->setColumns({
        GridColumn("TypeID", "TypeID").hidden().locked(),
        GridColumn("编号", "TypeCode"),
        GridColumn("名称", "TypeName"),
        GridColumn("面值", "ValueMoney"),
        GridColumn("售价", "SellPrice"),
        GridColumn("有效月数", "ValidMonth"),
        GridColumn("有效期标准", "ValidType").values({{0, u"以发行时间为准"_s}, {1, u"以出售时间为准"_s}}).dropDown(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
    });
    m_types->setAllowAdd(true);
    m_types->setAllowDelete(true);
    m_types->setAutoStamp(true);
    m_types->onBeforeCellUpdate([this](GridCellUpdate &e) { fillDefaults(e); });
    m_types->onBeforeDelete([this](GridDelete &e) { beforeDeleteType(e); });

    m_details->setCaption(u"项目明细定义"_s);
    m_details->setColumns({
        GridColumn("项目列表", "PriceList").locked().button(),
        GridColumn("数量", "ItemNum"),
        GridColumn("适用房间类型", "HouseTypeList").locked().button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("CouponType", "CouponType").hidden().locked(),
    });
    FreeItemRows::Config config;
    config.table = u"CouponTypes_PriceList"_s;
    config.itemsColumn = u"项目列表"_s;
    config.roomsColumn = u"适用房间类型"_s;
    config.guardField = u"ID"_s;
    // A detail row belongs to the type whose TypeID equals the row's CouponType.
    config.masterKey = u"TypeID"_s;
    config.linkField = u"CouponType"_s;
    m_rows = new FreeItemRows(this, m_details, m_types, config);
    // A quantity left null becomes 1; a typed 0 is not null and stays.
    m_rows->onCompleteRow([this] {
        if (m_details->value(u"数量"_s).isNull())
            m_details->setValue(u"数量"_s, 1);
    });
    setRecordCounter(m_types, RecordCounter::Plain);

    attempt(u"读取优惠券类型时出错："_s, [&] {
        m_types->setRecordset(DBConn().queryEditable(u"Select * From CouponTypes Order By TypeCode"_s,
                                                     u"CouponTypes"_s, u"TypeID"_s));
    });
}

PickListPanel *frmCoupon_Type::picker() const { return m_rows->panel(); }

// A new type with nothing but a name gets 12 months, value 0, price 0 and validity standard 0,
// which counts from the time of issue. The test is for empty text, so a typed 0 for the months is
// kept and not turned into 12.
void frmCoupon_Type::fillDefaults(GridCellUpdate &)
{
    // an empty cell takes its default, the cell being edited included
    const QList<QPair<QString, QVariant>> defaults = {
        {u"有效月数"_s, 12}, {u"面值"_s, 0}, {u"售价"_s, 0}, {u"有效期标准"_s, 0}};
    for (const auto &[caption, value] : defaults)
        if (m_types->value(caption).toString().isEmpty())
            m_types->setValue(caption, value);
}

void frmCoupon_Type::beforeDeleteType(GridDelete &e)
{
    const QVariant typeId = m_types->value(u"TypeID"_s);
    bool used = false;
    // A row without a TypeID has nothing to look up and goes straight to the question. If the
    // lookup fails, the delete is cancelled, because it is then unknown whether coupons of this
    // type exist.
    if (!typeId.isNull()
        && !attempt(u"检查优惠券类型出错"_s, [&] { used = CouponStore::typeInUse(typeId.toInt()); })) {
        e.cancel = true;
        return;
    }
    if (used) {
        info(u"该类型已发行优惠券，不可以删除"_s);
        e.cancel = true;
        return;
    }
    if (!ask(u"是否确认删除此类型？"_s)) {
        e.cancel = true;
        return;
    }
    // Repeats the use check later, as a coupon may be issued while the question is open. The id is
    // copied into the callback, so it does not depend on the grid's current row; an empty result
    // means no objection.
    if (!typeId.isNull())
        e.recheck = [id = typeId.toInt()] {
            return CouponStore::typeInUse(id) ? u"该类型已发行优惠券，不可以删除"_s : QString();
        };
}
