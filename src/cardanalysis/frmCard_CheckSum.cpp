/*
 * Lets the operator choose a period, card types and workstations, runs CardCheck over them and
 * prints the result through two report templates. The constructor builds the widgets and fills
 * both lists, runCheck() turns the selection into a CardCheck::Filter, and printReport() prints
 * from the staged RptAllSum rows. The report buttons tie the steps together: they are enabled only
 * after a completed run, which also sets the m_title that the reports show.
 */
#include "frmCard_CheckSum.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString CheckTitle = u"贵宾卡检测"_s;
}

frmCard_CheckSum::frmCard_CheckSum(QWidget *parent) : FunctionWindow(CheckTitle, parent)
{
    setObjectName(u"frmCard_CheckSum"_s);
    toolBar()->hide();
    auto *grid = new QGridLayout;
    body()->addLayout(grid);
    QString start, end;
    // The range comes back as text and must follow ServerTime::kFormat, or fromString() hands the
    // picker an invalid QDateTime.
    GetWorkDayRange(start, end);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(u"时间"_s, this));
    for (int i = 0; i < 2; ++i) {
        m_period[i] = new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat), this);
        m_period[i]->setAccessibleName(i == 0 ? u"时间"_s : u"至"_s);
        if (i == 1)
            periodRow->addWidget(new QLabel(u"至"_s, this));
        periodRow->addWidget(m_period[i]);
    }
    grid->addLayout(periodRow, 0, 0, 1, 2);
    grid->addWidget(new QLabel(u"卡类型"_s, this), 1, 0);
    m_stationLabel = new QLabel(u"工作站点"_s, this);
    grid->addWidget(m_stationLabel, 1, 1);
    m_types = new QListWidget(this);
    m_types->setAccessibleName(u"卡类型"_s);
    m_types->setSelectionMode(QAbstractItemView::MultiSelection);
    m_stations = new QListWidget(this);
    m_stations->setAccessibleName(u"工作站点"_s);
    m_stations->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->addWidget(m_types, 2, 0);
    grid->addWidget(m_stations, 2, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &caption, std::function<void()> f) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, f);
        buttons->addWidget(b);
        return b;
    };
    m_run = button(u"开始统计"_s, [this] { runCheck(); });
    // Index 0 prints the detail report, index 1 the summary.
    m_report[0] = button(u"明细报表"_s, [this] { printReport(u"Card_CheckList.rpt"_s); });
    m_report[1] = button(u"汇总报表"_s, [this] { printReport(u"Card_CheckSum.rpt"_s); });
    button(u"退 出"_s, [this] { close(); });
    grid->addLayout(buttons, 3, 0, 1, 2);
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->setTextVisible(false);
    m_progress->hide();
    grid->addWidget(m_progress, 4, 0, 1, 2);
    // Until a run completes m_title is empty, so the reports would have no heading.
    m_report[0]->setEnabled(false);
    m_report[1]->setEnabled(false);

    attempt(QString(), [this] {
        Database &db = DBConn();
        Recordset types = db.query(db.dialect().blanks(
            u"SELECT CardType, CardName From CardTypes Where COALESCE(CardType,'')<>'' and COALESCE(CardName,'')<>'' Order By CardType"_s));
        for (types.moveFirst(); !types.eof(); types.moveNext()) {
            // The list shows the name, while UserRole keeps the code that the filter needs.
            auto *item = new QListWidgetItem(types.text(u"CardName"_s), m_types);
            item->setData(Qt::UserRole, types.text(u"CardType"_s));
        }
        // Without this table the list and its label are hidden and the lambda ends, so the filter
        // gets no workstations.
        const bool shared = db.tableExists(u"DataShare_WorkStation"_s);
        m_stations->setVisible(shared);
        m_stationLabel->setVisible(shared);
        if (!shared)
            return;
        Recordset ws = db.query(db.dialect().blanks(u"SELECT WorkStationID, WorkStationName From DataShare_WorkStation"
                                                    " Where WorkStationID is not null and COALESCE(WorkStationName,'')<>''"
                                                    " Order By WorkStationID"_s));
        for (ws.moveFirst(); !ws.eof(); ws.moveNext()) {
            auto *item = new QListWidgetItem(ws.text(u"WorkStationName"_s), m_stations);
            item->setData(Qt::UserRole, ws.value(u"WorkStationID"_s).toInt());
        }
    });
    setDesignSize(6600, 5200);
}

void frmCard_CheckSum::runCheck()
{
    // A Qt date box takes in typed text when it loses the focus, so the focus passes through both
    // pickers before they are read.
    m_period[0]->setFocus();
    m_period[1]->setFocus();
    CardCheck::Filter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    // With nothing selected the list stays empty, which the filter takes as every card type.
    for (int i = 0; i < m_types->count(); ++i)
        if (m_types->item(i)->isSelected())
            f.cardTypes << m_types->item(i)->data(Qt::UserRole).toString();
    // isHidden() reflects the setVisible() call of the constructor; isVisible() would also be
    // false while the window itself is not shown.
    if (!m_stations->isHidden())
        for (int i = 0; i < m_stations->count(); ++i)
            if (m_stations->item(i)->isSelected())
                f.workstations << m_stations->item(i)->data(Qt::UserRole).toInt();
    // the reports wait for a completed run
    m_report[0]->setEnabled(false);
    m_report[1]->setEnabled(false);
    statusBar()->clearMessage();
    // Tells three endings apart: done after a completed check, noCards when the card register is
    // empty, and neither after a DbError, whose message is shown in the callback.
    bool done = false, noCards = false;
    Progress bar(m_progress);
    WindowRun::Run run(this);
    bar.run([this, &f, &done, &noCards](ProgressReport &p) {
        // Caught inside the callback, so that the code after bar.run() still hides the bar and
        // sorts out the ending.
        try {
            noCards = !CardCheck::run(f, &p);
            done = !noCards;
        } catch (const DbError &e) {
            errorBox(QString(), e.text());
        }
    });
    m_progress->hide();
    if (done)
        run.finished();
    if (noCards) {
        info(u"本系统没有发行贵宾卡，操作无效"_s);
        return;
    }
    if (!done)
        return;
    // Taken from the filter that was run, so that changing the pickers afterwards does not alter
    // the heading of these rows.
    m_title = CardCheck::title(f);
    m_report[0]->setEnabled(true);
    m_report[1]->setEnabled(true);
    // the run writes only staging rows: say that it is done and what comes next
    statusBar()->showMessage(u"统计完成，可打印明细报表或汇总报表"_s);
}

void frmCard_CheckSum::printReport(const QString &file)
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(file));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // The title stands between single quotes in the formula, so a quote within it is doubled: a'b
    // becomes 'a''b'. replace() changes its string in place, hence the copy of m_title.
    r.setFormula(0, u"SumTitle='"_s + QString(m_title).replace(u'\'', u"''"_s) + u'\'');
    ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
