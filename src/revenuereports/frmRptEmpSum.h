/*
 * Declares the window that counts, lists and prints the brief business summary. The buttons lead
 * to the three private methods, which share the grid, the progress bar and the report engine; the
 * accessors hand out the controls themselves, not copies of their state.
 */
#pragma once
#include "core/report/ReportEngine.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class Progress;
class QCheckBox;
class QDateTimeEdit;
class QPushButton;

// 营业情况简明统计表: the period, the month and the year to date by item, guest type and payment method.
class frmRptEmpSum : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptEmpSum(QWidget *parent = nullptr);
    // Defined in the .cpp, where Progress is a complete type; unique_ptr cannot delete the class
    // that is only declared here.
    ~frmRptEmpSum() override;

    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QCheckBox *periodKeysBox() const { return m_periodKeys; }
    QCheckBox *zeroAmountBox() const { return m_zeroAmount; }
    QCheckBox *otherReceiptsBox() const { return m_other; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *recalcButton() const { return m_recalc; }
    QPushButton *printButton() const { return m_print; }
    DataGrid *grid() const { return m_grid; }
    Progress *progress() const { return m_progress.get(); }

private:
    void query();
    void recalculate();
    void print();

    // Index 0 is the start and 1 the end; picker() does not check its argument.
    QDateTimeEdit *m_picker[2];
    QCheckBox *m_periodKeys, *m_zeroAmount, *m_other;
    QPushButton *m_query, *m_recalc, *m_print;
    DataGrid *m_grid;
    std::unique_ptr<Progress> m_progress;
    ReportEngine m_report;
};
