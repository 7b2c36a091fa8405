#pragma once
#include "core/data/Money.h"
#include "core/data/Refusal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// The hand correction of one card's type, money, gift money, points and validity, booked with one
// "后台更改" ledger row in the same transaction.
namespace CardCorrection {

inline const QString BillCode = QStringLiteral("后台更改");

// the card's values as loaded or as entered
struct Values {
    QString typeCode;
    Money money, gift, points;
    QDate startDay, endDay;     // a null date: none
};

// the entered texts checked in order (type name, money, gift money, points)
Check checkTexts(const QString &typeText, const QString &money, const QString &gift, const QString &points);
// the amount a number text holds, rounded to 4 decimals as the money columns keep it; empty for a text
// that is no number or beyond the money columns and the program's amounts
std::optional<Money> textValue(const QString &text);
// an amount box's text against the money column's range: the refusal naming the box
std::optional<Refusal> amountCheck(const QString &field, const QString &text);

// the card row's values now; false when there is no such row
bool read(const QString &cardNo, Values &out);

enum class Outcome { Saved, Unchanged, Vanished, Stale };
struct Result {
    Outcome outcome = Outcome::Unchanged;
    QString changeText;     // "更改金额、有效期"
};

// Writes the values the operator changed (entered differs from loaded) over the card's row and books
// the ledger row, in one transaction; the other columns keep what the stations wrote meanwhile.
// Nothing is written when the row vanished, or when a value to be written is no longer the loaded
// one (Stale). Throws DbError (rolled back).
Result save(const QString &cardNo, const Values &loaded, const Values &entered, const QString &operatorCode,
            const QString &now);

}
