#pragma once
#include "core/data/QueryConditions.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

class Dialect;

// The card list's filter turned into a bound SQL condition and its report selection formula twin,
// the list and totals statements, and the totals line.
namespace CardListQuery {

struct Filter {
    QString typeCode;       // empty: every type
    QString cardNo;         // exact
    QString name;           // part of the holder's name
    QString tele;           // part of the telephone number
    QString firstDay;       // issue days as typed ("" for none)
    QString lastDay;
    bool birthday = false;  // the birthday range applies
    QDate birthFrom, birthTo;   // only month and day count
    QString status;         // the status entry ("(全部)" or empty: none)
};

struct Query {
    QString where;          // " where CardNo<>''" and the filters, one "?" per value
    QVariantList params;
    QString formula;        // the selection formula of the same cards
};

// the issue-day box (0 first, 1 last) whose text is no date, if any
std::optional<int> badIssueDay(const Filter &f);
// the condition and formula; issue days must have passed badIssueDay
Query build(const Filter &f, const Dialect &d);

QString listSql(const Dialect &d, const QString &where);
// totals statement: the first "?" is today's date as "yyyy-mm-dd", then the condition's values
QString totalsSql(const Dialect &d, const QString &where);

// the totals line from the totals row (seven values, in the statement's order); a total past what
// money holds says it cannot be shown and is told, the cards that hold such figures named
QString totalsText(const QVariantList &row);

// a number as plain text, no trailing zeros ("" for null)
QString plainNumber(const QVariant &v);
// an amount in two decimals ("137990.00"); a null as nothing, or as 0.00; one past what money holds
// says it cannot be shown, and `what` it is ("余额合计") is told (MoneyRange::shown)
QString moneyText(const QVariant &v, bool zeroWhenNull = false, const QString &what = QString());

}
