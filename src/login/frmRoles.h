#pragma once
#include "core/ui/FunctionWindow.h"

// The roles window: the Roles table in one editable grid; every changed cell is written at once.
class frmRoles : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRoles(QWidget *parent = nullptr);
    DataGrid *grid() const { return TDBRoles; }

private:
    DataGrid *TDBRoles = nullptr;
    // the refusal last told, and its row: a write of the row refused alike says nothing more
    int m_toldRow = -1;
    QString m_told;
};
