/*
 * Shows evaluation records that match the panel and prints a summary per technician. Both paths
 * read the panel through evaluationFilter: QueryList turns the result into a parameterised query
 * for the grid, and EmpSum hands it to ClockQueries for staging before a report is printed from
 * the staged rows. The grade list is shared by the condition box and the grid, and the cell
 * colours depend on its texts.
 */
#include "frontdesk/frmQuery_EvaluateList.h"

#include "frontdesk/ClockQueries.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// The numbers are the stored EvGrade values, and the texts are what the box and the grid show. A
// row with EvGrade -1 appears as 差评, and the cell style below compares that text, so a changed
// wording has to be changed there too.
const QList<GridValueItem> Grades{{1, u"好评"_s}, {0, u"中评"_s}, {-1, u"差评"_s}};
}

frmQuery_EvaluateList::frmQuery_EvaluateList(QWidget *parent) : FunctionWindow(u"查询客户评价记录表"_s, parent)
{
    setObjectName(u"frmQuery_EvaluateList"_s);
    setQueryTool(u"view"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { QueryList(); });
    addTool(u"EmpSum"_s, u"技师汇总"_s, [this] { EmpSum(); });
    addTool(u"print"_s, u"打印表格"_s, [this] { GridPrintPreview(this, m_grid->view(), GridPrintSettings()); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    // Fills both texts from the server time; they are parsed back with the same kFormat, and index
    // 0 takes the start, index 1 the end.
    ClockQueries::recentPeriod(GetServerTime(), start, end);
    QueryRows rows(this, 1);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_grade = rows.add(0, u"评价类别"_s, new ConditionBox);
    m_grade->addEntries(Grades);
    m_house = rows.add(0, u"房号"_s, new ConditionBox(true));
    m_emp = rows.add(0, u"技师"_s, new QLineEdit);
    selectAllOnFocus(m_emp);
    m_progress = Progress::barIn(body(), this);

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BillID"_s, u"BillID"_s).hidden(),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"评价等级"_s, u"EvGrade"_s).values(Grades),
        GridColumn(u"评价时间"_s, u"EvTime"_s),
    });
    m_grid->setReadOnly();
    // Colours the grade cell only. The comparison uses the shown text and not the number, and a
    // grade outside the three keeps the grid's own background.
    m_grid->onCellStyle([this](int row, int column, GridStyle &style) {
        if (m_grid->column(column).field != u"EvGrade"_s)
            return;
        const QString shown = m_grid->textAt(row, u"EvGrade"_s);
        if (shown == u"好评"_s)
            style.background = QColor(160, 218, 154);
        else if (shown == u"中评"_s)
            style.background = QColor(251, 251, 219);
        else if (shown == u"差评"_s)
            style.background = QColor(255, 192, 192);
    });
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);
    // The room list is read inside attempt, apart from the rest of the setup, so a failing read
    // does not keep the window from opening. heldIn adds the rooms that the evaluations themselves
    // hold.
    attempt(QString(), [this] {
        m_house->addOffered(
            {u"Houses"_s, u"HouseCode"_s, {}, {}, {}, {CatalogueCodes::heldIn(DBConn().dialect(), u"Evaluation_List"_s, u"HouseCode"_s)}});
    });
    // nothing is listed until the first query
    m_grid->setRecordset(Recordset::withFields({u"ID"_s}));
    setWindowState(Qt::WindowMaximized);
}

// Progress is a complete type here, which the unique_ptr member needs for its deletion.
frmQuery_EvaluateList::~frmQuery_EvaluateList() = default;

namespace {
// The list, the summary and its title read the panel through this one function, so the same
// controls give the same conditions in all three.
ClockQueries::EvaluationFilter evaluationFilter(QDateTimeEdit *const pickers[2], const ConditionBox *grade,
                                                const ConditionBox *house, const QLineEdit *emp)
{
    ClockQueries::EvaluationFilter f;
    f.start = pickers[0]->dateTime().toString(ServerTime::kFormat);
    f.end = pickers[1]->dateTime().toString(ServerTime::kFormat);
    // The grade stays null unless an entry is chosen. Converting an empty code would give 0, which
    // is the neutral grade, and would restrict the list to 中评.
    if (grade->entryChosen())
        f.grade = grade->code().toInt();
    f.house = house->code();
    f.emp = emp->text();
    return f;
}
}

void frmQuery_EvaluateList::QueryList()
{
    m_emp->setFocus();
    // The panel's values travel as parameters beside the where text, so the typed technician text
    // is not pasted into the SQL.
    const QueryCondition c = ClockQueries::evaluationCondition(evaluationFilter(m_picker, m_grade, m_house, m_emp));
    // a failing query keeps the previous list
    attempt(u"查询时出现错误，原因："_s,
            [&] { m_grid->setRecordset(DBConn().query(u"Select * From Evaluation_List"_s + c.where(), c.params)); });
}

QString frmQuery_EvaluateList::sumTitle() const
{
    const ClockQueries::EvaluationFilter f = evaluationFilter(m_picker, m_grade, m_house, m_emp);
    QString title = f.start + u" 至 "_s + f.end;
    // Tests for null and not for zero, so a chosen 中评 with code 0 still appears in the title. With
    // grade 差评, no room and technician 8, the title is the period followed by " 等级:差评 技师:8".
    if (!f.grade.isNull())
        title += u" 等级:"_s + m_grade->chosenText();
    if (!f.house.isEmpty())
        title += u" 房间:"_s + f.house;
    if (!f.emp.isEmpty())
        title += u" 技师:"_s + f.emp;
    return title;
}

// Stages first and prints afterwards: the report takes its rows from the staging, so it is started
// only after the staging has succeeded and found data.
void frmQuery_EvaluateList::EmpSum()
{
    m_emp->setFocus();
    const ClockQueries::EvaluationFilter f = evaluationFilter(m_picker, m_grade, m_house, m_emp);
    int staged = 0;
    // Set from attempt's result, because staged is still 0 after a failure and would pass the test
    // for missing data below.
    bool ok = false;
    m_progress->run([&](ProgressReport &p) {
        // a failing count or write keeps the staged rows
        ok = attempt(ReportText::PrintError, [&] { staged = ClockQueries::stageEvaluations(f, &p); });
    });
    if (!ok)
        return;
    // A negative result stands for no data found; 0 and above go on to the print.
    if (staged < 0) {
        info(u"未找到数据"_s);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Evaluate_EmpSum.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // The title contains text typed into the technician box, so it is quoted before it becomes
    // part of a report formula.
    r.setFormula(0, u"SumTitle="_s + formulaQuoted(sumTitle()));
    ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
