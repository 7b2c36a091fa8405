#pragma once
#include "ItemSummaryWindow.h"

// The item summary of settled orders with walk-in beside group guests, the payments, the group
// commission and the card sales of the period.
class frmRptSumPrice_Group : public ItemSummaryWindow {
    Q_OBJECT
public:
    explicit frmRptSumPrice_Group(QWidget *parent = nullptr);
    void runStatistics() override;

private:
    void showRows(const QString &stamp);
    void writeFooters();
    QString titleFormula() const override { return u"StrTitle"_s; }
};
