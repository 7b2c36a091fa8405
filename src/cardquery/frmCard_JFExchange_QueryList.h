#pragma once
#include "CardItemQuery.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"


class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;

// The points exchanges of a period (cancelled ones in light red) with their totals, and the
// summary print per template and per granted item.
class frmCard_JFExchange_QueryList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_JFExchange_QueryList(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    ConditionBox *templateBox() const { return m_template; }
    ConditionBox *operatorBox() const { return m_operator; }
    QProgressBar *progressBar() const { return m_progress; }
    CardItemQuery::ExchangeFilter filter() const;
    void queryExchanges();

private:
    void printExchangeSummary();

    QDateTimeEdit *m_period[2];
    QLineEdit *m_cardNo;
    ConditionBox *m_template;
    ConditionBox *m_operator;
    DataGrid *m_grid;
    QProgressBar *m_progress;
};
