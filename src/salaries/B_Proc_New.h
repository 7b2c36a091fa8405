#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/Progress.h"

#include <memory>

class QComboBox;
class QLineEdit;

// Creates the salary sheet of a year, month and salary table: one row per staff member in service
// of the table's ranks; SalaryListChanged (DialogOK2) 1 when it did.
class B_Proc_New : public FormWindow {
    Q_OBJECT
public:
    explicit B_Proc_New(QWidget *parent = nullptr);

    QLineEdit *yearBox() const { return m_year; }
    QLineEdit *monthBox() const { return m_month; }
    QComboBox *tableBox() const { return m_tables; }
    // the up-down buttons: the year held within 1900 … 2900, the month wrapping 12 ↔ 1
    void stepYear(int by);
    void stepMonth(int by);

private:
    void confirm();

    QLineEdit *m_year = nullptr;
    QLineEdit *m_month = nullptr;
    QComboBox *m_tables = nullptr;
    QList<int> m_flags;
    std::unique_ptr<Progress> m_progress;
};
