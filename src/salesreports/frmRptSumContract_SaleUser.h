#pragma once
#include "ContractReportWindow.h"

// The contract customers' checkouts credited to each contract's sales person.
class frmRptSumContract_SaleUser : public ContractReportWindow {
    Q_OBJECT
public:
    explicit frmRptSumContract_SaleUser(QWidget *parent = nullptr);
};
