#pragma once
#include "ItemSummaryWindow.h"

// The item summary of settled orders by the accounting department each line is booked to.
class frmRptSumPrice_AcDepart : public ItemSummaryWindow {
    Q_OBJECT
public:
    explicit frmRptSumPrice_AcDepart(QWidget *parent = nullptr);
    void runStatistics() override;
    ConditionBox *departmentBox() const { return m_department; }

private:
    QString titleFormula() const override { return u"SumTitle"_s; }
    ConditionBox *m_department;
};
