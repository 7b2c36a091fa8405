#pragma once
#include <QString>

// Texts the revenue report windows share.
namespace RevenueText {

// the pickers' and the period texts' form
inline const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// a text as the quoted value of a report formula, its quotes doubled
inline QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}
