/*
 * Shows tips of a period in a grid with totals, for whichever tips table the Setup names. The
 * constructor builds the boxes and columns from the Setup, BuildTipCondition turns the boxes into
 * a bound condition and a title, and QueryTips runs that condition once for the rows and once for
 * the sums. Deriving windows add the tools that call QueryTips, openCheckout and previewGrid.
 */
#include "checkoutreports/TipsQueryWindow.h"

#include "checkoutreports/CheckoutPrint.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

TipsQueryWindow::TipsQueryWindow(const Setup &setup, QWidget *parent) : FunctionWindow(setup.caption, parent), m_setup(setup)
{
    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"结帐时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    // Without a technician m_emp and m_remark stay null, so code that uses either has to test it
    // first.
    if (setup.technician) {
        m_emp = rows.add(0, u"技师号"_s, new QLineEdit);
        selectAllOnFocus(m_emp);
    }
    m_cashier = rows.add(setup.technician ? 0 : 1, u"收银员"_s, new ConditionBox);
    if (setup.technician) {
        m_remark = rows.add(1, u"备注"_s, new QLineEdit);
        selectAllOnFocus(m_remark);
    }
    m_pay = rows.add(1, u"付款方式"_s, new ConditionBox);
    m_currency = rows.add(1, u"币种"_s, new ConditionBox);

    m_grid = addGrid();
    if (!setup.gridCaption.isEmpty())
        m_grid->setCaption(setup.gridCaption);
    m_grid->view()->setAccessibleName(setup.gridCaption.isEmpty() ? setup.caption : setup.gridCaption);
    // The captions given here are also the keys by which setValueItems and setFooter find a
    // column, so a renamed caption must change in those calls too.
    QList<GridColumn> columns{GridColumn(u"结帐流水号"_s, u"BillCode"_s)};
    if (setup.technician)
        columns << GridColumn(u"技师号"_s, u"EmpCode"_s);
    columns << GridColumn(u"付款方式"_s, u"PayMentCode"_s) << GridColumn(u"币种"_s, u"CurrencyID"_s)
            << GridColumn(u"收款金额"_s, u"XiaoFei"_s) << GridColumn(u"兑换本位币金额"_s, u"Exchange_Money"_s)
            << GridColumn(u"收款人"_s, u"RecvUser"_s) << GridColumn(u"收款时间"_s, u"RecvTime"_s).dateTime();
    if (setup.technician)
        columns << GridColumn(u"备注"_s, u"BG"_s);
    columns << GridColumn(u"结帐编号"_s, u"BillID"_s);
    m_grid->setColumns(columns);
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    // The callback can outlive the constructor's setup reference, which is why it reads the table
    // name from the member copy m_setup.
    m_grid->onColumnSetup([this] {
        attempt(u"查询时出现错误，原因："_s, [this] {
            m_grid->setValueItems(u"付款方式"_s,
                                  GridValues::fromQuery(u"Select PayMentCode,PayMentName From PayMents Order By PayMentCode"_s));
            m_grid->setValueItems(u"币种"_s, GridValues::fromQuery(u"Select CurrencyId,CurrencyName From Currencies Order By CurrencyId"_s));
            // the lists offer what the tips hold too, where the catalogue no longer has it
            const Dialect &d = DBConn().dialect();
            m_pay->fillOffered(
                CatalogueCodes::offer(CatalogueCodes::PayMent, true, {CatalogueCodes::heldIn(d, m_setup.table, u"PayMentCode"_s)}));
            m_currency->fillOffered(
                CatalogueCodes::offer(CatalogueCodes::Currency, true, {CatalogueCodes::heldIn(d, m_setup.table, u"CurrencyID"_s)}));
        });
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    attempt(u"查询时出现错误，原因："_s, [this] {
        const Dialect &d = DBConn().dialect();
        CatalogueCodes::Offer cashiers =
            CatalogueCodes::offer(CatalogueCodes::Operator, true, {CatalogueCodes::heldIn(d, m_setup.table, u"RecvUser"_s)});
        // Leaves out operators whose code is blank, since such an entry could not serve as a
        // RecvUser value to filter by.
        cashiers.where = d.blank(u"UserCode"_s) + u"<>''"_s;
        m_cashier->addOffered(cashiers, u"  "_s);
    });
    setFitToMainWindow(true, 700, 0);
}

// Reads the boxes at the moment of the call; empty boxes and unchosen lists add no condition. The
// focus goes to the technician box, or to the cashier list where there is none.
TipsQueryWindow::TipCondition TipsQueryWindow::BuildTipCondition()
{
    (m_emp ? static_cast<QWidget *>(m_emp) : m_cashier)->setFocus();
    const QString format = u"yyyy-MM-dd hh:mm:ss"_s;
    const QString from = m_picker[0]->dateTime().toString(format), to = m_picker[1]->dateTime().toString(format);
    // Columns carry the table name because the list query joins Bills, which has its own RecvTime
    // and RecvUser; unqualified names would be ambiguous there.
    const QString t = m_setup.table + u'.';
    TipCondition c;
    c.title = u"时间："_s + from + u"至"_s + to;
    // Both ends belong to the period, compared to the second.
    c.where.add(t + u"RecvTime>=? And "_s + t + u"RecvTime<=?"_s, {from, to});
    if (m_emp && !m_emp->text().isEmpty())
        c.where.add(t + u"EmpCode=?"_s, {m_emp->text()});
    // The escape clause belongs to the pattern: it tells the database which character marks a
    // typed wildcard as plain text.
    if (m_remark && !m_remark->text().isEmpty())
        c.where.add(t + u"Bg Like ?"_s + QString::fromLatin1(LikePattern::escapeClause), {LikePattern::contains(m_remark->text())});
    if (m_cashier->isChosen()) {
        c.where.add(t + u"RecvUser=?"_s, {m_cashier->code()});
        c.title += u"  收款人："_s + m_cashier->chosenText();
    }
    if (m_pay->isChosen()) {
        c.where.add(t + u"PayMentCode=?"_s, {m_pay->code()});
        c.title += u"  付款方式："_s + m_pay->chosenText();
    }
    if (m_currency->isChosen()) {
        c.where.add(t + u"CurrencyID=?"_s, {m_currency->code().toLongLong()});
        c.title += u"  币种："_s + m_currency->chosenText();
    }
    return c;
}

// Runs the list and the sums with the same condition. Both queries come before the first change to
// the grid, so if either fails the earlier rows and footers stay together.
void TipsQueryWindow::QueryTips()
{
    const TipCondition c = BuildTipCondition();
    const QString t = m_setup.table;
    attempt(u"查询时出现错误，原因："_s, [this, &c, &t] {
        // The outer join keeps a tip whose checkout is not in Bills; its BillCode is then null,
        // while the other columns come from the tips table.
        Recordset rs = DBConn().query(u"Select Bills.BillCode,"_s + t + u".* FROM "_s + t + u" LEFT OUTER JOIN Bills ON "_s + t
                                          + u".BillID = Bills.BillId"_s + c.where.where() + u" Order By "_s + m_setup.order,
                                      c.where.params);
        // No join is needed here, as the condition names columns of the tips table only.
        Recordset sums = DBConn().query(u"Select Sum(XiaoFei),Sum(Exchange_Money) From "_s + t + c.where.where(), c.where.params);
        m_grid->setRecordset(rs);
        sums.moveFirst();
        // A sum over no rows still returns one row, holding null, so the end-of-data test alone
        // would not detect an empty result. Both footers then show 0.
        const bool any = !sums.eof() && !sums.value(0).isNull();
        m_grid->setFooter(u"收款金额"_s, any ? TextUtil::numberText(sums.value(0).toDouble()) : u"0"_s);
        m_grid->setFooter(u"兑换本位币金额"_s, any ? TextUtil::numberText(sums.value(1).toDouble()) : u"0"_s);
    });
}

void TipsQueryWindow::openCheckout()
{
    // Does nothing without a current row or when the tip carries no BillID, since there is no
    // checkout to open.
    if (m_grid->currentRow() >= 0 && !m_grid->value(u"BillID"_s).toString().isEmpty())
        showCheckoutDetail(m_grid->value(u"BillID"_s).toLongLong());
}

void TipsQueryWindow::previewGrid()
{
    // With 2, the top and bottom margins are both 240 twips and the sides stay at 630.
    GridPrintPreview(this, m_grid->view(), CheckoutGridPrint(windowTitle(), 2));
}
