#pragma once
#include "core/ui/FormWindow.h"
#include "salaries/SalaryTables.h"
#include "core/data/Recordset.h"

class QAction;
class QComboBox;
class QListWidget;
class QPushButton;

// The output selections of a salary table: its items moved into a named, ordered selection, saved or
// deleted. Presets: SalaryHandoffText (the table's ItemFlag) and PrintSelection (the name).
class report_item : public FormWindow {
    Q_OBJECT
public:
    explicit report_item(QWidget *parent = nullptr);

    QComboBox *tableBox() const { return m_tables; }
    QComboBox *selectionBox() const { return m_selection; }
    QListWidget *tableItems() const { return m_items; }
    QListWidget *selectionItems() const { return m_chosen; }
    QPushButton *addButton_() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *saveButton() const { return m_save; }
    QAction *menuAction(const QString &caption) const;

    void chooseTable();
    void chooseSelection();
    void addItem();
    void removeItem();
    void save();
    void deleteSelection();

private:
    int selectedFlag() const;

    QComboBox *m_tables = nullptr;
    QComboBox *m_selection = nullptr;
    QListWidget *m_items = nullptr;
    QListWidget *m_chosen = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_save = nullptr;
    QList<Salaries::SalaryTable> m_entries;
    QList<QAction *> m_menu;
    QStringList m_names;   // the table's selections as listed
    Recordset m_read;      // the selection's rows as shown; each line of m_chosen keeps its row's ID
    QString m_readName;    // the name they were read under
};
