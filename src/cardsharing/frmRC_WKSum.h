#pragma once
#include "WorkstationStatement.h"

#include "core/ui/FormWindow.h"

#include <memory>

class ConditionBox;
class Progress;
class QDateTimeEdit;
class QPushButton;

// 工作站对帐单统计表: stages the statement between this site and the others over a period and prints
// it as a summary or a detail list. No grid: the statement is seen only in print.
class frmRC_WKSum : public FormWindow {
    Q_OBJECT
public:
    explicit frmRC_WKSum(QWidget *parent = nullptr);
    ~frmRC_WKSum() override;

    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    ConditionBox *operationBox() const { return m_operation; }
    ConditionBox *siteBox() const { return m_site; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *summaryButton() const { return m_summary; }
    QPushButton *detailButton() const { return m_detail; }
    Progress *progress() const { return m_progress.get(); }
    QString lastTitle() const { return m_title; }

private:
    void runStatement();
    void print(const QString &templateName);
    void setReportsEnabled(bool on);

    QDateTimeEdit *m_period[2];
    ConditionBox *m_operation;
    ConditionBox *m_site;
    QPushButton *m_run, *m_summary, *m_detail;
    std::unique_ptr<Progress> m_progress;
    int m_ownId = 0;
    QList<WorkstationStatement::Site> m_sites;
    Staging::RunMark m_mark;
    QString m_title;
};
