#pragma once
#include "core/data/Money.h"
#include "core/data/QueryConditions.h"
#include "core/data/Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The technician account ledger (EmpMoney): entries as the panel gives them, the amount rule, the
// import of the commission summary's totals and the selection formulas of the prints.
namespace TechLedger {

// the entry panel's boxes, as focus names of refusals
inline constexpr const char *DebitBox = "借方金额";

struct Entry {
    QString code, name;
    QDate inTime;
    QString kind, text;
    Money debit, credit;
    QString appName;            // empty: no handler, and no handling date
    QDate appTime;
};

// a plain decimal amount (digits, one point, a leading minus); empty counts as 0, anything else none
std::optional<Money> amount(const QString &text);
// exactly one of the two amounts non-zero
std::optional<Refusal> checkAmounts(Money debit, Money credit);
// writes one entry under the operator with the time of writing (Throws DbError)
void insert(const Entry &e, const QString &userCode, const QDateTime &now);

// the period and item-kind part of a listing ("InTime>=? and InTime<?" from the start to the day after
// the end, "ItemKind=?"); empty parts are left out
QueryCondition listCondition(std::optional<std::pair<QDate, QDate>> period, const QString &kind);

// the operator's commission staging rows: the calculation time and the period text ("至" alone when
// SumDate is empty); nothing when there is none
struct ImportSource {
    QDateTime calculated;
    QString periodText;
};
std::optional<ImportSource> importSource(const QString &userCode);
// one "提成" debit per technician whose total is neither 0 nor null, in one transaction; answers the
// entries written (Throws DbError)
int importCommissions(const QString &userCode, const QString &periodText, const QDate &today, const QDateTime &now);

// the selection formula of the prints: the period, then the technician ("print") and the item kind
enum class Print { Current, All, Total };
QString selectionFormula(Print print, std::optional<std::pair<QDate, QDate>> period, const QString &techText,
                         const QString &kind);

}
