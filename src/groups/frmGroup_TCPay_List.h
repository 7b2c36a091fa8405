#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class QDateTimeEdit;
class QLineEdit;

// The group commission payments and reversals of a period, by booking, group and operator, with
// their total.
class frmGroup_TCPay_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_TCPay_List(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QLineEdit *bookingBox() const { return m_booking; }
    ConditionBox *groupBox() const { return m_group; }
    ConditionBox *userBox() const { return m_user; }

    QueryCondition condition() const;
    void reload();

private:
    QDateTimeEdit *m_picker[2];
    QLineEdit *m_booking;
    ConditionBox *m_group;
    ConditionBox *m_user;
    DataGrid *m_grid;
};
