/*
 * Holds the widgets, the list of salary tables and the save record for editing one item at a time,
 * and lets callers reach the widgets. Each pointer starts null, so an accessor returns null until
 * its widget has been assigned.
 */
#pragma once
#include "core/ui/FunctionWindow.h"
#include "core/ui/RecordSave.h"
#include "salaries/SalaryTables.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The items of one salary table at a time: named, given a formula or a carry-over code, a print flag
// and an order; new tables and new names through B_Set_Salary.
class B_S_Item : public FunctionWindow {
    Q_OBJECT
public:
    explicit B_S_Item(QWidget *parent = nullptr);

    void LoadSalaryTables();
    void selectTable(int index);

    // These accessors are const yet return the window's own widgets as mutable pointers, so a
    // change made through one is a change to the window.
    DataGrid *grid() const { return m_grid; }
    QComboBox *tableBox() const { return m_tables; }
    QLineEdit *rankBox() const { return m_ranks; }
    QLabel *codeLabel() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QPlainTextEdit *formulaBox() const { return m_formula; }
    QLineEdit *carryBox() const { return m_carry; }
    QLineEdit *orderBox() const { return m_order; }
    QCheckBox *printBox() const { return m_print; }
    QPushButton *saveButton() const { return m_save; }

private:
    void BindItemGrid();
    void showItem();
    void saveItem();
    void addTable();
    void editTable();
    void print();
    int selectedFlag() const;

    DataGrid *m_grid = nullptr;
    QComboBox *m_tables = nullptr;
    QLineEdit *m_ranks = nullptr;
    QLabel *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_formula = nullptr;
    QLineEdit *m_carry = nullptr;
    QLineEdit *m_order = nullptr;
    QCheckBox *m_print = nullptr;
    QPushButton *m_save = nullptr;
    QList<Salaries::SalaryTable> m_entries;
    // Owned by the window alone, so the RecordSave is destroyed together with it.
    std::unique_ptr<RecordSave> m_record;
    int m_itemId = 0;
    bool m_showing = false;
};
