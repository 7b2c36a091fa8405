#pragma once
#include "core/ui/WindowFramework.h"

// Payment methods: one editable grid over PayMents, each edit written at once, and a role picker
// for the roles allowed to settle with a method.
class frmSet_Payment : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Payment(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    PickListPanel *rolePicker() const { return m_roles; }
    // the names shown in the role-list column, rebuilt from the stored lists
    void fillRoleListNames();

private:
    void beforeCellUpdate(GridCellUpdate &e);
    void writeAtOnce();
    void openRolePicker();
    DataGrid *m_grid;
    PickListPanel *m_roles;
};
