#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QPushButton;

// Every technician's clock total: initial clocks set by hand, counted clocks cleared per technician.
class frmEmp_SZS : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmp_SZS(QWidget *parent = nullptr);

    void loadClockTotals();
    // the clear of the current row's counted clocks (the row's "清除钟数" button)
    void clearCountedClocks();

    DataGrid *grid() const { return m_grid; }
    QComboBox *empBox() const { return m_emp; }
    QPushButton *queryButton() const { return m_query; }

private:
    void afterCellUpdate();

    DataGrid *m_grid = nullptr;
    ConditionBox *m_emp = nullptr;
    QPushButton *m_query = nullptr;
};
