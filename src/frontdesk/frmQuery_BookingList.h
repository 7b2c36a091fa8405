/*
 * Declares a query window that keeps its panel controls, its grid and the last booking list as
 * members. The accessors hand out the live controls, while filter() turns the panel into a
 * BookingQuery::Filter value without changing the window.
 */
#pragma once
#include "frontdesk/BookingQuery.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class OverlayPanel;
class Progress;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The front desk's bookings of a period: the customers' bookings or the technicians and rooms they
// were fulfilled with, their prints, and the summaries of fulfilled bookings per person.
class frmQuery_BookingList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_BookingList(QWidget *parent = nullptr);
    // Defined out of line because Progress is only forward declared here, and unique_ptr needs the
    // complete type where it is destroyed.
    ~frmQuery_BookingList() override;

    DataGrid *grid() const { return m_grid; }
    // The index is not checked: 0 to 2 here and in operatorBox, 0 or 1 for the pickers, 0 to 4 in
    // groupOption.
    QRadioButton *kindOption(int i) const { return m_kind[i]; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QDateTimeEdit *sumPicker(int i) const { return m_sumPicker[i]; }
    ConditionBox *roomBox() const { return m_room; }
    QLineEdit *techBox() const { return m_tech; }
    ConditionBox *statusBox() const { return m_status; }
    ConditionBox *operatorBox(int i) const { return m_ops[i]; }   // 接待人, 预约人, 操作人
    QPushButton *button(const QString &caption) const;
    OverlayPanel *summaryPanel() const { return m_panel; }
    QRadioButton *groupOption(int i) const { return m_group[i]; }
    // Returns a reference to the member, so it follows later changes and ends with the window;
    // copy it to keep a list.
    const BookingQuery::List &lastList() const { return m_last; }

    void Query();

private:
    BookingQuery::Filter filter() const;
    void chooseKind(int kind);
    void printList();
    void printSummary();

    QRadioButton *m_kind[3];
    QDateTimeEdit *m_picker[2], *m_sumPicker[2];
    ConditionBox *m_room, *m_status, *m_ops[3];
    QLineEdit *m_tech;
    DataGrid *m_grid;
    OverlayPanel *m_panel;
    QRadioButton *m_group[5];
    std::unique_ptr<Progress> m_progress;
    int m_kindIndex = 0;
    BookingQuery::List m_last;
};
