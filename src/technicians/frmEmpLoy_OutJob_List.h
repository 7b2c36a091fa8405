#pragma once
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QLineEdit;

// The leaving archive: the people who gave up a technician code, under their archive code, with
// their record as it was. Read only; queried on demand.
class frmEmpLoy_OutJob_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpLoy_OutJob_List(QWidget *parent = nullptr);
    void query();

    DataGrid *grid() const { return m_grid; }
    QComboBox *stateBox() const { return m_state; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *birthBox() const { return m_birth; }
    QLineEdit *dateBox() const { return m_date; }

private:
    DataGrid *m_grid = nullptr;
    QComboBox *m_state = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_birth = nullptr;
    QLineEdit *m_date = nullptr;
};
