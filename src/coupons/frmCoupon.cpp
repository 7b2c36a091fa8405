/*
 * The coupon register: a filter panel over a read-only grid, with tools to issue, delete and
 * print. The filter boxes are the only source of the listing, so each reload reads them afresh,
 * whether it comes from the query button, the Enter key, a closed issue window or a deletion.
 * CouponStore builds the condition and decides whether a coupon may go; this window asks, reports
 * and reloads.
 */
#include "frmCoupon.h"

#include "CouponStore.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QString kTypesSql = u"select TypeID,TypeName from CouponTypes Order by TypeCode"_s;
}

// The filter boxes and the grid have to exist before LoadCouponList runs at the end, since it
// reads the former and fills the latter.
frmCoupon::frmCoupon(QWidget *parent) : FunctionWindow(u"登记发行优惠券"_s, parent)
{
    setObjectName(u"frmCoupon"_s);
    addTool(u"NewCoupon"_s, u"发 行"_s, [this] {
        // The modal open returns only after the issue window has closed, so the reload finds the
        // coupons just written. It gives no reply, hence the reload happens whatever was done
        // there.
        Windows::open(u"frmCoupon_Add"_s, Windows::Modal, this);
        LoadCouponList();
    });
    addTool(u"Cancel"_s, u"作 废"_s);
    addTool(u"RCancel"_s, u"撤消作废"_s);
    addTool(u"Remove"_s, u"删 除"_s, [this] { removeCoupon(); });
    addTool(u"print"_s, u"打 印"_s, [this] { print(); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    m_type = addQueryField(u"类型"_s, new ConditionBox);
    m_number = addQueryField(u"号码"_s, new QLineEdit);
    m_name = addQueryField(u"客户名称"_s, new QLineEdit);
    m_tel = addQueryField(u"联系电话"_s, new QLineEdit);
    m_state = addQueryField(u"状态"_s, new QComboBox);
    m_state->addItems(CouponStore::stateNames());
    m_query = new QPushButton(u"查询"_s, queryPanel());
    m_query->setAccessibleName(u"查询"_s);
    addQueryGroup({m_query});
    connect(m_query, &QPushButton::clicked, this, [this] { LoadCouponList(); });
    for (QLineEdit *box : {m_number, m_name, m_tel}) {
        selectAllOnFocus(box);
        // the query is a button of the filter panel, not a toolbar key
        connect(box, &QLineEdit::returnPressed, this, [this] { LoadCouponList(); });
    }

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn("Id", "ID").hidden(),
        GridColumn("号码", "CouponNo"),
        GridColumn("类型", "CouponType").valuesFrom(kTypesSql),
        GridColumn("有效开始日期", "StartDate").date(),
        GridColumn("有效结束日期", "EndDate").date(),
        GridColumn("客户名称", "GuestName"),
        GridColumn("联系电话", "GuestTel"),
        GridColumn("出售人", "SellUser"),
        GridColumn("出售时间", "SellTime"),
        GridColumn("回收人", "RecvUser"),
        GridColumn("回收时间", "RecvTime"),
        GridColumn("作废人", "CancelUser"),
        GridColumn("作废时间", "CancelTime"),
        GridColumn("发行人", "UserCode"),
        GridColumn("发行时间", "ModiTime"),
    });
    m_grid->setReadOnly();
    setToolNeedsRow(u"Remove"_s, m_grid);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow(false, 700, 25);

    attempt(u"读取优惠券类型出错"_s, [this] { m_type->addRows(kTypesSql); });
    LoadCouponList();
}

void frmCoupon::LoadCouponList()
{
    CouponStore::ListFilter f;
    // A code that is no number converts to 0, which listCondition takes as every type.
    f.typeId = m_type->code().toInt();
    f.couponNo = m_number->text();
    f.guestName = m_name->text();
    f.guestTel = m_tel->text();
    f.state = m_state->currentText();
    const QueryCondition c = CouponStore::listCondition(f);
    attempt(u"读取优惠券出错"_s, [&] {
        // The placeholders in the where text and the values in c.params were added pairwise and
        // must stay in that order. Type 3 with number 0012 binds 3, then 0012.
        m_grid->setRecordset(DBConn().query(u"select * From Coupons"_s + c.where() + u" Order By CouponNo"_s, c.params));
    });
}

void frmCoupon::removeCoupon()
{
    const QVariant id = m_grid->currentValue(u"Id"_s);
    // Without a current row the id is null and nothing is asked.
    if (id.isNull() || !ask(u"是否要删除该记录"_s, true))
        return;
    CouponStore::Removal r = CouponStore::Removal::Missing;
    // A failed delete ends here, so the starting value of r is never taken for an answer.
    if (!attempt(u"删除优惠券出错"_s, [&] { r = CouponStore::removeUnsold(id.toInt()); }))
        return;
    switch (r) {
    case CouponStore::Removal::Sold:
        info(u"该优惠券已出售，不可以删除"_s);
        return;
    case CouponStore::Removal::Used:
        info(u"该优惠券已使用，不可以删除"_s);
        return;
    case CouponStore::Removal::Missing:
        return;
    case CouponStore::Removal::Removed:
        // Only a real deletion changes the listing, so the refusals above leave the grid and its
        // current row alone.
        LoadCouponList();
        return;
    }
}

void frmCoupon::print()
{
    GridPrintSettings s;
    s.header = windowTitle();
    // The preview takes the grid's view, so it works from the rows last loaded and not from
    // filters typed since.
    GridPrintPreview(this, m_grid->view(), s);
}
