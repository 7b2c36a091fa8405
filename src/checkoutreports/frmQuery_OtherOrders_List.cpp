/*
 * Shows the stored lines of one submission in a read-only grid. The constructor does all the work:
 * it sets up the tools and columns, takes the submission's key from the global form parameters and
 * loads the lines once. There is no later refresh, so another submission needs a new window.
 */
#include "checkoutreports/frmQuery_OtherOrders_List.h"

#include "checkoutreports/CheckoutPrint.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString SubmissionLinesTitle = u" 子系统开单明细记录"_s;
}

frmQuery_OtherOrders_List::frmQuery_OtherOrders_List(QWidget *parent) : FunctionWindow(SubmissionLinesTitle, parent)
{
    setObjectName(u"frmQuery_OtherOrders_List"_s);
    addTool(u"Print"_s, u"   打    印   "_s,
            [this] { GridPrintPreview(this, m_grid->view(), CheckoutGridPrint(windowTitle(), 2)); });
    addTool(u"Quit"_s, u"   退    出   "_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setObjectName(u"TDBGrid1"_s);
    m_grid->view()->setAccessibleName(u"子系统开单明细"_s);
    m_grid->setColumns({
        GridColumn(u"SendBillID"_s, u"SendBillID"_s).hidden(),
        GridColumn(u"流水号"_s, u"SendBillCode"_s),
        GridColumn(u"项目名称"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"应收金额"_s, u"ShouldMoney"_s),
        GridColumn(u"实收金额"_s, u"RecvMoney"_s),
        GridColumn(u"提交金额"_s, u"SendPayMoney"_s),
        GridColumn(u"备注"_s, u"BG"_s),
    });
    m_grid->setReadOnly();
    m_grid->view()->verticalHeader()->setVisible(true);
    m_grid->view()->setAlternatingRowColors(true);
    statusBar()->hide();
    setDesignSize(10000, 6000);

    // Both parameters have to be set before the window is constructed; later changes to them do
    // not affect it.
    const qint64 sendBillId = qint64(TextUtil::leadingNumber(g().FormParam.toString()));
    const QString sendType = g().FormParam2.toString();
    attempt(u"查询时出现错误，原因："_s, [&] {
        // SendType is part of the key: the same SendBillID under another SendType is a different
        // submission.
        m_grid->setRecordset(DBConn().query(u"select * from Other_Orders_List where SendType=? and SendBillID=?"_s,
                                            {sendType, sendBillId}));
    });
}
