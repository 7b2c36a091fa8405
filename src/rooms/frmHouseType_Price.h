#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;

// The room-fee items of one room type (FormParam = its code, FormParam2 = its name): charging items
// above, the consumption items of the current charging item below.
class frmHouseType_Price : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmHouseType_Price(QWidget *parent = nullptr);
    DataGrid *chargingGrid() const { return m_grid1; }
    DataGrid *consumptionGrid() const { return m_grid2; }
    PickListPanel *clockKindPicker() const { return m_picker; }
    QLabel *titleLabel() const { return m_title; }

    // "/排钟/点钟" for ",1,2,": one clock-kind name per code of the list
    static QString clockKindsText(const QString &list);

private:
    // refuses an edit of a row without its item; gives the row its room type
    bool checkRowStart(DataGrid *grid, GridCellUpdate &e, const QString &item, const QString &refusal);
    void loadConsumption();
    void buildClockKindList();
    QString m_houseType;
    QLabel *m_title;
    DataGrid *m_grid1;
    DataGrid *m_grid2;
    PickListPanel *m_picker;
};
