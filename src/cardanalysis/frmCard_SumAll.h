#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QDateTimeEdit;
class QProgressBar;
class QPushButton;

// The card balance summary by card type: balances and item counts at the end of a period, what was
// gained and used within it, and the balance at its start.
class frmCard_SumAll : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_SumAll(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QComboBox *typeBox() const { return m_type; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QPushButton *recountButton() const { return m_recount; }
    QPushButton *printButton() const { return m_print; }

private:
    void recount();
    void print();

    ConditionBox *m_type;
    QDateTimeEdit *m_period[2];
    QPushButton *m_recount;
    QPushButton *m_print;
    QProgressBar *m_progress;
    DataGrid *m_grid;
};
