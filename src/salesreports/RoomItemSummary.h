#pragma once
#include "core/data/Staging.h"

#include <QStringList>

class ProgressReport;

// The item summary by room type, item type and item, by checkout time (Orders) or by order-opening
// time (Center_Orders at list price), narrowed by five code lists: the kinds combine with And, the
// codes of one kind with Or. A run replaces the operator's RptAllSum rows in one transaction.
namespace RoomItemSummary {

enum Filter { RoomTypes, Departments, ItemTypes, Items, HandTypes, FilterCount };

struct Params {
    QString start, end;          // "yyyy-mm-dd hh:mm:ss", both included
    bool byOpeningTime = false;
    QStringList filters[FilterCount];
};

struct Result {
    int rows = 0;
    Staging::RunMark mark;
};

Result run(const Params &p, ProgressReport *progress = nullptr);

// each filter's choice list: code and text
QString choiceSql(Filter f);
// the grid's rows of the run
QString gridSql();

}
