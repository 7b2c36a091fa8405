/*
 * Declares a statistics window whose queries are driven by two time pickers and a state box, and
 * which keeps the last successful run's selection formula for printing.
 */
#pragma once
#include "techattendance/PenaltyRules.h"

#include "core/ui/FunctionWindow.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// Sums of a period's penalties or rewards (PenaltyMode at load) of the book by code and reason.
class frmEMP_Penalty_Print : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEMP_Penalty_Print(const PenaltyRules::Book &book = PenaltyRules::technicianBook(), QWidget *parent = nullptr);

    void runStatistics();
    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QComboBox *stateBox() const { return m_state; }
    QLabel *totalsLabel() const { return m_totals; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *printButton() const { return m_print; }
    // Empty until a run has succeeded.
    QString selectionFormula() const { return m_formula; }
    bool hasRun() const { return m_hasRun; }

private:
    void print();

    // A reference, not a copy: the book passed to the constructor must outlive the window.
    const PenaltyRules::Book &m_book;
    // 1 for rewards, 0 for penalties; fixed at construction.
    int m_mode;
    QDateTimeEdit *m_period[2];
    QComboBox *m_state;
    QRadioButton *m_by[2];
    QPushButton *m_run;
    QPushButton *m_print;
    DataGrid *m_grid;
    QLabel *m_totals;
    QString m_formula;
    bool m_hasRun = false;
};
