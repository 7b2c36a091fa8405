#pragma once
#include "core/ui/FunctionWindow.h"

class DataGrid;
class QComboBox;
class QLineEdit;

// The staff list "员工信息" in the mode its menu item hands in FormParam (read at load):
// "Edit" staff in service, entering and changing; "View" viewing; "Remove" leaving; "RemoveView"
// staff who left, deleting. Opens the record editor, the query-condition dialog and the print dialog.
class A_Employee : public FunctionWindow {
    Q_OBJECT
public:
    explicit A_Employee(QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    DataGrid *grid() const { return m_grid; }
    QComboBox *departmentBox() const { return m_dept; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *codeBox() const { return m_code; }

    // the steps taken each time the window becomes active (the answers of the dialogs applied)
    void activate();
    void departmentChosen();
    // the name (or code) search of the box's text
    void search(bool byName);
    void openEditor(const QString &key);
    void deleteLeaver();
    void find();
    void print();
    // the selection formula of the staff reports for the list's state
    QString printSelection() const;

protected:
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool leavers() const { return m_mode == QStringLiteral("RemoveView"); }
    QString listSql() const;
    void requery();
    // the row of `id`, else the first
    void toRowOrFirst(int id);
    DataGrid *m_grid;
    QComboBox *m_dept;
    QLineEdit *m_name;
    QLineEdit *m_code;
    QString m_mode;
    QString m_refusedFilter;     // a FindFilter the recordset refused, told once
    bool m_closeOnActivation = false;
    bool m_activating = false;
};
