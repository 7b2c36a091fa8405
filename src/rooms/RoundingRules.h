#pragma once
#include "core/data/Refusal.h"
#include <QString>
#include <array>
#include <optional>
#include "core/data/Literals.h"

// How a timed room charge is rounded: four System_Setup settings under "房间计时规则", read by
// the cashier and clock-room stations (keys, defaults and stored forms are their interface).
namespace RoundingRules {

inline const QString Main = u"房间计时规则"_s;
inline const QString HalfClockKey = u"当余数大于设置数时按半个钟计算"_s;
inline const QString WholeClockKey = u"当余数大于设置数时按1个钟计算"_s;
inline const QString MinUnitKey = u"最小计算单位"_s;
inline const QString UnitKey = u"计时的计算单位"_s;

// the values as the window shows and takes them
struct Values {
    QString halfClock;     // minutes
    QString wholeClock;    // minutes
    QString minUnit;       // clocks
    bool byMinute = false;
    std::array<QString, 4> stored;   // the four settings as read (load)
};

// Reads the four settings, creating any missing one with its default and remark.
Values load();
// The checks of "保 存", in order; the first failure.
std::optional<Refusal> check(const Values &v);
// Writes the four settings (numbers as the shortest text of their value).
void save(const Values &v);
// Writes the four settings as save() does, in one transaction, each only while the database still holds
// what `read` (load) read of it; another station's change throws DbConflict.
void saveOver(const Values &read, const Values &v);

}
