#pragma once
#include <QObject>
#include <QPoint>
#include <functional>

class DataGrid;
class QCheckBox;
class QPlainTextEdit;
class QWidget;

// The floating text over a checkout list that tells how the current row's checkout was paid: the
// check box "显示结帐明细" switches it on; while it is on, each row change rebuilds it. The operator
// drags it anywhere; the host puts it back at the grid's top right on every layout.
class CheckoutPaymentPanel : public QObject {
    Q_OBJECT
public:
    // the panel and its check box are children of `host`; `contractLine` adds the 合约单位 line
    CheckoutPaymentPanel(QWidget *host, bool contractLine);

    QCheckBox *checkBox() const { return m_check; }
    QPlainTextEdit *textBox() const { return m_text; }
    // the checkout id of the host's current row (0 when none), read on a click on the box
    void setCurrentBill(std::function<qint64()> f) { m_currentBill = std::move(f); }
    // Unticked or id 0: hidden, nothing read. Else shown with the text rebuilt; a database error
    // leaves the text built so far, reported only when `fromClick`.
    void FillPaymentPanel(qint64 billId, bool fromClick = false);
    // top on the grid's top, right edge 10 twips inside the grid's, size kept
    void placeAt(const DataGrid *grid);
    // the text as built (lines separated by CR LF)
    QString text() const { return m_built; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *m_host;
    bool m_contract;
    QCheckBox *m_check;
    QPlainTextEdit *m_text;
    QString m_built;
    std::function<qint64()> m_currentBill;
    QPoint m_dragStart{-1, -1};
};
