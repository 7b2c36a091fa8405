#include "checkoutreports/frmRptOrder.h"

#include "checkoutreports/CheckoutLists.h"
#include "checkoutreports/CheckoutPaymentPanel.h"
#include "checkoutreports/CheckoutPrint.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/report/ExportGrid.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"
#include "mainwindow/GridSupport.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString LinesCaption = u"结帐单明细查询"_s;
const QString LinesTitle = u"结帐单明细表"_s;
const char16_t *const GroupCaptions[5] = {u"流水号", u"手牌", u"房间", u"技师", u"项目名称"};
const char *const GroupFields[5] = {"BillCode", "HandCode", "HouseCode", "EmpCode", "PriceId"};
const QString LineTime = u"yyyy-MM-dd hh:mm:ss"_s;
}

frmRptOrder::frmRptOrder(QWidget *parent) : FunctionWindow(LinesCaption, parent)
{
    setObjectName(u"frmRptOrder"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { QueryLines(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"BillInfo"_s, u"结帐明细"_s, [this] {
        if (!cell(u"BillID"_s).toString().isEmpty())
            showCheckoutDetail(cell(u"BillID"_s).toLongLong());
    });
    addTool(u"Center_Orders"_s, u"原始开单"_s, [this] {
        if (cell(u"BillID"_s).toString().isEmpty())
            return;
        Windows::showWith(u"frmRptCenter_Order"_s, cell(u"BillID"_s).toLongLong(),
                          cell(u"OrderID"_s).toLongLong());
    });
    addTool(u"Other_Orders"_s, u"子系统单"_s, [this] { openSubmission(); });
    addTool(u"PrintReport"_s, u"打印报表"_s, [this] { printReport(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    m_printTable = CheckoutLists::addPrintTableEntry(this, u"ExportFile"_s, [this] { printTable(); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    // the query panel
    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_text[0] = rows.add(0, u"流水号"_s, new QLineEdit);
    m_house = rows.add(0, u"房间"_s, new ConditionBox(true));
    m_text[1] = rows.add(0, u"手牌"_s, new QLineEdit);
    m_text[2] = rows.add(0, u"技师"_s, new QLineEdit);
    m_text[3] = rows.add(1, u"贵宾卡"_s, new QLineEdit);
    m_pay = rows.add(1, u"付款方式"_s, new ConditionBox);
    m_user = rows.add(1, u"操作员"_s, new ConditionBox(true));
    m_depart = rows.add(1, u"项目部门"_s, new ConditionBox);
    m_item = rows.add(1, u"项目"_s, new ConditionBox);
    m_kind = rows.add(1, u"上钟类别"_s, new ConditionBox);
    // Enter in a box runs 查 询, the window's query key
    for (QLineEdit *t : m_text)
        selectAllOnFocus(t);

    // the grouping options, the payment panel's switch at the row's right end
    auto *options = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_option[i] = new QRadioButton(QString::fromUtf16(GroupCaptions[i]), this);
        options->addWidget(m_option[i]);
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] {
            m_groupIndex = i;
            QueryLines();
        });
    }
    options->addStretch(1);
    m_panel = new CheckoutPaymentPanel(this, false);
    options->addWidget(m_panel->checkBox());
    body()->addLayout(options);

    auto *row = new QHBoxLayout;
    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"分组"_s);
    m_tree->setFixedWidth(180);
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);

    m_grid->setCaption(LinesTitle);
    m_grid->view()->setAccessibleName(LinesTitle);
    m_grid->setColumns({
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"技师"_s, u"EmpCode"_s),
        GridColumn(u"项目名称"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"应收金额"_s, u"ShouldMoney"_s),
        GridColumn(u"实收金额"_s, u"RecvMoney"_s),
        GridColumn(u"计价方式"_s, u"PriceMode"_s).values(CheckoutLists::priceModeItems()),
        GridColumn(u"团体预约号"_s, u"BookingNo"_s),
        GridColumn(u"团体结帐方式"_s, u"Group_PayMode"_s).values({{1, u"领队结帐"_s}, {2, u"客人结帐"_s}}),
        GridColumn(u"团体提成"_s, u"Group_TcMoney"_s),
        GridColumn(u"上钟类别"_s, u"WorkSele"_s),
        GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"下钟时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"结帐人"_s, u"RecvUser"_s),
        GridColumn(u"结帐时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"结帐编号"_s, u"BillID"_s),
        GridColumn(u"开单编号"_s, u"OrderID"_s),
        GridColumn(u"其它开单编号"_s, u"Other_OrdersID"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->onColumnSetup([this] {
        // each list on its own: one that fails leaves the others
        // the lists offer what the lines hold too, where the catalogue no longer has it
        const Dialect &d = DBConn().dialect();
        attempt(QString(), [&] {
            m_item->addOffered(CatalogueCodes::offer(CatalogueCodes::Item, true, {CatalogueCodes::heldIn(d, u"Orders"_s, u"PriceID"_s)}),
                               u" "_s);
        });
        attempt(QString(), [&] {
            m_kind->addOffered(
                {u"TimeKind"_s, u"TimeType"_s, u"TimeName"_s, {}, {}, {CatalogueCodes::heldIn(d, u"Orders"_s, u"WorkSele"_s)}, true},
                u" "_s);
        });
        attempt(QString(), [&] {
            m_user->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true, {CatalogueCodes::heldIn(d, u"Orders"_s, u"RecvUser"_s)}),
                               u" "_s);
        });
        attempt(QString(), [this] { m_grid->setValueItems(u"上钟类别"_s, TimeKindItems()); });
        attempt(QString(), [this] { m_grid->setValueItems(u"结帐人"_s, CheckoutLists::operatorItems(u"("_s)); });
    });
    m_grid->onRowChange([this](int) { rowChanged(); });
    m_tree->setFilterTarget(m_grid, QString::fromLatin1(GroupFields[0]));
    // the tree has filtered the lines by then: the totals are those of the lines shown
    m_tree->onChosen([this](const std::optional<QVariant> &) { ShowLineTotals(); });

    setRecordCounter(m_grid, RecordCounter::Plain);
    m_guests = new QLabel(this);
    m_guests->setAccessibleName(u"客人数"_s);
    statusBar()->addWidget(m_guests, 1);
    m_panel->setCurrentBill([this] { return cell(u"BillID"_s).toLongLong(); });

    // the load's lists; the grid's column set-up fills the rest
    attempt(QString(), [this] {
        const Dialect &d = DBConn().dialect();
        m_house->addOffered({u"Houses"_s, u"HouseCode"_s, {}, d.blank(u"HouseCode"_s) + u"<>''"_s, {},
                             {CatalogueCodes::heldIn(d, u"Orders"_s, u"HouseCode"_s)}});
        // a department whose items are all gone as the lines record it
        m_depart->addOffered({u"Prices"_s, u"Depart_Name"_s, {}, u"Depart_Name IS NOT NULL"_s, {}, {CatalogueCodes::goneItemsRecorded(d)}});
        m_pay->addOffered(
            CatalogueCodes::offer(CatalogueCodes::PayMent, true, {CatalogueCodes::heldIn(d, u"Bills_Currency"_s, u"PayMentCode"_s)}));
    });
    setFitToMainWindow(true, 700, 0);
}

QVariant frmRptOrder::cell(const QString &field) const
{
    return m_grid->currentValue(field);
}

OrderLines::Filter frmRptOrder::filter() const
{
    OrderLines::Filter f;
    f.start = m_picker[0]->dateTime().toString(LineTime);
    f.end = m_picker[1]->dateTime().toString(LineTime);
    f.preset = m_preset;
    f.house = m_house->code();
    f.workSele = m_kind->code();
    f.priceId = m_item->code();
    f.recvUser = m_user->code();
    f.depart = m_depart->code();
    f.billCode = m_text[0]->text();
    f.handCode = m_text[1]->text();
    f.empCode = m_text[2]->text();
    f.cardNo = m_text[3]->text();
    f.payCode = m_pay->code();
    return f;
}

void frmRptOrder::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (!m_firstActivate)
        return;
    m_firstActivate = false;
    m_preset = property("ShowOrderSQL").value<SqlPiece>();
    for (QDateTimeEdit *p : m_picker)
        p->setEnabled(m_preset.text.isEmpty());
    m_option[0]->setChecked(true);
    m_groupIndex = 0;
    QueryLines();
}

void frmRptOrder::resizeEvent(QResizeEvent *e)
{
    FunctionWindow::resizeEvent(e);
    m_panel->placeAt(m_grid);
}

void frmRptOrder::QueryLines()
{
    m_text[0]->setFocus();
    const OrderLines::Filter f = filter();
    m_last = OrderLines::BuildOrderCondition(f);
    m_formula = m_last.formula;
    if (m_preset.text.isEmpty())
        m_grid->setCaption(f.start + u"至"_s + f.end + u"  "_s + LinesTitle);
    // no earlier figures stand under new lines
    for (const QString &footer : {u"数量"_s, u"应收金额"_s, u"实收金额"_s, u"团体提成"_s})
        m_grid->setFooter(footer, QString());
    m_guests->clear();
    const QString field = QString::fromLatin1(GroupFields[m_groupIndex]);
    m_tree->setFilterField(field);
    bool ok = attempt(u"查询时出现错误，原因："_s, [this] {
        // the columns the list, its tree and its totals show: a month of lines is read whole
        const QString columns = u"select Orders.BillCode,Orders.HandCode,Orders.HouseCode,Orders.EmpCode,Orders.PriceId,"
                                "Orders.ItemNum,Orders.ShouldMoney,Orders.RecvMoney,Orders.PriceMode,"
                                "Orders.BookingNo,Orders.Group_PayMode,Orders.Group_TcMoney,Orders.WorkSele,"
                                "Orders.WorkStartTime,Orders.WorkEndTime,Orders.RecvUser,Orders.RecvTime,Orders.BillID,"
                                "Orders.OrderID,Orders.Other_OrdersID"_s;
        const QString where = m_last.where.where();
        const QString joined = columns + u","_s + OrderLines::itemName() + OrderLines::FromJoin + where;
        // the item names looked up among the items rather than joined row by row, where the condition
        // asks nothing of the items (else the join reads them); a line whose item is gone shows its code
        Recordset rs = where.contains(u"Prices."_s, Qt::CaseInsensitive)
            ? DBConn().query(joined, m_last.where.params)
            : DBConn().queryLookingUp(columns + u" FROM Orders"_s + where, m_last.where.params,
                                      {{u"PriceName"_s, u"PriceId"_s, u"select PriceID,PriceName from Prices"_s, -1,
                                        Recordset::Unmatched::Key}},
                                      joined, m_last.where.params);
        rs.setSort(u"OrderID"_s);
        m_grid->setRecordset(rs);
    });
    if (!ok) {
        m_grid->setRecordset(Recordset::withFields({u"OrderID"_s, u"BillID"_s, u"Other_OrdersID"_s}));
        m_tree->restart(QString::fromUtf16(GroupCaptions[m_groupIndex]));
        return;
    }
    buildGroupTree();
}

void frmRptOrder::buildGroupTree()
{
    const QString caption = QString::fromUtf16(GroupCaptions[m_groupIndex]);
    m_tree->restart(caption);
    try {
        // the values of the lines read (the query's rows), item names with the items
        const int n = m_tree->addValuesOf(m_grid->recordset(), QString::fromLatin1(GroupFields[m_groupIndex]),
                                          m_groupIndex == 4 ? u"PriceName"_s : QString());
        m_tree->setRootText(u"共有"_s + caption + u':' + QString::number(n));
        ShowLineTotals();
    } catch (const DbError &) {
        // the tree stays as far as it came; the totals are not refreshed
        return;
    }
}

// the footers and the guest count of the lines shown, from the rows read
void frmRptOrder::ShowLineTotals()
{
    const Recordset &rows = m_grid->recordset();
    const QStringList footers{u"数量"_s, u"应收金额"_s, u"实收金额"_s, u"团体提成"_s};
    const QStringList fields{u"ItemNum"_s, u"ShouldMoney"_s, u"RecvMoney"_s, u"Group_TcMoney"_s};
    // a total past what money holds says so, and is told
    const auto total = [&](int i) -> std::optional<QVariant> {
        try {
            return rows.sum(fields[i]);
        } catch (const MoneyOverflow &) {
            return std::nullopt;
        }
    };
    const std::optional<QVariant> quantity = total(0);
    for (int i = 0; i < 4; ++i) {
        if (quantity && quantity->isNull()) {
            m_grid->setFooter(footers[i], QString());
            continue;
        }
        const std::optional<QVariant> sum = i ? total(i) : quantity;
        if (!sum)
            MoneyRange::tellUnshownTotal(footers[i] + u"合计"_s);
        m_grid->setFooter(footers[i], sum ? TextUtil::numberText(sum->toDouble()) : MoneyRange::unshown());
    }
    // a guest: a checkout and a tag with a line of positive quantity (a tag of blanks is none, told
    // once for each tag)
    const int qty = rows.fieldIndex(u"ItemNum"_s);
    const Recordset::ValueIds tags = rows.valueIds(rows.fieldIndex(u"HandCode"_s));
    std::vector<char> blank(tags.firstRow.size());
    for (size_t t = 0; t < blank.size(); ++t) {
        const QString tag = rows.valueAt(tags.firstRow[t], rows.fieldIndex(u"HandCode"_s)).toString();
        blank[t] = std::all_of(tag.begin(), tag.end(), [](QChar c) { return c == u' '; });
    }
    const int guests = rows.distinctCount({u"BillID"_s, u"HandCode"_s}, [&](int r) {
        return !blank[size_t(tags.ofRow[size_t(r)])] && rows.valueAt(r, qty).toDouble() > 0;
    });
    // counted by hand tag, not the guests the cashier typed into the checkout (Bills.Cliens): it says so
    m_guests->setText(u"共有客人 "_s + QString::number(guests) + u" 位(按手牌计)"_s);
}

void frmRptOrder::rowChanged()
{
    const bool rows = m_grid->rowCount() > 0;
    setToolEnabled(u"PrintReport"_s, rows);
    m_printTable->setEnabled(rows);
    setToolEnabled(u"Other_Orders"_s, cell(u"Other_OrdersID"_s).toLongLong() != 0);
    m_panel->FillPaymentPanel(cell(u"BillID"_s).toLongLong());
}

void frmRptOrder::openSubmission()
{
    if (cell(u"BillID"_s).toString().isEmpty() || cell(u"Other_OrdersID"_s).toLongLong() == 0)
        return;
    QString sendType, sendBillId;
    attempt(u"查询时出现错误，原因："_s, [&] {
        Recordset rs = DBConn().query(u"Select SendType,SendBillID From Other_Orders Where ID=?"_s,
                                      {cell(u"Other_OrdersID"_s).toLongLong()});
        if (rs.isEmpty())
            return;
        rs.moveFirst();
        sendType = rs.text(u"SendType"_s);
        sendBillId = rs.text(u"SendBillID"_s);
    });
    if (!sendType.isEmpty() && !sendBillId.isEmpty())
        Windows::showWith(u"frmQuery_OtherOrders_List"_s, sendBillId, sendType);
}

void frmRptOrder::printReport()
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"OrdersList.rpt"_s));
    r.setSelectionFormula(m_formula);
    r.setExtraCondition(m_last.printExtra);
    ::printReport(this, r, ReportText::NotFoundCannotPrint, ReportText::PrintingError);
}

void frmRptOrder::printTable()
{
    GridPrintPreview(this, m_grid->view(), CheckoutGridPrint(m_grid->caption(), 1));
}
