/*
 * Declares a query window whose boxes reach the database through filter(): listing and printing
 * both start from it.
 */
#pragma once
#include "CardAcQuery.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"


class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;

// The card issues and top-ups of a period with the amount received; prints them through a report
// and exports the grid.
class frmCard_ACList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_ACList(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // 0 gives the start of the period and 1 the end; no other index is valid.
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QLineEdit *sellerBox() const { return m_seller; }
    ConditionBox *typeBox() const { return m_type; }
    ConditionBox *operatorBox() const { return m_operator; }
    ConditionBox *paymentBox() const { return m_payment; }
    QComboBox *operationBox() const { return m_operation; }
    QProgressBar *progressBar() const { return m_progress; }
    // Reads the boxes as they stand now, whether or not the grid has been queried with them.
    CardAcQuery::Filter filter() const;

private:
    void queryCardACList();
    void printCardACList();

    QDateTimeEdit *m_period[2];
    QLineEdit *m_cardNo;
    QLineEdit *m_seller;
    ConditionBox *m_type;
    ConditionBox *m_operator;
    ConditionBox *m_payment;
    QComboBox *m_operation;
    DataGrid *m_grid;
    // Hidden by the constructor and again after each staging run, failed or not.
    QProgressBar *m_progress;
};
