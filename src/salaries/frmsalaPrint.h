#pragma once
#include "core/ui/FormWindow.h"

class QRadioButton;

// What the salary sheet window prints: the sheet or pay stubs, on A4 or continuous paper;
// PrintChoice answers the template's file name, empty when cancelled.
class frmsalaPrint : public FormWindow {
    Q_OBJECT
public:
    explicit frmsalaPrint(QWidget *parent = nullptr);

    QRadioButton *stubs() const { return m_stubs; }
    QRadioButton *continuous() const { return m_continuous; }

private:
    QRadioButton *m_stubs = nullptr;
    QRadioButton *m_continuous = nullptr;
};
