#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QLineEdit;

// The log of the operations on the technicians' clock queue by period, kind, room and technician.
class frmQuery_LockOptLog : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_LockOptLog(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *kindBox() const { return m_kind; }
    ConditionBox *houseBox() const { return m_house; }
    QLineEdit *empBox() const { return m_emp; }

    void QueryLockOptLog();

private:
    QDateTimeEdit *m_picker[2];
    ConditionBox *m_kind, *m_house;
    QLineEdit *m_emp;
    DataGrid *m_grid;
};
