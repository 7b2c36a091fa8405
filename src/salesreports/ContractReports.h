#pragma once
#include <QString>

class ProgressReport;

// The contract customers' reports: consumption per contract, per contract and payment method, bill
// by bill, and the same checkouts credited to each contract's sales person. Each kind stages the
// operator's RptAllSum rows in one transaction (a failure, DbError, keeps the previous rows).
namespace ContractReports {

enum Kind {
    Summary,          // per contract: bills with lines, order-line sums
    Payments,         // per contract and payment method
    Bills,            // every checkout
    SalerSummary,     // the three above credited to the contract's sales person (Group_Name)
    SalerPayments,
    SalerBills,
    SalerItems        // per sales person and item
};

struct Params {
    QString start, end;    // "yyyy-mm-dd hh:mm:ss", both included
    int contractId = 0;    // 0: every contract customer
};

struct Result {
    bool found = false;    // the main query had rows (else only the operator's rows were cleared)
    int staged = 0;
    QString stamp;         // ModiTime of the staged rows
};

Result run(Kind kind, const Params &p, ProgressReport *progress = nullptr);

// the template each kind prints
QString templateName(Kind kind);

}
