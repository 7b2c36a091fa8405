#pragma once
#include "core/ui/WindowFramework.h"

// Two-level item classes: main classes above, the sub-classes of the current main class below.
class frmSet_PriceType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_PriceType(QWidget *parent = nullptr);
    DataGrid *mainGrid() const { return m_main; }
    DataGrid *subGrid() const { return m_sub; }

private:
    void loadSubClasses();
    static bool hasSubClasses(const QString &mainCode);
    DataGrid *m_main;
    DataGrid *m_sub;
};
