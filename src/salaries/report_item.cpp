/*
 * Edits the named report selections of a salary table. Choosing a table fills the item list and
 * the selection names; choosing a name reads its rows into m_read, and the chosen list then
 * collects changes until save writes them over those rows. Lines that were read carry their row's
 * ID under Qt::UserRole, which tells them from added ones. m_read and m_readName belong together,
 * since save compares the name in the box with m_readName. The global SalaryHandoffText can narrow
 * the window to one table, and PrintSelection to one selection name.
 */
#include "salaries/report_item.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "salaries/SalaryOutput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

report_item::report_item(QWidget *parent) : FormWindow(u"定义报表项目"_s, parent)
{
    setObjectName(u"report_item"_s);
    auto *bar = new QMenuBar(this);
    QMenu *menu = bar->addMenu(u"报表操作"_s);
    const auto check = [this](const QString &message) {
        if (m_selection->currentText().trimmed().isEmpty()) {
            Messages::show(this, message, u"修改提示"_s, Messages::Critical);
            m_selection->setFocus();
            return;
        }
        close();
    };
    m_menu << menu->addAction(u"添加报表名"_s, this, [check] { check(u"报表名为空时不能添加！"_s); });
    menu->addSeparator();
    m_menu << menu->addAction(u"修改当前报表名"_s, this, [check] { check(u"报表名为空时不能修改！"_s); });
    menu->addSeparator();
    m_menu << menu->addAction(u"删除当前报表"_s, this, [this] { deleteSelection(); });
    layout()->setMenuBar(bar);

    m_tables = addField(u"工资表名"_s, new QComboBox);
    m_selection = addField(u"报表名称"_s, new QComboBox);
    // Editable, so that a name typed here can start a new selection in save().
    m_selection->setEditable(true);
    auto *lists = new QGridLayout;
    m_chosen = new QListWidget(this);
    m_chosen->setAccessibleName(u"报表项目"_s);
    m_items = new QListWidget(this);
    m_items->setAccessibleName(u"薪资项目"_s);
    m_add = new QPushButton(u"〈 增加"_s, this);
    m_remove = new QPushButton(u"移去 〉"_s, this);
    for (QPushButton *b : {m_add, m_remove})
        b->setAccessibleName(b->text());
    lists->addWidget(m_chosen, 0, 0, 3, 1);
    lists->addWidget(m_add, 0, 1);
    lists->addWidget(m_remove, 1, 1);
    lists->addWidget(m_items, 0, 2, 3, 1);
    body()->addLayout(lists);
    m_save = FormWindow::addButton(u"保存"_s, [this] { save(); });
    FormWindow::addButton(u"取消"_s, [this] { close(); });
    m_remove->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, [this] { addItem(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeItem(); });
    // The activated signal fires for the operator's choice and not for setCurrentIndex, so code
    // that sets an index has to call chooseTable or chooseSelection itself.
    connect(m_tables, &QComboBox::activated, this, [this] { chooseTable(); });
    connect(m_selection, &QComboBox::activated, this, [this] { chooseSelection(); });

    // An empty text lists all salary tables; otherwise it is read as the ItemFlag of the one to
    // show.
    const QString preset = g().SalaryHandoffText;
    attempt(u"读取薪资表出错"_s, [&] {
        m_entries = preset.isEmpty() ? Salaries::ReadSalaryTables() : Salaries::ReadSalaryTables(preset.toInt());
    });
    for (const Salaries::SalaryTable &t : std::as_const(m_entries))
        m_tables->addItem(t.name);
    if (!m_entries.isEmpty()) {
        m_tables->setCurrentIndex(0);
        chooseTable();
    }
}

// Finds a menu entry by its exact caption; null when there is none.
QAction *report_item::menuAction(const QString &caption) const
{
    for (QAction *a : m_menu)
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The box is filled from m_entries in the same order, so its index serves for both. The answer is
// -1 when no entry is selected or the text is not that entry's, and callers take that as no table.
int report_item::selectedFlag() const
{
    const int i = m_tables->currentIndex();
    return i >= 0 && i < m_entries.size() && m_tables->itemText(i) == m_tables->currentText() ? m_entries.at(i).itemFlag
                                                                                                : -1;
}

void report_item::chooseTable()
{
    m_items->clear();
    const QString preset = g().PrintSelection.toString();
    if (preset.isEmpty() && m_tables->currentIndex() < 0 && !m_entries.isEmpty())
        m_tables->setCurrentIndex(0);
    const int flag = selectedFlag();
    if (flag < 0)
        return;
    attempt(u"读取薪资项目出错"_s, [&] {
        for (const SalaryOutput::Item &it : SalaryOutput::TableItems(flag))
            m_items->addItem(SalaryOutput::lineOf(it));
    });
    if (m_items->count() > 0)
        m_items->setCurrentRow(0);
    m_selection->clear();
    m_names.clear();
    // A preset name is listed without asking the database, so it appears even when the table
    // stores no rows under it; its list of items is then empty.
    if (preset.isEmpty())
        attempt(u"读取报表名称出错"_s, [&] { m_names = SalaryOutput::SelectionNames(flag); });
    else
        m_names = {preset};
    m_selection->addItems(m_names);
    if (m_selection->count() > 0) {
        m_selection->setCurrentIndex(0);
        chooseSelection();
    } else {
        m_chosen->clear();
    }
}

void report_item::chooseSelection()
{
    m_chosen->clear();
    // Emptied before reading, so a failed read does not leave another selection's rows behind for
    // save() to write over.
    m_read = Recordset();
    const int flag = selectedFlag();
    m_readName = m_selection->currentText();
    if (flag >= 0)
        attempt(u"读取报表项目出错"_s, [&] {
            m_read = SalaryOutput::ReadSelection(flag, m_readName);
            for (m_read.moveFirst(); !m_read.eof(); m_read.moveNext()) {
                auto *line = new QListWidgetItem(
                    SalaryOutput::lineOf({m_read.text(u"S_CODE"_s), m_read.text(u"S_Name"_s)}), m_chosen);
                line->setData(Qt::UserRole, m_read.value(u"ID"_s));
            }
        });
    if (m_chosen->count() > 0)
        m_chosen->setCurrentRow(0);
    m_remove->setEnabled(m_chosen->count() > 0);
    // A freshly loaded list holds no changes; addItem and removeItem enable saving again.
    m_save->setEnabled(false);
}

// Copies just the text of the highlighted item, so the new line has no row ID and is saved as an
// added one. With five items the highlight stops at row 3: from row 2 the test 3 < 4 lets it move
// on, from row 3 the test 4 < 4 does not.
void report_item::addItem()
{
    const int row = m_items->currentRow();
    if (row < 0)
        return;
    m_chosen->addItem(m_items->item(row)->text());
    m_save->setEnabled(true);
    // the highlight moves on, never onto the list's last line
    if (row + 1 < m_items->count() - 1)
        m_items->setCurrentRow(row + 1);
}

void report_item::removeItem()
{
    const int row = m_chosen->currentRow();
    if (row < 0)
        return;
    // takeItem hands the line over to the caller, so it must be deleted here. Its row ID goes with
    // it, and a row no longer named is what SaveSelection deletes.
    delete m_chosen->takeItem(row);
    // The line below moves up into the highlight, or the new last line takes it: after removing
    // row 2 of three, two are left and min(2, 1) gives row 1.
    if (m_chosen->count() > 0)
        m_chosen->setCurrentRow(std::min(row, m_chosen->count() - 1));
    m_save->setEnabled(true);
}

void report_item::save()
{
    const int flag = selectedFlag();
    if (flag < 0)
        return;
    QList<SalaryOutput::Line> lines;
    // Collected in list order, because SaveSelection stores a line's position as its order.
    for (int i = 0; i < m_chosen->count(); ++i)
        lines.append({m_chosen->item(i)->data(Qt::UserRole), SalaryOutput::codeOfLine(m_chosen->item(i)->text())});
    const QString name = m_selection->currentText();
    // over the rows as read: another station's change meanwhile refuses the save, and the selection is
    // shown as it is stored now
    bool changedMeanwhile = false;
    QList<QVariant> rows;
    if (!attempt(u"保存报表项目出错"_s, [&] {
            try {
                if (!m_read.isOpen() || name != m_readName) {
                    // another name than the one shown: a selection listed is replaced whole, as it stands now;
                    // a name not listed is a new selection, which another station may not have made meanwhile
                    for (SalaryOutput::Line &l : lines)
                        l.row = QVariant();
                    // Compared through Collation and not as exact text, against the names loaded
                    // when the table was chosen. The result decides whether existing rows are
                    // replaced or a new selection is begun.
                    const bool listed = std::any_of(m_names.cbegin(), m_names.cend(),
                                                    [&](const QString &n) { return Collation::equal(n, name); });
                    m_read = listed ? SalaryOutput::ReadSelection(flag, name) : SalaryOutput::NewSelection();
                    // Kept in step with m_read, so saving again under this name goes straight over
                    // the same record set.
                    m_readName = name;
                }
                rows = SalaryOutput::SaveSelection(m_read, flag, name, lines);
            } catch (const DbConflict &) {
                // Noted and thrown on, so that attempt still handles the error. Just a conflict
                // reloads the selection below; after another error the operator's changes stay in
                // the list.
                changedMeanwhile = true;
                throw;
            }
        })) {
        if (changedMeanwhile)
            chooseSelection();
        return;
    }
    // Added lines receive the IDs of their new rows here; without them the next save would take
    // those lines as added once more.
    for (int i = 0; i < m_chosen->count() && i < rows.size(); ++i)
        m_chosen->item(i)->setData(Qt::UserRole, rows.at(i));
    m_save->setEnabled(false);
    info(u"保存成功"_s);
}

// Deletes by table and name after two confirmations. Unlike save, it does not compare with the
// rows as read, so whatever is stored under the name at that moment goes.
void report_item::deleteSelection()
{
    const int flag = selectedFlag();
    if (flag < 0)
        return;
    const QString table = m_tables->currentText();
    const QString name = m_selection->currentText();
    if (!Messages::question(this, u"肯定要删除: "_s + table + u" 之 "_s + name + u" 吗？"_s, u"删除"_s))
        return;
    if (Messages::show(this, u"请再次确认，真的要删除: "_s + table + u" 之 "_s + name + u" ？"_s, u"删除"_s,
                       Messages::Information, Messages::YesNo) != Messages::AnsYes)
        return;
    // A failed delete leaves the window open and SalaryListChanged untouched.
    if (!attempt(u"删除报表项目出错"_s, [&] { SalaryOutput::DeleteSelection(flag, name); }))
        return;
    g().SalaryListChanged = 1;
    close();
}
