#pragma once
#include "TimeBands.h"

#include "core/data/Staging.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

class ProgressReport;

// The run of the time-band business chart: the order lines of a period summed per band for one
// target, staged in RptAllSum (ItemName the band's label, M1 its value, Tno from 0).
namespace TimeBandChart {

enum class Category { All, WalkIn, Group };
enum class Target { Clocks, Turnover, HeadCount };

struct Params {
    QDateTime start, end;
    QString department;               // empty: every department
    Category category = Category::All;
    TimeBands::Unit unit = TimeBands::Unit::Day;
    Target target = Target::Turnover;
    bool checkoutTime = true;         // Orders.RecvTime, else Orders.WorkStartTime
    bool limitToWindow = false;       // day and month units: only this time of day
    QTime windowFrom, windowTo;
    QStringList points;               // hour unit: the half-hour points and their ticks
    QList<bool> ticked;
};

// the refusal of the choices (start, end, unit, ticks), or nothing
std::optional<QString> check(const Params &p);
// the order lines under the base condition with start <= time < end (throws DbError)
qint64 countLines(const Params &p);

// the value of every band, in band order, read by one grouped statement (one per band where hour
// bands share a time of day); 0 for a band without lines (throws DbError)
QList<double> StageBandClocks(const Params &p, ProgressReport *progress = nullptr);
QList<double> StageBandTurnover(const Params &p, ProgressReport *progress = nullptr);
QList<double> StageBandHeadCount(const Params &p, ProgressReport *progress = nullptr);

// clears the operator's RptAllSum rows and stages one row per band, in one transaction (throws
// DbError, nothing changed then); answers the rows staged
int stage(const Params &p, ProgressReport *progress = nullptr);
// the sum of M1 over the operator's staged rows, empty when there is none (throws DbError)
QString stagedTotal();

// the report's texts
QString termText(const Params &p);
QString itemText(const Params &p, const QString &total);

}
