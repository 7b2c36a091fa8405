#pragma once
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <memory>

class QDateTimeEdit;
class QLabel;

// Each technician's clocks of a period from the service orders as entered, 泰式 and 非泰式, with
// the totals; recounted into EmpBillSum under the operator's own "-Co" key and printed.
class frmRptEmpSum_CenterOrders : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptEmpSum_CenterOrders(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QLabel *totalsPanel() const { return m_totals; }
    QString ownerKey() const { return m_owner; }
    void recount();
    void print();

private:
    void ShowClockSummary();

    QString m_owner;
    QDateTimeEdit *m_picker[2];
    DataGrid *m_grid;
    QLabel *m_totals;
    std::unique_ptr<Progress> m_progress;
};
