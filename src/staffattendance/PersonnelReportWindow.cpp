/*
 * Lets the user pick one of five staff reports, a department, a period and up to two cross-tab
 * items, and hands the choice to the report engine. The three staff lists print straight from
 * S_Employee through a selection formula. The change statistics and the cross-tab first write the
 * operator's rows to B_CrossTmp and then print those. Staged rows are reused until changed inputs
 * set a dirty flag or another report stages for the same operator. The five reports share one
 * engine object, so print() clears its formula slots before the next one is built.
 */
#include "staffattendance/PersonnelReportWindow.h"

#include "staffattendance/PersonnelReports.h"

#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/FillCombo.h"
#include "core/ui/Messages.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace PersonnelReports;

namespace {
// Compared as text with the combo's entries, in load() to preselect it and in departmentChoice()
// to turn it into "no filter".
const QString PersonnelAllDepartments = u"(全部)"_s;

// Sets both text roles, so that one call serves a field label as well as a radio button; the other
// palette roles keep their values.
void personnelColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}
}

PersonnelReportWindow::PersonnelReportWindow(PeriodKind kind, const QString &className, const QString &caption,
                                             QWidget *parent)
    : FormWindow(caption, parent), m_kind(kind)
{
    // The object name is the window's part of the key made by stagedBy(). The monthly and the
    // daily window need different class names, or one would take the other's staged rows for its
    // own.
    setObjectName(className);
    const QStringList captions{u"在职情况统计"_s, u"入职情况统计"_s, u"离职情况统计"_s, u"人员在职及变化情况统计"_s,
                               u"在职人员按交叉项目统计"_s};
    auto *choices = new QGridLayout;
    // The position in captions is the Option value given to optionClicked(), so the list must keep
    // the order of the enum. Two buttons share a row: index 3 lands in row 1, column 1.
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), this);
        b->setAccessibleName(captions.at(i));
        choices->addWidget(b, i / 2, i % 2);
        connect(b, &QRadioButton::clicked, this, [this, i] { optionClicked(i); });
        m_options << b;
    }
    // setChecked() does not emit clicked, so optionClicked() is not run by this; load() sets
    // m_option to the same option.
    m_options.at(OnTheJob)->setChecked(true);
    personnelColour(m_options.at(Joined), palette().color(QPalette::Highlight));
    personnelColour(m_options.at(Left), Qt::darkRed);
    body()->addLayout(choices);

    m_department = addField(u"选定部门："_s, new QComboBox);
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { m_crossDirty = true; });

    const QString names[2] = {u"起始"_s, u"截止"_s};
    const QColor colours[2] = {palette().color(QPalette::Highlight), Qt::darkRed};
    for (int i = 0; i < 2; ++i) {
        QWidget *period = new QWidget;
        auto *row = new QHBoxLayout(period);
        row->setContentsMargins(0, 0, 0, 0);
        // Just one set of controls is created: with Months the date pickers stay null, with Days
        // the year and month boxes do. Code that reads them has to test m_kind first.
        if (kind == Months) {
            m_years[i] = new PeriodUpDown(stepYear, u"2900"_s);
            m_months[i] = new PeriodUpDown(stepMonth, u"12"_s);
            m_years[i]->setAccessibleName(names[i] + u"年份"_s);
            m_months[i]->setAccessibleName(names[i] + u"月份"_s);
            // These names must equal the focus names checkMonths() puts into its refusal, since
            // that text is what links a refusal to its box.
            setRefusalFocus(names[i] + u"年份"_s, m_years[i]);
            setRefusalFocus(names[i] + u"月份"_s, m_months[i]);
            for (PeriodUpDown *box : {m_years[i], m_months[i]}) {
                connect(box->edit(), &QLineEdit::textChanged, this, [this] { m_changeDirty = true; });
                row->addWidget(box);
                row->addWidget(new QLabel(box == m_years[i] ? u"年"_s : u"月"_s));
            }
            row->addStretch();
            addField(names[i] + u"年份月份："_s, period);
        } else {
            // A reference to the member pointer, so that the assignment below fills m_begin or
            // m_end itself.
            QDateTimeEdit *&picker = i == 0 ? m_begin : m_end;
            picker = new DateTimeBox(DateTimeBox::Date);
            picker->setAccessibleName(names[i] + u"日期"_s);
            connect(picker, &QDateTimeEdit::dateChanged, this, [this] { m_changeDirty = true; });
            row->addWidget(picker);
            row->addStretch();
            addField(names[i] + u"日期："_s, period);
        }
        personnelColour(fieldLabel(period), colours[i]);
    }

    auto *items = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        m_itemBoxes[i] = new QCheckBox(u"指定交叉项目%1："_s.arg(i + 1), this);
        m_itemBoxes[i]->setAccessibleName(m_itemBoxes[i]->text());
        // Disabled at first because the initial option is not the cross-tab; optionClicked()
        // enables the boxes, and ticking one enables its combo.
        m_itemBoxes[i]->setEnabled(false);
        m_itemCombos[i] = new QComboBox(this);
        m_itemCombos[i]->setAccessibleName(u"交叉项目%1"_s.arg(i + 1));
        m_itemCombos[i]->setEnabled(false);
        items->addWidget(m_itemBoxes[i], i, 0);
        items->addWidget(m_itemCombos[i], i, 1);
        connect(m_itemBoxes[i], &QCheckBox::clicked, this, [this, i] {
            m_itemCombos[i]->setEnabled(m_itemBoxes[i]->isChecked());
            m_crossDirty = true;
        });
        connect(m_itemCombos[i], &QComboBox::activated, this, [this] { m_crossDirty = true; });
    }
    items->setColumnStretch(1, 1);
    body()->addLayout(items);
    m_progress = Progress::barIn(body(), this);

    m_printButtons[0] = addButton(u"报表打印"_s, [this] { print(0); }, u"Cmdrep0"_s);
    m_printButtons[1] = addButton(u"图表打印"_s, [this] { print(1); }, u"Cmdrep1"_s);
    m_printButtons[1]->setToolTip(u"保存的文件可以用文字编辑软件排版打印."_s);
    addButton(u"退出"_s, [this] { close(); }, u"cmdCancel"_s);
    // Done before the window is first shown, because changing window flags hides a visible widget.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(500, 346);
    load();
}

// Defined here and not in the header, where Progress is just a forward declaration: unique_ptr
// needs the complete type to delete it.
PersonnelReportWindow::~PersonnelReportWindow() = default;

// Runs once, at the end of the constructor. Without departments it stops early, leaving the cross
// items and dates unset, and showEvent() then closes the window.
void PersonnelReportWindow::load()
{
    m_noDeptExit = false;
    bool found = false;
    // If the read fails, found keeps its false, so an error and an empty department list end the
    // same way.
    attempt(u"读取部门时出错，原因："_s, [&] { found = FillDeptCombo(m_department, 0); });
    if (!found) {
        Messages::info(this, u"没有部门信息！"_s, u"错误"_s);
        m_noDeptExit = true;
        return;
    }
    m_department->setCurrentIndex(m_department->findText(PersonnelAllDepartments));
    attempt(u"读取交叉项目时出错，原因："_s, [this] {
        Recordset rs = DBConn().query(u"select * from Z_disp where [check]<>0 and [table]='S_Employee' order by id"_s);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // The pair and the combo entries are added in step, so a combo index is also the index
            // into m_crossFields; crossChoice() relies on this. Sorting or filtering a combo would
            // pair captions with wrong fields.
            m_crossFields.append({rs.text(u"Field"_s), rs.text(u"field_name"_s)});
            for (QComboBox *c : m_itemCombos)
                c->addItem(rs.text(u"field_name"_s));
        }
    });
    const QDate today = ServerTime::localNow().date();
    if (m_kind == Months) {
        for (int i = 0; i < 2; ++i) {
            m_years[i]->edit()->setText(QString::number(today.year()));
            m_months[i]->edit()->setText(QString::number(today.month()));
        }
    } else {
        m_end->setDate(today);
        // addMonths() falls back to the last day of a shorter month: 31 March gives 28 or 29
        // February.
        m_begin->setDate(today.addMonths(-1));
    }
    m_changeDirty = m_crossDirty = true;
    m_option = OnTheJob;
}

void PersonnelReportWindow::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    if (m_noDeptExit) {
        // The close is queued for the event loop, so that it happens after the show event has been
        // handled and not in the middle of it.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (m_kind == Months)
        m_years[0]->setFocus();
    else
        m_end->setFocus();
}

// Leaving the cross-tab option disables the item boxes but keeps their ticks, so coming back finds
// the earlier choice.
void PersonnelReportWindow::optionClicked(int index)
{
    m_option = index;
    for (QCheckBox *b : m_itemBoxes)
        b->setEnabled(index == CrossTab);
}

QString PersonnelReportWindow::departmentChoice() const
{
    const QString d = m_department->currentText();
    return d == PersonnelAllDepartments ? QString() : d;
}

// Ends in a blank because a report caption is appended to it. Boxes holding 2024, 1, 2024 and 3
// give "2024年1月 至 2024年3月 ".
QString PersonnelReportWindow::periodTitle() const
{
    if (m_kind == Months)
        return m_years[0]->text().trimmed() + u"年"_s + m_months[0]->text().trimmed() + u"月 至 "_s
               + m_years[1]->text().trimmed() + u"年"_s + m_months[1]->text().trimmed() + u"月 "_s;
    return DateForm::period(m_begin->date(), m_end->date()) + u' ';
}

// Blanks slots 0 to m_formulaSlots inclusive, and at least 0 to 6, so that no formula of an
// earlier report reaches the next print. A cross-tab can use more slots than the other reports,
// which is why the count is remembered.
void PersonnelReportWindow::emptySlots()
{
    m_formulaSlots = std::max(m_formulaSlots, 6);
    for (int s = 0; s <= m_formulaSlots; ++s)
        m_report.setFormula(s, QString());
    m_report.setSectionFormat(0, QString());
}

void PersonnelReportWindow::print(int index)
{
    // The on-the-job list and the cross-tab do not use the period, so a bad month box does not
    // stop them. The date pickers of the daily window need no such check.
    if (m_kind == Months && (m_option == Joined || m_option == Left || m_option == ChangeStats)) {
        if (const auto r = checkMonths(m_years[0]->text(), m_months[0]->text(), m_years[1]->text(), m_months[1]->text())) {
            refuse(*r, Messages::Information, u"错误"_s);
            return;
        }
    }
    emptySlots();
    // The button's template holds for the three lists; the two staged reports replace it with
    // their own, whichever button was pressed.
    m_report.setTemplate(ReportEngine::templatePath(index == 0 ? u"b_emp1.rpt"_s : u"b_empmap.rpt"_s));
    if (m_option == ChangeStats)
        buildChangeStats();
    else if (m_option == CrossTab)
        buildCrossTab();
    else
        printList(index);
}

bool PersonnelReportWindow::runReport() { return printReport(this, m_report, ReportText::NotFoundNotDone); }

// Builds the record selection as formula text that the report evaluates itself; nothing is staged.
// The department condition carries its own leading " and ", so it can be appended to either form
// of selection.
void PersonnelReportWindow::printList(int index)
{
    Q_UNUSED(index);
    const QString dept = departmentChoice();
    const QString deptPart = dept.isEmpty() ? QString() : u" and {S_Employee.DEP_CODE}="_s + formulaQuoted(dept);
    const QString field = m_option == Joined ? u"{S_Employee.InJob_Date}"_s : u"{S_Employee.Leave_Date}"_s;
    QString selection;
    if (m_option == OnTheJob) {
        selection = u"isnull({S_Employee.Leave_Date})"_s + deptPart;
        m_title = u"在职员工基本情况一览表"_s;
    } else {
        if (m_kind == Months) {
            // Year and month become one running number, so a range may cross a year end: December
            // 2023 is 24288 and January 2024 is 24289.
            const QString monthNumber = u"year("_s + field + u")*12+month("_s + field + u")"_s;
            // Going through toInt() drops blanks and leading zeros, so " 08" enters the formula as
            // 8. print() has already checked the boxes for the two options that get here.
            const auto typed = [](const PeriodUpDown *b) { return QString::number(b->text().trimmed().toInt()); };
            selection = monthNumber + u">="_s + typed(m_years[0]) + u"*12+"_s + typed(m_months[0]) + u" and "_s
                        + monthNumber + u"<="_s + typed(m_years[1]) + u"*12+"_s + typed(m_months[1]);
        } else {
            // Supplies the closing bracket of the "date(" written by the caller: 5 January 2024
            // gives "2024,1,5)".
            const auto day = [](const QDate &d) { return u"%1,%2,%3)"_s.arg(d.year()).arg(d.month()).arg(d.day()); };
            selection = field + u">=date("_s + day(m_begin->date()) + u" and "_s + field + u"<= date("_s
                        + day(m_end->date());
        }
        selection += deptPart;
        m_title = periodTitle() + (m_option == Joined ? u"入职员工基本情况一览表"_s : u"离职员工基本情况一览表"_s);
    }
    m_report.setSelectionFormula(selection);
    m_report.setFormula(0, u"bt="_s + formulaQuoted(m_title));
    m_report.setFormula(1, u"ycczym= "_s + formulaQuoted(loginUser()));
    // Slots 2 to 5 add the leaving date and reason to this list; for the other two lists they stay
    // blank from emptySlots().
    if (m_option == Left) {
        m_report.setFormula(2, u"xm0='离职日期'"_s);
        m_report.setFormula(3, u"xm1='离职原因'"_s);
        m_report.setFormula(4, u"fld0={S_Employee.Leave_Date}"_s);
        m_report.setFormula(5, u"fld1={S_Employee.Leave_Reason}"_s);
    }
    m_report.setWindowTitle(m_title);
    runReport();
}

QString PersonnelReportWindow::stagedBy(const char *report) const
{
    return objectName() + u'/' + QString::fromLatin1(report);
}

// Restages when the period changed or when the operator's rows were last written by another report
// or window, since each staging replaces the rows before it; otherwise prints the rows already
// there.
void PersonnelReportWindow::buildChangeStats()
{
    const QString op = operatorCode();
    const QString me = stagedBy("change");
    if (m_changeDirty || lastStagedBy(op) != me) {
        const Period period = m_kind == Months
                                  ? Period::months(m_years[0]->text().trimmed().toInt(), m_months[0]->text().trimmed().toInt(),
                                                   m_years[1]->text().trimmed().toInt(), m_months[1]->text().trimmed().toInt())
                                  : Period::days(m_begin->date(), m_end->date());
        int rows = 0;
        bool ran = false;
        const bool ok = attempt(u"统计员工变化情况时出错，原因："_s, [&] {
            ran = m_progress->run([&](ProgressReport &p) { rows = BuildChangeStats(period, op, &p); });
        });
        // On a failure or an unfinished run the dirty flag and the mark stay as they were, and
        // nothing is printed.
        if (!ok || !ran)
            return;
        // The mark is emptied when no rows came back, because the build has deleted the old ones
        // by then. The next print therefore counts again, even if the dirty flag is off.
        setLastStagedBy(op, rows > 0 ? me : QString());
        if (rows == 0)
            return;
        m_changeDirty = false;
        Messages::info(this, u"报表生成完毕，请查看！"_s, u"查看报表"_s);
    }
    m_report.setSelectionFormula(selectionFormula(op));
    m_report.setTemplate(ReportEngine::templatePath(u"b_emp2.rpt"_s));
    m_title = periodTitle() + u"员工变化情况统计报表"_s;
    m_report.setFormula(0, u"bt="_s + formulaQuoted(m_title));
    m_report.setFormula(1, u"ycczym= "_s + formulaQuoted(op));
    m_report.setWindowTitle(m_title);
    runReport();
}

// An item counts if its box is ticked and its combo has a valid entry. The field name comes from
// m_crossFields, the caption from the combo; a skipped item stays unset.
DeptCrossTab::Choice PersonnelReportWindow::crossChoice() const
{
    DeptCrossTab::Choice c;
    for (int i = 0; i < 2; ++i) {
        const QComboBox *box = m_itemCombos[i];
        const int at = box->currentIndex();
        if (!m_itemBoxes[i]->isChecked() || box->currentText().isEmpty() || at < 0 || at >= m_crossFields.size())
            continue;
        (i == 0 ? c.item1 : c.item2) = DeptCrossTab::Item{m_crossFields.at(at).first, box->currentText()};
    }
    c.department = departmentChoice();
    return c;
}

// Stages the rows if needed, then prints one or two pages from m_cross, the result of the last
// build. The choice is read on each call because the print layout needs it even when the rows are
// reused.
void PersonnelReportWindow::buildCrossTab()
{
    const QString op = operatorCode();
    const QString me = stagedBy("cross");
    const DeptCrossTab::Choice c = crossChoice();
    if (m_crossDirty || lastStagedBy(op) != me) {
        if (!c.any()) {
            Messages::warning(this, u"没有选取交叉项目，不能打印交叉表！"_s, u"打印前确认！"_s);
            return;
        }
        QString unknown;
        // Asked before the build, so that a configured item whose field is absent from the staff
        // table ends in a message and leaves the staged rows alone.
        if (!attempt(u"读取员工表时出错，原因："_s, [&] { unknown = DeptCrossTab::unknownField(c); }))
            return;
        if (!unknown.isEmpty()) {
            Messages::info(this, u"员工表中没有交叉项目的字段 %1，不能统计！"_s.arg(unknown), u"错误"_s);
            return;
        }
        DeptCrossTab::Build b;
        bool ran = false;
        const bool ok = attempt(u"统计交叉项目时出错，原因："_s, [&] {
            ran = m_progress->run([&](ProgressReport &p) { b = DeptCrossTab::BuildCrossTab(c, op, &p); });
        });
        if (!ok || !ran)
            return;
        m_cross = b;
        // Raised so that the emptySlots() call below blanks slots 0 to 30 before the new layout is
        // filled in.
        m_formulaSlots = 30;
        setLastStagedBy(op, b.rows > 0 ? me : QString());
        if (b.rows == 0)
            return;
        m_crossDirty = false;
        Messages::info(this, u"报表生成完毕，请查看！"_s, u"查看报表"_s);
        if (b.leftOut > 0)
            Messages::warning(this,
                              u"交叉项目的取值超过%1个，有%2名员工的取值没有列出，未计入统计！"_s.arg(DeptCrossTab::MaxColumns).arg(b.leftOut),
                              u"打印提示"_s);
    }
    const DeptCrossTab::Print p = DeptCrossTab::printOf(c, m_cross, m_itemBoxes[0]->isChecked(), op);
    // Clears the section format too, so it has to come before the format and formulas of this
    // print are set.
    emptySlots();
    m_report.setSectionFormat(0, p.sectionFormat);
    m_report.setSelectionFormula(p.selection);
    m_report.setTemplate(ReportEngine::templatePath(p.templateFile));
    int slot = 0;
    for (const QString &f : p.firstPage)
        m_report.setFormula(slot++, f);
    m_formulaSlots = slot;
    m_title = DeptCrossTab::title(c);
    m_report.setWindowTitle(m_title);
    // A failed first page also cancels the second.
    if (!runReport() || p.secondPage.isEmpty())
        return;
    Messages::warning(this, u"报表宽度超出范围，现分二页打印，请注意查阅！"_s, u"打印提示"_s);
    // Numbering goes on after the first page: if that used slots 0 to 11, this starts at 12 and
    // the earlier formulas stay set.
    for (const QString &f : p.secondPage)
        m_report.setFormula(slot++, f);
    m_formulaSlots = slot;
    runReport();
}
