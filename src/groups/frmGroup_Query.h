#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class QDateTimeEdit;

// The group bookings due in a period with their commission figures: the hub that counts, pays,
// shows the checkout lines of and prints the leader commission of the current booking.
class frmGroup_Query : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_Query(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    ConditionBox *groupBox() const { return m_group; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }

    // the period's bounds as the list and the report compare them
    QString startBound() const;
    QString endBound() const;
    QueryCondition condition() const;
    void reload();
    void print();

private:
    void openDialog(const QString &className);
    ConditionBox *m_group;
    QDateTimeEdit *m_picker[2];
    DataGrid *m_grid;
};
