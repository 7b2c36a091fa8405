#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// Lost cards with empty balances in a loss period, ticked by the operator and deleted with their
// history after every ticked card has been checked again.
class frmCard_DelLost : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_DelLost(QWidget *parent = nullptr);

    void queryLostCards();

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int k) const { return m_period[k]; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QCheckBox *allCheck() const { return m_all; }
    QString selectionFormula() const { return m_formula; }

private:
    void setUpColumns();
    void selectAll(bool on);
    void removeTicked();

    DataGrid *m_grid = nullptr;
    QDateTimeEdit *m_period[2] = {};
    ConditionBox *m_type = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QCheckBox *m_all = nullptr;
    QString m_formula;
};
