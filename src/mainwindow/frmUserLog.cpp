/*
 * Shows the operators beside the logins of the selected one, and prints either list. The operators
 * are read once, in the constructor. loadHistory() runs again when the operator row changes or the
 * refresh button is pressed; changing the period alone does not reload anything. It takes the
 * operator from the current row of the left grid and the period from the two date boxes.
 */
#include "frmUserLog.h"

#include "GridSupport.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Serves both as the display format and as the text bound into the query. With fixed widths and
// the largest unit first, text order equals time order: 09:05:00 sorts before 10:00:00.
const QString StampFormat = u"yyyy-MM-dd HH:mm:ss"_s;
}

frmUserLog::frmUserLog(QWidget *parent) : FunctionWindow(u"用户表维护"_s, parent)
{
    setObjectName(u"frmUserLog"_s);
    toolBar()->hide();
    statusBar()->hide();

    auto *row = new QHBoxLayout;
    body()->addLayout(row, 1);
    m_users = new DataGrid(this);
    m_users->setObjectName(u"tdbgrdUsers"_s);
    m_users->setCaption(u"用户信息"_s);
    m_users->setColumns({
        GridColumn(u"用户代码"_s, u"UserCode"_s),
        GridColumn(u"中文名"_s, u"ChineseName"_s),
        GridColumn(u"角色"_s, u"RoleID"_s),
        GridColumn(u"部门"_s, u"Depart_Name"_s),
        GridColumn(u"是否在岗"_s, u"Availability"_s),
    });
    m_users->setReadOnly();
    m_users->setMinimumWidth(200);   // narrower on a small screen
    m_users->setMaximumWidth(420);
    m_users->onDataError([](GridDataError &) {});
    m_users->onColumnSetup([this] {
        m_users->setValueItems(u"角色"_s, GridValues::fromQuery(u"select RoleId, RoleName from Roles"_s));
        // The comparison also drops departments whose code is NULL, since NULL<>'' is not true in
        // SQL.
        m_users->setValueItems(u"部门"_s, GridValues::fromQuery(u"select name from S_Depart where code<>''"_s));
        m_users->clearValueItems(u"是否在岗"_s);
        // a true flag is 是 however it is kept: the login takes 1 for on duty
        m_users->setValueItems(u"是否在岗"_s, {{0, u"否"_s}, {-1, u"是"_s}, {1, u"是"_s}});
    });
    row->addWidget(m_users);

    auto *right = new QVBoxLayout;
    row->addLayout(right, 1);
    auto *frame = new QGroupBox(this);
    auto *fl = new FlowLayout(frame);   // the buttons and the period wrap on a small screen
    m_refresh = new QPushButton(u"刷新"_s, frame);
    m_refresh->setObjectName(u"Command1"_s);
    auto *printUsers = new QPushButton(u"打印用户表"_s, frame);
    printUsers->setObjectName(u"Command3"_s);
    auto *printHistory = new QPushButton(u"打印登录历史"_s, frame);
    printHistory->setObjectName(u"Command2"_s);
    // Taken once, so both ends of the period fall on the same day even if midnight passes in
    // between.
    const QDate today = QDate::currentDate();
    m_from = new DateTimeBox(QDateTime(today, QTime(0, 0, 0)), frame);
    m_from->setObjectName(u"DTPicker1"_s);
    m_from->setDisplayFormat(StampFormat);
    m_from->setAccessibleName(u"登录时间从"_s);
    // The query includes its upper end, so this start value covers today up to its last second.
    m_to = new DateTimeBox(QDateTime(today, QTime(23, 59, 59)), frame);
    m_to->setObjectName(u"DTPicker2"_s);
    m_to->setDisplayFormat(StampFormat);
    m_to->setAccessibleName(u"登录时间到"_s);
    fl->addWidget(m_refresh);
    fl->addWidget(printUsers);
    fl->addWidget(printHistory);
    // The two boxes and the dashes share one widget, so the flow layout wraps the period as a unit
    // and never splits it.
    auto *period = new QWidget(frame);
    auto *pl = new QHBoxLayout(period);
    pl->setContentsMargins(0, 0, 0, 0);
    m_from->setParent(period);
    m_to->setParent(period);
    pl->addWidget(m_from);
    pl->addWidget(new QLabel(u"--"_s, period));
    pl->addWidget(m_to);
    fl->addWidget(period);
    right->addWidget(frame);

    m_history = new DataGrid(this);
    m_history->setObjectName(u"tdbControl"_s);
    m_history->setCaption(u"用户登录信息"_s);
    m_history->setColumns({
        GridColumn(u"用户代码"_s, u"UserCode"_s),
        GridColumn(u"登录系统时间"_s, u"LoginTime"_s).dateTime(),
        GridColumn(u"登录模块"_s, u"Operate"_s),
        GridColumn(u"计算机名"_s, u"CmptName"_s),
        GridColumn(u"退出系统时间"_s, u"LogOutTime"_s).dateTime(),
    });
    m_history->setReadOnly();
    right->addWidget(m_history, 1);

    connect(m_refresh, &QPushButton::clicked, this, [this] { loadHistory(); });
    connect(printUsers, &QPushButton::clicked, this, [this] { print(m_users); });
    connect(printHistory, &QPushButton::clicked, this, [this] { print(m_history); });
    // Connected only after the history grid and date boxes exist, because loadHistory() uses them
    // all.
    m_users->onRowChange([this](int) { loadHistory(); });
    setFitToMainWindow(false, 700, 25);

    attempt(u"读取操作员时出错，原因："_s, [&] {
        m_users->setRecordset(DBConn().query(u"select * from Users"_s));
    });
    // Fills the history at the start without relying on the load above to report a row change.
    loadHistory();
}

void frmUserLog::print(DataGrid *grid)
{
    GridPrintSettings settings;
    // For the history this is the caption with the operator's name that loadHistory() set, so the
    // printout says whose logins it lists.
    settings.header = grid->caption();
    // A point has 20 twips, so 300 / 20 = 15.
    settings.margins.setLeft(15);    // 300 twips
    settings.margins.setRight(15);
    // the period picks the logins: the operators' list names none
    if (grid == m_users)
        settings.subject = PrintSubject(windowTitle());
    GridPrintPreview(this, grid->view(), settings);
}

void frmUserLog::loadHistory()
{
    // Without a selected operator the history and its caption stay as they are.
    if (m_users->currentRow() < 0)
        return;
    try {
        // Both ends of the period count. If the start lies after the end, no login matches and the
        // list is empty.
        m_history->setRecordset(DBConn().query(
            u"select * from Logs where UserCode=? and LoginTime>=? and LoginTime<=? order by LoginTime desc"_s,
            {m_users->text(u"UserCode"_s), m_from->dateTime().toString(StampFormat),
             m_to->dateTime().toString(StampFormat)}));
    } catch (const DbError &) {
        // Without this the previous operator's logins would stand under the new operator's name,
        // since the caption below is set in either case.
        m_history->setRecordset(Recordset());   // a failed query leaves the history empty
    }
    m_history->setCaption(m_users->text(u"中文名"_s) + u"登录信息"_s);
}
