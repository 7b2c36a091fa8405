#pragma once
#include "core/ui/FormWindow.h"

class QRadioButton;

// The print dialog of the staff list: one of the three staff reports over the list's selection
// (PrintSelection), grouped by the sort of the query-condition dialog for the list.
class A_Emp_Print : public FormWindow {
    Q_OBJECT
public:
    explicit A_Emp_Print(QWidget *parent = nullptr);
    QRadioButton *choice(int n) const { return m_choices[n]; }
    QPushButton *printButton() const { return m_print; }
    void print();

private:
    QRadioButton *m_choices[3];
    QPushButton *m_print;
};
