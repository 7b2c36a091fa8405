#pragma once
#include "core/ui/FunctionWindow.h"
#include "core/data/QueryConditions.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The technicians' leave register: filters, a tree by technician or reason, the list, the return
// from leave and the void (each followed by the lock check), the summary print and the export.
class frmHoliday : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmHoliday(QWidget *parent = nullptr);

    // the lock check of one technician (the entry dialog calls it for each record it inserts)
    void CheckEmpHolidayStatus(const QString &code);
    void loadList();

    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QCheckBox *entryBox() const { return m_byEntry; }
    QCheckBox *periodBox() const { return m_byPeriod; }
    QDateTimeEdit *entryPicker(int i) const { return m_entry[i]; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *codeBox() const { return m_code; }
    QComboBox *reasonBox() const { return m_reason; }
    QComboBox *approverBox() const { return m_approver; }
    QComboBox *statusBox() const { return m_status; }
    QRadioButton *byTechnician() const { return m_modes[0]; }
    QRadioButton *byReason() const { return m_modes[1]; }
    QToolBar *recordBar() const { return m_recordBar; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QAction *addRecordTool(const QString &key, const QString &caption, const QString &tip);
    void setTreeMode(int mode);
    void buildTree();
    void treeClick(QTreeWidgetItem *item);
    void voidRecord();
    void returnRecord();
    void summaryPrint();
    void printTable();

    DataGrid *m_grid;
    QTreeWidget *m_tree;
    QCheckBox *m_byEntry;
    QCheckBox *m_byPeriod;
    QDateTimeEdit *m_entry[2];
    QDateTimeEdit *m_period[2];
    QLineEdit *m_code;
    QComboBox *m_reason;
    QComboBox *m_approver;
    QComboBox *m_status;
    QRadioButton *m_modes[2];
    QToolBar *m_recordBar;
    int m_treeMode = 0;
    QueryCondition m_condition;
    bool m_firstShow = true;
};
