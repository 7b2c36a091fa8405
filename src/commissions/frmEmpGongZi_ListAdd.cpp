/*
 * Asks for the name and period of a new sub-table and adds it to the sheet whose id is in
 * FormParam. The constructor takes the sheet id and fills both time boxes with a period that
 * SubTables proposes from the server's clock. confirm() then runs the entries through the check, a
 * question to the user and the insert, and closes the window only when the insert went through.
 */
#include "frmEmpGongZi_ListAdd.h"

#include "SubTables.h"

#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QDateTimeEdit *dateTimeBox()
{
    auto *box = new DateTimeBox;
    return box;
}
}

frmEmpGongZi_ListAdd::frmEmpGongZi_ListAdd(QWidget *parent) : FormWindow(u"新增技师提成表子表"_s, parent)
{
    setObjectName(u"frmEmpGongZi_ListAdd"_s);
    m_name = addField(u"子表名称："_s, new QLineEdit);
    m_start = addField(u"开始时间："_s, dateTimeBox());
    m_end = addField(u"结束时间："_s, dateTimeBox());
    addButton(u"确 认"_s, [this] { confirm(); });
    addButton(u"取 消"_s, [this] { close(); });
    setRefusalFocus(u"name"_s, m_name);
    setRefusalFocus(u"start"_s, m_start);
    setFixedSize(4860 / 15, 2460 / 15 + 40);

    m_sheet = g().FormParam.toInt();
    // If the server time or the proposal can't be read, the window still opens and the boxes keep
    // the values they were created with.
    try {
        const QDateTime now = QDateTime::fromString(GetServerTime(), u"yyyy-MM-dd hh:mm:ss"_s);
        const SubTables::Period p = SubTables::proposal(m_sheet, now);
        m_start->setDateTime(p.start);
        m_end->setDateTime(p.end);
    } catch (const DbError &e) {
        errorBox(u"读取子表出错"_s, e.text());
    }
}

void frmEmpGongZi_ListAdd::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    // Runs from the event loop after the show event is finished; with m_name as context the call
    // is dropped if the box is destroyed first.
    QTimer::singleShot(0, m_name, [this] { m_name->setFocus(); });
}

void frmEmpGongZi_ListAdd::confirm()
{
    // a value being typed into either box is taken over first
    m_start->setFocus();
    m_start->interpretText();
    m_end->setFocus();
    m_end->interpretText();
    const QString name = m_name->text();
    const SubTables::Period p{m_start->dateTime(), m_end->dateTime()};
    try {
        // A refusal leaves the window open with the entries in place, so they can be corrected.
        if (const Check refusal = SubTables::checkNew(m_sheet, name, p)) {
            refuse(*refusal);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"新增子表出错"_s, e.text());
        return;
    }
    if (!ask(u"是否确认新增子表:"_s + name + u"?"_s))
        return;
    if (!attempt(u"新增子表出错"_s, [&] { SubTables::insert(m_sheet, name, p, loginUser(), GetServerTime()); }))
        return;
    info(u"新增子表成功"_s);
    close();
}
