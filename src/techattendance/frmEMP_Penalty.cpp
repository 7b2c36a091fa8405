/*
 * Shows the penalties or the rewards of one book in a grid under filter boxes, and lets the
 * operator add, handle, audit, void, sum up and print them. runQuery() is the centre: it reads the
 * boxes through filter(), loads the grid and the totals, and keeps m_formula for a later print().
 * The actions on an existing entry judge it first by the loaded row; PenaltyRules then judges it
 * again in the database before writing. Afterwards the list is loaded anew and showEntry() finds
 * the row again.
 */
#include "frmEMP_Penalty.h"

#include "LeaveRegister.h"

#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/PrintSubject.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString kPenaltyPickerFormat = u"yyyy-MM-dd HH:mm"_s;
const QString kCodeCaption = u"员工号"_s;
const QString kStateCaption = u"状态"_s;

// The start time must come as text in ServerTime::kFormat; any other form parses to an invalid
// date-time.
QDateTimeEdit *picker(QWidget *parent, const QString &name, const QString &at)
{
    auto *p = new DateTimeBox(QDateTime::fromString(at, ServerTime::kFormat), parent);
    p->setDisplayFormat(kPenaltyPickerFormat);
    p->setCalendarPopup(true);
    p->setAccessibleName(name);
    return p;
}
}

// Any PenaltyMode other than 1 is taken as 0, so m_mode is a valid index into the book's pairs of
// captions and templates. The book is kept by reference and must outlive the window.
frmEMP_Penalty::frmEMP_Penalty(const PenaltyRules::Book &book, QWidget *parent)
    : FunctionWindow(book.who + (g().PenaltyMode == 1 ? u"奖励登记"_s : u"罚款登记"_s), parent), m_book(book),
      m_mode(g().PenaltyMode == 1 ? 1 : 0)
{
    setObjectName(book.registerWindow);
    const bool reward = m_mode == 1;
    tool(u"view"_s, u"查 询"_s, [this] { runQuery(); });
    tool(u"add"_s, u"登 记"_s, [this] { add(); });
    tool(u"dispose"_s, u"处理结果"_s, [this] { dispose(); });
    tool(u"affirm"_s, u"审 核"_s, [this] { affirm(); });
    tool(u"cancel"_s, u"作 废"_s, [this] { cancel(); });
    tool(u"SumTj"_s, u"统 计"_s, [this] { Windows::open(m_book.statisticsWindow, Windows::Modal, this); });
    tool(u"MonthRep"_s, u"月报表"_s, [this] { Windows::showWith(m_book.monthWindow, u"Penalty"_s); });
    tool(u"print"_s, u"打 印"_s, [this] { print(); });
    tool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });

    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    const QString periodCaption = reward ? u"奖励时间"_s : u"罚款时间"_s;
    m_periodLabel = new QLabel(periodCaption, panel);
    m_period[0] = picker(panel, periodCaption + u" 从"_s, start);
    m_period[1] = picker(panel, periodCaption + u" 至"_s, end);
    m_periodLabel->setBuddy(m_period[0]);
    addQueryGroup({m_periodLabel, m_period[0], new QLabel(u"至"_s, panel), m_period[1]});
    m_byEntry = new QCheckBox(u"登记时间"_s, panel);
    m_byEntry->setAccessibleName(u"登记时间"_s);
    m_entry[0] = picker(panel, u"登记时间 从"_s, start);
    m_entry[1] = picker(panel, u"登记时间 至"_s, end);
    addQueryGroup({m_byEntry, m_entry[0], new QLabel(u"至"_s, panel), m_entry[1]});
    // The check box starts unticked, so its two pickers start disabled; after that toggled() keeps
    // them in step with it.
    for (QDateTimeEdit *p : m_entry)
        p->setEnabled(false);
    connect(m_byEntry, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *p : m_entry)
            p->setEnabled(on);
    });
    m_code = addQueryField(kCodeCaption, new QLineEdit(panel));
    m_state = addQueryField(kStateCaption, new QComboBox(panel));
    for (const QString &s : PenaltyRules::kStates)
        m_state->addItem(s);
    // The index follows the order of kStates: 2 would choose "未审核". With -1 the box has no choice
    // and an empty text, so the list is not narrowed by state.
    m_state->setCurrentIndex(book.stateAtLoad);

    m_grid = addGrid();
    if (!book.gridCaption[m_mode].isEmpty())
        m_grid->setCaption(book.gridCaption[m_mode]);
    // The captions 审核时间 and 作废时间 also serve as keys for currentState() and the row colours, so a
    // change of wording here must be made there too.
    m_grid->setColumns({
        GridColumn(u"工号"_s, book.code),
        GridColumn(reward ? u"奖励金额"_s : u"罚款金额"_s, u"Penalty_Money"_s),
        GridColumn(reward ? u"奖励分数"_s : u"扣分数"_s, u"Penalty_Score"_s),
        GridColumn(reward ? u"奖励原因"_s : u"罚款原因"_s, u"Penalty_Reason"_s),
        GridColumn(u"经手人"_s, u"Sanction_User"_s),
        GridColumn(u"处理结果"_s, u"DisposeTxt"_s),
        GridColumn(periodCaption, u"Penalty_Date"_s).dateTime(),
        GridColumn(u"审核人"_s, u"Affirm_UserCode"_s),
        GridColumn(u"审核时间"_s, u"Affirm_ModiTime"_s).dateTime(),
        GridColumn(u"登记人"_s, u"UserCode"_s),
        GridColumn(u"登记时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"作废人"_s, u"Cancel_UserCode"_s),
        GridColumn(u"作废时间"_s, u"Cancel_ModiTime"_s).dateTime(),
        GridColumn(u"编号"_s, u"ID"_s),
    });
    m_grid->setReadOnly();
    for (const QString &key : {u"dispose"_s, u"affirm"_s, u"cancel"_s})
        setToolNeedsRow(key, m_grid);
    // Void is tested before audited, in the same order as stateOf(), so an entry with both stamps
    // gets the red background and not the green one.
    m_grid->onRowStyle([this](int row, GridStyle &s) {
        if (!m_grid->textAt(row, u"作废时间"_s).isEmpty())
            s.background = QColor(255, 140, 140);
        else if (!m_grid->textAt(row, u"审核时间"_s).isEmpty())
            s.background = QColor(172, 200, 168);
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setFitToMainWindow();

    // older databases: every entry without a kind is a penalty; the two columns may be missing
    DBConn().execEach({u"Update "_s + book.table + u" Set PenaltyType=0 Where PenaltyType Is Null"_s});
    // Done in the constructor, ahead of the first query in showEvent(), because the grid has a
    // column for each of these two fields.
    LeaveRegister::addMissingColumns(book.table, {u"Sanction_User"_s, u"DisposeTxt"_s});
}

void frmEMP_Penalty::tool(const QString &key, const QString &caption, std::function<void()> handler)
{
    // the windows opened from here work on this register's kind
    addTool(key, caption, [this, h = std::move(handler)] {
        // PenaltyMode is global, and a register of the other kind may have changed it since. The
        // entry window reads it in its constructor, so it has to be set before the handler runs.
        g().PenaltyMode = short(m_mode);
        h();
    });
}

void frmEMP_Penalty::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    runQuery();
}

void frmEMP_Penalty::changeEvent(QEvent *e)
{
    FunctionWindow::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; isActiveWindow()
    // lets only the gain through. Reloading then brings in what was changed in other windows
    // meanwhile.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        // The ID is noted before the reload, since the new recordset may hold the entry at another
        // row.
        const QVariant id = m_grid->rowCount() > 0 ? m_grid->value(u"ID"_s) : QVariant();
        runQuery();
        if (!id.isNull())
            showEntry(id.toLongLong());
    }
}

PenaltyRules::Filter frmEMP_Penalty::filter() const
{
    PenaltyRules::Filter f;
    f.mode = m_mode;
    f.from = m_period[0]->dateTime();
    f.to = m_period[1]->dateTime();
    f.code = m_code->text();
    f.state = m_state->currentText();
    f.byEntry = m_byEntry->isChecked();
    f.entryFrom = m_entry[0]->dateTime();
    f.entryTo = m_entry[1]->dateTime();
    return f;
}

void frmEMP_Penalty::runQuery()
{
    if (m_querying)
        return;   // a message box of the query itself activates the window again
    // Set before the first database call, so that an activation during the query returns at the
    // test above.
    m_querying = true;
    const PenaltyRules::Filter f = filter();
    const QueryCondition c = PenaltyRules::listCondition(f, m_book);
    try {
        // The list and the totals are both read before anything on the window changes. If either
        // throws, the grid, the formula and the totals text still belong together, from the query
        // before.
        Recordset rs = DBConn().queryEditable(u"Select * From "_s + m_book.table + c.where() + u" order by ModiTime"_s,
                                              m_book.table, u"ID"_s, c.params);
        const PenaltyRules::Totals t = PenaltyRules::totals(PenaltyRules::totalsCondition(f, m_book), m_book);
        m_grid->setRecordset(rs);
        m_formula = PenaltyRules::selectionFormula(f, m_book);
        m_totals->setText(PenaltyRules::totalsText(t));
        // the print names the query it prints: its periods as the boxes showed them, the code and the state
        setPrintConditions(this, QString());
        // The conditions were emptied just before being read back, so the code and state of an
        // earlier query do not pile up.
        QStringList conditions{printSubject(this).conditions};
        if (const QString code = f.code.trimmed(); !code.isEmpty())
            conditions << kCodeCaption + u"："_s + code;
        // "(全部)" narrows nothing and is left out, as is a text not found in kStates, such as the
        // empty one when no state is chosen.
        if (f.state != PenaltyRules::kStates[0] && std::find(std::begin(PenaltyRules::kStates), std::end(PenaltyRules::kStates), f.state)
                                                        != std::end(PenaltyRules::kStates))
            conditions << kStateCaption + u"："_s + f.state;
        // An empty part would otherwise leave stray blanks in the joined text.
        conditions.removeAll(QString());
        setPrintConditions(this, conditions.join(u"  "_s));
    } catch (const DbError &e) {
        errorBox(u"加载记录时出错，原因："_s, e.text());
    }
    // Reached after success and after a caught DbError alike, so a failed query does not block the
    // next one.
    m_querying = false;
}

// Judges the loaded row, which may be out of date by now. It spares the operator a needless
// question; the binding test is the one PenaltyRules makes under the lock.
PenaltyRules::State frmEMP_Penalty::currentState() const
{
    return PenaltyRules::stateOf(m_grid->value(u"审核时间"_s), m_grid->value(u"作废时间"_s));
}

void frmEMP_Penalty::dispose()
{
    const QVariant id = m_grid->value(u"ID"_s);
    if (id.toString().isEmpty())
        return;
    switch (currentState()) {
    case PenaltyRules::State::Void: info(PenaltyRules::kVoidNoChange); return;
    case PenaltyRules::State::Audited: info(PenaltyRules::kAuditedNoChange); return;
    case PenaltyRules::State::NotAudited: break;
    }
    // The ID is passed twice because the entry window empties FormParam once it has read it. The
    // second copy is read from FormParam2 below to find the row again.
    if (!Windows::showWith(m_book.entryWindow, id.toLongLong(), id.toLongLong(), Windows::FormParamOK))
        return;
    runQuery();
    showEntry(g().FormParam2.toLongLong());
}

void frmEMP_Penalty::showEntry(qint64 id)
{
    if (m_grid->rowCount() == 0)
        return;
    // Row 0 stands when the ID is not found. With "未审核" chosen, for example, an entry just audited
    // drops out of the list and the first row becomes current.
    int row = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->valueAt(r, u"ID"_s).toLongLong() == id) {
            row = r;
            break;
        }
    m_grid->setCurrentRow(row);
}

void frmEMP_Penalty::add()
{
    // The empty argument does not parse as a number, so the entry window takes the id as 0 and
    // starts a new entry.
    if (Windows::showWith(m_book.entryWindow, QString(), Windows::FormParamOK))
        runQuery();
}

void frmEMP_Penalty::affirm()
{
    const QVariant id = m_grid->value(u"ID"_s);
    if (id.toString().isEmpty())
        return;
    switch (currentState()) {
    case PenaltyRules::State::Void: info(PenaltyRules::kVoidNoChange); return;
    case PenaltyRules::State::Audited: info(PenaltyRules::kAuditedTwice); return;
    case PenaltyRules::State::NotAudited: break;
    }
    if (!ask(u"是否要审核此记录？一经审核将不可以弃审。"_s))
        return;
    std::optional<Refusal> r;
    // r is filled only by a refusal. After a success, a refusal or an error the list is reloaded
    // either way, so the row shows what is stored.
    attempt(u"审核时出错，原因："_s, [&] { r = PenaltyRules::affirm(id.toLongLong(), m_book); });
    if (r)
        info(r->message);
    runQuery();
    showEntry(id.toLongLong());
}

void frmEMP_Penalty::cancel()
{
    const QVariant id = m_grid->value(u"ID"_s);
    if (id.toString().isEmpty())
        return;
    const PenaltyRules::State state = currentState();
    if (state == PenaltyRules::State::Void) {
        Messages::warning(this, PenaltyRules::kVoidTwice, windowTitle());
        return;
    }
    // An audited entry takes two questions and an unaudited one takes one; a single no leaves the
    // entry as it is.
    if (state == PenaltyRules::State::Audited && !ask(u"该记录已审核还要作废吗？"_s))
        return;
    if (!ask(u"是否要将此记录作废吗？"_s))
        return;
    std::optional<Refusal> r;
    // The state from before the questions goes along. If someone audits the entry while a question
    // is open, false meets an audited row and the voiding is refused.
    attempt(u"作废时出错，原因："_s, [&] { r = PenaltyRules::cancel(id.toLongLong(), state == PenaltyRules::State::Audited, m_book); });
    if (r)
        info(r->message);
    runQuery();
    showEntry(id.toLongLong());
}

void frmEMP_Penalty::print()
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(m_book.listTemplate[m_mode]));
    // the period as the query compares it, in the one form of a date-time
    r.setFormula(0, u"RTitle='"_s + DateForm::period(m_period[0]->dateTime(), m_period[1]->dateTime(), u" 至 "_s) + u' ' + m_book.who
                        + (m_mode == 1 ? u"奖励"_s : u"罚款"_s) + u"登记表'"_s);
    r.setFormula(1, u"FootRemark='"_s + m_totals->text() + u"'"_s);
    // The formula comes from the last query that succeeded, so the report's rows follow the filter
    // behind the grid and not boxes altered since.
    r.setSelectionFormula(m_formula);
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::NotCompleted);
}
