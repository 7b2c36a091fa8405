/*
 * Lists, voids and closes leave records of the PersonHoliday table. loadList() turns the query
 * fields into a condition, fills the grid and then stores that condition, from which buildTree()
 * groups the same selection by technician or reason. A click in the tree narrows the loaded
 * recordset through a filter instead of a new query. Voiding and returning act on the grid's
 * current row through LeaveLock, while the summary report is first staged by LeaveRegister and
 * then printed.
 */
#include "frmHoliday.h"

#include "LeaveLock.h"
#include "LeaveRegister.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FillCombo.h"
#include "core/ui/TreeUtil.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QString kLeavePickerFormat = u"yyyy-MM-dd HH:mm:ss"_s;
const QString kRootKey = u"root"_s;
// The key is stored apart from the item's text because the root's caption changes with the count;
// treeClick() tells the root from the other items by kRootKey.
constexpr int TreeKeyRole = Qt::UserRole;

QDateTimeEdit *picker(QWidget *parent, const QString &name, const QDateTime &at)
{
    auto *p = new DateTimeBox(at, parent);
    p->setDisplayFormat(kLeavePickerFormat);
    p->setCalendarPopup(true);
    p->setAccessibleName(name);
    return p;
}

// The pickers parameter is really a pointer to the caller's array, and the click handler keeps
// that pointer. The array must therefore live as long as the box; the constructor passes the
// window's own members m_entry and m_period.
QCheckBox *timeBox(FunctionWindow *window, QWidget *parent, const QString &caption, QDateTimeEdit *pickers[2], const QDateTime &from,
                   const QDateTime &to)
{
    auto *box = new QCheckBox(caption, parent);
    box->setAccessibleName(caption);
    pickers[0] = picker(parent, caption + u" 从"_s, from);
    pickers[1] = picker(parent, caption + u" 至"_s, to);
    window->addQueryGroup({box, pickers[0], new QLabel(u"至"_s, parent), pickers[1]});
    for (int i = 0; i < 2; ++i)
        pickers[i]->setEnabled(false);
    // Qt emits clicked for the user's click or click(), but not for setChecked(). Code that ticks
    // the box with setChecked() has to enable the pickers itself.
    QObject::connect(box, &QCheckBox::clicked, parent, [box, pickers] {
        for (int i = 0; i < 2; ++i)
            pickers[i]->setEnabled(box->isChecked());
    });
    return box;
}

// Editable, so a value that is not in the list can be typed; loadList() reads currentText() and
// treats typed and picked values alike.
QComboBox *freeCombo(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setAccessibleName(name);
    c->setMinimumWidth(100);
    return c;
}
}

frmHoliday::frmHoliday(QWidget *parent) : FunctionWindow(u"技师考勤管理"_s, parent)
{
    setObjectName(u"frmHoliday"_s);
    // The tools carry mixed-case keys such as "MonthRep" while their handlers are registered in
    // lower case, as "monthrep"; this match mode brings the two together. New handlers need a
    // lower-case key.
    setToolMatch(LowerCaseKey);
    addTool(u"Query"_s, u"查 询"_s);
    addTool(u"print"_s, u"汇总报表"_s);
    addTool(u"MonthRep"_s, u"月报表"_s);
    addTool(u"ExportFile"_s, u"导 出"_s);
    addTool(u"Close"_s, u"关 闭"_s);
    onTool(u"query"_s, [this] { loadList(); });
    onTool(u"print"_s, [this] { summaryPrint(); });
    onTool(u"monthrep"_s, [] { Windows::showWith(u"frmRealWork"_s, u"Holiday"_s); });
    onTool(u"exportfile"_s, [this] { ExportGrid(this, m_grid->view()); });
    onTool(u"close"_s, [this] { close(); });
    // the export's drop-down item, matched on its exact key
    auto *menu = new QMenu(this);
    QAction *printTable = menu->addAction(u"打印表格"_s);
    printTable->setData(u"PrintTable"_s);
    printTable->setObjectName(u"PrintTable"_s);
    connect(printTable, &QAction::triggered, this, [this] { this->printTable(); });
    if (QToolButton *b = toolButton(u"ExportFile"_s)) {
        b->setMenu(menu);
        // With this mode only the arrow opens the menu; a click on the button itself still runs
        // the export.
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // A single reading of the server's clock sets both default ranges. At 08:00 on the 15th, the
    // entry range runs from the 5th to the 16th and the attendance range from the 5th to the 17th,
    // each at 08:00.
    const QString now = GetServerTime();
    const QDateTime t = QDateTime::fromString(now, ServerTime::kFormat);
    QWidget *panel = queryPanel();
    m_byEntry = timeBox(this, panel, u"操作时间"_s, m_entry, t.addDays(-10), t.addDays(1));
    m_byPeriod = timeBox(this, panel, u"考勤时间"_s, m_period, t.addDays(-10), t.addDays(2));
    m_code = addQueryField(u"工号"_s, new QLineEdit(panel));
    m_reason = addQueryField(u"原因"_s, freeCombo(u"原因"_s, panel));
    m_approver = addQueryField(u"经手人"_s, freeCombo(u"经手人"_s, panel));
    m_status = addQueryField(u"状态"_s, new QComboBox(panel));
    m_status->addItems({LeaveRegister::kAll, u"正常"_s, u"销假"_s, u"作废"_s});
    // No entry is selected at first, so currentText() is empty and the filter gets an empty
    // status, not kAll, until the user picks one.
    m_status->setCurrentIndex(-1);

    // tree modes and the record toolbar
    auto *modeRow = new QHBoxLayout;
    const QString modeCaptions[2] = {u"技师"_s, u"考勤原因"_s};
    for (int i = 0; i < 2; ++i) {
        m_modes[i] = new QRadioButton(modeCaptions[i], this);
        m_modes[i]->setAccessibleName(modeCaptions[i]);
        modeRow->addWidget(m_modes[i]);
        connect(m_modes[i], &QRadioButton::clicked, this, [this, i] { setTreeMode(i); });
    }
    m_recordBar = new QToolBar(this);
    m_recordBar->setAccessibleName(u"记录操作"_s);
    // Sends the record bar's actions through the same dispatch as the main toolbar, which is why
    // their handlers are registered with onTool() too.
    connect(m_recordBar, &QToolBar::actionTriggered, this, [this](QAction *a) { dispatchTool(a); });
    modeRow->addWidget(m_recordBar, 1);
    body()->addLayout(modeRow);
    addRecordTool(u"add"_s, u"   登  记   "_s, QString());
    addRecordTool(u"delete"_s, u"作  废"_s, u"作废请假记录"_s);
    addRecordTool(u"cancel"_s, u"销  假"_s, u"返回时进行销假确认"_s);
    onTool(u"add"_s, [this] {
        if (Windows::showWith(u"frmHoliday_Add"_s, QString(), Windows::FormParamOK))
            loadList();
    });
    onTool(u"delete"_s, [this] { voidRecord(); });
    onTool(u"cancel"_s, [this] {
        if (!m_grid->value(u"id"_s).toString().isEmpty())
            returnRecord();
    });

    auto *row = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(u"技师列表"_s);
    m_tree->setFixedWidth(180);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { treeClick(it); });
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);
    // The second column has no field and only carries the return button. In the state column both
    // 1 and -1 show the void text and 0 shows nothing; the row colours and returnRecord() rely on
    // that text being empty for a record that is not void.
    m_grid->setColumns({
        GridColumn(u"编号"_s, u"ID"_s),
        GridColumn(u"销假"_s).onButton([this] { returnRecord(); }),
        GridColumn(u"工号"_s, u"EmpCode"_s),
        GridColumn(u"姓名"_s, u"EmpName"_s),
        GridColumn(u"开始时间"_s, u"StartTime"_s).dateTime(),
        GridColumn(u"结束时间"_s, u"EndTime"_s).dateTime(),
        GridColumn(u"实算天数"_s, u"Holiday_Days"_s),
        GridColumn(u"原因"_s, u"KindType"_s),
        GridColumn(u"状态"_s, u"Status"_s).values({{1, u"作废"_s}, {-1, u"作废"_s}, {0, QString()}}),
        GridColumn(u"经手人"_s, u"Sanction_User"_s),
        GridColumn(u"备注"_s, u"ExPlain"_s),
        GridColumn(u"销假人"_s, u"ReturnUser"_s),
        GridColumn(u"销假时间"_s, u"ReturnTime"_s).dateTime(),
        GridColumn(u"作废人"_s, u"CancelUser"_s),
        GridColumn(u"作废时间"_s, u"CancelTime"_s).dateTime(),
        GridColumn(u"登录人"_s, u"UserCode"_s),
        GridColumn(u"登录时间"_s, u"ModiTime"_s).dateTime(),
    });
    // only the return button acts: edits of period or state would bypass the lock check and the stamps
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->column(c).locked();
    m_grid->setAllowAdd(false);
    m_grid->setAllowDelete(false);
    m_grid->setButtonsNeedSavedRow(true);
    // The state is tested first, so a void record is red even if it also has a return time. Green
    // is left for records that were returned and not voided; other rows keep their default colour.
    m_grid->onRowStyle([this](int row, GridStyle &s) {
        if (!m_grid->textAt(row, u"状态"_s).isEmpty())
            s.background = QColor(255, 140, 140);
        else if (!m_grid->valueAt(row, u"销假时间"_s).toString().isEmpty())
            s.background = QColor(172, 200, 168);
    });
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);

    // older databases lack the approver column; its error is ignored when it is there
    LeaveRegister::addMissingColumns(u"PersonHoliday"_s, {u"Sanction_User"_s});
    try {
        m_reason->addItem(LeaveRegister::kAll);
        FillCombo(DBConn().dialect().blanks(u"Select Distinct KindType From PersonHoliday Where COALESCE(KindType,'')<>'' Order by KindType"_s), 1, m_reason);
        m_approver->addItem(LeaveRegister::kAll);
        FillCombo(DBConn().dialect().blanks(u"Select Distinct Sanction_User From PersonHoliday Where COALESCE(Sanction_User,'')<>'' Order by Sanction_User"_s),
                  1, m_approver);
    } catch (const DbError &e) {
        // the lists only offer values; the boxes still take typed text
        qWarning("frmHoliday: %s", qPrintable(e.text()));
    }
    m_reason->setCurrentIndex(0);
    m_approver->setCurrentIndex(0);
}

// The key becomes both the action's data and its object name. An empty tip falls back to the
// caption, and the accessible name drops the padding: "   登  记   " becomes "登 记".
QAction *frmHoliday::addRecordTool(const QString &key, const QString &caption, const QString &tip)
{
    QAction *a = m_recordBar->addAction(caption);
    a->setData(key);
    a->setObjectName(key);
    a->setToolTip(tip.isEmpty() ? caption : tip);
    if (QWidget *b = m_recordBar->widgetForAction(a)) {
        b->setAccessibleName(caption.simplified());
        b->setObjectName(u"tool_"_s + key);
    }
    return a;
}

// The first load happens here and not in the constructor; m_firstShow keeps later shows from
// reloading and maximizing again. setChecked() does not emit clicked, so setTreeMode() has to be
// called explicitly.
void frmHoliday::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (m_firstShow) {
        m_firstShow = false;
        setWindowState(windowState() | Qt::WindowMaximized);
        m_modes[0]->setChecked(true);
        setTreeMode(0);
    }
}

// Reloads the list as well as the tree, so a filter set by an earlier tree click does not carry
// over to the new grouping.
void frmHoliday::setTreeMode(int mode)
{
    m_treeMode = mode;
    loadList();
}

void frmHoliday::CheckEmpHolidayStatus(const QString &code)
{
    LeaveLock::CheckEmpHolidayStatus(code);
}

void frmHoliday::loadList()
{
    m_code->setFocus();
    LeaveRegister::Filter f;
    f.byEntry = m_byEntry->isChecked();
    f.entryFrom = m_entry[0]->dateTime();
    f.entryTo = m_entry[1]->dateTime();
    f.byPeriod = m_byPeriod->isChecked();
    f.periodFrom = m_period[0]->dateTime();
    f.periodTo = m_period[1]->dateTime();
    f.reason = m_reason->currentText();
    f.code = m_code->text();
    f.approver = m_approver->currentText();
    f.status = m_status->currentText();
    // Without a ticked time range the condition is given the server's current time instead; with
    // one, f.now stays unset and the server is not asked.
    if (!f.byEntry && !f.byPeriod)
        f.now = GetServerTime();
    const QueryCondition c = LeaveRegister::condition(f);
    try {
        // Table and key column are named so that the recordset can be edited; returnRecord() later
        // hands this same recordset to LeaveLock.
        m_grid->setRecordset(DBConn().queryEditable(u"select * from PersonHoliday"_s + c.where() + u" Order By EmpCode,ModiTime"_s,
                                                    u"PersonHoliday"_s, u"ID"_s, c.params));
    } catch (const DbError &e) {
        errorBox(u"加载记录时出错，原因："_s, e.text());
        return;
    }
    // Stored only after the read succeeded. On an error the early return leaves the old grid, tree
    // and condition in step with each other.
    m_condition = c;
    buildTree();
}

void frmHoliday::buildTree()
{
    ClearTreeView(m_tree);
    auto *root = new QTreeWidgetItem(m_tree, {m_treeMode == 0 ? u"所有技师"_s : u"所有原因"_s});
    root->setData(0, TreeKeyRole, kRootKey);
    const QString field = m_treeMode == 0 ? u"EmpCode"_s : u"KindType"_s;
    int count = 0;
    try {
        // arg() is applied to each literal before the condition is joined in, so a percent sign in
        // the condition's text cannot be taken for a placeholder. The field is one of two fixed
        // names, never user input.
        Recordset rs = DBConn().query(u"select distinct %1 from PersonHoliday"_s.arg(field) + m_condition.where()
                                          + u" order by %1"_s.arg(field),
                                      m_condition.params);
        count = rs.recordCount();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            if (rs.value(0).isNull())
                continue;   // a missing reason has no item
            auto *it = new QTreeWidgetItem(root, {rs.value(0).toString()});
            it->setData(0, TreeKeyRole, rs.value(0).toString());
        }
    } catch (const DbError &e) {
        // the tree only groups the list; the list itself was read
        qWarning("frmHoliday tree: %s", qPrintable(e.text()));
    }
    root->setExpanded(true);
    // Only highlights the first entry: setCurrentItem() does not emit itemClicked, so treeClick()
    // does not run and the grid keeps showing the whole list.
    if (root->childCount() > 0)
        m_tree->setCurrentItem(root->child(0));
    // Replaces the provisional caption given at creation. If the query failed, count is still 0
    // and the caption says so.
    root->setText(0, m_treeMode == 0 ? u"共有技师 %1 人"_s.arg(count) : u"共有原因 %1 种"_s.arg(count));
}

void frmHoliday::treeClick(QTreeWidgetItem *item)
{
    Recordset &rs = m_grid->recordset();
    // The old filter must go first, because the loop below walks the visible rows. If it stayed,
    // clicking a second technician would search only the first one's rows and find nothing. For
    // the root item this is all that is needed to show the full list.
    rs.setFilter(QString());
    if (item->data(0, TreeKeyRole).toString() != kRootKey) {
        const QString value = item->data(0, TreeKeyRole).toString();
        const int col = rs.fieldIndex(m_treeMode == 0 ? u"EmpCode"_s : u"KindType"_s);
        QSet<int> rows;
        // Matches without regard to case, so "A01" and "a01" fall under the same item. sourceRow()
        // turns the visible position into the row number that the filter function tests.
        for (int v = 0; v < rs.recordCount(); ++v)
            if (rs.valueAt(v, col).toString().compare(value, Qt::CaseInsensitive) == 0)
                rows.insert(rs.sourceRow(v));
        // The set is captured by value, since the function can be called after this method has
        // returned. It is a snapshot: which rows belong is decided at the click.
        rs.setFilterFn([rows](int r) { return rows.contains(r); });
    }
    m_grid->refresh();
    updateRecordCounter();
    m_tree->scrollToItem(item);
}

void frmHoliday::voidRecord()
{
    const QVariant id = m_grid->value(u"id"_s);
    if (id.toString().isEmpty())
        return;
    // Only the void state stops the action; no return time is passed in, so a record already
    // returned still goes on to the question.
    if (LeaveLock::stateOf(m_grid->value(u"状态"_s), QVariant()) == LeaveLock::State::Void) {
        Messages::warning(this, u"此考勤单已作废，无须再重做作废处理!"_s, windowTitle());
        return;
    }
    const QString code = m_grid->value(u"工号"_s).toString();
    if (!ask(u"是否要作废工号"_s + code + u"在"_s + m_grid->value(u"开始时间"_s).toString() + u"到"_s
             + m_grid->value(u"结束时间"_s).toString() + u"的考勤单？"_s))
        return;
    try {
        LeaveLock::VoidLeaveRecord(id.toLongLong(), code);
    } catch (const DbError &e) {
        Messages::critical(this, e.text(), windowTitle());
    }
    // Runs whether or not the void succeeded, so the grid shows what the database now holds. The
    // id was taken before this reload.
    try {
        m_grid->requery(u"ID="_s + QString::number(id.toLongLong()));
    } catch (const DbError &e) {
        errorBox(u"加载记录时出错，原因："_s, e.text());
    }
}

// Reached from both the toolbar and the grid's button column, so it makes its own checks. A row
// that is empty, returned or void is skipped without a message.
void frmHoliday::returnRecord()
{
    if (m_grid->value(u"id"_s).toString().isEmpty())
        return;
    // a returned row, or one whose state cell shows text (void); a stored 0 shows nothing
    if (!m_grid->value(u"销假时间"_s).toString().isEmpty() || !m_grid->text(u"状态"_s).isEmpty())
        return;
    const QString code = m_grid->value(u"工号"_s).toString();
    if (!ask(u"是否要确认工号"_s + code + u"请假返回？"_s))
        return;
    try {
        LeaveLock::ReturnFromLeave(m_grid->recordset());
    } catch (const DbError &e) {
        Messages::critical(this, e.text(), windowTitle());
    }
    // The return was made on the grid's own recordset, so redrawing is enough here, whereas
    // voidRecord() writes by id and has to read again.
    m_grid->refresh();
}

// Uses only the attendance period; code, reason, approver and status of the query panel do not
// narrow the summary.
void frmHoliday::summaryPrint()
{
    if (!m_byPeriod->isChecked()) {
        info(u"汇总打印时，请选择考勤时间"_s);
        return;
    }
    const QDateTime from = m_period[0]->dateTime();
    const QDateTime to = m_period[1]->dateTime();
    try {
        // Staging must come before the report, whose selection formula picks the staged rows. If
        // it fails, the method returns before a report is opened.
        LeaveRegister::stageSummary(from, to);
    } catch (const DbError &e) {
        errorBox(ReportText::PrintError, e.text());
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"EmpSumHoliday.rpt"_s));
    r.setSelectionFormula(Staging(u"EmpBillSum"_s).selectionFormula());
    r.setFormula(0, u"RTitle='"_s + from.toString(kLeavePickerFormat) + u"至"_s + to.toString(kLeavePickerFormat)
                        + u" 技师考勤汇总表'"_s);
    printReport(this, r);
}

void frmHoliday::printTable()
{
    GridPrintSettings s;
    s.header = m_grid->caption().isEmpty() ? windowTitle() : m_grid->caption();
    GridPrintPreview(this, m_grid->view(), s);
}
