#pragma once
#include "cardanalysis/CardAnalysisWindow.h"

#include <memory>

class Progress;
class QCheckBox;
class QLineEdit;
class QProgressBar;

// The recent use of the issued cards: top-ups and uses in a period with each card's last top-up and
// last use, narrowed by card type, number, balance, gift money, points and activity count.
class frmCard_SumUseTimes : public CardAnalysisWindow {
    Q_OBJECT
public:
    explicit frmCard_SumUseTimes(QWidget *parent = nullptr);
    ~frmCard_SumUseTimes() override;

    void calculate();
    void print();

    QLineEdit *cardNoBox() const { return m_cardNo; }
    QCheckBox *lostBox() const { return m_lost; }
    QComboBox *operatorBox(int i) const { return m_op[i]; }
    QLineEdit *valueBox(int i) const { return m_value[i]; }
    QProgressBar *progressBar() const { return m_bar; }
    QString reportSortText() const { return m_sortText; }

private:
    void headerClicked(int column);

    QLineEdit *m_cardNo;
    QCheckBox *m_lost;
    QComboBox *m_op[4];
    QLineEdit *m_value[4];
    QProgressBar *m_bar;
    std::unique_ptr<Progress> m_progress;
    QString m_sortText;
};
