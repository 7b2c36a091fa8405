/*
 * Takes in a new penalty or reward, or changes the handling result of an existing one; the id
 * found in the global FormParam decides which. The constructor builds the fields, reads the id,
 * and then either fills the lists of suggestions or calls loadEntry(). confirm() runs
 * PenaltyRules::checkEntry() in both cases, asks the operator, and saves through addEntry() or
 * saveDisposal(). Only after a save does it answer OK, on which the register reloads its list.
 */
#include "frmEMP_Penalty_Add.h"


#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FillCombo.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QComboBox *freeCombo()
{
    auto *c = new QComboBox;
    c->setEditable(true);
    return c;
}
}

frmEMP_Penalty_Add::frmEMP_Penalty_Add(const PenaltyRules::Book &book, QWidget *parent)
    : FormWindow(book.entryCaption[g().PenaltyMode == 1 ? 1 : 0], parent), m_book(book), m_mode(g().PenaltyMode == 1 ? 1 : 0)
{
    setObjectName(book.entryWindow);
    const bool reward = m_mode == 1;
    m_code = addField(u"工号："_s, new QLineEdit);
    m_money = addField(u"金额："_s, new QLineEdit);
    m_score = addField(reward ? u"奖励分数："_s : u"扣分数："_s, new QLineEdit);
    m_reason = addField(u"原因："_s, freeCombo());
    m_handler = addField(u"经手人："_s, freeCombo());
    m_disposal = addField(u"处理结果："_s, new QLineEdit);
    m_date = addField(reward ? u"奖励时间："_s : u"罚款时间："_s, new DateTimeBox);
    // Without a pick list query neither the button nor the panel is made, which is why loadEntry()
    // and mousePressEvent() test the pointers first.
    if (!book.pickList.isEmpty())
        addPickList();
    m_ok = addButton(u"确 认"_s, [this] { confirm(); }, u"Command1_0"_s);
    addButton(u"取 消"_s, [this] { close(); }, u"Command1_1"_s);
    selectAllOnFocus(m_code);
    selectAllOnFocus(m_money);
    // These keys must equal the focus names that checkEntry() puts into its refusals.
    setRefusalFocus(u"code"_s, m_code);
    setRefusalFocus(u"money"_s, m_money);
    setRefusalFocus(u"score"_s, m_score);
    setRefusalFocus(u"reason"_s, m_reason);
    // Enter moves code, money, reason, handler, result, picker (the score box is skipped)
    m_enterChain = {m_code, m_money, m_reason, m_handler, m_disposal, m_date};
    for (QWidget *w : m_enterChain)
        w->installEventFilter(this);
    // In an editable combo box the key presses go to the inner line edit, so the filter has to be
    // installed there as well.
    m_reason->lineEdit()->installEventFilter(this);
    m_handler->lineEdit()->installEventFilter(this);
    resize(380, 330);

    // the id is read once and the argument emptied: only a save answers
    bool ok = false;
    // A text that is not a number, the empty one included, gives id 0 and with it a new entry.
    const double id = g().FormParam.toString().trimmed().toDouble(&ok);
    m_id = ok ? qRound64(id) : 0;
    g().FormParam = QString();
    const QString now = GetServerTime();
    m_date->setDateTime(QDateTime::fromString(now, ServerTime::kFormat));
    // The suggestions below are not loaded for an existing entry, because loadEntry() disables
    // both combo boxes or finds nothing to show.
    if (m_id >= 1) {
        loadEntry();
        return;
    }
    try {
        const Dialect &d = DBConn().dialect();
        // Reasons are offered from entries of the same kind only, whereas the handlers below come
        // from penalties and rewards together.
        FillCombo(d.blanks(u"Select Distinct Penalty_Reason From "_s + m_book.table
                           + u" where COALESCE(Penalty_Reason,'')<>'' And PenaltyType=? Order By Penalty_Reason"_s),
                  0, m_reason, {m_mode});
        FillCombo(d.blanks(u"Select Distinct Sanction_User From "_s + m_book.table
                           + u" where COALESCE(Sanction_User,'')<>'' Order By Sanction_User"_s),
                  0, m_handler);
    } catch (const DbError &e) {
        // the lists only offer values; typed text is still taken
        qWarning("frmEMP_Penalty_Add: %s", qPrintable(e.text()));
    }
    // Filling an empty combo box selects its first item, so the choice is cleared; otherwise a new
    // entry would start with a reason and a handler nobody picked.
    m_reason->setCurrentIndex(-1);
    m_handler->setCurrentIndex(-1);
}

void frmEMP_Penalty_Add::loadEntry()
{
    Recordset rs;
    if (!attempt(u"系统出现错误，未能完成操作！原因："_s,
                 [&] { rs = DBConn().query(u"Select * From "_s + m_book.table + u" where ID=?"_s, {m_id}); })
        || rs.isEmpty()) {
        // Tells the two failures apart: an error has already been reported by attempt(), so only a
        // query that ran and found no row gets this message. OK is disabled in both cases, since
        // no entry was loaded.
        if (rs.isOpen() && rs.isEmpty())
            Messages::critical(this, PenaltyRules::kNotFound, windowTitle());
        m_ok->setEnabled(false);
        return;
    }
    m_code->setText(rs.text(m_book.code));
    m_money->setText(rs.text(u"Penalty_Money"_s));
    m_score->setText(rs.isNull(u"Penalty_Score"_s) ? u"0"_s : rs.text(u"Penalty_Score"_s));
    m_disposal->setText(rs.text(u"DisposeTxt"_s));
    m_reason->setEditText(rs.text(u"Penalty_Reason"_s));
    m_handler->setEditText(rs.text(u"Sanction_User"_s));
    // Nineteen characters hold a date and time down to the second; a fraction behind them would
    // not fit the format and the parse would fail.
    if (!rs.isNull(u"Penalty_Date"_s))
        m_date->setDateTime(QDateTime::fromString(rs.text(u"Penalty_Date"_s).left(19), ServerTime::kFormat));
    // The handling result is left out because it is the one field that saveDisposal() takes from
    // this window. confirm() still reads the disabled boxes, so their loaded values go through
    // checkEntry() again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_money, m_score, m_reason, m_handler, m_date})
        w->setEnabled(false);
    if (m_pick)
        m_pick->setEnabled(false);
}

void frmEMP_Penalty_Add::addPickList()
{
    m_pick = new QPushButton(u"选择"_s, this);
    m_pick->setAccessibleName(u"选择"_s);
    fields()->addWidget(m_pick, 0, 2);
    m_pickPanel = new OverlayPanel(this);
    auto *layout = new QVBoxLayout(m_pickPanel);
    m_pickGrid = new DataGrid(m_pickPanel);
    m_pickGrid->view()->setAccessibleName(u"员工列表"_s);
    m_pickGrid->setColumns({GridColumn(u"工号"_s, u"CODE"_s), GridColumn(u"姓名"_s, u"Name"_s), GridColumn(u"性别"_s, u"SEX"_s),
                            GridColumn(u"ID"_s, u"ID"_s).hidden()});
    m_pickGrid->setReadOnly();
    m_pickGrid->setMinimumSize(320, 220);
    layout->addWidget(m_pickGrid);
    m_pickPanel->hide();
    m_pickGrid->onDblClick([this] {
        if (m_pickGrid->currentRow() < 0)
            return;
        m_code->setText(m_pickGrid->value(u"工号"_s).toString());
        m_pickPanel->closePanel();
        m_code->setFocus();
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        // The query runs at every click, so the list is read afresh each time, and the panel opens
        // only when the query succeeded.
        if (attempt(u"系统出现错误，未能完成操作！原因："_s,
                    [&] { m_pickGrid->setRecordset(DBConn().query(m_book.pickList)); }))
            m_pickPanel->openPanel();
    });
}

void frmEMP_Penalty_Add::mousePressEvent(QMouseEvent *e)
{
    // a click beside the pick list hides it
    if (m_pickPanel && m_pickPanel->isOpen() && !m_pickPanel->geometry().contains(e->position().toPoint()))
        m_pickPanel->closePanel();
    FormWindow::mousePressEvent(e);
}

bool frmEMP_Penalty_Add::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        auto *box = qobject_cast<QWidget *>(o);
        // The chain holds the combo boxes and not their line edits, so the sender is swapped for
        // its parent before the lookup.
        if (box && (box == m_reason->lineEdit() || box == m_handler->lineEdit()))
            box = box->parentWidget();
        const int at = int(m_enterChain.indexOf(box));
        if (at >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter is swallowed even when it cannot move on, as at the last box or before a
            // disabled one, so it reaches no other handler.
            if (at + 1 < m_enterChain.size() && m_enterChain.at(at + 1)->isEnabled())
                m_enterChain.at(at + 1)->setFocus();
            return true;
        }
        // the money box takes digits, one decimal point and backspace
        if (o == m_money && !k->text().isEmpty() && k->key() != Qt::Key_Backspace) {
            // A character outside ASCII, such as a full-width digit, is passed on as 0. Keys
            // without a text, such as the arrows, never get here and work as usual.
            int ascii = k->text().at(0).unicode() < 128 ? k->text().at(0).toLatin1() : 0;
            if (NumKeyFilter(ascii, m_money->text()) == 0)
                return true;
        }
    }
    return FormWindow::eventFilter(o, e);
}

void frmEMP_Penalty_Add::confirm()
{
    // The members are filled by position: code, money, score, reason, score caption. All are
    // strings, so a swapped pair would still compile.
    PenaltyRules::EntryInput in{m_code->text(), m_money->text(), m_score->text(), m_reason->currentText(),
                                m_mode == 1 ? u"奖励分数"_s : u"扣分数"_s};
    std::optional<Refusal> r;
    if (!attempt(u"系统出现错误，未能完成操作！原因："_s, [&] { r = PenaltyRules::checkEntry(in, m_book); }))
        return;
    if (r) {
        refuse(*r);
        return;
    }
    if (m_id < 1) {
        m_code->setFocus();
        if (!ask(u"是否确认对此"_s + m_book.who + u"的"_s + (m_mode == 1 ? u"奖励登记"_s : u"罚款登记"_s) + u"？"_s))
            return;
        PenaltyRules::NewEntry e;
        e.mode = m_mode;
        e.code = m_code->text();
        // checkEntry() has accepted this text, so it is either a number or empty, and empty
        // becomes 0 here just as it did in the check.
        e.money = m_money->text().trimmed().toDouble();
        e.score = m_score->text().trimmed().toDouble();
        e.reason = m_reason->currentText();
        e.handler = m_handler->currentText();
        e.disposal = m_disposal->text();
        e.date = m_date->dateTime();
        if (!attempt(u"系统出现错误，未能完成操作！原因："_s, [&] { PenaltyRules::addEntry(e, m_book); }))
            return;
    } else {
        if (!ask(u"是否保存更改？"_s))
            return;
        std::optional<Refusal> gone;
        if (!attempt(u"系统出现错误，未能完成操作！原因："_s,
                     [&] { gone = PenaltyRules::saveDisposal(m_id, m_disposal->text(), m_book); }))
            return;
        // The entry was removed, audited or voided since it was loaded. The window stays open
        // without answering OK, and a missing row is shown as the graver message.
        if (gone) {
            refuse(*gone, gone->message == PenaltyRules::kNotFound ? Messages::Critical : Messages::Information);
            return;
        }
    }
    info(u"处理完成！"_s);
    // Sent only after a successful save; closing by the cancel button gives no such answer, so the
    // register's add() and dispose() then skip their reload.
    replyFormParam(u"OK"_s);
    close();
}
