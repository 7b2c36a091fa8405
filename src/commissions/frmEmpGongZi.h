#pragma once
#include "core/ui/FunctionWindow.h"

// The commission sheets: add, rename, change the kind, delete an empty sheet, open one sheet.
class frmEmpGongZi : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }

private:
    void load(const QVariant &currentId = QVariant());
    bool onSheet() const;
    void addSheet();
    void renameSheet();
    void deleteSheet();
    void openSheet();
    void beforeKindChange(GridCellUpdate &e);
    void writeAtOnce(bool fromCellCommit);

    DataGrid *m_grid = nullptr;
};
