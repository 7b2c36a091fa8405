/*
 * Lists cards with their top-ups and uses in a period, filtered by type, number and four compared
 * values, and prints the list in the order chosen on screen. calculate() copies the conditions
 * into UseTimesParams, runs the analysis and loads its rows. A click on a header sorts the grid
 * and records the same order in m_sortText as a report sort field, which print() passes on. The
 * column order set in the constructor is part of this, since headerClicked() tells the source
 * table from the column's position.
 */
#include "frmCard_SumUseTimes.h"

#include "cardanalysis/CardAnalysisRuns.h"
#include "core/data/DbError.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {
const QString UseTimesCaption = u"贵宾卡近期使用情况分析表"_s;
const QString UseTimesTemplate = u"Card_SumUseTimes.rpt"_s;
}

frmCard_SumUseTimes::frmCard_SumUseTimes(QWidget *parent) : CardAnalysisWindow(UseTimesCaption, parent)
{
    setObjectName(u"frmCard_SumUseTimes"_s);
    // every button first takes the focus to the card number box
    auto key = [this](std::function<void()> f) {
        // f is captured by copy because the parameter of key ends when key returns, while the
        // button keeps the inner function for later clicks.
        return [this, f] {
            m_cardNo->setFocus();
            f();
        };
    };
    addTool(u"view"_s, u"查 询"_s, key([this] { calculate(); }))->setToolTip(u"按照指定条件查找开单情况"_s);
    addToolSeparator();
    addTool(u"CardInfo"_s, u"卡信息"_s, key([this] { showCardInfo(); }));
    addToolSeparator();
    addTool(u"print"_s, u"打印报表"_s, key([this] { print(); }))->setToolTip(u"登记当前查询结果列表"_s);
    addToolSeparator();
    addTool(u"quit"_s, u"退 出"_s, key([this] { close(); }));
    // Printing stays off until calculate() has loaded at least one row.
    setToolEnabled(u"print"_s, false);

    addPeriod(u"时间"_s, u"至"_s);
    addCardTypeBox(u"卡类型"_s);
    QWidget *panel = queryPanel();
    m_cardNo = addQueryField(u"卡号"_s, new QLineEdit(panel));
    m_lost = new QCheckBox(u"统计已挂失或初始化的卡"_s, panel);
    m_lost->setAccessibleName(m_lost->text());
    m_lost->setChecked(true);
    panel->layout()->addWidget(m_lost);
    const QString labels[4] = {u"使用次数"_s, u"余额"_s, u"赠送金额"_s, u"积分"_s};
    for (int i = 0; i < 4; ++i) {
        m_op[i] = addQueryField(labels[i], new QComboBox(panel));
        m_op[i]->addItems({u">="_s, u"="_s, u"<="_s});
        // Index 1 is "=", the starting comparison for the four values; calculate() passes on the
        // operator's text, not its index.
        m_op[i]->setCurrentIndex(1);
        m_value[i] = new QLineEdit(panel);
        m_value[i]->setAccessibleName(labels[i] + u"值"_s);
        selectAllOnFocus(m_value[i]);
        panel->layout()->addWidget(m_value[i]);
    }
    m_progress = Progress::barIn(panel->layout(), panel);
    m_bar = m_progress->bar();

    DataGrid *g = addResultGrid(RecordCounter::Prefixed);
    // Columns 0 to 7 (卡号 to 联系电话) sort in the report by a Cards field, columns 8 to 13 by a
    // RptAllSum field. A column added or moved across that border needs the limit in
    // headerClicked() changed too.
    g->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"卡类别"_s, u"CardType"_s).values(cardTypeItems()),
        GridColumn(u"持卡人"_s, u"ClientName"_s),
        GridColumn(u"有效期"_s, u"EndDay"_s).date(),
        GridColumn(u"结余"_s, u"RemainNum"_s),
        GridColumn(u"赠送金额"_s, u"GiftMoney"_s),
        GridColumn(u"积分"_s, u"JiFen"_s),
        GridColumn(u"联系电话"_s, u"Tele"_s),
        GridColumn(u"最后充值时间"_s, u"PriceID"_s),
        GridColumn(u"最后消费时间"_s, u"PriceName"_s),
        GridColumn(u"本期充值次数"_s, u"M1"_s).format(u"0"_s),   // counts, held in money columns
        GridColumn(u"本期充值金额"_s, u"M2"_s),
        GridColumn(u"本期消费次数"_s, u"M11"_s).format(u"0"_s),
        GridColumn(u"本期消费金额"_s, u"M12"_s),
    });
    g->onHeaderClick([this](int column) { headerClicked(column); });
    setFitToMainWindow();
}

// Needs the complete Progress type, which the header only forward-declares, to destroy m_progress.
frmCard_SumUseTimes::~frmCard_SumUseTimes() = default;

void frmCard_SumUseTimes::calculate()
{
    CardAnalysis::UseTimesParams p;
    p.start = periodStart();
    p.end = periodEnd();
    p.cardType = cardTypeCode();
    p.cardTypeName = cardTypeName();
    p.cardNo = m_cardNo->text();
    p.withLost = m_lost->isChecked();
    // Must follow the order of the labels in the constructor: 使用次数, 余额, 赠送金额, 积分. Box i is copied
    // into condition i with nothing else to match them.
    CardAnalysis::ValueCondition *conds[4] = {&p.activity, &p.balance, &p.gift, &p.points};
    for (int i = 0; i < 4; ++i) {
        conds[i]->op = m_op[i]->currentText();
        conds[i]->text = m_value[i]->text();
    }
    bool done = false;
    WindowRun::Run run(this);
    m_progress->run([&](ProgressReport &report) {
        try {
            m_title = CardAnalysis::runUseTimes(p, &report).title;
            grid()->setRecordset(CardAnalysis::useTimesRows());
            // Reached only when both the run and the reading of its rows went through, so a
            // failure in either leaves done false.
            done = true;
        } catch (const DbError &e) {
            errorBox(u"查询时出错，原因："_s, e.text());
        }
    });
    m_bar->hide();
    if (done)
        run.finished();
    // A failed run turns printing off even though the grid still shows the earlier rows. The
    // remembered sort is dropped only after a successful load, and print() then falls back to card
    // number order.
    setToolEnabled(u"print"_s, done && grid()->rowCount() > 0);
    if (done)
        m_sortText.clear();
}

// toggleSort() has to come first, as the field and direction are read back from the grid
// afterwards. Ascending on column 4 gives "+ {Cards.RemainNum}"; descending on column 11 gives "-
// {RptAllSum.M2}".
void frmCard_SumUseTimes::headerClicked(int column)
{
    DataGrid *g = grid();
    g->toggleSort(column);
    const QString f = g->sortField();
    m_sortText = (g->sortOrder() == u"Asc"_s ? u"+ "_s : u"- "_s)
                 + (column > 7 ? u"{RptAllSum."_s : u"{Cards."_s) + f + u'}';
}

void frmCard_SumUseTimes::print()
{
    // Two sort keys are passed in either case. With a chosen column the card number comes second
    // and settles ties; without one it comes first and the second key is empty.
    const QStringList sorts = m_sortText.isEmpty() ? QStringList{u"+ {Cards.CardNo}"_s, QString()}
                                                   : QStringList{m_sortText, u"+ {Cards.CardNo}"_s};
    if (!printAnalysis(UseTimesTemplate, sorts))
        setToolEnabled(u"print"_s, false);
}
