#pragma once
#include "core/data/QueryConditions.h"
#include "core/report/ReportFormula.h"

#include <QString>

// The conditions of the checkout line report: the lines of settled checkouts (Orders with the item
// name of Prices) by period or preset and the query panel's boxes.
namespace OrderLines {

// " FROM Orders LEFT JOIN Prices ON Prices.PriceID=Orders.PriceId": every line, with its item's row
// where the item is still in the catalogue
extern const QString FromJoin;
// the lines' item name after FromJoin, "… AS PriceName": the item's, or its code where it is gone
QString itemName();

struct Filter {
    QString start, end;   // the pickers, "yyyy-MM-dd hh:mm:ss"
    SqlPiece preset;      // the condition handed in by another window; empty: the period
    QString house, workSele, priceId, recvUser, depart;   // box codes or typed texts; empty: none
    QString billCode, handCode, empCode, cardNo;          // text boxes
    QString payCode;
};

struct Condition {
    QueryCondition where;   // the lines' condition, values bound
    QString formula;        // the report's selection formula, literals quoted
    SqlPiece printExtra;    // the card and payment parts, which the formula cannot say, for the report run
};

// the period or the preset, then the boxes in the report's order
Condition BuildOrderCondition(const Filter &f);
// a text as a formula literal: quoted, a quote inside doubled
QString formulaText(const QString &text);

}
