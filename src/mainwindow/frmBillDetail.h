#pragma once
#include <QDialog>

class DataGrid;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One checkout in full: its order lines with totals, and the checkout text beside them.
// The opener sets FormParam to the checkout's BillID and shows it modally.
class frmBillDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmBillDetail(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QString payRemark() const { return m_text; }   // the checkout text as built (CRLF line ends)
    QString heading() const;
    QPushButton *ordersButton() const { return m_orders; }

private:
    void load();
    DataGrid *m_grid;
    QPlainTextEdit *m_remark;
    QLabel *m_label1;
    QPushButton *m_orders;
    QString m_text;
};
