#pragma once
#include "ContractReportWindow.h"

// What contract customers bought on account: per contract, per payment method or bill by bill.
class frmRptSumContract_Order : public ContractReportWindow {
    Q_OBJECT
public:
    explicit frmRptSumContract_Order(QWidget *parent = nullptr);
};
