#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

// Commission rules (EmpGongZi_PriceTC headers), their members and item rates. Database failures
// throw DbError.
namespace Rules {
enum class TargetCheck { Accept, RefuseSilently, Cycle };
// whether rule `ruleId` may upgrade into `targetId`, walking the chain from the target over
// targets (rule id -> target id, 0 for none); the walk stops after as many rules as exist
TargetCheck checkTarget(int ruleId, int targetId, const QHash<int, int> &targets);
// the stored rule headers: id -> upgrade target (0 for none)
QHash<int, int> readTargets();
bool isSomeTarget(int ruleId);
// members, item rates and the header, in one transaction
void deleteRule(int ruleId);
// the item rate rows the rule lacks for commission-enabled items, seeded from their prices
int seedItemRates(int ruleId);

// the setting the commission run reads: repeat clocks with one guest counted as requested clocks
bool repeatClocksAsRequested();
void setRepeatClocksAsRequested(bool on);

// the eight rate kinds: rate column and ladder column
struct RateKind {
    const char *caption;
    const char *rate;
    const char *ladder;
};
const RateKind *rateKinds();   // 8 entries
}
