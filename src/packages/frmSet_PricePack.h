#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;

// "定义套餐项目": packages (left) and the item rows of the current package (right).
class frmSet_PricePack : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PricePack();

    DataGrid *TDBGrid1;   // packages
    DataGrid *TDBList;    // item rows of the current package
    FreeItemRows *Details;
    int currentPackId() const;

private:
};
