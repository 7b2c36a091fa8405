#include "salaries/B_Proc_New.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "salaries/SalaryTables.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *arrow(QWidget *parent, Qt::ArrowType type, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(type);
    b->setAccessibleName(name);
    b->setAutoRepeat(true);
    return b;
}
}

B_Proc_New::B_Proc_New(QWidget *parent) : FormWindow(u"新增薪资表"_s, parent)
{
    setObjectName(u"B_Proc_New"_s);
    auto *heading = new QLabel(u"新增指定月份薪资表："_s, this);
    heading->setStyleSheet(u"color: red; font-weight: bold;"_s);
    body()->addWidget(heading);

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(u"指定年月："_s, this);
    m_year = new QLineEdit(u"2000"_s, this);
    m_year->setAccessibleName(u"年"_s);
    m_month = new QLineEdit(u"1"_s, this);
    m_month->setAccessibleName(u"月"_s);
    label->setBuddy(m_year);
    for (QLineEdit *b : {m_year, m_month})
        b->setMaximumWidth(70);
    auto *yearUp = arrow(this, Qt::UpArrow, u"年 增加"_s);
    auto *yearDown = arrow(this, Qt::DownArrow, u"年 减少"_s);
    auto *monthUp = arrow(this, Qt::UpArrow, u"月 增加"_s);
    auto *monthDown = arrow(this, Qt::DownArrow, u"月 减少"_s);
    connect(yearUp, &QToolButton::clicked, this, [this] { stepYear(1); });
    connect(yearDown, &QToolButton::clicked, this, [this] { stepYear(-1); });
    connect(monthUp, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(monthDown, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    row->addWidget(label);
    row->addWidget(m_year);
    row->addWidget(yearUp);
    row->addWidget(yearDown);
    row->addWidget(new QLabel(u"年"_s, this));
    row->addWidget(m_month);
    row->addWidget(monthUp);
    row->addWidget(monthDown);
    row->addWidget(new QLabel(u"月"_s, this));
    row->addStretch();
    body()->addLayout(row);
    m_tables = new QComboBox(this);
    auto *tableLabel = new QLabel(u"薪资表名称："_s, this);
    tableLabel->setBuddy(m_tables);
    m_tables->setAccessibleName(u"薪资表名称"_s);
    body()->addWidget(tableLabel);
    body()->addWidget(m_tables);
    m_progress = Progress::barIn(body(), this);
    addButton(u"确认"_s, [this] { confirm(); });
    addButton(u"取消"_s, [this] { close(); });
    setRefusalFocus(u"年"_s, m_year);
    setRefusalFocus(u"月"_s, m_month);

    try {
        const QList<Salaries::SalaryTable> tables = Salaries::ReadSalaryTables();
        for (const Salaries::SalaryTable &t : tables) {
            m_tables->addItem(t.name);
            m_flags << t.itemFlag;
        }
        if (!m_flags.isEmpty()) {
            m_tables->setCurrentIndex(0);
            const Salaries::SheetMonth m = Salaries::ProposedSheetMonth(m_flags.first(), QDate::currentDate());
            m_year->setText(QString::number(m.year));
            m_month->setText(QString::number(m.month));
        }
    } catch (const DbError &e) {
        errorBox(u"读取薪资表出错"_s, e.text());
    }
}

void B_Proc_New::stepYear(int by)
{
    m_year->setText(QString::number(std::clamp(m_year->text().trimmed().toInt() + by, 1900, 2900)));
}

void B_Proc_New::stepMonth(int by)
{
    int m = m_month->text().trimmed().toInt() + by;
    if (m < 1)
        m = 12;
    else if (m > 12)
        m = 1;
    m_month->setText(QString::number(m));
}

void B_Proc_New::confirm()
{
    const int i = m_tables->currentIndex();
    if (i < 0 || i >= m_flags.size()) {
        refuse({u"没有设置薪资表名称信息，不能新增薪资表！"_s, QString()}, Messages::Information, u"错误"_s);
        return;
    }
    const Checked<Salaries::SheetMonth> m = Salaries::CheckSheetMonth(m_year->text(), m_month->text());
    if (!m.passed()) {
        refuse(*m.refusal, Messages::Information, u"错误"_s);
        return;
    }
    const int flag = m_flags.at(i);
    const QString name = m_tables->currentText();
    bool exists = false;
    if (!attempt(u"读取薪资表出错"_s, [&] { exists = Salaries::SheetExists(m.value, flag); }))
        return;
    if (exists) {
        refuse({Salaries::SheetExistsText(m.value, name), QString()}, Messages::Information, u"错误"_s);
        return;
    }
    if (!Messages::question(this, u"一定要新增%1年%2月%3薪资表吗？"_s.arg(m.value.year).arg(m.value.month).arg(name),
                            u"删除"_s))
        return;
    Checked<int> made;
    if (!attempt(u"新增薪资表出错"_s, [&] { made = Salaries::CreateSheet(m.value, flag, name, m_progress.get()); }))
        return;
    if (!made.passed()) {
        refuse(*made.refusal, Messages::Information, u"错误"_s);
        return;
    }
    g().SalaryListChanged = 1;
    close();
}
