/*
 * Keeps the operation codes and their texts in one static list, built on first use. The text
 * lookup and the value items both derive from it, so an operation added there reaches both.
 */
#include "CardSharing.h"

using namespace Qt::StringLiterals;

namespace CardSharing {

const QList<Operation> &operations()
{
    static const QList<Operation> list{{81, u"发行"_s}, {82, u"发行撤消"_s}, {1, u"充值"_s},
                                       {2, u"充值撤消"_s}, {3, u"消费"_s}, {4, u"消费撤消"_s}};
    return list;
}

QString operationText(int code)
{
    for (const Operation &o : operations())
        if (o.code == code)
            return o.text;
    return QString();
}

QList<GridValueItem> operationItems()
{
    QList<GridValueItem> items;
    for (const Operation &o : operations())
        items.append({o.code, o.text});
    return items;
}

}
