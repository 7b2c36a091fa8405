/*
 * Reads the grids' code-to-text lists, one query each, and rewrites each operator's text in place,
 * so code 07 with name A becomes 07(A).
 */
#include "OrderLists.h"

using namespace Qt::StringLiterals;

namespace OrderLists {

QList<GridValueItem> clockKinds()
{
    return GridValues::fromQuery(u"select TimeType,TimeName from TimeKind order by TimeType"_s);
}

QList<GridValueItem> operators()
{
    QList<GridValueItem> users = GridValues::fromQuery(u"select usercode,ChineseName from users order by usercode "_s);
    for (GridValueItem &u : users)
        u.text = u.value.toString() + u'(' + u.text + u')';
    return users;
}

}
