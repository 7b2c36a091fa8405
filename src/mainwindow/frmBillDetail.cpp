/*
 * Fills a fixed-size dialog with the order lines, totals and text of one checkout. The constructor
 * builds the widgets and then calls load(), which takes the BillId from the global FormParam, so
 * that value must be set before the dialog is created. load() joins the item names to the lines,
 * puts three sums in the grid footers and keeps the built text in m_text, from which the text box
 * is filled. The button passes on to the original service orders through the same globals.
 */
#include "frmBillDetail.h"

#include "BillDetail.h"
#include "core/ui/DataGrid.h"
#include "GridSupport.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmBillDetail::frmBillDetail(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(u"结帐情况明细"_s);
    setObjectName(u"frmBillDetail"_s);
    auto *lay = new QGridLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"tdbgrdItem"_s);
    m_grid->setColumns({
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"技师"_s, u"EmpCode"_s),
        GridColumn(u"项目名称"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"应收金额"_s, u"ShouldMoney"_s),
        GridColumn(u"实收金额"_s, u"RecvMoney"_s),
        GridColumn(u"团体预约号"_s, u"BookingNo"_s),
        GridColumn(u"团体结帐方式"_s, u"Group_PayMode"_s),
        GridColumn(u"团体提成"_s, u"Group_TcMoney"_s),
        GridColumn(u"上钟类别"_s, u"WorkSele"_s),
        GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"下钟时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"结帐人"_s, u"RecvUser"_s),
        GridColumn(u"结帐时间"_s, u"RecvTime"_s).dateTime(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->setCaption(u"结帐单明细表"_s);
    m_grid->onColumnSetup([this] { m_grid->setValueItems(u"上钟类别"_s, TimeKindItems()); });

    m_label1 = new QLabel(u"结帐信息"_s, this);
    m_label1->setObjectName(u"Label1"_s);
    m_label1->setStyleSheet(u"color: rgb(128,0,0);"_s);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(u"TxtPayRemark"_s);
    m_remark->setReadOnly(true);
    m_remark->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_remark->setAccessibleName(m_label1->text());
    QFont f(u"宋体"_s);
    f.setPointSizeF(9.75);
    m_remark->setFont(f);
    QPalette pal = m_remark->palette();
    pal.setColor(QPalette::Text, QColor(128, 0, 0));
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    m_remark->setPalette(pal);
    m_label1->setBuddy(m_remark);

    m_orders = new QPushButton(u"查询原始开单记录"_s, this);
    m_orders->setObjectName(u"Command1"_s);
    connect(m_orders, &QPushButton::clicked, this, [this] {
        // An empty FormParam2 makes frmRptCenter_Order show the whole checkout and hide its tick
        // box. FormParam is not set here, so it must still hold this BillId at the click.
        g().FormParam2 = QString();
        Windows::open(u"frmRptCenter_Order"_s, Windows::Modal, this);
    });

    lay->addWidget(m_grid, 0, 0, 2, 1);
    lay->addWidget(m_label1, 0, 1);
    lay->addWidget(m_remark, 1, 1);
    lay->addWidget(m_orders, 2, 0, Qt::AlignRight);
    // At 15 twips to the pixel, 8805 / 15 = 587 and 5355 / 15 = 357.
    lay->setColumnStretch(0, 587);   // 8805 : 5355 twips
    lay->setColumnStretch(1, 357);
    setFixedSize(952, 601);          // 14280 x 9015 twips
    // Closing deletes the dialog, so it must be created with new and no pointer to it may be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Runs last because it writes into the grid, label and text box made above.
    load();
}

QString frmBillDetail::heading() const
{
    return m_label1->text();
}

void frmBillDetail::load()
{
    // One copy of the id serves both queries and the text, so all three describe the same
    // checkout.
    const QVariant billId = g().FormParam;
    // Cleared here and assigned as the last step of the attempt, so m_text is either empty or
    // complete.
    m_text.clear();
    ::attempt(this, u"读取结帐信息时出错，原因："_s, [&] {
        // lines whose item is no longer in Prices stay, shown by their item code
        Recordset rows = DBConn().query(
            u"select Orders.*,"_s + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
                + u" as PriceName FROM Orders"_s + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
                + u" where Orders.BillId=? order by OrderId"_s,
            {billId});
        m_grid->setRecordset(rows);
        // Without order lines there is no BillCode to show, and the general captions from the
        // constructor stay.
        if (!rows.isEmpty()) {
            // The cursor is moved on a clone, not on the recordset just given to the grid.
            Recordset first = rows.clone();
            first.moveFirst();
            const QString code = first.text(u"BillCode"_s);
            m_label1->setText(u"结帐流水号（"_s + code + u"）的结帐信息"_s);
            m_grid->setCaption(u"结帐流水号（"_s + code + u"）的结帐单明细表"_s);
        }
        // An aggregate without GROUP BY returns one row even when no order matches; its sums are
        // then NULL and count as 0 in the footers.
        Recordset sums = DBConn().query(
            u"select Sum(ItemNum),Sum(ShouldMoney),Sum(RecvMoney) FROM Orders where BillId=?"_s, {billId});
        sums.moveFirst();
        // The captions stand in the order of the Sum columns: index 0 is ItemNum under 数量. Change
        // both together.
        const char16_t *footers[] = {u"数量", u"应收金额", u"实收金额"};
        for (int i = 0; i < 3; ++i)
            m_grid->setFooter(QString::fromUtf16(footers[i]), TextUtil::numberText(sums.value(i).toDouble()));
        m_text = BuildBillDetailText(billId);
    });
    // replace() alters a string in place, so it works on a copy and payRemark() keeps the CRLF
    // ends.
    QString shown = m_text;
    m_remark->setPlainText(shown.replace(u"\r\n"_s, u"\n"_s));
}
