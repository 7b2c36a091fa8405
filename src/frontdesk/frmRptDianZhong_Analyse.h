#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class Progress;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The requested clocks of a period counted per technician and requesting operator, staged and printed
// grouped by operator or by technician.
class frmRptDianZhong_Analyse : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptDianZhong_Analyse(QWidget *parent = nullptr);
    ~frmRptDianZhong_Analyse() override;

    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *userBox() const { return m_user; }
    QLineEdit *empBox() const { return m_emp; }
    QComboBox *compareBox() const { return m_compare; }
    QLineEdit *countBox() const { return m_count; }
    QRadioButton *groupOption(int i) const { return m_group[i]; }
    QPushButton *runButton() const { return m_run; }

    void Analyse();

private:
    QDateTimeEdit *m_picker[2];
    ConditionBox *m_user;
    QLineEdit *m_emp, *m_count;
    QComboBox *m_compare;
    QRadioButton *m_group[2];
    QPushButton *m_run;
    std::unique_ptr<Progress> m_progress;
};
