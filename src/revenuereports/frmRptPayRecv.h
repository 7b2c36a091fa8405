/*
 * Declares the dialog for the cashiers' settlement. Its private methods pass their results through
 * members: loadCashiers() leaves the codes that start() reads, and start() leaves the time and the
 * report engine that printCrossTab() uses.
 */
#pragma once
#include "core/report/ReportEngine.h"
#include "core/ui/FormWindow.h"

#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class Progress;

// 收银结算报表统计: a period and cashiers; the settlement run, printed as the settlement report or as
// the cross-tab with a money column per cashier.
class frmRptPayRecv : public FormWindow {
    Q_OBJECT
public:
    explicit frmRptPayRecv(QWidget *parent = nullptr);
    // Needs the complete Progress type to delete the bar, so its body is in the .cpp.
    ~frmRptPayRecv() override;

    QDateTimeEdit *startPicker() const { return m_start; }
    QDateTimeEdit *endPicker() const { return m_end; }
    QListWidget *cashierList() const { return m_list; }
    QCheckBox *allCashiersBox() const { return m_all; }
    QRadioButton *sumOption() const { return m_sum; }
    QRadioButton *detailOption() const { return m_detail; }
    QCheckBox *crossTabBox() const { return m_crossTab; }
    QCheckBox *byCardTypeBox() const { return m_byCardType; }
    QPushButton *startButton() const { return m_startButton; }
    Progress *progress() const { return m_progress.get(); }
    const ReportEngine &report() const { return m_report; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void loadCashiers();
    void allClicked();
    void enableList();
    void start();
    void printCrossTab();

    QDateTimeEdit *m_start, *m_end;
    QListWidget *m_list;
    // The cashiers' codes in the order of the list's rows; the items themselves show code and name
    // as one text.
    QStringList m_codes;
    QCheckBox *m_all, *m_crossTab, *m_byCardType;
    QRadioButton *m_sum, *m_detail;
    QPushButton *m_startButton;
    std::unique_ptr<Progress> m_progress;
    ReportEngine m_report;
    // Server time taken at the beginning of the last run, empty before the first.
    QString m_statisticsTime;
};
