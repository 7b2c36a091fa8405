#pragma once
#include <QString>

// The rule of a room-type package: an item rule (",05,/12/") or an amount range
// (">=100 and < 500", each bound the shortest text of the number read from its box).
namespace RoomPackRule {
// a text holding both "<" and ">=" is an amount range
bool isAmountForm(const QString &rule);
struct Amount {
    QString rule;      // the text to store, "" when refused
    QString error;     // the refusal
    int focusBox = -1; // 0 lower, 1 upper
};
// reads the leading number of each box (0 when it has none) and checks: both above 0, the lower
// below the upper
Amount amount(const QString &lowerBox, const QString &upperBox);
// the boxes of a stored range: from the third character up to the first "and", and after the first "<"
void boxes(const QString &rule, QString &lowerBox, QString &upperBox);
}
