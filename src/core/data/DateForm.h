#pragma once
#include <QString>
#include <QStringList>

class QDate;
class QDateTime;
class QVariant;

// The one form of a date and of a date-time wherever the program shows, prints or exports one: a
// four-digit year, "2025-11-01" and "2025-11-01 08:00:00". Grid columns, the captions and titles that
// name a period and the report templates take their form from here, and so do the few lists that show
// a time with its month and day only.
namespace DateForm {

// the patterns, as QDateTime::toString takes them
QString dateTime();   // "yyyy-MM-dd hh:mm:ss"
QString date();       // "yyyy-MM-dd"
// a time with its month and day, without the year, for the lists that keep this form
QString monthDayMinute();   // "MM-dd hh:mm"
QString monthDaySecond();   // "MM-dd hh:mm:ss"
// the forms above that leave out the year: a column declared in one of them shows no year
QStringList withoutYear();

// a column's or a template's format: "datetime" and "date" name the one forms; any other as given
QString pattern(const QString &format);

QString of(const QDateTime &t);   // "2025-11-01 08:00:00"; empty when invalid
QString of(const QDate &d);       // "2025-11-01"; empty when invalid
// a period of two date-times or two dates, joined ("至", " 至 ")
QString period(const QDateTime &from, const QDateTime &to, const QString &joiner = QStringLiteral(" 至 "));
QString period(const QDate &from, const QDate &to, const QString &joiner = QStringLiteral(" 至 "));

// a value in a date pattern: a stored stamp text ("yyyy-mm-dd[ hh:mm[:ss[.zzz]]]"), a date-time or a
// date; a time of day alone ("08:00:00") on the base day. With an empty pattern a date-time or a date
// value takes the one form. Empty for null; a value that is no date comes back as its text.
QString apply(const QVariant &v, const QString &pattern);

}
