/*
 * Shows the staff attendance register as a tree of groups beside a grid of records, with a panel
 * for entering new ones. runQuery freezes the query panel into m_condition; the tree is built from
 * it, and the chosen node's m_groupValue narrows it for the grid. The window is either browsing or
 * entering, and SetHolidayBrowseState switches tools and controls between the two. Checks and
 * writes are left to StaffHoliday, with database calls run through attempt, apart from the filling
 * of the lists at opening. Return and void reload the grid afterwards, while a new record reruns
 * the whole query.
 */
#include "staffattendance/frm_SEmp_Holiday.h"

#include "staffattendance/StaffHoliday.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FillCombo.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/DateTimeBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kHolidayFailed = u"系统出现错误，未能完成操作！原因："_s;
const QString kHolidayPeriodFormat = u"yyyy-MM-dd HH:mm:ss"_s;
const QString kHolidayKinds[] = {u"请假"_s, u"休息"_s, u"旷工"_s};

QComboBox *holidayCombo(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setMinimumWidth(100);
    return c;
}

QDateTimeEdit *holidayPicker(QWidget *parent, const QString &format)
{
    auto *p = new DateTimeBox(parent);
    p->setDisplayFormat(format);
    p->setCalendarPopup(true);
    return p;
}

// Compares the exact text and looks at the box afresh for each value, so repeats within the list
// are dropped too. With 请假 already in the box, the values 请假 and 病假 add only 病假.
void appendMissing(QComboBox *box, const QStringList &values)
{
    for (const QString &v : values) {
        bool there = false;
        for (int i = 0; i < box->count() && !there; ++i)
            there = box->itemText(i) == v;
        if (!there)
            box->addItem(v);
    }
}

// The pickers show no milliseconds, so they are cut before a time becomes a query limit.
QDateTime toSecond(const QDateTime &t) { return t.addMSecs(-t.time().msec()); }
}

// Builds all controls first, then fills them, then runs the first query. That order matters
// because the query reads the period, kind, state and code boxes and writes to the tree and grid.
frm_SEmp_Holiday::frm_SEmp_Holiday(QWidget *parent) : FunctionWindow(u"员工考勤管理"_s, parent)
{
    setObjectName(u"frm_SEmp_Holiday"_s);
    // The closing tool is added as "Close" while its handler is registered as "close", so the two
    // spellings depend on this match mode.
    setToolMatch(LowerCaseKey);
    // Files the action under a group as well as adding it, because SetHolidayBrowseState shows and
    // hides the tools group by group.
    auto tool = [this](QList<QAction *> &group, const QString &key, const QString &caption, const QString &tip) {
        QAction *a = addTool(key, caption);
        if (!tip.isEmpty())
            a->setToolTip(tip);
        group << a;
    };
    // The new separator is fetched as the toolbar's last action, so this has to follow
    // addToolSeparator at once. Without a group it is hidden, and no later state change shows it
    // again.
    auto separator = [this](QList<QAction *> *group) {
        addToolSeparator();
        QAction *a = toolBar()->actions().last();
        if (group)
            *group << a;
        else
            a->setVisible(false);
    };
    tool(m_browseTools, u"add"_s, u"  登记  "_s, u"添加技师技师请假"_s);
    tool(m_browseTools, u"delete"_s, u"  作废  "_s, u"作废请假记录"_s);
    tool(m_browseTools, u"cancel"_s, u"  销假   "_s, u"返回时进行销假确认"_s);
    separator(&m_browseTools);
    tool(m_browseTools, u"print"_s, u"打印汇总"_s, QString());
    separator(nullptr);
    separator(nullptr);
    tool(m_browseTools, u"Close"_s, u"  关闭  "_s, u"关闭本窗口"_s);
    tool(m_entryTools, u"ok"_s, u"确认"_s, QString());
    separator(&m_entryTools);
    tool(m_entryTools, u"undo"_s, u"  取消  "_s, QString());
    onTool(u"add"_s, [this] { startEntry(); });
    onTool(u"delete"_s, [this] { VoidHolidayRecord(); });
    onTool(u"cancel"_s, [this] {
        if (!m_grid->value(u"id"_s).toString().isEmpty())
            returnRecord();
    });
    onTool(u"print"_s, [this] { summaryPrint(); });
    onTool(u"close"_s, [this] { close(); });
    onTool(u"ok"_s, [this] { confirm(); });
    onTool(u"undo"_s, [this] { undo(); });

    // the query panel
    QWidget *panel = queryPanel();
    m_byPeriod = new QCheckBox(u"日期范围"_s, panel);
    m_byPeriod->setAccessibleName(m_byPeriod->text());
    for (int i = 0; i < 2; ++i) {
        m_period[i] = holidayPicker(panel, kHolidayPeriodFormat);
        m_period[i]->setAccessibleName(i == 0 ? u"日期范围 从"_s : u"日期范围 至"_s);
    }
    addQueryGroup({m_byPeriod, m_period[0], new QLabel(u"至"_s, panel), m_period[1]});
    // Unticking only disables the pickers. They keep their values, and summaryPrint still uses
    // them.
    connect(m_byPeriod, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *p : m_period)
            p->setEnabled(on);
    });
    m_code = addQueryField(u"工号"_s, new QLineEdit(panel));
    m_kindFilter = addQueryField(u"原因"_s, holidayCombo(panel));
    m_all = new QRadioButton(u"全部"_s, panel);
    m_notReturned = new QRadioButton(u"未销假"_s, panel);
    auto *states = new QButtonGroup(this);
    for (QRadioButton *b : {m_all, m_notReturned}) {
        b->setAccessibleName(b->text());
        states->addButton(b);
    }
    m_query = new QPushButton(u"查询"_s, panel);
    m_query->setAccessibleName(m_query->text());
    addQueryGroup({m_all, m_notReturned, m_query});
    connect(m_query, &QPushButton::clicked, this, [this] { runQuery(); });
    // the query is a button of the panel, not a tool: Enter in its boxes presses it
    connect(m_code, &QLineEdit::returnPressed, m_query, &QPushButton::click);
    connect(m_kindFilter->lineEdit(), &QLineEdit::returnPressed, m_query, &QPushButton::click);

    // the groupings
    auto *groupRow = new QHBoxLayout;
    auto *groupings = new QButtonGroup(this);
    const QString groupCaptions[4] = {u"按员工分类"_s, u"按请假开始日期分类"_s, u"按请假结束日期分类"_s, u"按请假原因分类"_s};
    for (int i = 0; i < 4; ++i) {
        m_groupings[i] = new QRadioButton(groupCaptions[i], this);
        m_groupings[i]->setAccessibleName(groupCaptions[i]);
        groupings->addButton(m_groupings[i]);
        groupRow->addWidget(m_groupings[i]);
        // The index is the grouping mode, so the captions have to stay in the order of
        // StaffHoliday::Grouping. Since clicked does not fire on setChecked, ticking the first
        // button at opening runs no query; the explicit setGrouping call does.
        connect(m_groupings[i], &QRadioButton::clicked, this, [this, i] { setGrouping(i); });
    }
    groupRow->addStretch();
    body()->addLayout(groupRow);

    // the entry panel stays above the grid; the browse state disables it
    m_entry = new QFrame(this);
    m_entry->setAccessibleName(u"考勤登记"_s);
    auto *form = new QGridLayout(m_entry);
    form->setContentsMargins(4, 4, 4, 4);
    // Each logical column takes two grid columns, label and box: column 2 uses 4 and 5. The
    // stretch set below on 1, 3 and 5 therefore widens the boxes only.
    auto field = [&](int row, int column, const QString &caption, QWidget *box) {
        auto *label = new QLabel(caption, m_entry);
        label->setBuddy(box);
        box->setAccessibleName(caption);
        form->addWidget(label, row, column * 2);
        form->addWidget(box, row, column * 2 + 1);
    };
    m_staff = holidayCombo(m_entry);
    m_kind = holidayCombo(m_entry);
    m_days = new QLineEdit(m_entry);
    m_remark = new QLineEdit(m_entry);
    for (int i = 0; i < 2; ++i)
        m_times[i] = holidayPicker(m_entry, u"yyyy-MM-dd HH:mm"_s);
    field(0, 0, u"工号"_s, m_staff);
    field(0, 1, u"原因"_s, m_kind);
    field(0, 2, u"天数"_s, m_days);
    field(1, 0, u"开始时间"_s, m_times[0]);
    field(1, 1, u"结束时间"_s, m_times[1]);
    field(1, 2, u"备注"_s, m_remark);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnStretch(5, 2);
    // These names are the focus values checkEntry puts into its refusals; a new one there needs
    // its box registered here.
    setRefusalFocus(u"staff"_s, m_staff);
    setRefusalFocus(u"kind"_s, m_kind);
    setRefusalFocus(u"end"_s, m_times[1]);
    setRefusalFocus(u"days"_s, m_days);

    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"考勤分类"_s);
    m_tree->setFixedWidth(180);
    m_tree->onNodeChosen([this](QTreeWidgetItem *node) { SelectHolidayGroup(node); });
    // Mouse events of a tree go to its viewport, so the filter is installed there and not on the
    // tree.
    m_tree->viewport()->installEventFilter(this);
    m_grid = new DataGrid(this);
    auto *right = new QVBoxLayout;
    right->addWidget(m_entry);
    right->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_tree);
    row->addLayout(right, 1);
    body()->addLayout(row, 1);
    m_grid->setColumns({
        GridColumn(u"编号"_s, u"id"_s),
        GridColumn(u"销假"_s).onButton([this] { returnRecord(); }),
        GridColumn(u"工号"_s, u"EmpCode"_s),
        GridColumn(u"姓名"_s, u"EmpName"_s),
        GridColumn(u"开始时间"_s, u"StartTime"_s).monthDay(),
        GridColumn(u"结束时间"_s, u"EndTime"_s).monthDay(),
        GridColumn(u"实算天数"_s, u"Holiday_Days"_s),
        GridColumn(u"原因"_s, u"KindType"_s),
        GridColumn(u"状态"_s, u"Status"_s).values({{1, u"作废"_s}, {-1, u"作废"_s}, {0, QString()}}),
        GridColumn(u"备注"_s, u"ExPlain"_s),
        GridColumn(u"销假人"_s, u"ReturnUser"_s),
        GridColumn(u"销假时间"_s, u"ReturnTime"_s).monthDay(),
        GridColumn(u"作废人"_s, u"CancelUser"_s),
        GridColumn(u"作废时间"_s, u"CancelTime"_s).monthDay(),
        GridColumn(u"登录人"_s, u"UserCode"_s),
        GridColumn(u"登录时间"_s, u"ModiTime"_s).monthDay(),
    });
    // only the return button acts
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->column(c).locked();
    m_grid->setAllowAdd(false);
    m_grid->setAllowDelete(false);
    m_grid->setButtonsNeedSavedRow(true, u"id"_s);
    m_grid->onRowChange([this](int) {
        if (m_grid->currentRow() >= 0)
            ShowHolidayRow();
    });
    setToolNeedsRow(u"delete"_s, m_grid);
    setToolNeedsRow(u"cancel"_s, m_grid);

    // opening
    for (const QString &k : kHolidayKinds)
        m_kind->addItem(k);
    // Goes in first so that index 0 means no restriction on the kind; StaffHoliday::condition
    // recognises exactly this text.
    m_kindFilter->addItem(StaffHoliday::kAll);
    for (const QString &k : kHolidayKinds)
        m_kindFilter->addItem(k);
    m_kindFilter->setCurrentIndex(0);
    // The fixed kinds are in both boxes already, so if reading fails here the window still opens
    // with them.
    try {
        QStringList kinds;
        Recordset rs = DBConn().query(DBConn().dialect().blanks(
            u"Select Distinct KindType From S_Emp_Holiday Where COALESCE(KindType,'')<>'' Order by KindType"_s));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            kinds << rs.value(0).toString();
        appendMissing(m_kind, kinds);
        appendMissing(m_kindFilter, kinds);
        FillCombo(u"select Code,Name from S_Employee where DEP_CODE<>'' and Leave_Date is Null order by code"_s, 2, m_staff);
    } catch (const DbError &e) {
        // the lists only offer values; the boxes still take typed text
        qWarning("frm_SEmp_Holiday: %s", qPrintable(e.text()));
    }
    const QDate today = ServerTime::localNow().date();
    // From the first of the month at 0:00 to tomorrow at 0:00, so all of today is covered. On the
    // 14th that is the 1st to the 15th.
    m_period[0]->setDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    m_period[1]->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
    m_byPeriod->setChecked(true);
    m_all->setChecked(true);
    const QDateTime now = ServerTime::localNow();
    // Start and end get the same minute, and checkEntry refuses equal times, so the end has to be
    // moved before a record can be saved.
    for (QDateTimeEdit *t : m_times)
        t->setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    SetHolidayBrowseState(true);
    m_groupings[0]->setChecked(true);
    setGrouping(0);
}

void frm_SEmp_Holiday::setGrouping(int mode)
{
    m_mode = mode;
    runQuery();
}

// Later node choices reuse the m_condition set here, so edits in the query panel take effect only
// with the next query or change of grouping.
void frm_SEmp_Holiday::runQuery()
{
    StaffHoliday::Filter f;
    f.byPeriod = m_byPeriod->isChecked();
    f.from = toSecond(m_period[0]->dateTime());
    f.to = toSecond(m_period[1]->dateTime());
    f.kind = m_kindFilter->currentText();
    f.notReturned = m_notReturned->isChecked();
    f.code = m_code->text();
    m_condition = StaffHoliday::condition(f);
    // Emptied before the tree is rebuilt: if reading the groups fails, BuildHolidayTree returns
    // early and the old query's records would otherwise stay on view.
    m_grid->setRecordset(Recordset());
    BuildHolidayTree();
}

// Lists the distinct values of the grouping column under a new root, selects the first and loads
// its records. The root's text waits until the end because it carries the number of groups.
void frm_SEmp_Holiday::BuildHolidayTree()
{
    static const QString pictures[4] = {u"ok"_s, u"lt"_s, u"undo"_s, u"Flag"_s};
    QTreeWidgetItem *root = m_tree->restart(QString());
    const QString column = StaffHoliday::groupColumn(m_mode);
    int count = 0;
    if (!attempt(kHolidayFailed, [&] {
            count = m_tree->addValues(u"select distinct "_s + column + u" from S_Emp_Holiday"_s + m_condition.where()
                                          + u" order by "_s + column,
                                      m_condition.params, pictures[m_mode]);
        }))
        return;
    // With no groups the value stays empty, which makes LoadHolidayGroup ask for the whole query,
    // here without a result.
    m_groupValue.clear();
    if (root->childCount() > 0) {
        QTreeWidgetItem *first = root->child(0);
        m_tree->scrollToItem(root->child(root->childCount() - 1));
        m_groupValue = GroupingTree::valueOf(first).toString();
        m_tree->setCurrentItem(first);
    } else {
        m_tree->scrollToItem(root);
    }
    root->setText(0, StaffHoliday::countLine(m_mode, count));
    LoadHolidayGroup();
}

void frm_SEmp_Holiday::SelectHolidayGroup(QTreeWidgetItem *node)
{
    if (!node) {
        Messages::info(this, u"请先选择一个项目，再单击本按纽！"_s, u"设置信息代码"_s);
        return;
    }
    // The root stands for all groups, so it becomes an empty value and groupCondition adds no
    // restriction for it.
    m_groupValue = GroupingTree::nodeKey(node) == u"root"_s ? QString() : GroupingTree::valueOf(node).toString();
    LoadHolidayGroup();
}

// Fills the grid with the records of m_groupValue within the last query, then brings the entry
// panel and the caption into line. On a failed read it returns before touching either.
void frm_SEmp_Holiday::LoadHolidayGroup()
{
    const QueryCondition c = StaffHoliday::groupCondition(m_mode, m_groupValue, m_condition);
    if (!attempt(kHolidayFailed, [&] {
            m_grid->setRecordset(DBConn().query(u"select * from S_Emp_Holiday"_s + c.where() + u" order by StartTime"_s, c.params));
        }))
        return;
    if (m_grid->rowCount() > 0) {
        m_grid->setCurrentRow(0);
        ShowHolidayRow();
    } else {
        ClearHolidayPanel();
    }
    // Cut at the two blanks as in groupCondition, so the caption names the same value the records
    // were selected by.
    QString value = m_groupValue;
    if (const int blanks = int(value.indexOf(u"  "_s)); blanks >= 0)
        value = value.left(blanks);
    const QString period = m_byPeriod->isChecked() ? m_period[0]->dateTime().toString(kHolidayPeriodFormat) + u"至"_s
                                                          + m_period[1]->dateTime().toString(kHolidayPeriodFormat)
                                                    : QString();
    m_grid->setCaption(period + u"  "_s + value.trimmed() + u" 之考勤情况明细表"_s);
}

void frm_SEmp_Holiday::ShowHolidayRow()
{
    const QString name = m_grid->value(u"EmpName"_s).toString();
    // Joined with two blanks, the form of the staff list; enteredCode cuts it back to the code at
    // the first blank.
    m_staff->setEditText(m_grid->value(u"EmpCode"_s).toString() + u"  "_s + name);
    m_kind->setEditText(m_grid->value(u"KindType"_s).toString());
    const QVariant start = m_grid->value(u"StartTime"_s), end = m_grid->value(u"EndTime"_s);
    // A picker cannot show an empty time, so a missing start or end leaves the picker at its
    // earlier value.
    if (start.toDateTime().isValid())
        m_times[0]->setDateTime(start.toDateTime());
    if (end.toDateTime().isValid())
        m_times[1]->setDateTime(end.toDateTime());
    m_remark->setText(m_grid->value(u"ExPlain"_s).toString());
}

void frm_SEmp_Holiday::ClearHolidayPanel()
{
    m_staff->setEditText(QString());
    m_kind->setEditText(QString());
    m_remark->clear();
    const QDateTime now = toSecond(ServerTime::localNow());
    for (QDateTimeEdit *t : m_times)
        t->setDateTime(now);
}

QString frm_SEmp_Holiday::EnteredHolidayStaffCode() const { return StaffHoliday::enteredCode(m_staff->currentText()); }

// Browsing and entering exclude each other. While a record is entered the tree, grid and query
// panel are disabled, because choosing another row or group would overwrite the typed values
// through ShowHolidayRow.
void frm_SEmp_Holiday::SetHolidayBrowseState(bool browse)
{
    m_browsing = browse;
    m_entry->setEnabled(!browse);
    for (QWidget *w : std::initializer_list<QWidget *>{queryPanel(), m_query, m_tree, m_grid})
        w->setEnabled(browse);
    for (QRadioButton *b : m_groupings)
        b->setEnabled(browse);
    for (QAction *a : m_browseTools)
        a->setVisible(browse);
    for (QAction *a : m_entryTools)
        a->setVisible(!browse);
}

void frm_SEmp_Holiday::startEntry()
{
    ClearHolidayPanel();
    SetHolidayBrowseState(false);
    // Comes after the switch of state, since a box in a disabled panel cannot take the focus.
    m_staff->setFocus();
}

// Checks, asks and then inserts. Each early return leaves the entry state on and the boxes as
// typed, so the user can correct them and confirm again.
void frm_SEmp_Holiday::confirm()
{
    // Takes the focus out of the box last typed in, so that its focus-out handling has run before
    // the values are read.
    m_staff->setFocus();
    StaffHoliday::Entry e{m_staff->currentText(), m_kind->currentText(), m_times[0]->dateTime(), m_times[1]->dateTime(),
                          m_days->text(), m_remark->text()};
    Check r;
    if (!attempt(kHolidayFailed, [&] { r = StaffHoliday::checkEntry(e); }))
        return;
    // A failed query has already returned above, so r holds a true refusal here. Those about the
    // days appear as information, the others as warnings.
    if (r) {
        refuse(*r, StaffHoliday::isNotice(*r) ? Messages::Information : Messages::Warning);
        return;
    }
    if (!ask(u"是否确认本单操作，对 "_s + m_staff->currentText() + u" 员工"_s + m_kind->currentText() + u"操作？"_s))
        return;
    if (!attempt(kHolidayFailed, [&] { StaffHoliday::addRecord(e); }))
        return;
    m_staff->setEditText(QString());
    m_kind->setEditText(QString());
    m_remark->clear();
    // Rebuilds the tree and puts the first record into the panel. The new record appears only if
    // it meets the query still set.
    runQuery();
    SetHolidayBrowseState(true);
}

void frm_SEmp_Holiday::undo()
{
    // Nothing was written during entry, so it is enough to switch back and show the current row's
    // values over the typed ones.
    SetHolidayBrowseState(true);
    if (m_grid->currentRow() >= 0)
        ShowHolidayRow();
}

// Reached from the tool and from the button in the grid row, so the tests for a missing id and for
// a finished record are made here for both.
void frm_SEmp_Holiday::returnRecord()
{
    const QVariant id = m_grid->value(u"id"_s);
    if (id.toString().isEmpty())
        return;
    // returned or void: nothing to do
    if (!m_grid->text(u"销假时间"_s).isEmpty() || !m_grid->text(u"状态"_s).isEmpty())
        return;
    if (!ask(u"是否要确认工号"_s + m_grid->value(u"工号"_s).toString() + u"请假返回？"_s))
        return;
    Check r;
    // The grid may be out of date, so the update tests the state once more. If the call fails r
    // stays empty and no conflict is reported.
    attempt(kHolidayFailed, [&] { r = StaffHoliday::returnRecord(id.toLongLong()); });
    if (r)
        info(r->message);
    // Runs after success, refusal and failure alike, so the grid then shows what the table holds,
    // including another workstation's change.
    attempt(kHolidayFailed, [&] { m_grid->requery(u"id="_s + QString::number(id.toLongLong())); });
}

void frm_SEmp_Holiday::VoidHolidayRecord()
{
    const QVariant id = m_grid->value(u"id"_s);
    if (id.toString().isEmpty())
        return;
    // Tests the displayed text, not the value: the column shows 0 as empty and both 1 and -1 as
    // 作废, so any text means the record is void.
    if (!m_grid->text(u"状态"_s).isEmpty()) {
        Messages::warning(this, StaffHoliday::kVoidTwice, windowTitle());
        return;
    }
    if (!ask(u"是否要作废工号"_s + m_grid->value(u"工号"_s).toString() + u"在"_s + m_grid->text(u"开始时间"_s) + u"到"_s
             + m_grid->text(u"结束时间"_s) + u"的考勤单？"_s))
        return;
    Check r;
    attempt(kHolidayFailed, [&] { r = StaffHoliday::voidRecord(id.toLongLong()); });
    if (r)
        info(r->message);
    attempt(kHolidayFailed, [&] { m_grid->requery(u"id="_s + QString::number(id.toLongLong())); });
}

void frm_SEmp_Holiday::summaryPrint()
{
    // the pickers' period whether or not 日期范围 is ticked
    const QDateTime from = toSecond(m_period[0]->dateTime());
    const QDateTime to = toSecond(m_period[1]->dateTime());
    // The report reads staged rows, so they have to be written first; if that fails no report is
    // opened.
    if (!attempt(kHolidayFailed, [&] { LeaveRegister::stageSummary(from, to, StaffHoliday::summaryBook()); }))
        return;
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"EmpSumHoliday.rpt"_s));
    r.setSelectionFormula(Staging(u"EmpBillSum"_s).selectionFormula());
    // The title is a quoted text inside the formula. Only formatted times and fixed words go into
    // it, so no quote mark can end it early.
    r.setFormula(0, u"RTitle='"_s + from.toString(kHolidayPeriodFormat) + u"至"_s + to.toString(kHolidayPeriodFormat)
                        + u" 员工考勤汇总表'"_s);
    printReport(this, r);
}

bool frm_SEmp_Holiday::eventFilter(QObject *o, QEvent *e)
{
    // A left click that leaves the tree without a current item asks the user to choose one. The
    // event type is tested before the cast, which holds only for mouse events.
    if (o == m_tree->viewport() && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && !m_tree->currentItem())
        SelectHolidayGroup(nullptr);
    // The event is passed on in either case, so the tree still handles the click itself.
    return FunctionWindow::eventFilter(o, e);
}
