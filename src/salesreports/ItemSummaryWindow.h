#pragma once
#include "core/data/Staging.h"
#include "core/ui/FunctionWindow.h"

#include <memory>

class ConditionBox;
class Progress;
class QDateTimeEdit;
class QPushButton;
class ReportEngine;

// What the item summary windows share: the period pickers of the business day, the cashier box,
// "重新统计" and "打印报表", a progress bar, the grid, and the print of the window's last run only.
class ItemSummaryWindow : public FunctionWindow {
    Q_OBJECT
public:
    ItemSummaryWindow(const QString &caption, const QString &startLabel, const QString &endLabel,
                      QWidget *parent = nullptr);
    ~ItemSummaryWindow() override;

    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *cashierBox() const { return m_cashier; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *printButton(int i = 0) const { return m_prints.at(i).button; }
    DataGrid *grid() const { return m_grid; }
    QString lastTitle() const { return m_title; }

    virtual void runStatistics() = 0;
    // prints the window's last run with the i-th print button's template
    void printReport(int i = 0);

protected:
    // the cashier box after the pickers and other boxes of the query panel
    void addCashierBox(ConditionBox *box);
    // the buttons (the run, then one per template), bar and grid after the query boxes
    struct Print {
        QString caption, templateName;
        QPushButton *button = nullptr;
    };
    void finishLayout(const QList<Print> &prints);
    void setPrintsEnabled(bool on);
    QString pickerText(int i) const;
    Progress *progress() const { return m_progress.get(); }
    // a run's rows are this window's from now on, printed under the title
    void setLastRun(const Staging::RunMark &mark, const QString &title);
    virtual QString titleFormula() const = 0;   // "StrTitle", "SumTitle" or "SumTxt"

    ConditionBox *m_cashier = nullptr;

private:
    QDateTimeEdit *m_picker[2];
    QPushButton *m_run = nullptr;
    QList<Print> m_prints;
    std::unique_ptr<Progress> m_progress;
    DataGrid *m_grid = nullptr;
    Staging::RunMark m_mark;
    QString m_title;
};
