/*
 * Declares a window built around one grid with two panels; the accessors hand out the window's own
 * pointers, and the cell-update handler takes a non-const reference, so it can alter the update.
 */
#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class ItemRulePanel;
class QLabel;

// Stay, temporary-leave and overnight charges (Prices_Stay_OverTime).
class frmSet_PriceStay_OverTime : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceStay_OverTime();
    DataGrid *grid() const { return m_grid; }
    PickListPanel *handTypePanel() const { return m_handTypes; }
    ItemRulePanel *itemRulePanel() const { return m_rule; }

private:
    void beforeCellUpdate(GridCellUpdate &e);
    DataGrid *m_grid;
    PickListPanel *m_handTypes;
    ItemRulePanel *m_rule;
};
