/*
 * Shows how the balances of cards moved over a period, with a total under each of the twelve
 * figure columns. calculate() gathers the conditions, lets CardAnalysis stage the result under a
 * progress bar, and then reads the rows and totals back into the grid. A run that finds nothing
 * leaves the earlier result in place, while a database error empties the grid and its footers.
 * rowChanged() brings the card and print buttons into line with the current row, and is also
 * called by hand after a successful load.
 */
#include "frmCard_SumSEBalance.h"

#include "cardanalysis/CardAnalysisRuns.h"
#include "core/data/DbError.h"
#include "core/data/MoneyRange.h"
#include "core/report/ExportGrid.h"
#include "core/ui/Progress.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {
const QString BalanceCaption = u"贵宾卡余额变更分析表(期初/期末)"_s;
const QString BalanceTemplate = u"Card_SumSEBalance.rpt"_s;
// The order is binding: entry i names column M(i+1), receives totals.at(i) and is the key its
// footer is set by. Index 9, 期末金额, is thus column M10 and the tenth total; moving an entry here
// alone would put figures under the wrong caption.
const QString BalanceCaptions[12] = {u"期初金额"_s,     u"期初赠送金额"_s,     u"期初积分"_s,
                                     u"本期获取金额"_s, u"本期使用金额"_s,     u"本期获取赠送金额"_s,
                                     u"本期使用赠送金额"_s, u"本期获取积分"_s, u"本期使用积分"_s,
                                     u"期末金额"_s,     u"期末赠送金额"_s,     u"期末积分"_s};
}

frmCard_SumSEBalance::frmCard_SumSEBalance(QWidget *parent) : CardAnalysisWindow(BalanceCaption, parent)
{
    setObjectName(u"frmCard_SumSEBalance"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] { calculate(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"CardInfo"_s, u"卡信息"_s, [this] { showCardInfo(); });
    addTool(u"PrintReport"_s, u"打印报表"_s, [this] {
        if (!printAnalysis(BalanceTemplate))
            setToolEnabled(u"PrintReport"_s, false);
    })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"Export"_s, u"导 出"_s, [this] { ExportGrid(this, grid()->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    addPeriod(u"时间"_s, u"至"_s);
    addCardTypeBox(u"卡类型"_s);
    QWidget *panel = queryPanel();
    m_cardNo = addQueryField(u"卡号"_s, new QLineEdit(panel));
    m_usedOnly = new QCheckBox(u"只统计本期使用过的卡"_s, panel);
    m_usedOnly->setAccessibleName(m_usedOnly->text());
    panel->layout()->addWidget(m_usedOnly);
    m_progress = Progress::barIn(panel->layout(), panel);
    m_bar = m_progress->bar();

    DataGrid *g = addResultGrid(RecordCounter::Plain);
    QList<GridColumn> columns{GridColumn(u"卡号"_s, u"CardNo"_s), GridColumn(u"持卡人"_s, u"ClientName"_s),
                              GridColumn(u"联系电话"_s, u"Tele"_s)};
    for (int i = 0; i < 12; ++i)
        columns << GridColumn(BalanceCaptions[i], u"M%1"_s.arg(i + 1));
    g->setColumns(columns);
    g->setFootersVisible(true);
    g->onRowChange([this](int) { rowChanged(); });
    setFitToMainWindow(false, 700, 25);
}

// Defined here because the header only forward-declares Progress, and the unique_ptr needs the
// complete type to delete it.
frmCard_SumSEBalance::~frmCard_SumSEBalance() = default;

void frmCard_SumSEBalance::calculate()
{
    // Takes the focus off the field being edited before the conditions are read, so an editor that
    // commits its text on leaving has done so.
    m_cardNo->setFocus();
    CardAnalysis::BalanceParams p;
    p.start = periodStart();
    p.end = periodEnd();
    p.cardType = cardTypeCode();
    p.cardTypeName = cardTypeName();
    p.cardNo = m_cardNo->text();
    p.usedOnly = m_usedOnly->isChecked();
    bool notFound = false;
    WindowRun::Run run(this);
    // The function captures locals by reference and sets notFound, which is read right after the
    // call; run() must therefore have finished it by the time it returns.
    m_progress->run([&](ProgressReport &report) {
        try {
            const CardAnalysis::BalanceResult r = CardAnalysis::runBalances(p, &report);
            if (!r.found) {
                notFound = true;   // the rows shown stay, as does their print
                run.finished();
                return;
            }
            // the title describes the rows staged, so it changes only with them
            m_title = r.title;
            grid()->setRecordset(CardAnalysis::balanceRows());
            // a total past what money holds says so; the run and its rows stand
            const QVariantList totals = CardAnalysis::balanceTotals();
            for (int i = 0; i < 12; ++i)
                grid()->setFooter(BalanceCaptions[i], MoneyRange::shown(totals.at(i), BalanceCaptions[i] + u"合计"_s, &Money::plainText));
            rowChanged();
            run.finished();
        } catch (const DbError &e) {
            // the run staged nothing (its rows went back whole): no rows of it to show or print
            grid()->setRecordset(Recordset());
            // The footers hold texts set one by one, so emptying the recordset does not clear
            // them; without this loop the totals of the previous run would stand under an empty
            // grid.
            for (const QString &caption : BalanceCaptions)
                grid()->setFooter(caption, QString());
            errorBox(u"查询时出错，原因："_s, e.text());
            setToolEnabled(u"PrintReport"_s, false);
        }
    });
    m_bar->hide();
    // The message waits until the progress run is over and the bar is hidden.
    if (notFound)
        info(u"未找到数据"_s);
}

void frmCard_SumSEBalance::rowChanged()
{
    updateCardButtons({u"CardInfo"_s, u"PrintReport"_s});
}
