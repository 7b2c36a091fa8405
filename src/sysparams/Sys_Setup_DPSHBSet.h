#pragma once
#include "core/ui/FunctionWindow.h"

class DataGrid;

// The merged-shift rules of the clock-count rota: rules at the left, the shift lines of the
// current rule at the right, both in QZClassHBSet.
class Sys_Setup_DPSHBSet : public FunctionWindow {
    Q_OBJECT
public:
    Sys_Setup_DPSHBSet();
    DataGrid *rules() const { return m_rules; }
    DataGrid *lines() const { return m_lines; }

private:
    DataGrid *m_rules = nullptr;
    DataGrid *m_lines = nullptr;
};
