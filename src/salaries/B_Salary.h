#pragma once
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"
#include "salaries/SalaryCalc.h"

#include <QHash>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One monthly salary sheet (FormParam "Edit" or "View", the sheet in FindFilter, FindFormula,
// SelItemIndex and FindSortField): its named items as columns and as pages of 12 boxes, typed
// values saved with the row's formulas, the whole sheet recalculated, rows deleted, narrowed and
// printed.
class B_Salary : public FunctionWindow {
    Q_OBJECT
public:
    explicit B_Salary(QWidget *parent = nullptr);

    static constexpr int kBoxes = 12;

    DataGrid *grid() const { return m_grid; }
    QComboBox *departmentBox() const { return m_departments; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *itemBox(int i) const { return m_boxes[i]; }
    QLabel *itemLabel(int i) const { return m_labels[i]; }
    QGroupBox *frame() const { return m_frame; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *pageBox() const { return m_page; }
    QProgressBar *progressBar() const { return m_progress->bar(); }
    const SalaryCalc::Sheet &sheet() const { return m_sheet; }

    void page(const QString &key);   // "Previous", "Next"
    void chooseDepartment();
    void findCode();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void SetupSalaryColumns();
    void RefreshSalaryGrid();
    void ShowCurrentRow();
    void NoteCurrentRow();
    void reread(bool findRow);
    void saveRow();
    void recalculate();
    void deleteRow();
    void find();
    void print();
    void printedItems();
    bool runCalculation(const std::function<void()> &run);

    DataGrid *m_grid = nullptr;
    QComboBox *m_departments = nullptr;
    QLineEdit *m_code = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_boxes[kBoxes] = {};
    QLabel *m_labels[kBoxes] = {};
    QPushButton *m_save = nullptr;
    QLineEdit *m_page = nullptr;
    std::unique_ptr<Progress> m_progress;
    SalaryCalc::Sheet m_sheet;
    QList<bool> m_columnShown;
    QHash<QString, QPair<QString, int>> m_captions;   // Z_disp of S_Employee: field -> caption, width
    QList<QPair<QString, QString>> m_reportItems;     // name, code
    bool m_reportItemsRead = false;
    bool m_findFilter = false;   // the query-condition dialog's filter is in force
    bool m_showing = false;
    int m_itemId = 0;
    int m_valGrid = 0;
    QString m_sortField;
    QString m_sortOrder;
};
