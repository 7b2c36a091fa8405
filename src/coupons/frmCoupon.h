/*
 * Declares a window that keeps pointers to its filter controls and its coupon grid and hands them
 * out through const accessors, which still let the caller change the controls themselves.
 */
#pragma once
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "登记发行优惠券": the numbered coupons by type, number, buyer and state; issue, delete, print.
class frmCoupon : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCoupon(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ConditionBox *typeBox() const { return m_type; }
    QLineEdit *numberBox() const { return m_number; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *telBox() const { return m_tel; }
    QComboBox *stateBox() const { return m_state; }
    QPushButton *queryButton() const { return m_query; }

    void LoadCouponList();

private:
    void removeCoupon();
    void print();

    // None of these pointers has an initialiser here, so the constructor must set them before an
    // accessor is used.
    ConditionBox *m_type;
    QLineEdit *m_number, *m_name, *m_tel;
    QComboBox *m_state;
    QPushButton *m_query;
    DataGrid *m_grid;
};
