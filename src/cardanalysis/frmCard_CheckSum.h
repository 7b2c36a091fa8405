/*
 * Declares the window that collects a CardCheck::Filter, runs the check and prints from its staged
 * rows; the accessors hand out widgets made in the constructor.
 */
#pragma once
#include "CardCheck.h"

#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The card check: runs the period's check into the staging rows and prints its two reports.
class frmCard_CheckSum : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_CheckSum(QWidget *parent = nullptr);

    // 0 is the start, 1 the end.
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QListWidget *typeList() const { return m_types; }
    QListWidget *stationList() const { return m_stations; }
    QPushButton *runButton() const { return m_run; }
    // 0 is the detail report, 1 the summary.
    QPushButton *reportButton(int i) const { return m_report[i]; }
    QProgressBar *progressBar() const { return m_progress; }

private:
    void runCheck();
    void printReport(const QString &file);

    QDateTimeEdit *m_period[2];
    QListWidget *m_types;
    QListWidget *m_stations;
    QLabel *m_stationLabel;
    QPushButton *m_run;
    QPushButton *m_report[2];
    QProgressBar *m_progress;
    // heading from the last completed run, empty before it
    QString m_title;
};
