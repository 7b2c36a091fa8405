#pragma once
#include "ContractReports.h"
#include "core/ui/FormWindow.h"

#include <memory>

class ConditionBox;
class Progress;
class QDateTimeEdit;
class QRadioButton;

// The contract report windows: the contract box, the period, the report kinds, "开始统计" which
// stages the chosen kind and prints it, "退 出".
class ContractReportWindow : public FormWindow {
    Q_OBJECT
public:
    struct KindOption {
        QString caption;
        ContractReports::Kind kind;
    };
    ContractReportWindow(const QString &caption, const QList<KindOption> &kinds, QWidget *parent = nullptr);
    ~ContractReportWindow() override;

    ConditionBox *contractBox() const { return m_contract; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QRadioButton *kindOption(int i) const { return m_options.at(i); }
    QString reportTitle() const { return m_title; }
    void runReport();

private:
    QList<KindOption> m_kinds;
    ConditionBox *m_contract;
    QDateTimeEdit *m_picker[2];
    QList<QRadioButton *> m_options;
    std::unique_ptr<Progress> m_progress;
    QString m_title;
};
