#pragma once
#include "checkoutreports/TipsQueryWindow.h"

// The company tips of a period by cashier, payment method and currency.
class frmCompany_XiaoFei_Query : public TipsQueryWindow {
    Q_OBJECT
public:
    explicit frmCompany_XiaoFei_Query(QWidget *parent = nullptr);
};
