/*
 * Lets the user name a salary table and tick the staff ranks it covers, then hands both to
 * Salaries::SaveSalaryTable. EditRecordID picks the mode: from 0 up it is the table being changed,
 * below 0 a new one. showRanks fills the list and keeps the table's state in m_read; confirm
 * passes that state back, so a change made elsewhere in between surfaces as DbConflict and the
 * window is loaded afresh.
 */
#include "salaries/B_Set_Salary.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "salaries/SalaryTables.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

B_Set_Salary::B_Set_Salary(QWidget *parent) : FormWindow(u"设置薪资表名称"_s, parent)
{
    setObjectName(u"B_Set_Salary"_s);
    m_number = addField(u"序号："_s, new QLineEdit);
    m_number->setReadOnly(true);
    m_name = addField(u"薪资表名称："_s, new QLineEdit);
    auto *label = new QLabel(u"适用本薪资表的员工级别："_s, this);
    m_ranks = new QListWidget(this);
    m_ranks->setAccessibleName(u"适用本薪资表的员工级别"_s);
    label->setBuddy(m_ranks);
    body()->addWidget(label);
    body()->addWidget(m_ranks);
    m_ok = addButton(u"确认"_s, [this] { confirm(); });
    addButton(u"取消"_s, [this] { close(); });
    m_ok->setEnabled(false);
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_ok->setEnabled(true); });
    connect(m_ranks, &QListWidget::itemChanged, this, [this] { m_ok->setEnabled(true); });

    m_record = std::make_unique<RecordSave>(this);
    const int edit = g().EditRecordID;
    showRanks(edit);
    m_name->setText(g().FindFormula);
    // For a new table this is only a proposal; confirm replaces it with the number the save
    // returns.
    m_number->setText(QString::number(edit >= 0 ? edit : Salaries::ProposedTableNumber()));
    m_record->shown();
}

// Runs again after a conflict, hence the clear. A DbError is reported here and goes no further; if
// a query fails before the first item is added, the list stays empty and confirm stops at its
// check for a ticked rank.
void B_Set_Salary::showRanks(int edit)
{
    m_ranks->clear();
    try {
        Database &db = DBConn();
        Recordset ranks = db.query(u"select * from Vw_B1_Rank "_s);
        QStringList own;
        if (edit >= 0) {
            m_read = Salaries::TableAsRead(edit);
            Recordset r = db.query(u"select Rank from S_Item_Rank where ItemFlag=?"_s, {edit});
            for (; !r.eof(); r.moveNext())
                own << r.text(u"Rank"_s);
        }
        for (; !ranks.eof(); ranks.moveNext()) {
            auto *item = new QListWidgetItem(ranks.text(u"name"_s));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // The unchecked state is set before the item joins the list, so only a later tick
            // raises itemChanged.
            m_ranks->addItem(item);
            // the ranks are compared as the shared database compares them
            if (std::any_of(own.begin(), own.end(), [&](const QString &r) {
                    // Blanks at the ends and letter case are ignored: a stored "a1 " ticks the
                    // rank "A1".
                    return r.trimmed().compare(item->text().trimmed(), Qt::CaseInsensitive) == 0;
                }))
                item->setCheckState(Qt::Checked);
        }
    } catch (const DbError &e) {
        errorBox(u"读取员工级别出错"_s, e.text());
    }
}

void B_Set_Salary::confirm()
{
    QStringList ranks;
    for (int i = 0; i < m_ranks->count(); ++i)
        if (m_ranks->item(i)->checkState() == Qt::Checked)
            ranks << m_ranks->item(i)->text();
    if (ranks.isEmpty()) {
        Messages::info(this, u"至少要选择一种适合本薪资表的员工级别！"_s, u"错误"_s);
        return;
    }
    if (Messages::show(this, u"您确认要保存刚才设置吗？"_s, u"取消"_s, Messages::Warning, Messages::YesNo)
        != Messages::AnsYes)
        return;
    int n = -1;
    bool changedMeanwhile = false;
    // a table another station renamed or gave other ranks since it was shown is not written
    if (!attempt(u"保存薪资表出错"_s, [&] {
            try {
                n = Salaries::SaveSalaryTable(g().EditRecordID, m_name->text(), ranks, &m_read);
            } catch (const DbConflict &) {
                // The flag outlives the lambda, while the rethrow still lets attempt see the
                // failure.
                changedMeanwhile = true;
                throw;
            }
        })) {
        if (changedMeanwhile)
            m_record->showAgain([this] {
                const int edit = g().EditRecordID;
                showRanks(edit);
                // The name comes from the database this time, since FindFormula still holds the
                // one the window was opened with.
                m_name->setText(Salaries::StoredTableName(edit));
            });
        return;
    }
    // Reached only after a successful save, so a refused or failed one leaves EditRecordID as it
    // was.
    g().EditRecordID = n;
    m_number->setText(QString::number(n));
    replyDialogOK();
    close();
}
