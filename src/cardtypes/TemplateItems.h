#pragma once
#include "core/data/Refusal.h"

#include <QString>

// The two kinds of card templates (top-up and points exchange) and the checks of their items.
namespace TemplateItems {

enum class Kind { TopUp, PointsExchange };

// what the item panel holds
struct Input {
    bool itemChosen = false;
    QString quantity;
    QString price;
    QString book;
    QString expiryCount;     // top-up items only
    int expiryUnit = -1;     // 0 日, 1 月, 2 年; -1 none chosen
    int period = 0;          // 0 无限制, 1 每日, 2 每周, 3 每月
    QString periodCount;
};

// the checks of a save in their order, then what the columns take of the amounts; the focus names the
// panel box ("项目", "数量", "标准单价", "帐面金额", "有效期", "有效期单位", "次数")
Check check(Kind kind, const Input &in);
// an amount of the panel ("数量", "标准单价" or "帐面金额") as its column keeps it: the number at the
// text's start, as it is written; Null for a blank book amount (call check() first)
QVariant amount(Kind kind, const QString &box, const QString &text);
// the stored expiry ("2,3" for three months; "" without a count) and use period ("2,2"; "" for none)
QString expiryText(const Input &in);
QString periodText(const Input &in);

} // namespace TemplateItems
