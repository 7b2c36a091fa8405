#pragma once
#include "clockstats/ClockStatsRun.h"
#include "core/data/Staging.h"
#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;

// The technicians' clock-count statistics: a template, a period and filters; one row per technician
// with a column per template item and the column totals.
class frmEmp_SumZS : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmp_SumZS(QWidget *parent = nullptr);

    void runStatistics();
    void LoadTemplateList();
    void ShowClockStatsRows();
    void SetupClockStatsColumns();
    const ClockStatsState &state() const { return m_state; }

    // controls, for tests
    QComboBox *templateBox() const { return m_template; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QComboBox *basisBox() const { return m_basis; }
    QLineEdit *codeBox() const { return m_code; }
    QComboBox *inServiceBox() const { return m_inService; }
    QComboBox *jobBox() const { return m_job; }
    QComboBox *departmentBox() const { return m_department; }
    QComboBox *sexBox() const { return m_sex; }
    QCheckBox *dayBox() const { return m_day; }
    QCheckBox *zeroBox() const { return m_zero; }
    DataGrid *grid() const { return m_grid; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *statusText() const { return m_status; }
    // the engine's calls of the last run: start and end of each
    QStringList engineCalls() const { return m_calls; }

    // the steps after the engine's calls (timed by the benchmark)
    void dayTotals(const QString &stamp);
    void addTechniciansWithoutClocks(const QString &stamp);

    // the output of the last run
    void printResult();
    void printMerged();
    void printGrid();
    void exportResult();
    void openOrdersBehindCell();
    // whether the operator's rows are still those of the last run, which completed; else a message
    bool rowsAreLastRun();

private:
    void editTemplates();
    bool dayLoop(const ClockStatsParams &p, const QDateTime &start, const QDateTime &end, const QString &stamp);
    ClockStatsParams params();
    bool callEngine(const ClockStatsParams &p, const QDateTime &s, const QDateTime &e, const QString &stamp);
    void setBusy(bool busy);

    // the staged rows of an owner key (the operator, or "Day" and the operator)
    static Staging staged(const QString &key);
    void widenDrillDown(const QDateTime &start, const QDateTime &end);

    ClockStatsState m_state;
    QString m_stamp;
    bool m_stopped = false;   // the last run stopped: it left no result
    Staging::RunMark m_mark, m_dayMark;
    QComboBox *m_template;
    QDateTimeEdit *m_picker[2];
    QComboBox *m_basis;
    QLineEdit *m_code;
    QComboBox *m_inService;
    QComboBox *m_job;
    QComboBox *m_department;
    QComboBox *m_sex;
    QCheckBox *m_day;
    QCheckBox *m_zero;
    QProgressBar *m_bar;
    QLabel *m_status;
    DataGrid *m_grid;
    QStringList m_calls;
};
