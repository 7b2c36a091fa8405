#pragma once
#include "core/data/Literals.h"
#include "core/data/Refusal.h"

#include <QString>

// The rule of a room-type package: an item rule (",05,/12/") or an amount range
// (">=100 and < 500", each bound the shortest text of the number read from its box).
namespace RoomPackRule {
// a text holding both "<" and ">=" is an amount range
bool isAmountForm(const QString &rule);
// the boxes a refusal of amount() puts the cursor in
inline const QString LowerBox = u"lower"_s;
inline const QString UpperBox = u"upper"_s;
// reads the leading number of each box (0 when it has none) and checks: both above 0, the lower
// below the upper; the value is the text to store
Checked<QString> amount(const QString &lowerBox, const QString &upperBox);
// the boxes of a stored range: from the third character up to the first "and", and after the first "<"
void boxes(const QString &rule, QString &lowerBox, QString &upperBox);
}
