#pragma once
#include "cardanalysis/CardAnalysisWindow.h"
#include "cardanalysis/ErrorUseRules.h"

#include <memory>

class OverlayPanel;
class Progress;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The cards used in suspicious ways: a condition panel with the period and the four rules and their
// thresholds (kept per workstation in sys.ini), the cards found, one row per card and rule.
class frmCard_ErrorUse : public CardAnalysisWindow {
    Q_OBJECT
public:
    explicit frmCard_ErrorUse(QWidget *parent = nullptr);
    ~frmCard_ErrorUse() override;

    inline static const QString IniSection = QStringLiteral("CheckCard_ErrorUse");

    OverlayPanel *conditionPanel() const { return m_panel; }
    QCheckBox *ruleBox(int rule) const { return m_rule[rule]; }        // 0 to 3
    QLineEdit *hoursBox() const { return m_hours; }
    QLineEdit *sameCardTimesBox() const { return m_times[0]; }
    QLineEdit *samePayerTimesBox() const { return m_times[1]; }
    QLineEdit *sameEmpTimesBox() const { return m_times[2]; }
    QPushButton *sumButton() const { return m_sum; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_bar; }

private:
    void loadSettings();
    void saveSettings();
    void runRules();
    void closeConditions();

    OverlayPanel *m_panel;
    QCheckBox *m_rule[4];
    QLineEdit *m_hours;
    QLineEdit *m_times[3];
    QPushButton *m_sum;
    QPushButton *m_cancel;
    QProgressBar *m_bar;
    std::unique_ptr<Progress> m_progress;
};
