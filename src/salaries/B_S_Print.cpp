/*
 * Asks for the layout and whether account numbers are wanted, taking its title and mode from the
 * globals and answering through them. The caller must set PrintChoice and SalaryHandoffText before
 * the window is built, since both are read once in the constructor.
 */
#include "salaries/B_S_Print.h"

#include "core/data/Globals.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

B_S_Print::B_S_Print(QWidget *parent) : FormWindow(u"打印"_s, parent)
{
    setObjectName(u"B_S_Print"_s);
    const bool output = g().PrintChoice == u"0"_s;
    if (output)
        setWindowTitle(u"输出"_s);
    m_title = new QLabel(g().SalaryHandoffText + u":"_s, this);
    body()->addWidget(m_title);
    m_accounts = new QCheckBox(u"有帐号格式"_s, this);
    m_accounts->setAccessibleName(m_accounts->text());
    m_accounts->setChecked(true);
    body()->addWidget(m_accounts);
    m_frame = new QGroupBox(this);
    auto *options = new QVBoxLayout(m_frame);
    m_all = new QRadioButton(u"同时列出所有员工"_s, m_frame);
    m_byDepartment = new QRadioButton(u"按部门分页"_s, m_frame);
    for (QRadioButton *r : {m_all, m_byDepartment}) {
        r->setAccessibleName(r->text());
        options->addWidget(r);
    }
    m_all->setChecked(true);
    // In output mode the layout cannot be changed, so m_all stays checked and confirm() still
    // answers a non-empty PrintSelection, which the caller takes as confirmation.
    m_frame->setEnabled(!output);
    body()->addWidget(m_frame);
    addButton(u"确定"_s, [this] { confirm(); });
    addButton(u"取消"_s, [this] { cancel(); });
}

void B_S_Print::confirm()
{
    g().PrintSelection = m_all->isChecked() ? u"b_sala_nodep.rpt"_s : u"b_sala_code.rpt"_s;
    g().PrintChoice = m_accounts->isChecked() ? u"1"_s : u"0"_s;
    close();
}

void B_S_Print::cancel()
{
    g().PrintSelection = QString();
    close();
}
