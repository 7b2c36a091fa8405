#include "CardState.h"

#include "core/data/Dialect.h"

using namespace Qt::StringLiterals;

namespace CardState {

namespace {
bool isNull(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}
}

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
}

Status status(const QVariant &replDay, const QVariant &lostDate)
{
    if (!isNull(lostDate))
        return Lost;
    return isNull(replDay) ? Unissued : Issued;
}

QString statusText(Status s)
{
    switch (s) {
    case Unissued: return u"未发行"_s;
    case Issued: return u"已发行"_s;
    case Lost: return u"已挂失"_s;
    }
    return QString();
}

bool isExpired(const QVariant &endDay, const QDate &today)
{
    if (isNull(endDay))
        return true;
    const QDate end = dateOf(endDay);
    return !end.isValid() || end <= today;
}

QString expiredSql(const Dialect &d, const QString &endDayColumn)
{
    return d.dateOf(u"COALESCE(%1,'1900-01-01')"_s.arg(endDayColumn)) + u"<=?"_s;
}

QString statusCondition(const QString &entry)
{
    if (entry == u"未发行"_s)
        return u"ReplDay is null and LostDate Is Null"_s;
    if (entry == u"已发行"_s)
        return u"ReplDay is not null and LostDate Is Null"_s;
    if (entry == u"未挂失"_s)
        return u"LostDate is Null"_s;
    if (entry == u"已挂失"_s)
        return u"LostDate Is not Null"_s;
    return QString();
}

QString statusFormula(const QString &entry)
{
    if (entry == u"未发行"_s)
        return u"isnull({Cards.ReplDay}) And isnull({Cards.LostDate})"_s;
    if (entry == u"已发行"_s)
        return u"not isnull({Cards.ReplDay}) And isnull({Cards.LostDate})"_s;
    if (entry == u"未挂失"_s)
        return u"isnull({Cards.LostDate})"_s;
    if (entry == u"已挂失"_s)
        return u"not isnull({Cards.LostDate})"_s;
    return QString();
}

}
