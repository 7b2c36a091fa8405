/*
 * Declares the window of a cashier and department report: two date pickers, two condition boxes,
 * four buttons and a grid, with the report engine held by value. The accessors hand out the
 * window's own controls as plain pointers.
 */
#pragma once
#include "core/report/ReportEngine.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class ConditionBox;
class Progress;
class QDateTimeEdit;
class QPushButton;

// 结帐情况表: per service item what the cashiers took in beside its open and earlier service orders,
// and the other receipts per cashier.
class frmRptSold : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptSold(QWidget *parent = nullptr);
    // Progress is only forward declared here, so the destructor body belongs where its full type
    // is known; unique_ptr cannot delete it otherwise.
    ~frmRptSold() override;

    // i must be 0 or 1; the index is not checked.
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *cashierBox() const { return m_cashier; }
    ConditionBox *departmentBox() const { return m_department; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *recalcButton() const { return m_recalc; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *previewButton() const { return m_preview; }
    DataGrid *grid() const { return m_grid; }

private:
    void query();
    void recalculate();
    void print();
    void preview();
    void columnSetup();
    void showTotals();

    QDateTimeEdit *m_picker[2];
    ConditionBox *m_cashier, *m_department;
    QPushButton *m_query, *m_recalc, *m_print, *m_preview;
    DataGrid *m_grid;
    std::unique_ptr<Progress> m_progress;
    ReportEngine m_report;
};
