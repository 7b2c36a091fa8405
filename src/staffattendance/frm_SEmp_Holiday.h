#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class GroupingTree;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;

// The staff's attendance register: the query, a tree of groups, the group's records, the entry panel
// that shows the current record or takes a new one, the return, the void and the days summary.
class frm_SEmp_Holiday : public FunctionWindow {
    Q_OBJECT
public:
    explicit frm_SEmp_Holiday(QWidget *parent = nullptr);

    void runQuery();
    void SetHolidayBrowseState(bool browse);
    bool isBrowsing() const { return m_browsing; }

    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    QComboBox *staffBox() const { return m_staff; }
    QComboBox *kindBox() const { return m_kind; }
    QDateTimeEdit *entryTime(int i) const { return m_times[i]; }
    QLineEdit *daysBox() const { return m_days; }
    QLineEdit *remarkBox() const { return m_remark; }
    QWidget *entryPanel() const { return m_entry; }
    QCheckBox *periodBox() const { return m_byPeriod; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *codeBox() const { return m_code; }
    QComboBox *kindFilter() const { return m_kindFilter; }
    QRadioButton *notReturnedOption() const { return m_notReturned; }
    QRadioButton *grouping(int i) const { return m_groupings[i]; }
    QPushButton *queryButton() const { return m_query; }
    QString groupValue() const { return m_groupValue; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void BuildHolidayTree();
    void SelectHolidayGroup(QTreeWidgetItem *node);
    void LoadHolidayGroup();
    void ShowHolidayRow();
    void ClearHolidayPanel();
    QString EnteredHolidayStaffCode() const;
    void VoidHolidayRecord();
    void returnRecord();
    void startEntry();
    void confirm();
    void undo();
    void summaryPrint();
    void setGrouping(int mode);

    QWidget *m_entry;
    QComboBox *m_staff;
    QComboBox *m_kind;
    QDateTimeEdit *m_times[2];
    QLineEdit *m_days;
    QLineEdit *m_remark;
    QCheckBox *m_byPeriod;
    QDateTimeEdit *m_period[2];
    QLineEdit *m_code;
    QComboBox *m_kindFilter;
    QRadioButton *m_all;
    QRadioButton *m_notReturned;
    QPushButton *m_query;
    QRadioButton *m_groupings[4];
    GroupingTree *m_tree;
    DataGrid *m_grid;
    QList<QAction *> m_browseTools;
    QList<QAction *> m_entryTools;
    QueryCondition m_condition;
    int m_mode = 0;
    QString m_groupValue;
    bool m_browsing = true;
};
