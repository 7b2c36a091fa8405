#pragma once
#include "core/data/QueryConditions.h"
#include "core/data/Staging.h"

#include <QHash>
#include <QPair>
#include <QString>

// The service requests of the rooms (Request_Service): the conditions of the request list and the
// summary per requester and item staged in B_CrossTmp.
namespace RequestStats {

enum State { All = 0, Confirmed = 1, NotConfirmed = 2 };

struct Filter {
    QString start, end;   // "yyyy-MM-dd hh:mm:ss", inclusive
    QString house;        // room code; empty: any
    QString requester;    // operator code; empty: any
    QString requesterText;   // the requester box's text, for the caption
    int state = All;
};

struct Condition {
    QueryCondition where;   // values bound
    QString formula;        // the detail report's selection formula
    QString caption;        // the parts after the period
};

Condition build(const Filter &f);

// the owner key of the summary rows: the number the login code begins with (001 -> 1, A01 -> 0)
double operatorKey(const QString &loginCode);
// the summary's rows of a key, told apart from the personnel reports' rows by Row_Kind
Staging staging(double key);
QString summaryFormula(double key);

struct Names {
    QHash<QString, QPair<QString, QVariant>> items;   // PriceID -> PriceName, PriceType
    QHash<QString, QString> users;                    // UserCode -> ChineseName
};

// replaces the key's rows by the requests with an item under the filter, one row per requester and
// item, in one transaction; throws DbError (nothing is changed then)
int BuildRequestSummary(const Filter &f, double key, const Names &names);

}
