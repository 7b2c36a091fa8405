#pragma once
#include "core/ui/FunctionWindow.h"

class QCheckBox;

// The commission rules: name, upgrade target and threshold; the button cell seeds a rule's item
// rates and opens its group and rates; the repeat-clock setting of the commission run.
class frmEmpGongZi_PriceTC : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_PriceTC(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QCheckBox *optionBox() const { return m_option; }

private:
    void load();
    void refillTargets();
    void beforeCellUpdate(GridCellUpdate &e);
    void beforeDelete(GridDelete &e);
    void openRates();

    DataGrid *m_grid = nullptr;
    QCheckBox *m_option = nullptr;
};
