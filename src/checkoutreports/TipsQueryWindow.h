#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QLineEdit;

// The tips queries: technicians' tips (XiaoFei) with 技师号 and 备注, or company tips
// (XiaoFei_Company), by period, cashier, payment method and currency. The windows add their toolbars.
class TipsQueryWindow : public FunctionWindow {
    Q_OBJECT
public:
    struct Setup {
        QString caption;
        QString table;          // "XiaoFei" or "XiaoFei_Company"
        bool technician;        // the 技师号 and 备注 boxes and columns
        QString order;          // the list's order
        QString gridCaption;    // empty: none
    };
    struct TipCondition {
        QueryCondition where;   // bound
        QString title;          // "时间：" from "至" to, then the chosen cashier, method and currency
    };

    TipsQueryWindow(const Setup &setup, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QLineEdit *empBox() const { return m_emp; }        // null without a technician
    QLineEdit *remarkBox() const { return m_remark; }  // null without a technician
    ConditionBox *cashierBox() const { return m_cashier; }
    ConditionBox *payBox() const { return m_pay; }
    ConditionBox *currencyBox() const { return m_currency; }

    TipCondition BuildTipCondition();
    // the list and its footers
    void QueryTips();

protected:
    // the toolbar's shared keys
    void openCheckout();
    void previewGrid();

private:
    Setup m_setup;
    QDateTimeEdit *m_picker[2];
    QLineEdit *m_emp = nullptr;
    QLineEdit *m_remark = nullptr;
    ConditionBox *m_cashier, *m_pay, *m_currency;
    DataGrid *m_grid;
};
