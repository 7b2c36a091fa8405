#pragma once
#include "core/ui/FunctionWindow.h"

class ClockPricePanel;
class DataGrid;

// The group price templates: templates, the item prices of the current one, and the prices by
// clock count of an item row in a panel over the window.
class frmGroup_PriceTemplate : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_PriceTemplate(QWidget *parent = nullptr);
    DataGrid *templates() const { return m_templates; }
    DataGrid *items() const { return m_items; }
    ClockPricePanel *clockPanel() const { return m_clock; }

private:
    void openClockPanel();
    DataGrid *m_templates;
    DataGrid *m_items;
    ClockPricePanel *m_clock;
};
