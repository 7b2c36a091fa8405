#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QDateTimeEdit;

// The submissions of the suite's other sub-programs for payment with their receive state, by
// submission and receipt period, sub-program, state and receiving operator.
class frmQuery_OtherOrders : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_OtherOrders(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QCheckBox *periodBox(int i) const { return m_check[i]; }   // 发送日期, 收款日期
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }   // DTP1 … DTP4
    ConditionBox *typeBox() const { return m_type; }
    ConditionBox *stateBox() const { return m_state; }
    ConditionBox *receiverBox() const { return m_receiver; }
    void QuerySubmissions();

    // the receive states by their value (1 已收款, 2 锁定, 3 未收款)
    static QList<GridValueItem> states();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QVariant cell(const QString &field) const;

    QCheckBox *m_check[2];
    QDateTimeEdit *m_picker[4];
    ConditionBox *m_type, *m_state, *m_receiver;
    DataGrid *m_grid;
    bool m_firstActivate = true;
};
