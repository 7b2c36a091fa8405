#pragma once
#include <QString>
#include <QVariantList>

class ProgressReport;

// The front desk's bookings (Pkf) and the technicians and rooms they were fulfilled with
// (Pkf_SucceedList): the three lists and the summaries of fulfilled bookings.
namespace BookingQuery {

enum Kind { Customers = 0, Technicians = 1, Rooms = 2 };

// an operator box: the code compared and the text the title shows; empty code: no condition
struct Operator {
    QString code, text;
};

struct Filter {
    Kind kind = Customers;
    QString start, end;   // "yyyy-MM-dd hh:mm:ss", inclusive
    QString status;       // empty: any
    Operator reception, booking, user;
    QString tech, room;   // empty: any
};

struct List {
    QString sql;
    QVariantList params;
    QString formula;       // the report's selection formula
    QString title;         // the report's SumTitle
    QString templateFile;  // file name in the report folder
    QString captionTail;   // after "start 至 end" in the grid caption
};

List build(const Filter &f);

enum Grouping { ByReception = 0, ByBooker = 1, ByOperator = 2, ByTechnician = 3, ByRoom = 4 };

QString summaryTemplate(Grouping g);

// Replaces the operator's RptAllSum rows by the summary of the bookings fulfilled in the period, in
// one transaction; answers the rows staged. Without any summary row nothing is changed and 0 is the
// answer. Throws DbError (nothing is changed then).
int BuildBookingSummary(Grouping g, const QString &start, const QString &end, ProgressReport *progress);

}
