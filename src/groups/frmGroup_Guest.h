#pragma once
#include "core/ui/FunctionWindow.h"

class DataGrid;

// The group register: one editable grid over Group_Guest.
class frmGroup_Guest : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_Guest(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
