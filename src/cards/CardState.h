#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

class Dialect;

// The state of a card row: lost before unissued before issued; expiry apart from the state.
namespace CardState {

enum Status { Unissued, Issued, Lost };

Status status(const QVariant &replDay, const QVariant &lostDate);
// the status filter's word for a state: "未发行", "已发行", "已挂失"
QString statusText(Status s);

// the date part of a stored date (a date, a datetime or a "yyyy-mm-dd..." text); invalid for none
QDate dateOf(const QVariant &v);

// expired: no end day, or its date part on or before `today` (a datetime's time does not count)
bool isExpired(const QVariant &endDay, const QDate &today);
// the same test in SQL against a bound "yyyy-mm-dd" text (one "?")
QString expiredSql(const Dialect &d, const QString &endDayColumn = QStringLiteral("EndDay"));

// the condition of a status filter entry ("未发行", "已发行", "未挂失", "已挂失") and its twin for
// a report selection formula; both empty for any other entry
QString statusCondition(const QString &entry);
QString statusFormula(const QString &entry);

}
