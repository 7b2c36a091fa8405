#pragma once
#include "core/ui/FunctionWindow.h"

// The statistics templates by name: new, change, delete.
class frmEmp_SumZS_Template : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmp_SumZS_Template(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    void reload();

private:
    QString currentName() const;
    void change();
    void remove();
    DataGrid *m_grid;
};
