#pragma once
#include "OrderCorrection.h"

#include "core/ui/FormWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The correction of one service order as entered: the order's group totals, the new quantity and
// amount, and the compensating row that carries the difference.
class frmQuery_Center_Orders_Edit : public FormWindow {
    Q_OBJECT
public:
    explicit frmQuery_Center_Orders_Edit(QWidget *parent = nullptr);

    QLineEdit *quantityBox() const { return m_quantity; }
    QLineEdit *amountBox() const { return m_amount; }
    QPushButton *confirmButton() const { return m_confirm; }
    // the shown value under a caption ("原数量：")
    QString shownValue(const QString &caption) const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void loadOrder();
    void confirm();

    qint64 m_id = 0;
    OrderCorrection::Group m_group;
    QStringList m_captions;
    QList<QLabel *> m_values;
    QLineEdit *m_quantity;
    QLineEdit *m_amount;
    QPushButton *m_confirm;
};
