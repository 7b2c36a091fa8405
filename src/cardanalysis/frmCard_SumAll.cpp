/*
 * Lays out the conditions and grid of the card summary window, recounts the figures for a chosen
 * period and card type, and prints them. recount() has CardBalanceSummary work the figures out
 * first and then reads them back for the logged-in user, so the query depends on that step having
 * succeeded. print() needs rows in the grid, but it hands the report a title and a selection
 * formula on BillSumRecv, not those rows.
 */
#include "frmCard_SumAll.h"

#include "CardBalanceSummary.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString SumAllTitle = u"汇总统计贵宾卡余额消费记录"_s;
}

frmCard_SumAll::frmCard_SumAll(QWidget *parent) : FunctionWindow(SumAllTitle, parent)
{
    setObjectName(u"frmCard_SumAll"_s);
    toolBar()->hide();
    m_type = addQueryField(u"卡类型"_s, new ConditionBox);
    const QDateTime now = ServerTime::localNow();
    // The start defaults to 08:00 on the first of the current month: on 17 May it is 1 May
    // 08:00:00.
    m_period[0] = addQueryField(u"开始时间"_s, new DateTimeBox(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(8, 0))));
    QDateTime later = now.addSecs(3600);
    // Drops the seconds, so a window opened at 14:25:40 proposes 15:25:00. The hour was added to
    // the full date and time, so 23:30 has already rolled over to 00:30 of the next day.
    later.setTime(QTime(later.time().hour(), later.time().minute()));
    m_period[1] = addQueryField(u"结束时间"_s, new DateTimeBox(later));
    for (QDateTimeEdit *p : m_period) {
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
    }
    QWidget *panel = queryPanel();
    m_recount = new QPushButton(u"重新统计"_s, panel);
    m_recount->setAccessibleName(m_recount->text());
    m_print = new QPushButton(u"打印报表"_s, panel);
    m_print->setAccessibleName(m_print->text());
    m_progress = new QProgressBar(panel);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->hide();
    panel->layout()->addWidget(m_recount);
    panel->layout()->addWidget(m_print);
    panel->layout()->addWidget(m_progress);
    connect(m_recount, &QPushButton::clicked, this, [this] { recount(); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"余额汇总"_s);
    m_grid->setReadOnly();
    // Rows are recognised by their 类别 text, so ItemRows must stay equal to what the summary's SQL
    // yields in that column.
    m_grid->setCountRows([this](int row) { return m_grid->valueAt(row, u"类别"_s).toString() == CardBalanceSummary::ItemRows; });
    attempt(QString(), [this] {
        // and the types the cards hold that the catalogue no longer has, by their codes
        m_type->fillOffered(CatalogueCodes::offer(CatalogueCodes::CardType, true,
                                                  {CatalogueCodes::heldIn(DBConn().dialect(), u"Cards"_s, u"CardType"_s)}));
    });
    // recount() reads index 0 as "no type filter".
    m_type->setCurrentIndex(0);
    setFitToMainWindow();
}

void frmCard_SumAll::recount()
{
    // Passing the focus through both pickers makes the one being edited lose it, which commits a
    // half-typed date before dateTime() is read below.
    m_period[0]->setFocus();
    m_period[1]->setFocus();
    const QString type = m_type->currentIndex() > 0 ? m_type->currentData().toString() : QString();
    m_progress->show();
    WindowRun::Run run(this);
    try {
        CardBalanceSummary::recount(m_period[0]->dateTime(), m_period[1]->dateTime(), type);
        m_progress->hide();
        m_grid->setRecordset(DBConn().query(CardBalanceSummary::viewSql(), {loginUser()}));
        run.finished();
    } catch (const DbError &e) {
        // The grid is not touched on failure, so the rows of an earlier recount stay on screen.
        m_progress->hide();
        Messages::warning(this, e.text(), windowTitle());
    }
}

void frmCard_SumAll::print()
{
    if (m_grid->rowCount() == 0)
        return;
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Card_SumALL.rpt"_s));
    r.setFormula(0, u"RTitle='"_s + m_period[0]->dateTime().toString(ServerTime::kFormat) + u" 至 "_s
                        + m_period[1]->dateTime().toString(ServerTime::kFormat) + u'\'');
    r.setSelectionFormula(Staging(u"BillSumRecv"_s).selectionFormula());
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
