#pragma once
#include "core/ui/WindowFramework.h"

// The classes of the preparation methods (main classes only).
class frmSet_Price_MethodType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Price_MethodType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    // whether some method has the class code
    static bool classInUse(const QString &code);

private:
    DataGrid *m_grid;
};
