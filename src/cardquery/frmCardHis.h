#pragma once
#include "CardHistory.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;

// The card ledger of a period with its column totals; opens the checkout behind a row, prints the
// card usage summary of the same conditions and exports the grid.
class frmCardHis : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCardHis(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QLineEdit *customerBox() const { return m_customer; }
    ConditionBox *typeBox() const { return m_type; }
    QComboBox *operatorBox() const { return m_operator; }
    QProgressBar *progressBar() const { return m_progress; }
    CardHistoryFilter filter() const;

    // the wait after the summary build; tests shorten it
    static void setClosingWait(int ms);

private:
    void queryCardHistory();
    void showCheckout();
    void print();
    void printSummary();

    QDateTimeEdit *m_period[2];
    QLineEdit *m_cardNo;
    QLineEdit *m_customer;
    ConditionBox *m_type;
    ConditionBox *m_operator;
    DataGrid *m_grid;
    QProgressBar *m_progress;
};
