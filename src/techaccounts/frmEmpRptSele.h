#pragma once
#include "core/ui/FormWindow.h"

class QRadioButton;

// Asks for one of the three formats of the technician commission report; answers its index as a
// number in FormParam2 ("确认"), an empty text ("取消"), or leaves it as it was (the close box).
class frmEmpRptSele : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmpRptSele(QWidget *parent = nullptr);
    QRadioButton *option(int i) const { return m_option[i]; }

private:
    QRadioButton *m_option[3];
    short m_chosen = 0;
};
