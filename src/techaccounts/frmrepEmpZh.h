#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

#include <QDate>
#include <optional>

class PickListPanel;
class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The technicians' accounts: debit and credit entries per technician with the balance, entered by
// hand for one or several technicians, imported from the commission summary, printed.
class frmrepEmpZh : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmrepEmpZh(QWidget *parent = nullptr);

    enum Box { TechBox, TextBox, DebitBox, CreditBox, BalanceBox, AppNameBox, UserBox, TimeBox, BoxCount };
    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QCheckBox *periodBox() const { return m_period; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }   // start, end, 记帐日期, 经手日期
    QComboBox *kindBox() const { return m_kind; }
    QComboBox *entryKindBox() const { return m_entryKind; }
    QLineEdit *techFilter() const { return m_techFilter; }
    QLineEdit *box(Box b) const { return m_box[b]; }
    QGroupBox *entryPanel() const { return m_panel; }
    PickListPanel *pickPanel() const { return m_pick; }
    QPushButton *pickButton() const { return m_pickButton; }
    bool appDateShown() const { return !m_appBlank; }
    QString editMode() const { return m_editMode; }
    void query();
    void selectTechnician(QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void BuildTechnicianTree(const QueryCondition &c);
    void LoadTechnicianEntries();
    void ShowCurrentEntry();
    void ClearEntryPanel();
    void ShowAccountBalance();
    void SetBrowseMode(bool browse);
    void setAppDateBlank(bool blank);
    std::optional<std::pair<QDate, QDate>> chosenPeriod() const;
    QString chosenKind() const;
    void add();
    void edit();
    void undo();
    void save();
    void remove();
    void import();
    void print(int kind);

    QCheckBox *m_period;
    QDateTimeEdit *m_picker[4];
    QComboBox *m_kind, *m_entryKind;
    QLineEdit *m_techFilter;
    QPushButton *m_query, *m_pickButton;
    QTreeWidget *m_tree;
    DataGrid *m_grid;
    QGroupBox *m_panel;
    QLineEdit *m_box[BoxCount];
    PickListPanel *m_pick;
    QList<QAction *> m_browseTools, m_editTools;
    bool m_appBlank = true;
    QString m_techText, m_empCode, m_empName, m_editMode, m_techBeforeAdd, m_picked;
    qint64 m_editId = 0;
};
