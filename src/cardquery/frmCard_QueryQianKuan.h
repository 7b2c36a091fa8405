/*
 * Keeps the condition boxes, the grid and the search that joins them; filter() is the one place
 * where the boxes become query input.
 */
#pragma once
#include "CardAcQuery.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QCheckBox;

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// The card issues and top-ups that left arrears, with what was owed and whether it was paid since.
class frmCard_QueryQianKuan : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_QueryQianKuan(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // The index is not checked: i must be 0 to 3.
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QCheckBox *paymentCheck() const { return m_byPayment; }
    QComboBox *stateBox() const { return m_state; }
    ConditionBox *typeBox() const { return m_type; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    CardAcQuery::ArrearsFilter filter() const;

private:
    void queryArrears();
    void previewArrearsGrid();

    // 0 and 1 are the first period's from and to, 2 and 3 the payment period's.
    QDateTimeEdit *m_period[4];
    QCheckBox *m_byPayment;
    QComboBox *m_state;
    ConditionBox *m_type;
    QLineEdit *m_cardNo;
    DataGrid *m_grid;
};
