#pragma once
#include "core/data/QueryConditions.h"

#include <QList>
#include <QString>
#include <QVariantList>

class ProgressReport;

// The checkout report: settled checkouts (Bills) by period and conditions, their payment totals, and
// the rows its print stages in RptAllSum.
namespace CheckoutList {

struct Filter {
    QString start, end;          // "yyyy-MM-dd hh:mm:ss"
    QString recvUser;            // the chosen operator's code or the typed text
    QString billCode, remark;
    QString contractId;          // a chosen entry's code; empty: none
    QString payCode, cardNo, cardType;
};

// the bound condition of the list, the totals and the payment totals
QueryCondition condition(const Filter &f);
// "name(currency)" count "笔: " sum "；" per method and currency, in code order
QString paymentTotals(const QueryCondition &c);

// the print's limit of rows
constexpr int MaxPrintRows = 20000;
// One staged row per given row (values in the order of stagedColumns()), the operator's earlier rows
// replaced in one transaction; a failure keeps the earlier rows. Throws DbError.
QStringList stagedColumns();
int stageRows(const QList<QVariantList> &rows, ProgressReport *progress);

}
