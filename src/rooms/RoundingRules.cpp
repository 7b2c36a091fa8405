/*
 * Loads, checks and writes the four rounding settings. load() keeps each setting's raw text beside
 * the tidied value for the window; saveOver() later compares the database with that raw text, so
 * its first argument must come from load(). Both go through kSettings, whose order fixes the
 * meaning of each index.
 */
#include "RoundingRules.h"

#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace RoundingRules {

using TextUtil::isNumeric;
using TextUtil::leadingNumber;
using TextUtil::numberText;

namespace {
struct Setting {
    // A reference, so it must name a string that outlives the table, as the header's constants do.
    const QString &sub;
    const char *defaultValue;
    const char *remark;
};
// The position here is the index into Values::stored and into the array in saveOver(); reorder all
// of them together.
const Setting kSettings[] = {
    {HalfClockKey, "15", ""},
    {WholeClockKey, "45", ""},
    {MinUnitKey, "0", ""},
    {UnitKey, "0", "0:小时  1:分钟"},
};
QString read(const Setting &s)
{
    return GetSysSetup(Main, s.sub, QString::fromUtf8(s.defaultValue), QString::fromUtf8(s.remark)).toString();
}
// the text of the number a text begins with
QString numeric(const QString &text) { return numberText(leadingNumber(text)); }
}

Values load()
{
    Values v;
    for (int k = 0; k < 4; ++k)
        v.stored[size_t(k)] = read(kSettings[k]);
    v.halfClock = numeric(v.stored[0]);
    v.wholeClock = numeric(v.stored[1]);
    v.minUnit = numeric(v.stored[2]);
    // Any number other than 0 counts as by minute.
    v.byMinute = leadingNumber(v.stored[3]) != 0;
    return v;
}

void saveOver(const Values &read, const Values &v)
{
    const std::array<QString, 4> now{numeric(v.halfClock), numeric(v.wholeClock), numeric(v.minUnit),
                                     v.byMinute ? u"1"_s : u"0"_s};
    // One transaction for all four: a conflict on the third setting leaves before commit(), so the
    // first two are not kept either.
    Transaction tx;
    for (size_t k = 0; k < 4; ++k)
        SaveSysSetupOver(Main, kSettings[k].sub, QString::fromUtf8(kSettings[k].defaultValue), read.stored[k], now[k]);
    tx.commit();
}

void save(const Values &v)
{
    SaveSysSetup(Main, HalfClockKey, numeric(v.halfClock));
    SaveSysSetup(Main, WholeClockKey, numeric(v.wholeClock));
    SaveSysSetup(Main, MinUnitKey, numeric(v.minUnit));
    SaveSysSetup(Main, UnitKey, v.byMinute ? u"1"_s : u"0"_s);
}

std::optional<Refusal> check(const Values &v)
{
    if (!isNumeric(v.halfClock))
        return Refusal{u"项目1的值必须要为数字"_s, {}};
    if (leadingNumber(v.halfClock) <= 0)
        return Refusal{u"项目1的值必须要大于零"_s, {}};
    if (!isNumeric(v.wholeClock))
        return Refusal{u"项目2的值必须要为数字"_s, {}};
    if (leadingNumber(v.wholeClock) <= 0)
        return Refusal{u"项目2的值必须要大于零"_s, {}};
    // Equal limits pass: 15 and 15 are accepted, 45 and 15 refused.
    if (leadingNumber(v.halfClock) > leadingNumber(v.wholeClock))
        return Refusal{u"项目2的值不能小于项目1的值"_s, {}};
    // a negative minimum unit would make the stations charge less than nothing
    if (leadingNumber(v.minUnit) < 0)
        return Refusal{u"项目3的值不能小于零"_s, {}};
    return std::nullopt;
}

}
