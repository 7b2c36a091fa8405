#pragma once
#include "checkoutreports/CheckoutList.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <memory>

class CheckoutPaymentPanel;

class QDateTimeEdit;
class QLabel;
class QLineEdit;

// The settled checkouts of a period by operator, code, remark, contract customer, payment method or
// card, with the payment totals per method and currency, the payment panel, a staged print and export.
class frmRptBill : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptBill(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    CheckoutPaymentPanel *paymentPanel() const { return m_panel; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *userBox() const { return m_user; }
    ConditionBox *contractBox() const { return m_contract; }
    ConditionBox *payBox() const { return m_pay; }
    ConditionBox *cardTypeBox() const { return m_cardType; }
    QLineEdit *billCodeBox() const { return m_billCode; }
    QLineEdit *remarkBox() const { return m_remark; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QLabel *paymentTotalsPanel() const { return m_totals; }
    CheckoutList::Filter filter() const;
    void QueryCheckouts();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ShowPaymentTotals();
    void PrintCheckoutList();
    QVariant cell(const QString &field) const;

    QDateTimeEdit *m_picker[2];
    ConditionBox *m_user, *m_contract, *m_pay, *m_cardType;
    QLineEdit *m_billCode, *m_remark, *m_cardNo;
    DataGrid *m_grid;
    QLabel *m_totals;
    CheckoutPaymentPanel *m_panel;
    std::unique_ptr<Progress> m_progress;
    QueryCondition m_condition;
    bool m_firstActivate = true;
};
