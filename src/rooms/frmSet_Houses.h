#pragma once
#include "core/ui/FunctionWindow.h"

// The room register: one row per room of Houses.
class frmSet_Houses : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Houses(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    // the column's default type "1" is one of the listed room types
    bool defaultTypeListed();
    static void fillMissingMnemonics(const QString &key);
    void openRoomTypes();
    void printPreview();
    DataGrid *m_grid;
};
