#pragma once
#include "core/ui/FunctionWindow.h"

#include <memory>

class Progress;

// 营业情况月报表: up to 31 business days side by side, by department, payment method and receipt type.
class frmRptRecvMonth : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptRecvMonth(QWidget *parent = nullptr);
    ~frmRptRecvMonth() override;

    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    DataGrid *grid() const { return m_grid; }
    Progress *progress() const { return m_progress.get(); }

private:
    void calculate();
    void showReport();
    void print();

    QDateTimeEdit *m_picker[2];
    DataGrid *m_grid;
    std::unique_ptr<Progress> m_progress;
    QString m_period;   // of the report shown
};
