#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class DataGrid;
class QCheckBox;
class QDateTimeEdit;

// The group bookings list: filtered by operation time, arrival time and group; opens the booking
// editor, deletes unused bookings and prints.
class frmGroup_Booking : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_Booking(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    ConditionBox *groupBox() const { return m_group; }
    QCheckBox *modiTimeBox() const { return m_useModi; }
    QCheckBox *arrivalBox() const { return m_useArrival; }
    QDateTimeEdit *modiPicker(int i) const { return m_modi[i]; }

    QueryCondition condition() const;
    void reload();
    void remove();

private:
    void openEditor(const QString &no);
    ConditionBox *m_group;
    QCheckBox *m_useModi;
    QCheckBox *m_useArrival;
    QDateTimeEdit *m_modi[2];
    QDateTimeEdit *m_arrival[2];
    DataGrid *m_grid;
};
