/*
 * Shows the staff rows of one mode in a read-only grid and passes work on them to other windows
 * through the shared Globals. The constructor clears the old find conditions, reads the mode from
 * FormParam, hides the tools that mode lacks and loads the rows. From then on activate() is the
 * centre: it runs when the window becomes active and after the editor, the find dialog or a
 * deletion, and it reloads, filters, sorts and returns to the remembered row. That row is kept in
 * StaffListRowID, which each row change in the grid updates. The department box filters the rows,
 * while the name and code boxes only move to a match.
 */
#include "A_Employee.h"

#include "StaffRecord.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/ExportGrid.h"
#include "core/report/ReportFormula.h"
#include "core/ui/DataGrid.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/FillCombo.h"
#include "core/ui/OptionalDateEdit.h"
#include "core/ui/Windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString ListCaption = u"员工信息"_s;
const QString AllDepartments = u"(全部)"_s;

// a typed text inside a filter's quotes
QString quotedText(const QString &t)
{
    // Doubling the inner quotes keeps them from ending the literal early: O'Neil becomes
    // 'O''Neil'.
    return u'\'' + QString(t).replace(u'\'', u"''"_s) + u'\'';
}
}

A_Employee::A_Employee(QWidget *parent) : FunctionWindow(ListCaption, parent)
{
    setObjectName(u"A_Employee"_s);
    addTool(u"Add"_s, u"添 加"_s, [this] { openEditor(u"Add"_s); })->setToolTip(u"添加新员工"_s);
    addTool(u"Delete"_s, u"删 除"_s, [this] { deleteLeaver(); })->setToolTip(u"删除选定的员工"_s);
    addTool(u"View"_s, u"调 阅"_s, [this] { openEditor(u"View"_s); });
    addTool(u"Edit"_s, u"编 辑"_s, [this] { openEditor(u"Edit"_s); })->setToolTip(u"编辑选定的员工"_s);
    addTool(u"Find"_s, u"查 找"_s, [this] { find(); })->setToolTip(u"多重查找员工信息"_s);
    addTool(u"PrintReport"_s, u"打印报表"_s, [this] { print(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Close"_s, u"退 出"_s, [this] { close(); })->setToolTip(u"退出本窗口"_s);

    // the three boxes in the tool band, each with its own Enter
    auto addBox = [this](const QString &label, QWidget *box) {
        auto *l = new QLabel(label + u':');
        l->setBuddy(box);
        box->setAccessibleName(label);
        toolBar()->addWidget(l);
        toolBar()->addWidget(box);
    };
    toolBar()->addSeparator();
    m_dept = new QComboBox;
    m_dept->setEditable(true);
    // The box is editable so that a department can be typed; without NoInsert, Enter would add the
    // typed text to the list of departments.
    m_dept->setInsertPolicy(QComboBox::NoInsert);
    m_dept->setMinimumContentsLength(8);
    addBox(u"部门"_s, m_dept);
    m_name = new QLineEdit;
    m_name->setMaximumWidth(110);
    addBox(u"姓名"_s, m_name);
    m_code = new QLineEdit;
    m_code->setMaximumWidth(90);
    addBox(u"工号"_s, m_code);
    // Two signals are needed: activated reports a pick from the list, returnPressed also catches
    // typed text that matches no entry.
    connect(m_dept, &QComboBox::activated, this, [this] { departmentChosen(); });
    connect(m_dept->lineEdit(), &QLineEdit::returnPressed, this, [this] { departmentChosen(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { search(true); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { search(false); });
    m_name->installEventFilter(this);
    m_code->installEventFilter(this);

    m_grid = addGrid();
    m_grid->setCaption(ListCaption);
    m_grid->setColumns({
        GridColumn(u"编号"_s, u"ID"_s),
        GridColumn(u"员工编号"_s, u"CODE"_s),
        GridColumn(u"姓名"_s, u"Name"_s),
        GridColumn(u"别名"_s, u"LastName"_s),
        GridColumn(u"性别"_s, u"SEX"_s),
        GridColumn(u"出生日期"_s, u"Bron_Date"_s).date(),
        GridColumn(u"身份证号"_s, u"IDCARD"_s),
        GridColumn(u"国籍"_s, u"Country"_s),
        GridColumn(u"民族"_s, u"Nation"_s),
        GridColumn(u"身高"_s, u"Height"_s),
        GridColumn(u"体重"_s, u"Weight"_s),
        GridColumn(u"学历"_s, u"Education"_s),
        GridColumn(u"专业"_s, u"Special"_s),
        GridColumn(u"毕业学校"_s, u"School"_s),
        GridColumn(u"职称"_s, u"Qualification"_s),
        GridColumn(u"部门名称"_s, u"DEP_CODE"_s),
        GridColumn(u"职务"_s, u"Post"_s),
        GridColumn(u"级别"_s, u"LevelB"_s),
        GridColumn(u"工种"_s, u"Kind_Code"_s).valuesFrom(u"select JobCode, JobName from JobKind"_s),
        GridColumn(u"轮班名称"_s, u"ROLL_CODE"_s).valuesFrom(u"select RollId, RollName from C_Rolls_K"_s),
        GridColumn(u"入职日期"_s, u"InJob_Date"_s).date(),
        GridColumn(u"转正日期"_s, u"InMove_Date"_s).date(),
        GridColumn(u"合同终止日期"_s, u"Contact_Date"_s).date(),
        GridColumn(u"离职日期"_s, u"Leave_Date"_s).date(),
        GridColumn(u"离职原因"_s, u"Leave_Reason"_s),
        GridColumn(u"现住址"_s, u"Now_Address"_s),
        GridColumn(u"现住址电话"_s, u"Now_Tele"_s),
        GridColumn(u"手机"_s, u"MoveTele"_s),
        GridColumn(u"电子邮件"_s, u"Email"_s),
        GridColumn(u"银行帐号"_s, u"Bank_No"_s),
        GridColumn(u"出生地省份"_s, u"Bron_Province"_s),
        GridColumn(u"备注"_s, u"Other"_s),
        GridColumn(u"卡号"_s, u"CardNO"_s),
    });
    // records change only through the record editor
    m_grid->setReadOnly();
    // Keeps the shared row id in step with the grid. With no current row the old id stays, so a
    // later activate() can still look for it.
    m_grid->onRowChange([this](int) {
        if (m_grid->hasCurrentRow())
            g().StaffListRowID = m_grid->value(u"ID"_s).toInt();
    });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    resize(900, 600);
    setWindowState(Qt::WindowMaximized);

    // loading
    Globals &G = g();
    // The find conditions are global, so one left by an earlier window would otherwise be applied
    // to this list at its first activate().
    G.FindFilter = QString();
    G.FindFormula.clear();
    G.EditRecordID = 0;
    G.FindTable = u"S_Employee"_s;
    if (!FillDeptCombo(m_dept, 0)) {
        Messages::info(this, u"没有部门信息！"_s, u"错误"_s);
        // The window is not shown yet, so the closing is left to changeEvent(), which acts on this
        // flag at the first activation. The rest of the constructor still runs.
        m_closeOnActivation = true;
    }
    // Starts with no department chosen, so printSelection() sees an empty text and adds no
    // department condition.
    m_dept->setCurrentIndex(-1);
    m_mode = G.FormParam.toString();
    // Any mode not named below hides nothing. Hiding Add has a second effect: openEditor() takes a
    // hidden Add as the sign that Edit means recording a leaving.
    QStringList hidden;
    if (m_mode == u"Edit"_s)
        hidden = {u"Delete"_s};
    else if (m_mode == u"View"_s)
        hidden = {u"Add"_s, u"Delete"_s, u"Edit"_s};
    else if (m_mode == u"Remove"_s)
        hidden = {u"Add"_s, u"Delete"_s};
    else if (m_mode == u"RemoveView"_s)
        hidden = {u"Add"_s, u"Edit"_s};
    for (const QString &key : std::as_const(hidden))
        toolAction(key)->setVisible(false);
    if (m_mode == u"Remove"_s)
        toolAction(u"Edit"_s)->setText(u"离职"_s);
    attempt(u"读取员工信息出错"_s, [this] {
        Database &db = DBConn();
        m_grid->setRecordset(db.queryEditable(listSql(), u"S_Employee"_s, u"ID"_s));
    });
}

// Builds the query for either side of one rule: staff in service, or with "not" before it, those
// who left. The rule text must hold together as a single term, or "not" would negate only its
// first part. Both forms also fetch B_Day and B_Mon, computed from the birth date, which no grid
// column shows.
QString A_Employee::listSql() const
{
    const Dialect &d = DBConn().dialect();
    const QString rule = StaffRecord::inService(d);
    const QString computed = u", %1 AS B_Day, %2 AS B_Mon from S_Employee where "_s.arg(d.monthDay(u"Bron_Date"_s),
                                                                                     d.monthOf(u"Bron_Date"_s));
    if (leavers())
        return u"select *"_s + computed + u"not "_s + rule + u" order by CODE"_s;
    // Staff of level 技师 come first, then all others, each group by CODE: a 技师 with code 003 stands
    // above another employee with code 001. A null LevelB falls into the second group.
    return u"select *"_s + computed + rule + u" order by case when LevelB='技师' then 0 else 1 end, CODE"_s;
}

void A_Employee::requery()
{
    m_grid->recordset().requery();
    m_grid->refresh();
}

// Puts the list back on a row after a reload. A find that throws counts as not found, and an empty
// list is left without a move. The recordset is moved directly, so the grid and the counter are
// brought up to date afterwards.
void A_Employee::toRowOrFirst(int id)
{
    Recordset &rs = m_grid->recordset();
    bool found = false;
    try {
        found = rs.find(u"ID=%1"_s.arg(id), false);
    } catch (const DbError &) {
        found = false;
    }
    if (!found && !rs.isEmpty())
        rs.moveFirst();
    m_grid->refresh();
    updateRecordCounter();
}

void A_Employee::activate()
{
    // A message box shown below takes the activation and gives it back when closed, which would
    // start this method again through changeEvent(); the flag stops that.
    if (m_activating)
        return;
    m_activating = true;
    const Globals &G = g();
    // Copied before the requery, because a row change during the reload would overwrite
    // StaffListRowID through the grid's callback.
    const int id = G.StaffListRowID;
    try {
        requery();
        const QString filter = G.FindFilter.toString();
        // An empty FindFilter leads to no setFilter() call here, so this step does not clear a
        // filter set by departmentChosen().
        if (!filter.isEmpty()) {
            try {
                m_grid->recordset().setFilter(filter);
            } catch (const DbError &e) {
                // the list stays as it was; the refusal is told once per condition
                if (m_refusedFilter != filter) {
                    // Remembers only the latest refused condition. If X is refused twice in a row
                    // it is told once; if Y is refused in between, X is told again. The inner
                    // catch lets the sorting and the return to the row go on after a refusal.
                    m_refusedFilter = filter;
                    errorBox(u"查找条件不能用于员工列表"_s, e.text());
                }
            }
        }
        if (!G.FindSortOrder.isEmpty())
            m_grid->sortBy(G.FindSortField.toString(), G.FindSortOrder);
        // Comes last, since reloading, filtering and sorting can each change which row is current.
        toRowOrFirst(id);
    } catch (const DbError &e) {
        errorBox(u"读取员工信息出错"_s, e.text());
    }
    m_activating = false;
}

void A_Employee::departmentChosen()
{
    const QString text = m_dept->currentText();
    const int id = g().StaffListRowID;
    attempt(u"读取员工信息出错"_s, [&] {
        requery();
        Recordset &rs = m_grid->recordset();
        // The old filter is dropped first, so choosing (全部) needs nothing more and shows the whole
        // list of this mode.
        rs.setFilter(QString());
        // DEP_CODE is compared with the text in the box, not with an id: 财务部 gives DEP_CODE =
        // '财务部'.
        if (text != AllDepartments)
            rs.setFilter(u"DEP_CODE = "_s + quotedText(text));
        toRowOrFirst(id);
    });
}

// Moves to an employee whose name or code equals the trimmed text; no wildcard is added, so part
// of a name is not enough. Blank input does nothing. The filter stays as it is, since only the
// position changes.
void A_Employee::search(bool byName)
{
    QLineEdit *box = byName ? m_name : m_code;
    const QString typed = box->text().trimmed();
    if (typed.isEmpty())
        return;
    Recordset &rs = m_grid->recordset();
    // Noted before the search, because a failed find may leave the recordset off the row the user
    // was on. It is restored only when above 0.
    const int before = rs.absolutePosition();
    bool found = false;
    try {
        found = rs.find((byName ? u"Name = "_s : u"Code = "_s) + quotedText(typed), true);
    } catch (const DbError &) {
        found = false;
    }
    if (!found) {
        Messages::info(this, u"没有找到员工:"_s + typed + u"！"_s, u"查找"_s);
        if (before > 0)
            rs.setAbsolutePosition(before);
    }
    m_grid->refresh();
    updateRecordCounter();
}

// Turns a tool key into the editor's mode word: Add gives AddNew, View stays View, and Edit stays
// Edit or becomes Remove. Only adding works without a current row.
void A_Employee::openEditor(const QString &key)
{
    const bool adding = key == u"Add"_s;
    if (!adding && !m_grid->hasCurrentRow()) {
        Messages::info(this, key == u"View"_s ? u"没有选定员工，不能调阅！"_s : u"没有选定员工，不能编辑！"_s, u"错误"_s);
        return;
    }
    QString mode = key == u"Add"_s ? u"AddNew"_s : key;
    // The action's own visibility flag is tested, so the answer follows the mode set in the
    // constructor. In Remove mode Add is hidden and the button labelled 离职 therefore opens the
    // editor for a leaving.
    if (key == u"Edit"_s && !toolAction(u"Add"_s)->isVisible())
        mode = u"Remove"_s;
    const QString filter = m_grid->recordset().filter();
    g().StaffListFilter = filter.isEmpty() ? u"0"_s : filter;
    EditNavigation::showEditor(m_grid, u"A_EmpEnter"_s, mode, QVariant(), adding, Windows::NoReply, u"ID"_s);
    // Loads the editor's changes and goes to the record it showed last. If that record no longer
    // belongs to the list, for example after a leaving was entered, the first row is taken.
    activate();
}

void A_Employee::deleteLeaver()
{
    if (!m_grid->hasCurrentRow()) {
        Messages::info(this, u"没有选定员工，不能删除！"_s, u"错误"_s);
        return;
    }
    const QString who = m_grid->value(u"CODE"_s).toString() + u"  "_s + m_grid->value(u"Name"_s).toString();
    const QVariant left = m_grid->value(u"Leave_Date"_s);
    // A missing date and any date up to 1901-01-01 count as not having left: 1900-01-01 is
    // refused, 1901-01-02 passes.
    if (const QDate d = OptionalDateEdit::dateOf(left); !d.isValid() || d <= QDate(1901, 1, 1)) {
        Messages::warning(this, u"员工: "_s + who + u" 尚未离职，不能删除！"_s, u"错误"_s);
        return;
    }
    if (Messages::show(this, u"肯定要删除员工: "_s + who + u" ？"_s, u"删除"_s, Messages::Question, Messages::YesNo,
                       Messages::AnsYes)
        != Messages::AnsYes)
        return;
    // Deleting needs Yes to both questions; any other answer to either one ends here with nothing
    // changed.
    if (Messages::show(this, u"请再次确认，真的要删除: "_s + who + u" ？"_s, u"删除"_s, Messages::Information,
                       Messages::YesNo, Messages::AnsNo)
        != Messages::AnsYes)
        return;
    const QVariant id = m_grid->value(u"ID"_s);
    if (!attempt(u"删除员工出错"_s, [&] { DBConn().exec(u"Delete from S_Employee where ID=?"_s, {id}); }))
        return;
    // The deleted id can no longer be found, so the list goes to its first row.
    activate();
}

void A_Employee::find()
{
    // Set again before each opening, because FindTable is global and another window may have
    // changed it since this one was built.
    g().FindTable = u"S_Employee"_s;
    Windows::open(u"A_Find"_s, Windows::Modal, this);
    activate();
}

// Builds the report condition from the mode and at most one narrowing. A formula from the find
// dialog comes first and the department box is then ignored; otherwise a chosen department is
// added; otherwise only the leaving date is tested. For 财务部 in Edit mode the result tests for a
// null leave_date and for DEP_CODE equal to 财务部.
QString A_Employee::printSelection() const
{
    const QString formula = g().FindFormula;
    const QString dept = m_dept->currentText();
    const QString left = leavers() ? u" not isnull({S_Employee.leave_date})"_s : u" isnull({S_Employee.leave_date})"_s;
    if (!formula.isEmpty())
        return formula + u" and"_s + left;
    if (!dept.isEmpty() && dept != AllDepartments)
        return left + u" and {S_Employee.DEP_CODE}="_s + formulaQuoted(dept);
    return left;
}

void A_Employee::print()
{
    if (m_grid->currentRow() < 0)
        return;
    // Must be set before the dialog opens, as A_Emp_Print::print() reads the selection from this
    // global.
    g().PrintSelection = printSelection();
    Windows::open(u"A_Emp_Print"_s, Windows::Modal, this);
}

void A_Employee::changeEvent(QEvent *e)
{
    FunctionWindow::changeEvent(e);
    // ActivationChange arrives on losing the activation as well as on gaining it; only a gain in a
    // visible window goes on.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !isVisible())
        return;
    if (m_closeOnActivation) {
        // Closing waits for the event loop, so the window is not closed in the middle of handling
        // its own activation event.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    activate();
}

void A_Employee::closeEvent(QCloseEvent *e)
{
    // only the dialog this list opened; other windows loaded since stay
    Windows::unload(u"A_Find"_s);
    FunctionWindow::closeEvent(e);
}

bool A_Employee::eventFilter(QObject *o, QEvent *e)
{
    // entering one search box empties the other
    if (e->type() == QEvent::FocusIn) {
        if (o == m_name)
            m_code->clear();
        else if (o == m_code)
            m_name->clear();
    }
    // The event is passed on after the clearing, so the box still gets its normal focus handling.
    return FunctionWindow::eventFilter(o, e);
}
