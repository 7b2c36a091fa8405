#pragma once
#include "staffattendance/DeptCrossTab.h"

#include "core/report/ReportEngine.h"
#include "core/ui/FormWindow.h"
#include "core/ui/UpDownBox.h"

#include <QPair>
#include <functional>
#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Progress;

// the year and month boxes: up-down boxes as wide as a year and a month
using PeriodUpDown = UpDownBox;

// The personnel monthly (RepEmp, a range of months) and daily (RepEmpday, a range of days) report
// windows: the staff on the job, joined and left printed from S_Employee, and the change statistics
// and department cross-tab staged in B_CrossTmp.
class PersonnelReportWindow : public FormWindow {
    Q_OBJECT
public:
    enum PeriodKind { Months, Days };
    enum Option { OnTheJob, Joined, Left, ChangeStats, CrossTab };

    PersonnelReportWindow(PeriodKind kind, const QString &className, const QString &caption,
                          QWidget *parent = nullptr);
    ~PersonnelReportWindow() override;

    QRadioButton *option(int index) const { return m_options.at(index); }
    QComboBox *departmentBox() const { return m_department; }
    PeriodUpDown *yearBox(int index) const { return m_years[index]; }
    PeriodUpDown *monthBox(int index) const { return m_months[index]; }
    QDateTimeEdit *beginDate() const { return m_begin; }
    QDateTimeEdit *endDate() const { return m_end; }
    QCheckBox *itemBox(int index) const { return m_itemBoxes[index]; }
    QComboBox *itemCombo(int index) const { return m_itemCombos[index]; }
    QPushButton *printButton(int index) const { return m_printButtons[index]; }
    Progress *progress() const { return m_progress.get(); }
    const ReportEngine &report() const { return m_report; }
    int formulaSlots() const { return m_formulaSlots; }
    bool changeDirty() const { return m_changeDirty; }
    bool crossDirty() const { return m_crossDirty; }

    // the print buttons: 0 the report, 1 the chart layout
    void print(int index);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void load();
    void optionClicked(int index);
    void emptySlots();
    QString departmentChoice() const;   // empty for "(全部)"
    QString periodTitle() const;
    void printList(int index);
    void buildChangeStats();
    void buildCrossTab();
    DeptCrossTab::Choice crossChoice() const;
    QString stagedBy(const char *report) const;
    bool runReport();

    PeriodKind m_kind;
    QList<QRadioButton *> m_options;
    QComboBox *m_department;
    PeriodUpDown *m_years[2] = {nullptr, nullptr};
    PeriodUpDown *m_months[2] = {nullptr, nullptr};
    QDateTimeEdit *m_begin = nullptr, *m_end = nullptr;
    QCheckBox *m_itemBoxes[2];
    QComboBox *m_itemCombos[2];
    QPushButton *m_printButtons[2];
    std::unique_ptr<Progress> m_progress;
    ReportEngine m_report;
    QList<QPair<QString, QString>> m_crossFields;   // (Field, field_name) of Z_disp
    DeptCrossTab::Build m_cross;                    // the last cross-tab build
    int m_option = OnTheJob;
    int m_formulaSlots = 6;
    QString m_title;
    bool m_changeDirty = true;
    bool m_crossDirty = true;
    bool m_noDeptExit = false;
};
