#pragma once
#include "checkoutreports/TipsQueryWindow.h"
#include "core/ui/Progress.h"

#include <memory>

// The technicians' tips of a period by technician, cashier, remark, payment method and currency, with
// the tips summary and the tips per checkout printed through EmpBillSum.
class frmEmp_XiaoFei_Query : public TipsQueryWindow {
    Q_OBJECT
public:
    explicit frmEmp_XiaoFei_Query(QWidget *parent = nullptr);

private:
    void PrintTipSummary();
    void PrintTipItems();
    void runReport(const QString &file, const QString &title);

    std::unique_ptr<Progress> m_progress;
};
