#pragma once
#include "core/ui/FunctionWindow.h"

class QListWidget;
class QListWidgetItem;

// One rule (the rules window's current row): the technicians it pays, ticked in or out at once,
// and its item rates; the button cell opens an item's ladders.
class frmEmpGongZi_PriceTC_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_PriceTC_List(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QListWidget *members() const { return m_list; }
    int ruleId() const { return m_rule; }

private:
    void fillMembers();
    void ticked(QListWidgetItem *item);
    void copyPaiZhong(GridCellUpdate &e);

    DataGrid *m_grid = nullptr;
    QListWidget *m_list = nullptr;
    int m_rule = 0;
    bool m_loading = false;
};
