/*
 * Shows the shift types in a grid with an entry form, and lets the user add, change, delete,
 * search and print them. The window is either browsing, with the form disabled, or editing, and
 * m_mode tells whether an edit adds or changes a type. ShowShiftRow() copies the grid's row into
 * the form and remembers its id, code and name, which remove() and SaveShiftType() rely on later.
 * Checking and storing are left to ShiftTypes; after a successful save or delete the list is read
 * again.
 */
#include "staffattendance/FrmARoll.h"

#include "staffattendance/ShiftTypes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

namespace {
const QString ShiftTip = u"提示"_s;
const QString ShiftProtectedMessage = u"全天休息为系统必备的班别名称，不能修改，也不能删除!"_s;
// These two texts are also the values of m_mode, and SaveShiftType() puts their first two
// characters into its question, so a change of wording shows there.
const QString ShiftAdding = u"新增确认"_s;
const QString ShiftChanging = u"修改确认"_s;
}

// The form's boxes and m_record are created before the row callback is set, because ShowShiftRow()
// uses them.
FrmARoll::FrmARoll(QWidget *parent) : FunctionWindow(u"定义班别"_s, parent)
{
    setObjectName(u"FrmARoll"_s);
    m_browseTools << addTool(u"Add"_s, u"添加 "_s, [this] { add(); }) << addTool(u"Edit"_s, u"  修改  "_s, [this] { edit(); })
                  << addTool(u"Delete"_s, u"删除"_s, [this] { remove(); });
    addToolSeparator();
    m_browseTools << addTool(u"Find"_s, u"查找"_s, [this] { find(); }) << addTool(u"Print"_s, u"打印"_s, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        s.footer = u"\\tPage: \\p"_s;
        GridPrintPreview(this, m_grid->view(), s);
    });
    addToolSeparator();
    m_browseTools << addTool(u"Exit"_s, u"关闭"_s, [this] { close(); });
    m_editTools << addTool(u"Ok"_s, u"确认"_s, [this] { SaveShiftType(); });
    addToolSeparator();
    m_editTools << addTool(u"Undo"_s, u"取消"_s, [this] { undo(); });

    m_frame = new QGroupBox(this);
    m_record = std::make_unique<RecordSave>(m_frame);
    m_frame->setObjectName(u"Frame1"_s);
    auto *form = new QGridLayout(m_frame);
    const auto label = [this, form](const QString &text, QWidget *box, int row, int col) {
        auto *l = new QLabel(text, m_frame);
        l->setBuddy(box);
        box->setAccessibleName(QString(text).remove(u'：'));
        form->addWidget(l, row, col);
        form->addWidget(box, row, col + 1);
    };
    m_code = new QLineEdit(m_frame);
    m_code->setToolTip(u"班别代码必须为数字且不能与现有代码重复！"_s);
    m_name = new QLineEdit(m_frame);
    m_name->setToolTip(u"班别名称不能为空"_s);
    label(u"班别代码："_s, m_code, 0, 0);
    label(u"班别名称："_s, m_name, 0, 3);
    // These labels, the positions below and the field names in ShowShiftRow() share one index,
    // which constants such as WorkEnd and ValidTime must match.
    const QString pickerLabels[5] = {u"上班时间："_s, u"下班时间："_s, u"休息开始时间："_s, u"休息结束时间："_s,
                                     u"日有效工作时间："_s};
    const int pickerAt[5][2] = {{1, 0}, {1, 3}, {2, 0}, {2, 3}, {3, 0}};
    for (int i = 0; i < 5; ++i) {
        m_pickers[i] = new DateTimeBox(DateTimeBox::Time, m_frame);
        m_pickers[i]->setDisplayFormat(i == ValidTime ? u"HH:mm"_s : u"H:mm"_s);
        label(pickerLabels[i], m_pickers[i], pickerAt[i][0], pickerAt[i][1]);
    }
    const QString flagTexts[5] = {u"次日"_s, u"次日"_s, u"次日"_s, u"下班要签退"_s, u"休息要签到/签退"_s};
    const QString flagNames[5] = {u"下班时间次日"_s, u"休息开始时间次日"_s, u"休息结束时间次日"_s, u"下班要签退"_s,
                                  u"休息要签到/签退"_s};
    const int flagAt[5][2] = {{1, 5}, {2, 2}, {2, 5}, {3, 3}, {3, 4}};
    for (int i = 0; i < 5; ++i) {
        m_flags[i] = new QCheckBox(flagTexts[i], m_frame);
        m_flags[i]->setAccessibleName(flagNames[i]);
        form->addWidget(m_flags[i], flagAt[i][0], flagAt[i][1]);
    }
    // A refusal names a box by text; these lines tie that text to its widget.
    setRefusalFocus(QString::fromUtf8(ShiftTypes::CodeBox), m_code);
    setRefusalFocus(QString::fromUtf8(ShiftTypes::NameBox), m_name);
    setRefusalFocus(QString::fromUtf8(ShiftTypes::WorkEndBox), m_pickers[WorkEnd]);
    setRefusalFocus(QString::fromUtf8(ShiftTypes::ValidTimeBox), m_pickers[ValidTime]);
    body()->addWidget(m_frame);

    m_grid = addGrid();
    m_grid->setReadOnly();
    m_grid->setColumns({
        GridColumn(u"代码"_s, u"TypeId"_s),
        GridColumn(u"班别名称"_s, u"TypeName"_s),
        GridColumn(u"上班时间"_s, u"WorkStart"_s).format(u"hh:mm"_s),
        GridColumn(u"下班时间"_s, u"WorkEnd"_s).format(u"hh:mm"_s),
        GridColumn(u"下班时间为次日"_s, u"WorkEndIsNext"_s).checkBox(),
        GridColumn(u"下班要签退"_s, u"CheckEnd"_s).checkBox(),
        GridColumn(u"休息要签到/签退"_s, u"CheckRest"_s).checkBox(),
        GridColumn(u"休息开始时间"_s, u"RestStart"_s).format(u"hh:mm"_s),
        GridColumn(u"休息开始为次日"_s, u"RestStartIsNext"_s).checkBox(),
        GridColumn(u"休息结束时间"_s, u"RestEnd"_s).format(u"hh:mm"_s),
        GridColumn(u"休息结束为次日"_s, u"RestEndIsNext"_s).checkBox(),
        GridColumn(u"日有效工作时间"_s, u"ValidTime"_s).format(u"HH:mm"_s),
        GridColumn(u"登录人"_s, u"Modi_Name"_s).valuesFrom(u"select UserCode, ChineseName from C_Users"_s),
        GridColumn(u"登录日期"_s, u"Modi_Date"_s).monthDay(),
    });
    m_grid->onRowChange([this](int) { ShowShiftRow(); });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow();

    g().DialogOK = 0;
    attempt(u"读取班别时出错，原因："_s,
            [this] {
                Recordset types = DBConn().query(u"select * from C_RollType_K order by TypeId"_s);
                types.setEditable(u"C_RollType_K"_s, u"TypeId"_s);   // a type's save: over what was read
                m_grid->setRecordset(types);
            });
    setBrowseMode(true);
}

// Positions the list on the first show; later shows leave the current row alone. A FormParam of
// "12" looks for TypeId 12, while text or 0 is ignored.
void FrmARoll::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (m_positioned)
        return;
    m_positioned = true;
    // a positive FormParam names the type to start on
    bool ok = false;
    const qint64 id = g().FormParam.toString().trimmed().toLongLong(&ok);
    if (ok && id > 0 && m_grid->recordset().find(u"TypeId = %1"_s.arg(id)))
        m_grid->refresh();
    ShowShiftRow();
}

// m_mode is cleared on the way back to browsing but not set on the way out, so add() and edit()
// set it themselves.
void FrmARoll::setBrowseMode(bool browse)
{
    m_frame->setEnabled(!browse);
    for (QAction *a : std::as_const(m_browseTools))
        a->setVisible(browse);
    for (QAction *a : std::as_const(m_editTools))
        a->setVisible(!browse);
    if (browse)
        m_mode.clear();
}

// Without a current row the boxes and the remembered id keep their earlier contents, so edit() and
// remove() test for a row first.
void FrmARoll::ShowShiftRow()
{
    if (m_grid->hasCurrentRow()) {
        m_currentId = m_grid->value(u"TypeId"_s).toLongLong();
        m_shownCode = m_grid->value(u"TypeId"_s).toString();
        m_shownName = m_grid->value(u"TypeName"_s).toString();
        m_code->setText(m_shownCode);
        m_name->setText(m_shownName);
        const char *fields[5] = {"WorkStart", "WorkEnd", "RestStart", "RestEnd", "ValidTime"};
        for (int i = 0; i < 5; ++i)
            m_pickers[i]->setTime(ShiftTypes::timeOf(m_grid->value(QString::fromLatin1(fields[i]))).isValid()
                                      ? ShiftTypes::timeOf(m_grid->value(QString::fromLatin1(fields[i])))
                                      : QTime(0, 0));
        const char *flags[5] = {"WorkEndIsNext", "RestStartIsNext", "RestEndIsNext", "CheckEnd", "CheckRest"};
        for (int i = 0; i < 5; ++i)
            m_flags[i]->setChecked(m_grid->value(QString::fromLatin1(flags[i])).toInt() != 0);
    }
    m_record->shown();
    updateRecordCounter();
}

// Drops a filter left by find() before reading again, so that the list is not narrowed by it. The
// form is refreshed even when reading fails.
void FrmARoll::ReloadShiftTypes(const QString &findCriteria)
{
    attempt(u"读取班别时出错，原因："_s, [&] {
        m_grid->recordset().setFilter(QString());
        m_grid->requery(findCriteria);
    });
    ShowShiftRow();
}

// Returns true once the message has been shown, and the caller must then stop; without a current
// row it returns false. text() is given column captions, so renaming one in the constructor means
// changing it here as well.
bool FrmARoll::refuseProtected()
{
    if (!m_grid->hasCurrentRow() || !ShiftTypes::isProtected(m_grid->text(u"代码"_s), m_grid->text(u"班别名称"_s)))
        return false;
    Messages::warning(this, ShiftProtectedMessage, ShiftTip);
    return true;
}

// prepareAdd() gives the proposed code, or 0 when it has just created the all-day rest type; the
// code box then stays empty and adding goes on.
void FrmARoll::add()
{
    qint64 next = 0;
    if (!attempt(u"添加班别时出错，原因："_s, [&] { next = ShiftTypes::prepareAdd(); }))
        return;
    if (next == 0) {
        // the all-day rest type was just made: the list shows it
        attempt(u"读取班别时出错，原因："_s, [this] { m_grid->requery(); });
        ShowShiftRow();
    }
    // Clearing has to follow ShowShiftRow(), which would fill the boxes again. ValidTime and
    // CheckEnd are not reset and keep what the form showed before.
    m_code->clear();
    m_name->clear();
    for (int i : {WorkStart, WorkEnd, RestStart, RestEnd})
        m_pickers[i]->setTime(QTime(0, 0));
    for (int i : {WorkEndNext, RestStartNext, RestEndNext, CheckRest})
        m_flags[i]->setChecked(false);
    if (next > 0)
        m_code->setText(QString::number(next));
    setBrowseMode(false);
    m_mode = ShiftAdding;
    // A row change would call ShowShiftRow() and overwrite the new entry, so the grid is locked;
    // undo() and SaveShiftType() release it.
    m_grid->setEnabled(false);
    m_code->setFocus();
}

void FrmARoll::edit()
{
    if (!m_grid->hasCurrentRow() || refuseProtected())
        return;
    setBrowseMode(false);
    m_mode = ShiftChanging;
}

void FrmARoll::remove()
{
    if (!m_grid->hasCurrentRow()) {
        Messages::info(this, u"没有选定记录，不能删除！"_s, u"错误"_s);
        return;
    }
    if (refuseProtected())
        return;
    const QString question = u"请再次确认，真的要删除班别: "_s + m_grid->text(u"班别名称"_s) + u" 之记录吗？"_s;
    if (Messages::show(this, question, u"删除"_s, Messages::Information, Messages::YesNo, Messages::AnsNo)
        != Messages::AnsYes)
        return;
    // m_currentId was set by ShowShiftRow(); the list is reread only when the delete succeeded.
    if (attempt(u"删除班别时出错，原因："_s,
                [this] { DBConn().exec(u"delete from C_RollType_K where TypeId=?"_s, {m_currentId}); }))
        ReloadShiftTypes();
}

// Checks the form, asks, then stores it. An error or a duplicate leaves the window in edit mode,
// while a success returns to browsing and looks up the saved type.
void FrmARoll::SaveShiftType()
{
    const bool adding = m_mode == ShiftAdding;
    // A protected row may be the current one while another type is being added, so the test
    // applies to changes.
    if (!adding && refuseProtected())
        return;
    m_grid->setEnabled(true);
    ShiftTypes::Entry e;
    e.code = m_code->text();
    e.name = m_name->text();
    e.workStart = m_pickers[WorkStart]->time();
    e.workEnd = m_pickers[WorkEnd]->time();
    e.restStart = m_pickers[RestStart]->time();
    e.restEnd = m_pickers[RestEnd]->time();
    e.validTime = m_pickers[ValidTime]->time();
    e.workEndIsNext = m_flags[WorkEndNext]->isChecked();
    e.restStartIsNext = m_flags[RestStartNext]->isChecked();
    e.restEndIsNext = m_flags[RestEndNext]->isChecked();
    e.checkEnd = m_flags[CheckEnd]->isChecked();
    e.checkRest = m_flags[CheckRest]->isChecked();
    if (const auto r = ShiftTypes::check(e)) {
        const bool box = r->focus == QString::fromUtf8(ShiftTypes::CodeBox) || r->focus == QString::fromUtf8(ShiftTypes::NameBox);
        refuse(*r, Messages::Information, box ? u"错误"_s : ShiftTip);
        return;
    }
    if (!Messages::question(this, u"一定要保存刚才的"_s + m_mode.left(2) + u"结果？"_s, u"保存"_s))
        return;
    std::optional<Refusal> duplicate;
    qint64 saved = 0;
    const bool ok = attempt(u"保存班别时出错，原因："_s, [&] {
        // A null recordset means writing without the row read earlier: for a new type, or when the
        // row is not found in the list. Otherwise the write runs through m_record with the
        // recordset that was read.
        const auto write = [&](Recordset *read) {
            duplicate = ShiftTypes::save(e, adding, m_currentId, m_shownCode, m_shownName, loginUser(),
                                         ServerTime::localNow(), saved, read);
        };
        Recordset &rs = m_grid->recordset();
        if (adding || !rs.find(u"TypeId = %1"_s.arg(m_currentId))) {
            write(nullptr);
            return;
        }
        m_record->write(rs, [&] { write(&rs); }, [this] {
            m_grid->refresh();
            ShowShiftRow();
        });
    });
    if (!ok)
        return;
    // attempt() succeeding is not enough, since save() reports a duplicate by its return value.
    // When changing, a taken code is put back to the one shown; when adding, the typed code stays
    // for correction.
    if (duplicate) {
        if (!adding && duplicate->focus == QString::fromUtf8(ShiftTypes::CodeBox))
            m_code->setText(m_shownCode);
        refuse(*duplicate, Messages::Information, ShiftTip);
        return;
    }
    m_currentId = saved;
    setBrowseMode(true);
    ReloadShiftTypes(u"TypeId=%1"_s.arg(saved));
}

// Nothing has been written yet, so showing the grid's row again is enough to discard the entries.
void FrmARoll::undo()
{
    m_grid->setEnabled(true);
    setBrowseMode(true);
    ShowShiftRow();
}

// Exchanges its data with the search window through globals. DialogOK is preset to 1, so a 0 on
// return means no confirmation; it is read right after open(), which must therefore come back only
// once the window is closed. The list is reread either way, which also drops the previous filter.
void FrmARoll::find()
{
    g().DialogOK = 1;
    g().FindTable = u"Q_Switch"_s;
    Windows::open(u"A_Find"_s, Windows::Modal, this);
    const bool confirmed = g().DialogOK != 0;
    g().DialogOK = 0;
    ReloadShiftTypes();
    const QString filter = g().FindFilter.toString().trimmed();
    if (!confirmed || filter.isEmpty())
        return;
    // A filter the recordset cannot apply throws DbError; it is then removed, so the full list is
    // shown along with the message.
    try {
        m_grid->recordset().setFilter(filter);
        m_grid->refresh();
    } catch (const DbError &err) {
        m_grid->recordset().setFilter(QString());
        m_grid->refresh();
        Messages::error(this, u"不能按所选条件查找班别，原因："_s, err.text(), ShiftTip);
    }
    ShowShiftRow();
}
