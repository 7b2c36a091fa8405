#pragma once
#include "cardanalysis/CardAnalysisWindow.h"

#include <memory>

class Progress;
class QCheckBox;
class QLineEdit;
class QProgressBar;

// Opening, gained, used and closing money, gift money and points of each issued card over a
// period, from the card ledger, with a total under every figure column.
class frmCard_SumSEBalance : public CardAnalysisWindow {
    Q_OBJECT
public:
    explicit frmCard_SumSEBalance(QWidget *parent = nullptr);
    ~frmCard_SumSEBalance() override;

    void calculate();

    QLineEdit *cardNoBox() const { return m_cardNo; }
    QCheckBox *usedOnlyBox() const { return m_usedOnly; }
    QProgressBar *progressBar() const { return m_bar; }

private:
    void rowChanged();

    QLineEdit *m_cardNo;
    QCheckBox *m_usedOnly;
    QProgressBar *m_bar;
    std::unique_ptr<Progress> m_progress;
};
