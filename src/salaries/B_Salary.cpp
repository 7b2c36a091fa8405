/*
 * Shows one salary sheet in a grid, edits the current row's items in a paged set of boxes, and
 * recalculates, deletes, finds and prints. The constructor takes the sheet key from Globals, reads
 * the rows, items and captions, and then sets up columns and boxes. Changes go to S_Salary while
 * the grid reads Q_Salary, so each change is followed by a requery and ShowCurrentRow(). m_itemId
 * remembers the row across requeries, and EditRecordPos in Globals holds the page that both
 * ShowCurrentRow() and saveRow() use to match boxes to items.
 */
#include "salaries/B_Salary.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/NumberRule.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportFormula.h"
#include "core/ui/FillCombo.h"
#include "core/ui/Windows.h"
#include "salaries/SalaryFind.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The department entry that means no filter; any other non-empty text is compared with DEP_CODE.
const QString kAll = u"(全部)"_s;

}

B_Salary::B_Salary(QWidget *parent) : FunctionWindow(u"查阅及设置薪资数据"_s, parent)
{
    setObjectName(u"B_Salary"_s);
    // DialogOK is zeroed before each command because RefreshSalaryGrid() takes a non-zero value as
    // the order to drop the current filter and reread.
    const auto tool = [this](const QString &key, const QString &caption, const QString &tip, std::function<void()> f) {
        addTool(key, caption, [f] {
            g().DialogOK = 0;
            f();
        })->setToolTip(tip);
    };
    tool(u"Edit"_s, u"重新计算"_s, u"修改当前工资表名称"_s, [this] { recalculate(); });
    tool(u"delete"_s, u"删除"_s, QString(), [this] { deleteRow(); });
    tool(u"Find"_s, u"查找"_s, u"按指定条件查找"_s, [this] { find(); });
    tool(u"Print"_s, u"打印"_s, u"打印当前工资表"_s, [this] { print(); });
    tool(u"Close"_s, u"退出"_s, u"退出本窗口"_s, [this] { close(); });

    m_departments = addQueryField(u"部门名称:"_s, new QComboBox);
    m_departments->setMinimumWidth(140);
    connect(m_departments, &QComboBox::activated, this, [this] { chooseDepartment(); });
    m_code = addQueryField(u"员工代码:"_s, new QLineEdit);
    m_code->installEventFilter(this);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { findCode(); });

    m_progress = Progress::barIn(body(), this);
    m_grid = addGrid();
    m_grid->setReadOnly();
    m_grid->onRowChange([this](int) { ShowCurrentRow(); });
    m_grid->onHeaderClick([this](int column) {
        const QString f = m_grid->column(column).field;
        // The order is worked out before m_sortField is overwritten: a first click on a column
        // sorts Asc, a second click on it Desc, a third Asc again, and a click on another column
        // starts at Asc.
        m_sortOrder = f == m_sortField && m_sortOrder == u"Asc"_s ? u"Desc"_s : u"Asc"_s;
        m_sortField = f;
        if (!f.isEmpty())
            m_grid->sortBy(f, m_sortOrder);
        RefreshSalaryGrid();
    });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        // Cells are recognised by the captions that SetupSalaryColumns() gives, so a caption
        // changed there must be changed here too. Rows with a leaving date get blue text, provided
        // that column is in the grid.
        const QString caption = m_grid->column(column).caption;
        if (caption != u"部门名称"_s && caption != u"员工编号"_s && caption != u"姓名"_s)
            return;
        if (caption == u"姓名"_s)
            s.background = QColor(112, 236, 240);
        if (m_grid->columnIndex(u"离职日期"_s) >= 0 && !m_grid->valueAt(row, u"离职日期"_s).toString().isEmpty())
            s.foreground = QColor(0, 0, 255);
    });

    m_frame = new QGroupBox(this);
    auto *boxes = new QGridLayout(m_frame);
    for (int i = 0; i < kBoxes; ++i) {
        m_labels[i] = new QLabel(m_frame);
        m_boxes[i] = new QLineEdit(m_frame);
        m_labels[i]->setBuddy(m_boxes[i]);
        // Six pairs to a row, each label above its box: box 7 has its label in grid row 2, column
        // 1 and its edit in row 3. The save button takes column 6, just past the boxes.
        boxes->addWidget(m_labels[i], (i / 6) * 2, i % 6);
        boxes->addWidget(m_boxes[i], (i / 6) * 2 + 1, i % 6);
        // textEdited fires for typing but not for setText(), so filling the boxes in
        // ShowCurrentRow() does not enable the save button.
        connect(m_boxes[i], &QLineEdit::textEdited, this, [this] { m_save->setEnabled(true); });
    }
    m_save = new QPushButton(u"计算并保存"_s, m_frame);
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(false);
    boxes->addWidget(m_save, 3, 6);
    connect(m_save, &QPushButton::clicked, this, [this] { saveRow(); });
    // the page navigator beside the boxes, so the boxes' rows take no more height
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_frame, 1);
    auto *navBar = new QWidget(this);
    auto *nav = new QVBoxLayout(navBar);
    nav->setContentsMargins(0, 0, 0, 0);
    auto *previous = new QPushButton(u"上一页"_s, navBar);
    auto *next = new QPushButton(u"下一页"_s, navBar);
    previous->setObjectName(u"Previous"_s);
    next->setObjectName(u"Next"_s);
    m_page = new QLineEdit(navBar);
    m_page->setReadOnly(true);
    m_page->setAlignment(Qt::AlignCenter);
    m_page->setMaximumWidth(60);
    m_page->setAccessibleName(u"页"_s);
    for (QPushButton *b : {previous, next})
        b->setAccessibleName(b->text());
    connect(previous, &QPushButton::clicked, this, [this] { page(u"Previous"_s); });
    connect(next, &QPushButton::clicked, this, [this] { page(u"Next"_s); });
    nav->addWidget(previous);
    nav->addWidget(next);
    nav->addWidget(m_page);
    nav->addStretch();
    bottom->addWidget(navBar);
    body()->addLayout(bottom);
    setRecordCounter(m_grid, RecordCounter::Prefixed);

    // the sheet handed over, taken and emptied
    Globals &gl = g();
    // The caller borrows the search fields to hand over the sheet: FindFilter carries the year,
    // FindFormula the month, FindSortField the table's name. They are emptied after reading
    // because find() and print() use them as a real condition and sort. The name lives on in
    // SalaryHandoffText, which print() uses as the title.
    gl.PrintChoice.clear();
    gl.FindTable = u"Q_Salary"_s;
    m_sheet.year = gl.FindFilter.toInt();
    m_sheet.month = gl.FindFormula.trimmed().toInt();
    m_sheet.itemFlag = gl.SelItemIndex;
    gl.SalaryHandoffText = gl.FindSortField.toString();
    gl.FindSortField.clear();
    gl.FindFilter.clear();
    gl.FindFormula.clear();
    gl.FindSortOrder.clear();
    gl.DialogOK = 0;
    statusBar()->showMessage(u"设置/查询/打印"_s + gl.SalaryHandoffText + u"薪资数据"_s);
    gl.EditRecordPos = 1;

    attempt(u"读取薪资表出错"_s, [this] {
        SalaryCalc::FindPreviousSheet(m_sheet);
        // a staff member gone from the staff list is named by the code
        QStringList columns = DBConn().tableColumns(u"Q_Salary"_s);
        // Only the expression is swapped, and the alias keeps the field name. The order of the
        // columns stays as it was, which matters because SetupSalaryColumns() treats the first six
        // by position.
        for (QString &c : columns)
            if (c.compare(u"name"_s, Qt::CaseInsensitive) == 0)
                c = u"COALESCE(name,EmpCode) AS name"_s;
        m_grid->setRecordset(DBConn().query(u"select "_s + columns.join(u',') + u" from Q_Salary where year=? and month=? And ItemFlag=?"_s,
                                            {m_sheet.year, m_sheet.month, m_sheet.itemFlag}));
        m_sheet.items = SalaryCalc::ReadSalaryItems(m_sheet.itemFlag, &m_columnShown);
        Recordset z = DBConn().query(u"Select * From Z_Disp Where [Table]='S_Employee' Order By ID"_s);
        // Keyed in lower case, as SetupSalaryColumns() looks the fields up in lower case.
        for (; !z.eof(); z.moveNext())
            m_captions.insert(z.text(u"Field"_s).toLower(), {z.text(u"field_name"_s), z.value(u"Filed_Width"_s).toInt()});
    });
    bool departments = false;
    attempt(u"读取部门出错"_s, [&] { departments = FillDeptCombo(m_departments, 0); });
    if (departments)
        m_departments->setCurrentIndex(0);
    else
        Messages::info(this, u"没有设置部门名称信息！"_s, u"错误"_s);
    gl.EditRecordPos = 1;
    // Whole division plus one: fewer items than boxes give 0 + 1, so there is a page 1 even for a
    // table without items. The items must have been read by now.
    gl.EditRecordCount = int(m_sheet.items.size()) / kBoxes + 1;
    m_page->setText(u"1/%1"_s.arg(gl.EditRecordCount.toInt()));
    RefreshSalaryGrid();
    ShowCurrentRow();
    // The save button sits inside the frame, so disabling the frame blocks typing and saving
    // together.
    if (gl.FormParam.toString() == u"View"_s) {
        m_frame->setEnabled(false);
        setToolEnabled(u"Edit"_s, false);
    }
    setWindowState(Qt::WindowMaximized);
}

bool B_Salary::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_code && e->type() == QEvent::FocusIn)
        m_code->clear();   // a new code is typed each time
    // The event is passed on, so the box still takes the focus normally after being cleared.
    return FunctionWindow::eventFilter(o, e);
}

void B_Salary::SetupSalaryColumns()
{
    Recordset &rs = m_grid->recordset();
    static const QRegularExpression item(u"^[Ss](\\d+)$"_s);
    // The hash points into m_sheet.items, so the list must not change while the columns are being
    // built.
    QHash<QString, const SalaryCalc::SalaryItem *> named;
    for (const SalaryCalc::SalaryItem &it : std::as_const(m_sheet.items))
        named.insert(it.code.toLower(), &it);
    static const char *fixed[6][2] = {{"id", ""}, {"年份", "800"}, {"月份", "800"}, {"部门名称", "1000"},
                                      {"员工编号", "1000"}, {"姓名", "1000"}};
    QList<GridColumn> cols;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const QString field = rs.fieldName(c);
        // The first six fields are named by position, not by field name, so the column order of
        // Q_Salary matters here. Widths divide as whole numbers: 800 / 15 gives 53.
        if (c < 6) {
            GridColumn col(QString::fromUtf8(fixed[c][0]), field);
            cols << (c == 0 ? col.hidden() : col.width(QByteArray(fixed[c][1]).toInt() / 15));
            continue;
        }
        const auto m = item.match(field);
        // S0 to S59 are item columns: one that the table defines shows the item's name, any other
        // is hidden under its field name. S60 and above fall through to the general captions
        // below.
        if (m.hasMatch() && m.captured(1).toInt() < 60) {
            const SalaryCalc::SalaryItem *it = named.value(field.toLower());
            cols << (it ? GridColumn(it->name, field).width(1000 / 15) : GridColumn(field, field).hidden());
            continue;
        }
        GridColumn col(field, field);
        // A caption from Z_Disp wins over the built-in ones, and a width of 0 or less leaves the
        // column's default width.
        if (const auto z = m_captions.constFind(field.toLower()); z != m_captions.constEnd()) {
            col.caption = z->first;
            if (z->second > 0)
                col.width(z->second / 15);
        } else if (field.compare(u"Prof_date"_s, Qt::CaseInsensitive) == 0) {
            col.caption = u"操作时间"_s;
            col.dateTime();   // kept to the minute: shown in the one form
        } else if (field.compare(u"Prof_Name"_s, Qt::CaseInsensitive) == 0) {
            col.caption = u"操作员"_s;
        } else if (field.compare(u"ItemFlag"_s, Qt::CaseInsensitive) == 0) {
            col.caption = u"薪资表序号"_s;
        }
        cols << col;
    }
    m_grid->setColumns(cols);
    m_grid->refresh();
}

void B_Salary::RefreshSalaryGrid()
{
    // Without items the columns are not set up at all.
    if (m_sheet.items.isEmpty())
        return;
    if (g().DialogOK != 0) {   // the dialog's filter gives way to the department box
        Recordset &rs = m_grid->recordset();
        rs.setFilter(QString());
        attempt(u"读取薪资表出错"_s, [&] { rs.requery(); });
        const QString dept = m_departments->currentText();
        // The box may be empty after find(), which counts as no department, just like the entry
        // for all.
        if (!dept.isEmpty() && dept != kAll)
            rs.setFilter(u"DEP_CODE="_s + filterQuoted(dept));
        m_findFilter = false;
    }
    SetupSalaryColumns();
}

void B_Salary::ShowCurrentRow()
{
    // Guards against re-entry: this method is also the grid's row-change handler, so a row change
    // raised while the boxes are being filled must not start a second fill.
    if (m_showing)
        return;
    m_showing = true;
    if (m_grid->hasCurrentRow()) {
        m_itemId = m_grid->value(u"id"_s).toInt();
        m_frame->setTitle(u" "_s + m_grid->value(u"EmpCode"_s).toString() + u"  "_s + m_grid->value(u"name"_s).toString()
                          + u" "_s);
        // Page 1 starts at item 0 and page 2 at item kBoxes. Boxes past the last item are hidden,
        // and saveRow() skips hidden boxes.
        const int first = (g().EditRecordPos - 1) * kBoxes;
        for (int i = 0; i < kBoxes; ++i) {
            const int k = first + i;
            const bool exists = k >= 0 && k < m_sheet.items.size();
            m_labels[i]->setVisible(exists);
            m_boxes[i]->setVisible(exists);
            m_boxes[i]->setEnabled(true);
            if (!exists)
                continue;
            const SalaryCalc::SalaryItem &it = m_sheet.items.at(k);
            // An item with a formula is calculated, so its box is locked; saveRow() skips disabled
            // boxes and writes only the typed items.
            m_boxes[i]->setEnabled(it.formula.isEmpty());
            m_labels[i]->setText(it.name);
            m_boxes[i]->setAccessibleName(it.name);
            const QVariant v = m_grid->value(it.code);
            m_boxes[i]->setText(v.isNull() ? u"0"_s : v.toString());
        }
    }
    // Done after the fill, so the button is off until the user types in the newly shown row.
    m_save->setEnabled(false);
    NoteCurrentRow();
    m_showing = false;
}

void B_Salary::NoteCurrentRow()
{
    if (!m_grid->hasCurrentRow())
        return;
    m_itemId = m_grid->value(u"id"_s).toInt();
    // Kept for deleteRow(), which needs the position after the row itself is gone; a negative
    // position is stored as 0.
    m_valGrid = std::max(0, m_grid->recordset().absolutePosition());
}

void B_Salary::page(const QString &key)
{
    Globals &gl = g();
    const int pages = gl.EditRecordCount.toInt();
    if (key == u"Previous"_s)
        gl.EditRecordPos = std::max(1, gl.EditRecordPos - 1);
    else if (key == u"Next"_s)
        gl.EditRecordPos = std::min(pages, gl.EditRecordPos + 1);
    // The position stays between 1 and the page count, so a click at either end reloads the same
    // page. ShowCurrentRow() refills the boxes from the grid, so typed values that were not saved
    // are replaced.
    m_page->setText(u"%1/%2"_s.arg(gl.EditRecordPos).arg(pages));
    ShowCurrentRow();
}

void B_Salary::chooseDepartment()
{
    Recordset &rs = m_grid->recordset();
    attempt(u"读取薪资表出错"_s, [&] { rs.requery(); });
    rs.setFilter(QString());
    const QString dept = m_departments->currentText();
    if (dept != kAll)
        rs.setFilter(u"DEP_CODE="_s + filterQuoted(dept));
    // The department box now decides the rows, so print() must use the department and no longer
    // the formula of the last search.
    m_findFilter = false;
    RefreshSalaryGrid();
    // The remembered row stays current if it belongs to the chosen department; otherwise the first
    // row is taken, unless the list is empty.
    if (m_itemId > 0 && !rs.find(u"ID=%1"_s.arg(m_itemId)) && !rs.isEmpty())
        rs.moveFirst();
    m_grid->refresh();
    ShowCurrentRow();
}

void B_Salary::findCode()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty())
        return;
    Recordset &rs = m_grid->recordset();
    // The position is noted before the search so that a code not found can put the user back on
    // the same row.
    const int kept = rs.absolutePosition();
    if (!rs.find(u"Empcode = "_s + filterQuoted(code))) {
        Messages::info(this, u"当前薪资列表中没有员工:"_s + m_code->text() + u"！"_s, u"查找"_s);
        m_grid->setFocus();
        if (kept > 0)
            rs.setAbsolutePosition(kept);
    }
    m_grid->refresh();
    ShowCurrentRow();
}

void B_Salary::reread(bool findRow)
{
    Recordset &rs = m_grid->recordset();
    attempt(u"读取薪资表出错"_s, [&] { rs.requery(); });
    if (findRow && m_itemId > 0 && !rs.find(u"id=%1"_s.arg(m_itemId)) && !rs.isEmpty())
        rs.moveFirst();
    RefreshSalaryGrid();
    m_grid->refresh();
    ShowCurrentRow();
}

bool B_Salary::runCalculation(const std::function<void()> &run)
{
    // Turns both expected failures into a message and false, so callers need no handling of their
    // own and can go on to restore the window's state.
    try {
        run();
        return true;
    } catch (const SalaryCalc::FaultyItem &e) {
        Messages::info(this, e.message(), u"错误"_s);
    } catch (const DbError &e) {
        errorBox(u"计算薪资出错"_s, e.text());
    }
    return false;
}

void B_Salary::saveRow()
{
    // every box is checked before the question: a confirmed save is not then refused
    const int first = (g().EditRecordPos - 1) * kBoxes;
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < kBoxes; ++i) {
        const int k = first + i;
        // Only boxes the user could edit are collected. isHidden() tells whether the box itself
        // was hidden by ShowCurrentRow(), whatever the state of the window around it.
        if (!m_boxes[i]->isEnabled() || m_boxes[i]->isHidden() || k >= m_sheet.items.size())
            continue;
        const QString text = m_boxes[i]->text().trimmed();
        if (NumberRule::fit(u"money"_s, text).problem == NumberRule::Problem::NotNumber) {
            refuse({m_sheet.items.at(k).name + u"的数值“"_s + m_boxes[i]->text() + u"”不是数字，请重输！"_s, QString()},
                   Messages::Information, u"错误"_s);
            m_boxes[i]->setFocus();
            return;
        }
        // salary amounts are kept to the fen, in the item's domain
        const SalaryCalc::SalaryItem &item = m_sheet.items.at(k);
        // An empty box is taken as a default Money value instead of being refused; other text must
        // fit the domain of its item.
        const NumberRule::Amount a = text.isEmpty() ? NumberRule::Amount{Money(), QString()}
                                                    : NumberRule::amount(item.name, text, SalaryCalc::TypedDomain(item));
        if (!a.value) {
            refuse({a.refusal, QString()}, Messages::Information, u"错误"_s);
            m_boxes[i]->setFocus();
            return;
        }
        values.append({m_sheet.items.at(k).code, a.value->toVariant()});
    }
    if (!Messages::question(this, u"一定要保存刚才的修改？"_s, u"保存"_s))
        return;
    const int id = m_itemId;
    SalaryCalc::ZeroDivisorNotes notes;
    const bool done = runCalculation([&] {
        // The typed values and the recalculated row are committed together: an exception from
        // either leaves before commit(). The column name is put into the text because SQL
        // parameters can stand only for values.
        Transaction tx;
        for (const auto &[code, value] : std::as_const(values))
            DBConn().exec(u"update S_Salary set %1=? where id=?"_s.arg(code), {value, id});
        notes = SalaryCalc::RecalculateRow(m_sheet, id);
        tx.commit();
    });
    // Zero divisors do not stop the save; they are reported after the commit.
    if (done && !notes.isEmpty())
        Messages::info(this, notes.join(u'\n'), u"计算"_s);
    if (done)
        reread(true);
}

void B_Salary::recalculate()
{
    if (Messages::show(this, u"您确认要按照设定公式重新计算本薪资表数据吗？"_s, u"计算"_s, Messages::Warning,
                       Messages::YesNo) != Messages::AnsYes)
        return;
    // A second question, because the run also resets the items carried over from the previous
    // month. Answering no to either question ends the command with nothing changed.
    if (Messages::show(this, u"注意：重新计算后，继承上月项目将被重置，确认计算吗？"_s, u"计算"_s, Messages::Question,
                       Messages::YesNo) != Messages::AnsYes)
        return;
    bool done = false;
    // the window is locked while the run goes; the bar moves per item
    setEnabled(false);
    SalaryCalc::ZeroDivisorNotes notes;
    m_progress->run([&](ProgressReport &p) {
        // runCalculation() catches the calculation and database errors, so control returns here
        // after such a failure and the window is enabled again.
        done = runCalculation([&] { notes = SalaryCalc::RecalculateSheet(m_sheet, &p, QDate::currentDate()); });
    });
    setEnabled(true);
    // the zero divisors met are told with the end of the run
    if (done)
        Messages::info(this, (QStringList{u"当前薪资数据重新计算完成！"_s} + notes).join(u'\n'), u"计算完成"_s);
    // Rereads after a failed run as well, so the grid shows what the database now holds.
    reread(true);
}

void B_Salary::deleteRow()
{
    if (!m_grid->hasCurrentRow())
        return;
    const QString what = m_grid->value(u"DEP_CODE"_s).toString() + m_grid->value(u"name"_s).toString() + u"--"_s
        + m_grid->value(u"Year"_s).toString() + u"年"_s + m_grid->value(u"Month"_s).toString() + u"月的工资数据吗？"_s;
    if (Messages::show(this, u"您确认要立即删除 "_s + what, u"确认删除"_s, Messages::Question, Messages::OkCancel)
        != Messages::AnsOk)
        return;
    if (Messages::show(this, u"请再次确认，要立即删除 "_s + what, u"确认删除"_s, Messages::Warning, Messages::OkCancel)
        != Messages::AnsOk)
        return;
    // The id and position must be taken while the row still exists, as the delete needs the first
    // and the move afterwards the second.
    NoteCurrentRow();
    const int id = m_itemId;
    if (!attempt(u"删除薪资数据出错"_s, [&] { DBConn().exec(u"delete from S_Salary where id=?"_s, {id}); }))
        return;
    Recordset &rs = m_grid->recordset();
    attempt(u"读取薪资表出错"_s, [&] { rs.requery(); });
    if (!rs.isEmpty())
        rs.setAbsolutePosition(std::min(m_valGrid + 1, rs.recordCount()));
    RefreshSalaryGrid();
    m_grid->refresh();
    ShowCurrentRow();
}

void B_Salary::find()
{
    if (!AskQueryCondition(this, u"Q_Salary"_s))
        return;
    Globals &gl = g();
    Recordset &rs = m_grid->recordset();
    // The old filter is dropped before the requery, so the new condition works on the whole sheet
    // and not on the rows of the last department or search.
    rs.setFilter(QString());
    if (!attempt(u"读取薪资表出错"_s, [&] {
            rs.requery();
            if (!gl.FindFilter.toString().isEmpty())
                rs.setFilter(gl.FindFilter.toString());
        }))
        return;
    // Tells print() that the rows come from a search, so that the report is limited by the
    // matching FindFormula.
    m_findFilter = !gl.FindFilter.toString().isEmpty();
    m_departments->setCurrentIndex(-1);
    m_departments->setEditText(QString());
    if (!gl.FindSortOrder.isEmpty())
        m_grid->sortBy(gl.FindSortField.toString(), gl.FindSortOrder);
    if (m_itemId > 0 && !rs.find(u"ID=%1"_s.arg(m_itemId)) && !rs.isEmpty())
        rs.moveFirst();
    // Calls SetupSalaryColumns() directly, since RefreshSalaryGrid() would remove the filter just
    // set if the dialog left DialogOK non-zero.
    SetupSalaryColumns();
    ShowCurrentRow();
}

void B_Salary::printedItems()
{
    // Read once per window, so later changes to the items' print flags or order do not show until
    // it is opened again. If the query throws, the flag stays false and the next print tries
    // again.
    if (m_reportItemsRead)
        return;
    Database &db = DBConn();
    Recordset r = db.query(u"select S_Name, S_CODE from S_Item where S_DISP=1 and %1<>'' and ItemFlag=? order by S_Ord, id"_s
                               .arg(db.dialect().blank(u"S_Name"_s)),
                           {m_sheet.itemFlag});
    for (; !r.eof() && m_reportItems.size() < 61; r.moveNext())
        m_reportItems.append({r.text(u"S_Name"_s), r.text(u"S_CODE"_s)});
    m_reportItemsRead = true;
}

void B_Salary::print()
{
    if (!m_grid->hasCurrentRow())
        return;
    Globals &gl = g();
    // Emptied first, so an empty value after the dialog means that no template was chosen.
    gl.PrintChoice.clear();
    Windows::open(u"frmsalaPrint"_s, Windows::Modal, this);
    if (gl.PrintChoice.isEmpty())
        return;
    if (!attempt(u"读取薪资项目出错"_s, [this] { printedItems(); }))
        return;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(gl.PrintChoice));
    report.setSelectionFormula(QString());
    report.setGroupCondition(0, QString());
    if (!gl.FindSortField.toString().isEmpty())
        report.setGroupCondition(0, u"Group2;{Q_Salary."_s + gl.FindSortField.toString() + u"};ANYCHANGE;"_s
                                        + gl.FindSortOrder);
    QString selection = u"{Q_Salary.year}=%1 and {Q_Salary.month}=%2 and {Q_Salary.ItemFlag}=%3"_s.arg(m_sheet.year)
                            .arg(m_sheet.month)
                            .arg(m_sheet.itemFlag);
    const QString dept = m_departments->currentText();
    // The report reads its own data, so the grid's filter has to be repeated in the report's
    // terms: the search formula if a search is active, else the chosen department.
    if (m_findFilter && !gl.FindFormula.isEmpty())
        selection += u" and "_s + gl.FindFormula;
    else if (!dept.isEmpty() && dept != kAll)
        selection += u" and {Q_Salary.DEP_CODE}="_s + formulaQuoted(dept);
    report.setSelectionFormula(selection);
    // Index 0 is the title, and each pair follows directly: pair 0 takes 1 and 2, pair 24 takes 49
    // and 50. Blanking them first keeps unused columns without a caption.
    for (int i = 0; i < 25; ++i) {
        report.setFormula(2 * i + 1, u"xm%1=''"_s.arg(i));
        report.setFormula(2 * i + 2, u"FLD%1={Q_Salary.S0}-{Q_Salary.S0}"_s.arg(i));
    }
    report.setFormula(0, u"bt="_s + formulaQuoted(gl.SalaryHandoffText));
    for (int i = 0; i < m_reportItems.size(); ++i) {
        report.setFormula(2 * i + 1, u"xm%1="_s.arg(i) + formulaQuoted(m_reportItems.at(i).first));
        report.setFormula(2 * i + 2, u"FLD%1={Q_Salary.%2}"_s.arg(i).arg(m_reportItems.at(i).second));
    }
    // The login name goes to the index right after the last item: three items fill 1 to 6, so it
    // takes 7.
    report.setFormula(2 * int(m_reportItems.size()) + 1, u"ycczym="_s + formulaQuoted(loginUser()));
    printReport(this, report);
}
