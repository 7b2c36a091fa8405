#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;

// "门票赠送项目定义": the gift-item rows of the ticket whose ID stands in FormParam.
class frmSet_PriceTicket_List : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceTicket_List();

    DataGrid *TDBList;
    FreeItemRows *Details;
};
