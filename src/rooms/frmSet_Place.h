#pragma once
#include "core/ui/FunctionWindow.h"

// The other places: a description for a workstation's computer name and controller number.
class frmSet_Place : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Place(QWidget *parent = nullptr);
    DataGrid *grid() const { return TDBGrid1; }

private:
    DataGrid *TDBGrid1;
};
