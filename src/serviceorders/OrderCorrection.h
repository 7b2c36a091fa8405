#pragma once
#include "core/data/Money.h"
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QString>
#include <QVariant>
#include <optional>

// The correction of a service order as entered: one compensating Center_Orders row carries the
// difference between the typed values and the totals of the order's group. No row is changed.
namespace OrderCorrection {

// a typed number: the whole trimmed text, an optional minus, digits and at most one point
std::optional<Money> number(const QString &text);

// The order and its group as read when the dialog opens.
struct Group {
    Recordset order;      // the picked row
    QVariant quantity;    // Sum(ItemNum) of the group, null when none
    QVariant amount;      // Sum(ItemMoney), null when the group has no amounts
};

// Reads the order by id and its group's totals; a refusal when there is no such order or a
// cashier holds it. Throws DbError.
Checked<Group> load(qint64 id);

// what the operator typed, checked in order; the amount only while its box is enabled
struct Input {
    QString quantity;
    QString amount;
    bool amountEnabled = true;
};
Check checkInput(const Input &in, const Group &shown);

// Inside one transaction: the order read again (not held), the group's totals as shown, no
// checkout of its hand tag in progress, then the compensating row. A refusal writes nothing;
// a failing statement throws DbError and writes nothing.
Check store(qint64 id, const Input &in, const Group &shown);

// a text shown for a total (empty for null)
QString totalText(const QVariant &total);

}
