#pragma once
#include "core/ui/FormWindow.h"

class QLineEdit;
class QPushButton;

// Sets an operator's own password in place of the initial one.
class frmOwnPwd : public FormWindow {
    Q_OBJECT
public:
    explicit frmOwnPwd(QWidget *parent = nullptr);

private:
    void onOk();
    QLineEdit *m_box[4] = {};
};
