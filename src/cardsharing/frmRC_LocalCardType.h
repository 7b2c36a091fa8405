#pragma once
#include "core/ui/WindowFramework.h"

// 本地贵宾卡共享权限: per local card type, what the sharing sites may do with its cards (four flags
// of CardTypes, nothing else of the row written).
class frmRC_LocalCardType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRC_LocalCardType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
