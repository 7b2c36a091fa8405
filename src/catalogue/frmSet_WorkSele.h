#pragma once
#include "core/ui/WindowFramework.h"

// Clock kinds: one editable grid over TimeKind; the built-in kinds 1 to 4 are put back on opening.
class frmSet_WorkSele : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_WorkSele(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
