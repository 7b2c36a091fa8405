/*
 * Lists the entries of the operation log that match the period, kind, room and technician on the
 * panel. The constructor builds the panel and fills its choices from the database, leaving the
 * grid empty; QueryLockOptLog then reads the controls, has ClockQueries build the condition and
 * replaces the grid's recordset. Stored user codes stay in the recordset, and the grid translates
 * them through value items.
 */
#include "frontdesk/frmQuery_LockOptLog.h"

#include "frontdesk/ClockQueries.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

frmQuery_LockOptLog::frmQuery_LockOptLog(QWidget *parent) : FunctionWindow(u"查询点排操作日志"_s, parent)
{
    setObjectName(u"frmQuery_LockOptLog"_s);
    setQueryTool(u"view"_s);
    addTool(u"view"_s, u"查 询  "_s, [this] { QueryLockOptLog(); });
    addTool(u"print"_s, u"打 印"_s, [this] { GridPrintPreview(this, m_grid->view(), GridPrintSettings()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    ClockQueries::recentPeriod(GetServerTime(), start, end);
    QueryRows rows(this, 1);
    // Index 0 becomes the start box and index 1 the end box; the query reads them back by the same
    // positions.
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_kind = rows.add(0, u"操作类别"_s, new ConditionBox);
    m_house = rows.add(0, u"房号"_s, new ConditionBox(true));
    m_emp = rows.add(0, u"技师"_s, new QLineEdit);
    selectAllOnFocus(m_emp);

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BillID"_s, u"BillID"_s).hidden(),
        GridColumn(u"操作类型"_s, u"OptType"_s),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"控制器操作"_s, u"MachineOpt"_s).checkBox(),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"请求人"_s, u"RequestUser"_s),
        GridColumn(u"请求时间"_s, u"RequestTime"_s).dateTime(),
    });
    m_grid->setReadOnly();
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);

    // The kinds offered are the ones the log already contains, without blank ones. They are read
    // once, so a kind logged for the first time while the window is open is offered only after it
    // is opened again.
    attempt(QString(), [this] {
        m_kind->addRows(u"Select distinct OptType as OptType From Lock_OptLog Where OptType<>'' Order By OptType"_s);
    });
    // Each list is read in an attempt of its own, so a failure in one still lets the others be
    // filled.
    attempt(QString(), [this] {
        m_house->addOffered(
            {u"Houses"_s, u"HouseCode"_s, {}, {}, {}, {CatalogueCodes::heldIn(DBConn().dialect(), u"Lock_OptLog"_s, u"HouseCode"_s)}});
    });
    // One read of the users serves both the operator and the requester column.
    attempt(QString(), [this] {
        const QList<GridValueItem> users =
            GridValues::codedFromQuery(u"Select UserCode,ChineseName From Users Order By UserCode"_s, u"  "_s);
        // Columns are found by caption and not by field name, so a caption changed in setColumns
        // must be changed here as well.
        m_grid->setValueItems(u"操作员"_s, users);
        m_grid->setValueItems(u"请求人"_s, users);
    });
    // nothing is listed until the first query
    m_grid->setRecordset(Recordset::withFields({u"ID"_s}));
}

// Reads the panel afresh at each call. The focus moves first, so a time box still being edited
// loses it before its value is taken.
void frmQuery_LockOptLog::QueryLockOptLog()
{
    m_emp->setFocus();
    ClockQueries::LogFilter f;
    f.start = m_picker[0]->dateTime().toString(ServerTime::kFormat);
    f.end = m_picker[1]->dateTime().toString(ServerTime::kFormat);
    f.optType = m_kind->code();
    f.house = m_house->code();
    f.emp = m_emp->text();
    // The condition carries the where text and its parameters together; both must go into the same
    // query call.
    const QueryCondition c = ClockQueries::logCondition(f);
    // a failing query keeps the previous list
    attempt(u"查询时出现错误，原因："_s,
            [&] { m_grid->setRecordset(DBConn().query(u"Select * From Lock_OptLog"_s + c.where(), c.params)); });
}
