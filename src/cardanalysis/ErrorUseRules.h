#pragma once
#include <QString>

#include "core/data/Refusal.h"

#include <functional>
#include <optional>

class ProgressReport;

// The abnormal card use rules: balances that disagree with the whole ledger (1), one card used again
// and again within hours (2), always by one cashier (3) or always with one technician (4). A run stages
// at most one RptAllSum row per card and rule for the operator.
namespace ErrorUseRules {

inline const QString NothingTicked = QStringLiteral("请选择要统计的项目");
// after the name of the count's rule ("同一张卡次数必须要大于或等于2")
inline const QString CountTooSmall = QStringLiteral("次数必须要大于或等于2");
inline const QString HoursNotPositive = QStringLiteral("同一张卡的小时数必须要大于0");
inline const QString NoCards = QStringLiteral("当前没有卡信息");

struct Params {
    bool rule[4] = {true, true, true, true};
    QString hours = QStringLiteral("12"), sameCardTimes = QStringLiteral("2");
    QString samePayerTimes = QStringLiteral("3"), sameEmpTimes = QStringLiteral("3");
    QString start, end;                  // "yyyy-mm-dd hh:mm:ss"
};

// the rules 2 to 4 as the window names them; the box of each one's count N2, N3, N4 is its name and "次数"
inline const QString CountRules[3] = {QStringLiteral("同一张卡"), QStringLiteral("同一收银"), QStringLiteral("同一技师")};
inline const QString HoursBox = QStringLiteral("小时数");

// the first check the inputs fail: its message, naming the box it refuses, and that box
Check check(const Params &p);

struct Outcome {
    std::optional<QString> refusal;      // a check's message or NoCards: nothing changed
    int staged = 0;
};

// Checks, reads the registered cards (none: NoCards, the staged rows untouched), works out the ticked
// rules and replaces the operator's staged rows with their rows in one transaction. beforeRule runs
// before each ticked rule 2 to 4 (the window lets pending events through there). Throws DbError.
Outcome run(const Params &p, ProgressReport *progress = nullptr, const std::function<void()> &beforeRule = {});

}
