#include "RoundingRules.h"

#include "core/TextUtil.h"

namespace RoundingRules {

using TextUtil::isNumeric;
using TextUtil::leadingNumber;
using TextUtil::numberText;

std::optional<QString> check(const Values &v)
{
    if (!isNumeric(v.halfClock))
        return QStringLiteral("项目1的值必须要为数字");
    if (leadingNumber(v.halfClock) <= 0)
        return QStringLiteral("项目1的值必须要大于零");
    if (!isNumeric(v.wholeClock))
        return QStringLiteral("项目2的值必须要为数字");
    if (leadingNumber(v.wholeClock) <= 0)
        return QStringLiteral("项目2的值必须要大于零");
    if (leadingNumber(v.halfClock) > leadingNumber(v.wholeClock))
        return QStringLiteral("项目2的值不能小于项目1的值");
    return std::nullopt;
}

}
