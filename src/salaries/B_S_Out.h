#pragma once
#include "core/ui/FunctionWindow.h"
#include "salaries/SalaryOutput.h"

// Every monthly sheet once per output selection of its table: the selection edited, a query
// condition, the sheet printed with the selection's items or written to a text file.
class B_S_Out : public FunctionWindow {
    Q_OBJECT
public:
    explicit B_S_Out(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }

private:
    void readList();
    void BindOutputGrid();
    void edit();
    void find();
    void print();
    void output();
    SalaryOutput::SheetKey sheet() const;

    DataGrid *m_grid = nullptr;
};
