#pragma once
#include "core/ui/WindowFramework.h"

// Technician job kinds: one editable grid over JobKind.
class frmSet_EmpJobKind : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_EmpJobKind(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
