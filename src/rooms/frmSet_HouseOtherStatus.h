#pragma once
#include "ColorChoice.h"

#include "core/ui/FunctionWindow.h"

// The types of other room status (sort code, name, default minutes, colour).
class frmSet_HouseOtherStatus : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HouseOtherStatus(QWidget *parent = nullptr);
    DataGrid *grid() const { return TDBGrid1; }

private:
    void chooseColor();
    void deleteType();
    void beforeCellUpdate(GridCellUpdate &e);

    DataGrid *TDBGrid1;
    ColorChoice CommonDialog1;
};
