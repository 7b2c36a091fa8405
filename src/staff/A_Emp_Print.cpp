/*
 * Builds a dialog with a radio button for each entry of staffReports and, on each press of 打印,
 * hands the chosen report to a new ReportEngine. The button order and the table order are the
 * same, so the checked index picks the report file. The row selection and the sort are read from
 * the globals at print time, so the caller must set PrintSelection first.
 */
#include "A_Emp_Print.h"

#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const struct {
    const char *caption, *report;
} staffReports[] = {{"所有满足条件员工列表", "b_emplist.rpt"}, {"指定员工详细资料", "b_empdetail.rpt"},
               {"员工生日花名册", "empbirth.rpt"}};
}

A_Emp_Print::A_Emp_Print(QWidget *parent) : FormWindow(u"打印"_s, parent)
{
    setObjectName(u"A_Emp_Print"_s);
    auto *frame = new QGroupBox(u"您正准备打印的是："_s);
    frame->setAccessibleName(u"您正准备打印的是："_s);
    auto *l = new QVBoxLayout(frame);
    for (int n = 0; n < 3; ++n) {
        m_choices[n] = new QRadioButton(QString::fromUtf8(staffReports[n].caption));
        m_choices[n]->setAccessibleName(m_choices[n]->text());
        l->addWidget(m_choices[n]);
    }
    m_choices[0]->setChecked(true);
    body()->addWidget(frame);
    m_print = addButton(u"打印"_s, [this] { print(); });
    addButton(u"取消"_s, [this] { close(); });
}

void A_Emp_Print::print()
{
    const Globals &G = g();
    int n = 0;
    // Stops at 2, so the last report is taken when neither of the first two is checked.
    while (n < 2 && !m_choices[n]->isChecked())
        ++n;
    ReportEngine r;
    r.setGroupCondition(0, QString());
    r.setTemplate(ReportEngine::templatePath(QString::fromLatin1(staffReports[n].report)));
    const QString sortField = G.FindSortField.toString();
    // Only the list report is regrouped; sort field CODE gives
    // "Group2;{S_Employee.CODE};ANYCHANGE;" plus the sort order.
    if (n == 0 && !sortField.isEmpty())
        r.setGroupCondition(0, u"Group2;{S_Employee."_s + sortField + u"};ANYCHANGE;"_s + G.FindSortOrder);
    r.setSelectionFormula(G.PrintSelection.toString());
    r.setFormula(0, u"ycczym= '"_s + loginUser() + u"'"_s);
    // the dialog stays open after printing
    printReport(this, r, ReportText::NotFoundNotDone, u"错误！"_s, u"提示"_s);
}
