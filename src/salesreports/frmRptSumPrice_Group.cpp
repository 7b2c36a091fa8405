/*
 * Runs an item summary that sets walk-in guests beside group guests, with clocks and amounts for
 * each. runStatistics() has ItemSummaries stage the rows, records the run and its print
 * conditions, and passes the run's stamp to showRows(). That loads the grid and calls
 * writeFooters(), which adds up the rows the grid holds at that moment. The footers therefore have
 * to be rewritten whenever the grid's content changes.
 */
#include "frmRptSumPrice_Group.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "ItemSummaries.h"

#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/ui/ConditionBox.h"
#include "core/report/PrintSubject.h"
#include "core/ui/Progress.h"

#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

frmRptSumPrice_Group::frmRptSumPrice_Group(QWidget *parent)
    : ItemSummaryWindow(u"项目明细统计表(团体)"_s, u"开始日期"_s, u"结束日期"_s, parent)
{
    setObjectName(u"frmRptSumPrice_Group"_s);
    addCashierBox(new ConditionBox(false));
    finishLayout({{u"打印报表"_s, u"Group_Sum_OrderPrice.rpt"_s}});
    grid()->view()->setAccessibleName(u"项目明细"_s);
    grid()->setColumns({GridColumn(u"项目名称"_s, u"ItemName"_s), GridColumn(u"散客钟数"_s, u"M1"_s),
                        GridColumn(u"散客金额"_s, u"M2"_s), GridColumn(u"团体钟数"_s, u"M3"_s),
                        GridColumn(u"团体金额"_s, u"M4"_s), GridColumn(u"合计钟数"_s, u"M13"_s),
                        GridColumn(u"合计金额"_s, u"M24"_s)});
    grid()->setFootersVisible(true);
    // The handler does the sorting itself and then writes the footers again for the reordered
    // grid.
    grid()->onHeaderClick([this](int column) {
        grid()->toggleSort(column);
        writeFooters();
    });
    // The grid is still empty here, so the footers start from zero sums.
    writeFooters();
    attempt(QString(), [this] {
        m_cashier->fillOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                     {CatalogueCodes::heldIn(DBConn().dialect(), u"Orders"_s, u"RecvUser"_s)}),
                               u"  "_s);
    });
}

void frmRptSumPrice_Group::runStatistics()
{
    ItemSummaries::Params p;
    p.start = pickerText(0);
    p.end = pickerText(1);
    p.cashier = m_cashier->code();
    QString title = DateForm::period(picker(0)->dateTime(), picker(1)->dateTime());
    // The cashier is named only when one was chosen, so a run over all cashiers has just the
    // period as its title.
    if (m_cashier->isChosen())
        title += u"  收银:"_s + m_cashier->chosenText();
    ItemSummaries::Result r;
    bool failed = false;
    WindowRun::Run run(this);
    progress()->run([&](ProgressReport &bar) {
        try {
            r = ItemSummaries::runGroup(p, &bar);
        } catch (const DbError &e) {
            // Caught within the callback; the flag tells the code after progress()->run() to stop
            // before the run is recorded.
            failed = true;
            Messages::critical(this, e.text());
        }
    });
    if (failed)
        return;
    run.finished();
    setLastRun(r.mark, title);
    // the print names the run's period as the pickers showed it, and its cashier
    setPrintConditions(this, QString());
    QString conditions = printSubject(this).conditions;
    if (m_cashier->isChosen())
        conditions += u"  收银员："_s + m_cashier->chosenText();
    setPrintConditions(this, conditions);
    showRows(r.mark.stamp);
    if (r.items == 0)
        info(u"未找到符合条件的数据！"_s);
}

// The stamp together with the login user picks out the rows of one run. The footers are written
// even when the read fails, so they match whatever the grid then holds.
void frmRptSumPrice_Group::showRows(const QString &stamp)
{
    attempt(QString(), [&] { grid()->setRecordset(DBConn().query(ItemSummaries::groupRowsSql(), {loginUser(), stamp})); });
    writeFooters();
}

// Sums columns M1 to M4 over the grid's rows. A sum is optional because it may have no value;
// MoneyRange::text() gets the caption along with it to make the footer's text.
void frmRptSumPrice_Group::writeFooters()
{
    std::optional<Money> sum[4] = {Money(), Money(), Money(), Money()};
    for (int row = 0; row < grid()->rowCount(); ++row)
        for (int k = 0; k < 4; ++k)
            sum[k] = MoneyRange::sum(sum[k], MoneyRange::read(grid()->valueAt(row, u"M%1"_s.arg(k + 1))));
    grid()->setFooter(u"项目名称"_s, u"合计："_s);
    const QString captions[] = {u"散客钟数"_s, u"散客金额"_s, u"团体钟数"_s, u"团体金额"_s};
    for (int k = 0; k < 4; ++k)
        grid()->setFooter(captions[k], MoneyRange::text(sum[k], captions[k] + u"合计"_s, &Money::plainText));
    // The combined footers come from the column sums and not from M13 and M24: 5 walk-in and 3
    // group clocks give 8. Indexes 0 and 2 are the clocks, 1 and 3 the amounts.
    grid()->setFooter(u"合计钟数"_s, MoneyRange::text(MoneyRange::sum(sum[0], sum[2]), u"合计钟数"_s, &Money::plainText));
    grid()->setFooter(u"合计金额"_s, MoneyRange::text(MoneyRange::sum(sum[1], sum[3]), u"合计金额"_s, &Money::plainText));
}
