/*
 * Lets the user recount the clocks of a period and shows or prints the staged result. The window
 * keeps one owner key and uses it for counting, displaying and printing, so the three work on the
 * same rows. Recounting writes the rows and then reloads the grid; printing reads what is staged
 * and does not count again, so a period changed in the boxes has no effect until the next recount.
 */
#include "techaccounts/frmRptEmpSum_CenterOrders.h"

#include "techaccounts/ClockSummary.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"
#include "core/report/ReportEngine.h"
#include "core/ui/QueryRows.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString SystemError = u"系统发现错误："_s;
}

frmRptEmpSum_CenterOrders::frmRptEmpSum_CenterOrders(QWidget *parent)
    : FunctionWindow(u"技师提成情况简明统计表(原始单)"_s, parent), m_owner(ClockSummary::ownerKey(g().LoginUserCode.toString()))
{
    setObjectName(u"frmRptEmpSum_CenterOrders"_s);
    toolBar()->hide();
    // the day of the moment one hour ago, from its first to its last second
    const QDate day = ServerTime::localNow().addSecs(-3600).date();
    QueryRows rows(this, 1);
    m_picker[0] = rows.add(0, u"开始日期"_s, new DateTimeBox(QDateTime(day, QTime(0, 0))));
    m_picker[1] = rows.add(0, u"结束日期"_s, new DateTimeBox(QDateTime(day, QTime(23, 59, 59))));
    auto *recountButton = new QPushButton(u"重新统计"_s);
    auto *printButton = new QPushButton(u"打印报表"_s);
    rows.addWidget(0, recountButton);
    rows.addWidget(0, printButton);
    connect(recountButton, &QPushButton::clicked, this, [this] { recount(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    m_progress = Progress::barIn(body(), this);

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(windowTitle());
    m_grid->setColumns({
        GridColumn(u"工号"_s, u"EmpCode"_s),
        GridColumn(u"非泰式"_s, u"ItemNum"_s),
        GridColumn(u"泰式"_s, u"ShouldMoney"_s),
        GridColumn(u"统计周期"_s, u"ItemNames"_s),
        GridColumn(u"统计人"_s, u"UserCode"_s),
        GridColumn(u"统计时间"_s, u"ModiTime"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->onHeaderClick([](int) {});   // no sorting
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"钟数合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setFitToMainWindow(true, 700, 20);
    // Shows the rows left by the operator's last recount, whose period may differ from the one
    // preset in the boxes; the period column tells which it was.
    attempt(SystemError, [this] { ShowClockSummary(); });
}

void frmRptEmpSum_CenterOrders::recount()
{
    const QDateTime start = m_picker[0]->dateTime(), end = m_picker[1]->dateTime();
    bool ok = false;
    m_progress->run([&](ProgressReport &) {
        ok = attemptRun(SystemError, [&] { ClockSummary::Recount(m_owner, start, end, ServerTime::localNow()); });
    });
    // Reloads only after a successful count, so after an error the grid keeps what it showed.
    if (ok)
        attempt(SystemError, [this] { ShowClockSummary(); });
}

void frmRptEmpSum_CenterOrders::ShowClockSummary()
{
    // Cleared before the read, so that no old totals remain when it fails or finds no rows.
    m_totals->clear();
    m_grid->setFooter(u"非泰式"_s, QString());
    m_grid->setFooter(u"泰式"_s, QString());
    Staging staging(u"EmpBillSum"_s, {{u"UserCode"_s, m_owner}});
    Recordset rs = staging.rows(u"ID"_s);
    QString text;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(u"EmpCode"_s);
        // Both total rows hold their figure in ItemNum, the Thai one too, although the
        // technicians' Thai clocks stand in ShouldMoney.
        const QString v = TextUtil::numberText(rs.value(u"ItemNum"_s).toDouble());
        if (code == u"非泰式"_s) {
            // Put in front of the text while the other total is appended, so the order on the
            // status bar does not depend on which row comes first. With 12 and 5 it reads 非泰式 12,
            // then 泰式 5.
            text = u"非泰式钟数合计："_s + v + text;
            m_grid->setFooter(u"非泰式"_s, v);
        } else if (code == u"泰式"_s) {
            text += u"       泰式钟数合计："_s + v;
            m_grid->setFooter(u"泰式"_s, v);
        }
    }
    m_totals->setText(text);
    m_grid->setRecordset(rs);
}

void frmRptEmpSum_CenterOrders::print()
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"EmpBillSum_CenterOrders.rpt"_s));
    r.setSelectionFormula(Staging(u"EmpBillSum"_s, {{u"UserCode"_s, m_owner}}).selectionFormula());
    printReport(this, r, ReportText::NotFoundNotDone, SystemError);
}
