#pragma once
#include "core/ui/WindowFramework.h"

// Dish preparation methods: the class list on the left, the methods of the current class on the right.
class frmSet_Price_Method : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Price_Method(QWidget *parent = nullptr);
    DataGrid *classGrid() const { return m_classes; }
    DataGrid *methodGrid() const { return m_methods; }
    // binds the class list and rebuilds the class value list of the method grid
    void loadMethodClasses();

private:
    void loadMethods();
    void methodCellUpdate(GridCellUpdate &e);
    DataGrid *m_classes;
    DataGrid *m_methods;
};
