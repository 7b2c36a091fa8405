/*
 * Sums a book's penalties or rewards by code and reason for a chosen period and state, and prints
 * them as a report. The constructor lays out the query fields; runStatistics() turns them into one
 * filter, from which the grid's query, the totals line and the report's selection formula are
 * derived. print() reuses the formula stored by the last successful run and starts a run itself if
 * there has been none, so m_formula and m_hasRun have to be set together.
 */
#include "frmEMP_Penalty_Print.h"


#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString kStatPickerFormat = u"yyyy-MM-dd HH:mm"_s;
}

// Only a PenaltyMode of 1 means rewards; any other value is taken as penalties. m_mode keeps the
// result, so a later change of the global does not alter a window that is already open.
frmEMP_Penalty_Print::frmEMP_Penalty_Print(const PenaltyRules::Book &book, QWidget *parent)
    : FunctionWindow(book.who + (g().PenaltyMode == 1 ? u"奖励统计"_s : u"罚款统计"_s), parent), m_book(book),
      m_mode(g().PenaltyMode == 1 ? 1 : 0)
{
    setObjectName(book.statisticsWindow);
    toolBar()->hide();
    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    auto *periodLabel = new QLabel(m_mode == 1 ? u"奖励时间"_s : u"罚款时间"_s, panel);
    for (int i = 0; i < 2; ++i) {
        m_period[i] = new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat), panel);
        m_period[i]->setDisplayFormat(kStatPickerFormat);
        m_period[i]->setCalendarPopup(true);
        m_period[i]->setAccessibleName(periodLabel->text() + (i == 0 ? u" 从"_s : u" 至"_s));
    }
    addQueryGroup({periodLabel, m_period[0], new QLabel(u"至"_s, panel), m_period[1]});
    m_state = addQueryField(u"状态"_s, new QComboBox(panel));
    m_state->addItems({u"已审核"_s, u"未审核"_s});
    m_state->setCurrentIndex(0);
    // shown as designed; no behaviour depends on them
    auto *byFrame = new QGroupBox(panel);
    auto *byLayout = new QHBoxLayout(byFrame);
    const QString by[2] = {u"按技师"_s, u"按事由"_s};
    for (int i = 0; i < 2; ++i) {
        m_by[i] = new QRadioButton(by[i], byFrame);
        m_by[i]->setAccessibleName(by[i]);
        byLayout->addWidget(m_by[i]);
    }
    m_by[0]->setChecked(true);
    panel->layout()->addWidget(byFrame);
    // The frame and its radio buttons are built for every book and merely hidden where the book
    // has no such options, so m_by holds valid pointers either way.
    byFrame->setVisible(book.statisticsOptions);
    auto button = [&](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, panel);
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, handler);
        panel->layout()->addWidget(b);
        return b;
    };
    m_run = button(u"统计"_s, [this] { runStatistics(); });
    m_print = button(u"打印"_s, [this] { print(); });
    button(u"退出"_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setReadOnly();
    // Sets only the first two columns, code and reason; the two sums are left alone. A twip is
    // 1/1440 inch, so 2000 is about 1.39 inches and 8900 about 6.18. The count check covers a
    // setup that runs while the grid has fewer than two columns.
    m_grid->onColumnSetup([this] {
        if (m_grid->columnCount() < 2)
            return;
        const int widths[2] = {twipsToPixels(2000), twipsToPixels(8900)};
        for (int c = 0; c < 2; ++c) {
            m_grid->column(c).width(widths[c]);
            m_grid->view()->setColumnWidth(c, widths[c]);
        }
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setFitToMainWindow();
}

// All three reads come before the first change to the window. If one throws, the grid, totals
// text, formula and m_hasRun stay as the previous run left them.
void frmEMP_Penalty_Print::runStatistics()
{
    PenaltyRules::Filter f;
    f.mode = m_mode;
    f.from = m_period[0]->dateTime();
    f.to = m_period[1]->dateTime();
    f.state = m_state->currentText();
    const QueryCondition c = PenaltyRules::listCondition(f, m_book);
    // the void entries of the period and kind, whatever the state chosen (unless the book sums them
    // under the state's condition)
    PenaltyRules::Filter all = f;
    all.state.clear();
    try {
        const QString code = m_book.code;
        // Column and table names come from the book and are joined into the text because SQL
        // cannot bind identifiers; the condition's values travel separately in c.params.
        Recordset rs = DBConn().query(u"select "_s + code + u" as "_s + m_book.who + u"工号,Penalty_Reason as 事由,"
                                          "sum(Penalty_Money) as 金额,sum(Penalty_Score) as 分数 From "_s + m_book.table
                                          + c.where() + u" Group by "_s + code + u",Penalty_Reason order by "_s + code,
                                      c.params);
        const PenaltyRules::Totals valid = PenaltyRules::totals(c, m_book);
        const PenaltyRules::Totals voided =
            PenaltyRules::totals(m_book.voidTotalsByState ? c : PenaltyRules::totalsCondition(all, m_book), m_book);
        m_grid->setRecordset(rs);
        m_formula = PenaltyRules::selectionFormula(f, m_book);
        m_hasRun = true;
        // The valid sums come from the chosen state's condition and the void sums from the second
        // call, so the line can combine two different selections.
        m_totals->setText(PenaltyRules::totalsText({valid.validMoney, valid.validScore, voided.voidMoney, voided.voidScore}));
    } catch (const DbError &e) {
        errorBox(u"统计时出错，原因："_s, e.text());
    }
}

void frmEMP_Penalty_Print::print()
{
    // before the first run the print would hold every row: run the period's statistics first
    if (!m_hasRun) {
        // runStatistics() catches its own database errors and returns nothing, so m_hasRun is the
        // only sign that it worked. After a failure the user has already seen the message and no
        // report is opened.
        runStatistics();
        if (!m_hasRun)
            return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(m_book.statisticsTemplate));
    // the period as the statistics compare it, in the one form of a date-time
    r.setFormula(0, u"RTitle='"_s + DateForm::period(m_period[0]->dateTime(), m_period[1]->dateTime(), u" 至 "_s) + u"统计"_s + m_book.who
                        + (m_mode == 1 ? u"奖励"_s : u"罚款"_s) + u"报表'"_s);
    r.setSelectionFormula(m_formula);
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::NotCompleted);
}
