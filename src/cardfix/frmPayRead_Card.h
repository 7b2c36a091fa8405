#pragma once
#include "core/ui/FunctionWindow.h"

// The card-read requests of the last three minutes that no reader answered; the operator answers
// one with a card's number, and the window closes.
class frmPayRead_Card : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmPayRead_Card(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    void answer();
    DataGrid *m_grid = nullptr;
};
