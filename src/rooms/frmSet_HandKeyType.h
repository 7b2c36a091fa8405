#pragma once
#include "core/ui/FunctionWindow.h"

// The hand-tag types with their limits of stay and spending.
class frmSet_HandKeyType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HandKeyType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
