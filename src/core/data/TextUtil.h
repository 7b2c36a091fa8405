#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Text helpers over the workstation code page 936 (GBK): a double-byte character counts two bytes.
namespace TextUtil {
// the character's code-page value as a signed 16-bit number: negative for a double-byte character,
// the byte for a single-byte one, 63 ('?') for a character the code page lacks
int ansiCode(QChar c);
// the character whose code-page value is the given one (a double-byte one for a negative value)
QString ansiChar(int code);
// the first character of the text that the code page cannot carry (a pair of surrogates as one
// character); empty when it carries all of them
QString unencodable(const QString &text);
// the bytes the code page takes for a character: 2 for a double-byte one, else 1
int codePageBytes(QChar c);
// the bytes a UTF-8 text takes in the code page; -1 when it holds a character the code page lacks
int codePageLength(const char *utf8, qsizetype n);
int codePageLength(QStringView text);

// a date-time text as the shared database stores it and SQL Server's datetime takes it: "yyyy-mm-dd",
// "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss" or with 1 to 3 decimals of seconds, a real calendar day and
// time of day from 1753-01-01 on
bool isDateTimeText(const char *text, qsizetype n);
bool isDateTimeText(QStringView text);

// the leading number of a text, blanks ignored; 0 when it does not begin with a number
double leadingNumber(const QString &text);
// the same as written ("12.50" of "12.50元"), for the number rule to check exactly; "0" for none
QString leadingNumberText(const QString &text);
// digits with an optional sign and decimal point, blanks around allowed
bool isNumeric(const QString &text);
// the shortest text of a number (no leading zeros, decimals only when there are any)
QString numberText(double v);
// a number box's text for a stored value (Null as "")
QString numberBoxText(const QVariant &v);

// a date, a time of day or both ("2026-03-05", "8:00", "2026/3/5 08:00:00", "8:00 PM");
// a time alone lies on the base day 1899-12-30
std::optional<QDateTime> parseDateTime(const QString &text);
inline const QDate kBaseDay{1899, 12, 30};
// a stored stamp "yyyy-MM-dd", "yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss[.zzz]" (or a 'T' for the blank),
// blanks around allowed, read without the locale's parser; false when it is none of these or no real day
bool readStamp(QStringView text, QDate &date, QTime &time);
// a day and time by a pattern as QDateTime::toString takes it; the usual fields (yyyy yy MM M dd d HH H hh h
// mm m ss s zzz) are written directly, other patterns go through QDateTime
QString formatStamp(QDate date, QTime time, QStringView pattern);
}

QString GetPinyinInitials(const QString &text);
int ByteLen(const QString &text);
QString CutByteLen(const QString &text, int bytes);
QString ExpandTemplateFields(const QString &formula);
QString TrimNullStr(const QString &text);
