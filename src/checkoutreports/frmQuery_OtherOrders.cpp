/*
 * Lists the rows of Other_Orders with a receive state worked out from two of their columns, and
 * leads on to a submission's lines or to the checkout that paid it. The constructor builds tools,
 * filters and grid; the first show runs QuerySubmissions, which reads the filters afresh on each
 * call. The state exists in two SQL forms, a number for the grid and a name for the filter, which
 * have to agree with states().
 */
#include "checkoutreports/frmQuery_OtherOrders.h"

#include "checkoutreports/CheckoutLists.h"
#include "checkoutreports/CheckoutPrint.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/QueryRows.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString SubmissionsCaption = u"查询其它子系统结帐提交记录"_s;
// the receive state as its value, and as its name for the state condition
const QString StateValue = u"case when (RecvOrderID is null and RecvBillID is null) then 3"
                           " when (RecvOrderID is not null and RecvBillID is null) then 2"
                           " when RecvBillID is not null then 1 end"_s;
// Has to keep the same branches as StateValue. With RecvOrderID set and RecvBillID null the state
// is 2, 锁定; once RecvBillID is set it is 1, 已收款, whatever RecvOrderID holds.
const QString StateName = u"case when (RecvOrderID is null and RecvBillID is null) then '未收款'"
                          " when (RecvOrderID is not null and RecvBillID is null) then '锁定'"
                          " when RecvBillID is not null then '已收款' end"_s;
}

QList<GridValueItem> frmQuery_OtherOrders::states()
{
    // The numbers are those StateValue yields and the texts those StateName yields. The grid
    // translates BLSY through this list and the state filter offers its texts, so a change here
    // must be made in both expressions.
    return {{1, u"已收款"_s}, {2, u"锁定"_s}, {3, u"未收款"_s}};
}

frmQuery_OtherOrders::frmQuery_OtherOrders(QWidget *parent) : FunctionWindow(SubmissionsCaption, parent)
{
    setObjectName(u"frmQuery_OtherOrders"_s);
    addTool(u"Query"_s, u"  查  询  "_s, [this] { QuerySubmissions(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"QueryList"_s, u"查看明细"_s, [this] {
        // The detail window finds its lines by SendType and SendBillID together, so both are
        // handed over. A row without a SendBillID opens nothing.
        if (!cell(u"SendBillID"_s).toString().isEmpty())
            Windows::showWith(u"frmQuery_OtherOrders_List"_s, qint64(TextUtil::leadingNumber(cell(u"SendBillID"_s).toString())),
                              cell(u"SendType"_s).toString());
    });
    addTool(u"PayInfo"_s, u"结帐明细"_s, [this] {
        if (!cell(u"RecvBillID"_s).toString().isEmpty())
            showCheckoutDetail(cell(u"RecvBillID"_s).toLongLong());
    });
    addTool(u"Print"_s, u"打  印"_s,
            [this] { GridPrintPreview(this, m_grid->view(), CheckoutGridPrint(windowTitle(), 2)); });
    addTool(u"Quit"_s, u"退   出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    rows.panel()->setAccessibleName(u"查找条件"_s);
    const QString checks[2] = {u"发送日期"_s, u"收款日期"_s};
    for (int k = 0; k < 2; ++k) {
        m_check[k] = new QCheckBox(checks[k]);
        rows.addWidget(k, m_check[k]);
        for (int i = 0; i < 2; ++i) {
            // The pickers lie in pairs, start before end: k = 0 fills 0 and 1 for the sending
            // period, k = 1 fills 2 and 3 for the receipt period. The reference lets the new box
            // be stored straight in its slot.
            QDateTimeEdit *&p = m_picker[2 * k + i];
            p = new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat));
            if (i == 0) {   // the check box is its label
                p->setAccessibleName(checks[k]);
                rows.addWidget(k, p);
            } else {
                rows.add(k, u"至"_s, p);
            }
        }
        connect(m_check[k], &QCheckBox::toggled, this, [this, k](bool on) {
            m_picker[2 * k]->setEnabled(on);
            m_picker[2 * k + 1]->setEnabled(on);
        });
        m_check[k]->setChecked(k == 0);
        // Set explicitly because toggled is emitted only on a change: the second check box is
        // already unchecked, so setChecked(false) would leave its pickers enabled.
        m_picker[2 * k]->setEnabled(k == 0);
        m_picker[2 * k + 1]->setEnabled(k == 0);
    }
    m_type = rows.add(0, u"子系统"_s, new ConditionBox);
    m_state = rows.add(1, u"收款状态"_s, new ConditionBox);
    m_receiver = rows.add(1, u"收款人"_s, new ConditionBox);
    m_receiver->clear();   // filled when the grid sets up its columns
    for (const GridValueItem &s : states())
        m_state->addItem(s.text, s.text);

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"提交记录"_s);
    m_grid->setColumns({
        GridColumn(u"子系统"_s, u"SendType"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"金额"_s, u"RecvMoney"_s),
        GridColumn(u"开单流水号"_s, u"SendBillCode"_s),
        GridColumn(u"提交人"_s, u"SendUser"_s),
        GridColumn(u"提交时间"_s, u"SendTime"_s).dateTime(),
        GridColumn(u"收款流水号"_s, u"RecvBillCode"_s),
        GridColumn(u"收款人"_s, u"RecvUser"_s),
        GridColumn(u"收款时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"状态"_s, u"BLSY"_s).values(states()),
        GridColumn(u"备注"_s, u"BG"_s),
        GridColumn(u"SendBillID"_s, u"SendBillID"_s).hidden(),
        GridColumn(u"RecvBillID"_s, u"RecvBillID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->view()->verticalHeader()->setVisible(true);
    m_grid->view()->setAlternatingRowColors(true);
    m_grid->onColumnSetup([this] {
        // Emptied first, so that a repeated column setup does not add the operators twice. This
        // and the two index resets stand outside the attempt and also happen when the lists cannot
        // be read.
        m_receiver->clearToAll();
        attempt(u"查询时出现错误，原因："_s, [this] {
            m_receiver->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                         {CatalogueCodes::heldIn(DBConn().dialect(), u"Other_Orders"_s, u"RecvUser"_s)}),
                                   u"  "_s);
            m_grid->setValueItems(u"收款人"_s, CheckoutLists::operatorItems(u" ("_s));
        });
        m_receiver->setCurrentIndex(0);
        m_state->setCurrentIndex(0);
    });
    m_grid->onCellStyle([this](int row, int column, GridStyle &style) {
        if (column != m_grid->columnIndex(u"状态"_s))
            return;
        // Compares the displayed text, not the number in BLSY, so these names must match states().
        // Unpaid rows keep the grid's own background.
        const QString state = m_grid->textAt(row, u"状态"_s);
        if (state == u"已收款"_s)
            style.background = QColor(189, 216, 184);
        else if (state == u"锁定"_s)
            style.background = QColor(255, 159, 159);
    });
    // Keeps the checkout tool enabled only while the current row has a RecvBillID, in line with
    // the check in the tool's own action.
    m_grid->onRowChange([this](int) { setToolEnabled(u"PayInfo"_s, !cell(u"RecvBillID"_s).toString().isEmpty()); });
    setRecordCounter(m_grid, RecordCounter::Plain);

    attempt(u"查询时出现错误，原因："_s, [this] {
        // The choices come from the submissions themselves, so a sub-program appears once it has
        // sent something. COALESCE drops null together with empty types.
        m_type->addRows(u"Select Distinct SendType From Other_Orders Where COALESCE(SendType,'')<>'' Order By SendType"_s);
    });
    setFitToMainWindow(true, 700, 25);
}

QVariant frmQuery_OtherOrders::cell(const QString &field) const
{
    return m_grid->currentValue(field);
}

void frmQuery_OtherOrders::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    // A window can receive further show events, and only the first may start the query. The flag
    // is cleared beforehand, so a show event during the query cannot start another.
    if (m_firstActivate) {
        m_firstActivate = false;
        QuerySubmissions();
    }
}

// Joins the conditions of the ticked periods and chosen lists; with nothing ticked or chosen no
// condition is added. The sum in the footer is taken from the rows just read, not from a second
// query.
void frmQuery_OtherOrders::QuerySubmissions()
{
    const QString format = u"yyyy-MM-dd hh:mm:ss"_s;
    QueryCondition c;
    if (m_check[0]->isChecked())
        c.add(u"SendTime>=? and SendTime<=?"_s,
              {m_picker[0]->dateTime().toString(format), m_picker[1]->dateTime().toString(format)});
    // Also leaves out submissions whose RecvTime is null, as a comparison with null is not true in
    // SQL.
    if (m_check[1]->isChecked())
        c.add(u"RecvTime>=? and RecvTime<=?"_s,
              {m_picker[2]->dateTime().toString(format), m_picker[3]->dateTime().toString(format)});
    // The whole expression is repeated here because a WHERE clause cannot refer to the alias BLSY
    // of the select list.
    if (m_state->isChosen())
        c.add(StateName + u"=?"_s, {m_state->code()});
    if (m_receiver->isChosen())
        c.add(u"RecvUser=?"_s, {m_receiver->code()});
    if (m_type->isChosen())
        c.add(u"SendType=?"_s, {m_type->code()});
    attempt(u"查询时出现错误，原因："_s, [this, &c] {
        Recordset rs = DBConn().query(u"Select *,"_s + StateValue + u" as BLSY from Other_Orders"_s + c.where()
                                          + u" Order By SendTime"_s,
                                      c.params);
        const QVariant sum = rs.sum(u"RecvMoney"_s);
        m_grid->setRecordset(rs);
        m_grid->setFooter(u"金额"_s, sum.isNull() ? u"0"_s : TextUtil::numberText(sum.toDouble()));
    });
}
