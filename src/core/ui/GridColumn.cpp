#include "core/ui/GridColumn.h"

#include "core/data/Database.h"

#include "core/data/ValueCompare.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

bool GridFormat::isNumberFormat(const QString &f)
{
    if (f.isEmpty())
        return false;
    for (QChar c : f)
        if (!(c == u'0' || c == u'#' || c == u',' || c == u'.' || c == u'%'))
            return false;
    return true;
}

namespace {

QString formatNumber(double v, const QString &f)
{
    const bool percent = f.endsWith(u'%');
    if (percent)
        v *= 100.0;
    const QString body = percent ? f.left(f.size() - 1) : f;
    const qsizetype dot = body.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(body.size() - dot - 1);
    const bool grouping = body.contains(u',');
    QString s;
    if (grouping) {
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        s = c.toString(v, 'f', decimals);
    } else {
        s = QString::number(v, 'f', decimals);
    }
    if (s.startsWith(u'-') && QStringView(s).mid(1).toString().remove(u'0').remove(u'.').remove(u',').isEmpty())
        s.remove(0, 1);   // no "-0.00"
    return percent ? s + u'%' : s;
}

// the digits of s at [at, at + len) as a number; -1 when one is no digit
int digitsAt(const QString &s, int at, int len)
{
    int v = 0;
    for (int i = at; i < at + len; ++i) {
        const int d = s[i].unicode() - u'0';
        if (d < 0 || d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

QDateTime parseStamp(const QString &t)
{
    static const char *forms[] = {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss",
                                  "yyyy-MM-dd hh:mm", "yyyy-MM-dd"};
    const QString s = t.trimmed();
    // the stored forms read directly: Qt's format parser costs microseconds a value, and a grid fitting
    // its columns formats thousands
    if ((s.size() == 10 || (s.size() == 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':')) && s[4] == u'-'
        && s[7] == u'-') {
        const QDate day(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
        const QTime time =
            s.size() == 10 ? QTime(0, 0) : QTime(digitsAt(s, 11, 2), digitsAt(s, 14, 2), digitsAt(s, 17, 2));
        if (day.isValid() && time.isValid())
            return QDateTime(day, time);
    }
    for (const char *f : forms) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    const QTime tm = QTime::fromString(s, u"hh:mm:ss"_s);
    if (tm.isValid())
        return QDateTime(QDate(1899, 12, 30), tm);
    return QDateTime();
}

}

QString GridFormat::apply(const QVariant &v, const QString &format)
{
    if (v.isNull())
        return QString();
    if (format.isEmpty()) {
        if (v.typeId() == QMetaType::Double) {
            // money and other reals: no trailing zeros, no exponent
            QString s = QString::number(v.toDouble(), 'f', 4);
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
            return s == u"-0"_s ? u"0"_s : s;
        }
        return v.toString();
    }
    if (GridFormat::isNumberFormat(format)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? formatNumber(d, format) : v.toString();
    }
    const QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : parseStamp(v.toString());
    if (!d.isValid())
        return v.toString();
    return d.toString(format);
}

QString GridColumn::displayText(const QVariant &stored) const
{
    if (secret)
        return stored.isNull() || stored.toString().isEmpty() ? QString() : u"******"_s;
    if (stored.isNull() && !nullText.isEmpty())
        return nullText;
    if (translate) {
        for (const GridValueItem &it : valueItems)
            if (!stored.isNull() && ValueCompare::compare(it.value, stored) == 0)
                return it.text;
    }
    return GridFormat::apply(stored, displayFormat);
}

QVariant GridColumn::storedValue(const QString &text) const
{
    if (translate)
        for (const GridValueItem &it : valueItems)
            if (it.text == text)
                return it.value;
    return text;
}

bool GridColumn::isChecked(const QVariant &stored) const
{
    if (stored.isNull())
        return false;
    if (ValueCompare::compare(stored, checkedValue) == 0)
        return true;
    if (ValueCompare::compare(stored, uncheckedValue) == 0)
        return false;
    const QString s = stored.toString().trimmed().toLower();
    return !(s.isEmpty() || s == u"0"_s || s == u"false"_s);
}

QList<GridValueItem> GridValues::fromQuery(const QString &sql, const QVariantList &params)
{
    QList<GridValueItem> items;
    // blank-to-empty texts compare as the database's collation does
    Recordset r = DBConn().query(DBConn().dialect().blanks(sql), params);
    const bool named = r.fieldCount() > 1;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        items.append({r.value(0), named ? r.value(1).toString() : r.value(0).toString()});
    return items;
}

QList<GridValueItem> GridValues::codedFromQuery(const QString &sql, const QString &between, const QVariantList &params)
{
    QList<GridValueItem> items = fromQuery(sql, params);
    for (GridValueItem &item : items) {
        item.value = item.value.toString();
        item.text = item.value.toString() + between + item.text;
    }
    return items;
}
