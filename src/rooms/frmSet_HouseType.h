#pragma once
#include "ColorChoice.h"

#include "core/ui/FunctionWindow.h"

// The room types; each row opens its room-fee and bed-fee editors.
class frmSet_HouseType : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HouseType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    ColorChoice &colorChoice() { return m_color; }

private:
    void chooseColor();
    void showFees(const QString &window);
    DataGrid *m_grid;
    ColorChoice m_color;
};
