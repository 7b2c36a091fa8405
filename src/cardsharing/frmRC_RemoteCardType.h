#pragma once
#include "core/ui/WindowFramework.h"

// 远程贵宾卡类型: the card types of the other sites, each with the local type whose discount its
// cards take (LocalCardType, the one column written).
class frmRC_RemoteCardType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRC_RemoteCardType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    void beforeCellUpdate(GridCellUpdate &e);
    DataGrid *m_grid;
};
