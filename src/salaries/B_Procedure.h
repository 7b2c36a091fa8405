#pragma once
#include "core/ui/FunctionWindow.h"

// The monthly salary sheets, one line per sheet, newest first: new sheets through B_Proc_New, a sheet
// opened in B_Salary to edit or view, a sheet deleted.
class B_Procedure : public FunctionWindow {
    Q_OBJECT
public:
    explicit B_Procedure(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }

private:
    void readList();
    void BindSheetGrid();
    void addSheet();
    void openSheet(const QString &mode);
    void deleteSheet();

    DataGrid *m_grid = nullptr;
    QString m_sortField;
    QString m_sortOrder;
};
