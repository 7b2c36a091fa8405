#pragma once
#include "core/data/CatalogueCodes.h"
#include "core/data/Staging.h"

#include <QStringList>
#include <optional>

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

// The choice lists of the codes the lines hold (room types by the rooms, departments, items): the
// catalogue's and those the lines hold that the catalogue no longer has (CatalogueCodes::offered), a
// department whose items are all gone as the lines are booked to it. None for the kinds only the
// catalogue knows, whose choice list (code and text) choiceSql reads: item types, hand tag types.
std::optional<CatalogueCodes::Offer> choiceOffer(Filter f);
QString choiceSql(Filter f);
// the grid's rows of the run
QString gridSql();

}
