#pragma once
#include "core/ui/FormWindow.h"

// The technician editor: one technician's whole record, a new instance per use.
class frmEmp_Edit : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmp_Edit(QWidget *parent = nullptr);
};
