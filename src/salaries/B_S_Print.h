#pragma once
#include "core/ui/FormWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// How a salary sheet is printed (PrintChoice not "0") or written out ("0", caption "输出", one list):
// PrintSelection answers the template's file name (empty when cancelled), PrintChoice "1" with
// account numbers, else "0".
class B_S_Print : public FormWindow {
    Q_OBJECT
public:
    explicit B_S_Print(QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QCheckBox *accounts() const { return m_accounts; }
    QRadioButton *allStaff() const { return m_all; }
    QRadioButton *byDepartment() const { return m_byDepartment; }
    QGroupBox *layoutFrame() const { return m_frame; }
    void confirm();
    void cancel();

private:
    QLabel *m_title = nullptr;
    QCheckBox *m_accounts = nullptr;
    QGroupBox *m_frame = nullptr;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_byDepartment = nullptr;
};
