#include "frmHoliday_Add.h"

#include "LeaveEntry.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/ui/FillCombo.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString frmHoliday_Add::Note =
    u"   原因包含“报停”二字即不动牌；包含“尾牌”二字即打尾牌；为其它原因时结束时间大于该班组的下班时间即打尾牌，否则不动牌。非中途请假时建议结束时间为次日的早班上班时间。"_s;

frmHoliday_Add::frmHoliday_Add(QWidget *parent) : FormWindow(u"技师考勤登记"_s, parent)
{
    setObjectName(u"frmHoliday_Add"_s);
    m_code = addField(u"技师工号"_s, new QLineEdit);
    selectAllOnFocus(m_code);
    m_choose = new QPushButton(u"选 择"_s, this);
    m_choose->setAccessibleName(u"选 择"_s);
    m_choose->setAutoDefault(false);
    fields()->addWidget(m_choose, fields()->rowCount() - 1, 2);
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { choose(); });

    m_count = new QLabel(u"已选技师列表"_s, this);
    m_list = addFieldBelow(m_count, new QListWidget, u"已选技师列表"_s);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setMaximumHeight(120);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { showCount(); });

    const QDateTime now = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    const QDateTime atMinute(now.date(), QTime(now.time().hour(), now.time().minute(), 0));
    m_start = addField(u"开始时间"_s, new DateTimeBox(atMinute));
    m_end = addField(u"结束时间"_s, new DateTimeBox(atMinute));
    for (QDateTimeEdit *p : {m_start, m_end}) {
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
    }
    m_reason = addField(u"原因"_s, new QComboBox);
    m_reason->setEditable(true);
    m_days = addField(u"实算天数"_s, new QLineEdit);
    m_handler = addField(u"经手人"_s, new QComboBox);
    m_handler->setEditable(true);
    m_remark = addField(u"备注"_s, new QPlainTextEdit);
    m_remark->setMaximumHeight(70);
    m_ok = addButton(u"确 定"_s, [this] { confirm(); }, u"Command2"_s);
    addButton(u"退 出"_s, [this] { close(); }, u"Command3"_s);
    m_note = new QLabel(Note, this);
    m_note->setWordWrap(true);
    m_note->setAccessibleName(u"说明"_s);
    body()->addWidget(m_note);
    setRefusalFocus(u"code"_s, m_code);

    for (const QString &r : LeaveEntry::kFixedReasons)
        m_reason->addItem(r);
    try {
        Recordset rs = DBConn().query(DBConn().dialect().blanks(u"Select Distinct KindType From PersonHoliday Where COALESCE(KindType,'')<>'' Order by KindType"_s));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (m_reason->findText(rs.text(u"KindType"_s), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                m_reason->addItem(rs.text(u"KindType"_s));
        FillCombo(DBConn().dialect().blanks(u"Select Distinct Sanction_User From PersonHoliday Where COALESCE(Sanction_User,'')<>'' Order by Sanction_User"_s),
                  1, m_handler);
    } catch (const DbError &e) {
        // the lists only offer values; typed text is still taken
        qWarning("frmHoliday_Add: %s", qPrintable(e.text()));
    }
    m_reason->setCurrentIndex(-1);
    m_reason->setEditText(QString());
    m_handler->setCurrentIndex(-1);
    m_handler->setEditText(QString());
    resize(460, 560);
}

void frmHoliday_Add::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    m_code->setFocus();
}

void frmHoliday_Add::choose()
{
    const QString typed = m_code->text();
    if (typed.isEmpty())
        return;
    QString code;
    try {
        code = LeaveEntry::technicianInService(typed);
    } catch (const DbError &e) {
        errorBox(u"系统出现错误，未能完成操作！原因："_s, e.text());
        return;
    }
    if (code.isEmpty()) {
        warning(u"此工号不存在或已离职!"_s);
    } else {
        // the entry holds the code as stored, so a code typed in other letters is the same entry
        QList<QListWidgetItem *> same = m_list->findItems(code, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QListWidgetItem *it = same.isEmpty() ? new QListWidgetItem(code, m_list) : same.first();
        it->setSelected(true);
    }
    m_code->setFocus();
    m_code->selectAll();
}

QStringList frmHoliday_Add::chosenCodes() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            out << m_list->item(i)->text();
    return out;
}

void frmHoliday_Add::showCount()
{
    const int n = int(chosenCodes().size());
    m_count->setText(n == 0 ? u"没有选择任何技师"_s : u"已选择了%1位技师"_s.arg(n));
}

void frmHoliday_Add::showRefusal(const QString &message, bool warn)
{
    if (warn)
        warning(message);
    else
        info(message);
}

void frmHoliday_Add::confirm()
{
    m_code->setFocus();
    LeaveEntry::Entry e;
    e.codes = chosenCodes();
    e.start = m_start->dateTime();
    e.end = m_end->dateTime();
    e.reason = m_reason->currentText();
    if (auto r = LeaveEntry::check(e.codes, e.reason, e.start, e.end)) {
        showRefusal(r->refusal.message, r->warning);
        return;
    }
    if (m_days->text().isEmpty())
        m_days->setText(u"1"_s);
    if (auto r = LeaveEntry::checkDays(m_days->text(), &e.days)) {
        showRefusal(r->refusal.message, r->warning);
        return;
    }
    if (!ask(u"是否确认当前的操作"_s))
        return;
    e.handler = m_handler->currentText();
    e.remark = m_remark->toPlainText();
    if (!attempt(u"系统出现错误，未能完成操作！原因："_s, [&] { LeaveEntry::registerLeave(e); }))
        return;
    info(u"操作成功！"_s);
    replyFormParam(u"OK"_s);
    close();
}
