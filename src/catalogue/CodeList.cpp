#include "CodeList.h"

namespace CodeList {

QStringList split(const QString &list)
{
    return list.split(u'/', Qt::SkipEmptyParts);
}

QString join(const QStringList &codes)
{
    if (codes.isEmpty())
        return QString();
    return QStringLiteral("/") + codes.join(u'/') + QStringLiteral("/");
}

bool contains(const QString &list, const QString &code)
{
    return list.contains(QStringLiteral("/") + code + QStringLiteral("/"));
}

QString confirm(const QStringList &chosen, const QString &stored, const QStringList &offered)
{
    QStringList out;
    for (const QString &c : chosen)
        if (!out.contains(c))
            out << c;
    for (const QString &c : split(stored))
        if (!offered.contains(c) && !out.contains(c))
            out << c;
    return join(out);
}

}
