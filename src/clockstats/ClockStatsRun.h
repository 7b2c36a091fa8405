#pragma once
#include "core/data/Money.h"
#include "core/report/ReportFormula.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QWidget;

// What the last statistics run leaves for the window, its prints and the drill-down.
struct ClockStatsState {
    static constexpr int kColumns = 162;
    std::array<QString, kColumns> captions;     // empty where the template has no column
    std::array<bool, kColumns> printed{};
    std::array<bool, kColumns> isFormula{};
    std::array<bool, kColumns> counts{};        // an item column that counts clocks (not amounts)
    std::array<SqlPiece, kColumns> conditions;  // drill-down condition of an item column
    std::array<QString, kColumns> formulas;     // a formula column's formula
    int timeBasis = 0;                          // 0 opening time (Center_Orders), 1 checkout time (Orders)
    QString summaryText;
    QString title;                              // the template name
    bool dayMode = false;
    QStringList jobCodes;                       // the job kinds behind the window's job box
    // by formula column, the technicians whose figure met a zero divisor (taken as 0), gathered over
    // the runs until the window clears them
    QMap<int, QStringList> zeroDivisors;
    void clearColumns();
    // one line per formula column of zeroDivisors: "“平均”（M5）：3 名技师的除数为零，已按 0 计算（…）"
    QStringList zeroDivisorNotes() const;
};

// The window's choices for a run.
struct ClockStatsParams {
    QString templateName;
    int basis = 0;              // 0 by opening time, 1 by checkout time
    QString empCode;            // empty: every technician
    int inService = 0;          // 0 all, 1 in service, 2 left, 3 codes without a technician record
    QString jobCode;            // empty: every job kind
    QString department;         // empty: every department
    QString sex;                // empty: both; "男" men, anything else women
    // the window's whole period and the filter boxes' texts, for the summary text
    QDateTime periodStart, periodEnd;
    QString inServiceText, jobText, departmentText, sexText;
    // messages
    QWidget *parent = nullptr;
    QString title;
    // the status text of panel 2 and the progress bar; the window lets its pending events through
    std::function<void(const QString &status, int value, int maximum)> progress;
};

// One run over the period [start, end] ("yyyy-MM-dd HH:mm:ss", both included): every item column of the
// template counted per technician into the operator's RptAllSum rows (added to rows found), the state
// filled. True when every column was computed; false after a message.
bool RunClockStats(const ClockStatsParams &params, const QString &start, const QString &end, const QString &stamp,
                   ClockStatsState &state);

// The same run counting from the database's sums of each bill group (technician, bill, clock kind and
// hand tag, whatever the template's settings); a starred window starts at the clocks before the
// column's items in the bill. Formula columns read the placeholder sums as 0. No window calls it.
bool RunClockStatsGrouped(const ClockStatsParams &params, const QString &start, const QString &end, const QString &stamp,
                          ClockStatsState &state);

// The formula columns of the state, in the text order of their numbers, over the operator's rows for
// the period (the run's second phase; the day-by-day run calls it once more over the whole period).
// On an error: the message, the operator's rows deleted, false.
bool RunClockStatsFormulas(const ClockStatsParams &params, const QString &start, const QString &end,
                           ClockStatsState &state);

// The money columns a new staging row writes as 0 itself: the shared database gives M0 to M40 no
// default ("M0", ..., "M40")
QStringList NoDefaultMoneyColumns();

// The formula's trial over no row (RptAllSum.ID=0), rendered as the run renders it, the amount fields
// as 0: the database compiles it and changes nothing. Throws DbError, or StatDefinitionError for a
// formula outside the language (nothing sent then).
void TrialFormula(const QString &formula);
