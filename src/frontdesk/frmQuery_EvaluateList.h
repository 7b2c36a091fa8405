#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class Progress;
class QDateTimeEdit;
class QLineEdit;

// The guests' evaluations of the technicians by period, grade, room and technician, with the grade
// coloured and the good, neutral and bad ones counted per technician.
class frmQuery_EvaluateList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_EvaluateList(QWidget *parent = nullptr);
    ~frmQuery_EvaluateList() override;

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *gradeBox() const { return m_grade; }
    ConditionBox *houseBox() const { return m_house; }
    QLineEdit *empBox() const { return m_emp; }

    void QueryList();
    void EmpSum();
    // the summary's title for the panel as it stands
    QString sumTitle() const;

private:
    QDateTimeEdit *m_picker[2];
    ConditionBox *m_grade, *m_house;
    QLineEdit *m_emp;
    DataGrid *m_grid;
    std::unique_ptr<Progress> m_progress;
};
