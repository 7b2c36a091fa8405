#pragma once
#include "core/ui/FunctionWindow.h"

// The clock weight of each commission-enabled item; every opening gives each such item a row
// (weight 1 when new) and brings the rows' item names in line with the catalogue.
class frmEmp_SZS_Set : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmp_SZS_Set(QWidget *parent = nullptr);

    // the weight rows brought in line with the catalogue (one transaction; DbError on a failure)
    static void seedClockWeights();

    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid = nullptr;
};
