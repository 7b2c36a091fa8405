/*
 * Declares the payment form: the accessors hand out its child widgets, reload() fills them and
 * confirm() acts on what they hold.
 */
#pragma once
#include "core/ui/FormWindow.h"

#include "GroupTcPayment.h"

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Pays out the leader commission of one booking (FormParam) or reverses a payment, and prints a
// receipt; answers "OK" once one was saved.
class frmGroup_TCPay : public FormWindow {
    Q_OBJECT
public:
    explicit frmGroup_TCPay(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    QLabel *titleLine() const { return m_title; }
    QLabel *figure(int i) const { return m_figures[i]; }
    QTextEdit *detail() const { return m_detail; }
    QLineEdit *payee() const { return m_payee; }
    QLineEdit *amount() const { return m_amount; }
    QComboBox *method() const { return m_method; }
    QComboBox *currency() const { return m_currency; }
    QPushButton *confirmButton() const { return m_confirm; }

    void reload();
    void confirm();

private:
    void saveEntry(Money amount);
    void printReceipt(qint64 id);
    QString m_no;
    // The figures as last read by reload(). confirm() and saveEntry() work from these, not from
    // the label texts.
    GroupTcPayment::Figures m_shown;
    // Holds the codes in the order of the entries in m_method, so a box index is also an index
    // here; m_currencyIds pairs with m_currency in the same way.
    QStringList m_methodCodes;
    QList<int> m_currencyIds;
    QLabel *m_title;
    QLabel *m_figures[6];
    QTextEdit *m_detail;
    QLineEdit *m_payee;
    QLineEdit *m_amount;
    QComboBox *m_method;
    QComboBox *m_currency;
    QPushButton *m_confirm;
    DataGrid *m_grid;
};
