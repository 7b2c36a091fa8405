#include "RoomPackRule.h"

#include "core/data/TextUtil.h"

namespace RoomPackRule {

bool isAmountForm(const QString &rule)
{
    return rule.contains(u'<') && rule.contains(QStringLiteral(">="));
}

Amount amount(const QString &lowerBox, const QString &upperBox)
{
    Amount a;
    const double lo = TextUtil::leadingNumber(lowerBox), hi = TextUtil::leadingNumber(upperBox);
    if (!(lo > 0)) {
        a.error = QStringLiteral("额定消费金额必须是大于零的数字！");
        a.focusBox = 0;
    } else if (!(hi > 0)) {
        a.error = QStringLiteral("额定消费金额必须是大于零的数字！");
        a.focusBox = 1;
    } else if (!(lo < hi)) {
        a.error = QStringLiteral("额定消费金额的范围，必须是后者大于前者！");
        a.focusBox = 1;
    } else {
        a.rule = QStringLiteral(">=") + TextUtil::numberText(lo) + QStringLiteral(" and < ") + TextUtil::numberText(hi);
    }
    return a;
}

void boxes(const QString &rule, QString &lowerBox, QString &upperBox)
{
    const qsizetype andAt = rule.indexOf(QStringLiteral("and"));
    lowerBox = andAt < 0 ? rule.mid(2) : rule.mid(2, andAt - 2);
    const qsizetype lt = rule.indexOf(u'<');
    upperBox = lt < 0 ? QString() : rule.mid(lt + 1);
}

}
