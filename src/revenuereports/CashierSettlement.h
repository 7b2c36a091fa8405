#pragma once
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class ProgressReport;

// The cashier settlement: what the cashiers took in and paid out in a period, by payment method,
// staged as the operator's LoginUserRecv rows that the settlement window prints.
namespace CashierSettlement {

struct Cashier {
    QString code;
    bool ticked = false;
};

// what a run reads from the settlement window
struct Input {
    QString start, end;          // "yyyy-mm-dd hh:mm:ss"
    QList<Cashier> cashiers;     // the list's entries in list order
    bool allCashiers = false;    // 全部收银
    bool crossTab = false;       // 按收银员横向统计报表: totals in every run
    bool byCardType = false;     // 按贵宾卡类别分组统计发行/充值
};

// the run's label and the cashier codes its condition allows (none: every cashier)
struct Choice {
    QString label;
    QStringList codes;
};
Choice choiceOf(const Input &input, const QString &cashierCode);
// the cashiers a run of each cashier apart goes over: those ticked, and where every cashier is asked
// for, also those who took money in the period and are no longer operators (named by their code)
QStringList cashiersOf(const Input &input);

// the window's first period: the whole hour 12 hours before the server time to the end of the hour
// after it
QPair<QDateTime, QDateTime> defaultPeriod(const QDateTime &serverTime);

// Replaces every RptAllSum row of the operator with one row per settlement line (group, payment
// kind and code) and a money column M1..Mn per settlement label, in one transaction. Answers the
// labels in the database's order (none: nothing staged). Throws DbError (also when the labels
// outnumber the table's money columns).
QStringList stageCrossTab(const QString &statisticsTime);

}

// Appends one run's rows to the operator's LoginUserRecv rows, inside the caller's transaction; an
// empty cashier code runs the window's choice together. Answers whether a row of receipts or
// payments was written. Steps the progress to 1, 3, 4 and 5 of 5.
bool CalcCashierSettlement(const CashierSettlement::Input &input, const QString &cashierCode,
                           ProgressReport *progress = nullptr);
