#pragma once
#include "core/ui/FormWindow.h"

// The about box: the small background picture, two rules and "关闭".
class frmAbout : public FormWindow {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
};
