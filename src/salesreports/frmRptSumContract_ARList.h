/*
 * Declares a query window that keeps pointers to its filter widgets, grid and totals label, and
 * hands them out through getters; query() reads the filters and refreshes the grid and label.
 */
#pragma once
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;

// The contract customers' on-account charges of a period with their collected and outstanding totals.
class frmRptSumContract_ARList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptSumContract_ARList(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // Index 0 is the start and 1 the end of the range; the index is not checked, here or in
    // collectionPicker().
    QDateTimeEdit *chargePicker(int i) const { return m_charge[i]; }
    QDateTimeEdit *collectionPicker(int i) const { return m_recv[i]; }
    ConditionBox *contractBox() const { return m_contract; }
    QComboBox *stateBox() const { return m_state; }
    QCheckBox *collectionBox() const { return m_byRecv; }
    ConditionBox *paymentBox() const { return m_payment; }
    QLabel *totalsLabel() const { return m_totals; }
    void query();

private:
    void followCollectionBox();

    QDateTimeEdit *m_charge[2];
    QDateTimeEdit *m_recv[2];
    ConditionBox *m_contract;
    QComboBox *m_state;
    QCheckBox *m_byRecv;
    ConditionBox *m_payment;
    DataGrid *m_grid;
    QLabel *m_totals;
};
