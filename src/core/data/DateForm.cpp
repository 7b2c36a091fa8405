#include "core/data/DateForm.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace DateForm {

QString dateTime() { return u"yyyy-MM-dd hh:mm:ss"_s; }
QString date() { return u"yyyy-MM-dd"_s; }
QString monthDayMinute() { return u"MM-dd hh:mm"_s; }
QString monthDaySecond() { return u"MM-dd hh:mm:ss"_s; }
QStringList withoutYear() { return {monthDayMinute(), monthDaySecond()}; }

QString pattern(const QString &format)
{
    if (format.size() == 8 && format.compare(u"datetime"_s, Qt::CaseInsensitive) == 0)
        return dateTime();
    if (format.size() == 4 && format.compare(u"date"_s, Qt::CaseInsensitive) == 0)
        return date();
    return format;
}

QString of(const QDateTime &t) { return t.isValid() ? TextUtil::formatStamp(t.date(), t.time(), dateTime()) : QString(); }
QString of(const QDate &d) { return d.isValid() ? TextUtil::formatStamp(d, QTime(0, 0), date()) : QString(); }

QString period(const QDateTime &from, const QDateTime &to, const QString &joiner) { return of(from) + joiner + of(to); }
QString period(const QDate &from, const QDate &to, const QString &joiner) { return of(from) + joiner + of(to); }

namespace {
// a stored stamp already in the pattern asked for, "2025-11-01 08:00:00" or "2025-11-01": shown as it
// is (a month of lines prints hundreds of thousands of them); one that is no date is shown as it is too
bool inFormAlready(const QString &text, const QString &pattern)
{
    const qsizetype n = text.size();
    if (n != pattern.size() || (n != 19 && n != 10) || pattern != (n == 19 ? dateTime() : date()))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool ok = i == 4 || i == 7 ? c == u'-' : i == 10 ? c == u' ' : i == 13 || i == 16 ? c == u':' : c.isDigit();
        if (!ok)
            return false;
    }
    return true;
}
}

QString apply(const QVariant &v, const QString &format)
{
    if (v.isNull())
        return QString();
    const QString p = pattern(format);
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? TextUtil::formatStamp(t.date(), t.time(), p.isEmpty() ? dateTime() : p) : QString();
    }
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d.isValid() ? TextUtil::formatStamp(d, QTime(0, 0), p.isEmpty() ? date() : p) : QString();
    }
    const QString text = v.toString();
    if (p.isEmpty() || inFormAlready(text, p))
        return text;
    QDate day;
    QTime time;
    if (TextUtil::readStamp(text, day, time))
        return TextUtil::formatStamp(day, time, p);
    const QString t = text.trimmed();
    // a time of day alone lies on the base day
    if (time = QTime::fromString(t, u"hh:mm:ss"_s); time.isValid())
        return TextUtil::formatStamp(TextUtil::kBaseDay, time, p);
    // a stamp with more decimals of its seconds than the day's texts keep
    if (t.size() > 19 && TextUtil::readStamp(QStringView(t).left(19), day, time))
        return TextUtil::formatStamp(day, time, p);
    return text;
}

}
