#include "core/ui/GridColumn.h"

#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/TextUtil.h"
#include "core/data/ValueCompare.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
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

bool GridFormat::isFigure(const QString &text)
{
    static const QRegularExpression re(u"^\\s*-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?\\s*$"_s);
    return re.match(text).hasMatch();
}

bool GridFormat::namesCount(const QString &caption)
{
    // counts of things, guests, times and clocks (minutes too); never an amount, a price or a rate
    static const QRegularExpression count(u"(数|钟)$|数量|钟数|^(考勤|出勤)\\d*$"_s);
    static const QRegularExpression amount(u"额$|金|价|费|率|积分"_s);
    const QString c = caption.trimmed();
    return count.match(c).hasMatch() && !amount.match(c).hasMatch();
}

bool GridFormat::namesMoney(const QString &caption)
{
    static const QRegularExpression money(u"金额|额$|单价|价格|价$|费$|款$"_s);
    const QString c = caption.trimmed();
    return money.match(c).hasMatch() && !namesCount(c);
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

}

QString GridFormat::apply(const QVariant &v, const QString &format)
{
    if (v.isNull())
        return QString();
    // a figure past what money holds (a file another program wrote) is never shown as another figure
    if (v.typeId() == QMetaType::Double && !MoneyRange::fits(v.toDouble()))
        return MoneyRange::unshown();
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
        // a server's date-time in the one form; a stored text as it is
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate ? DateForm::apply(v, format) : v.toString();
    }
    if (GridFormat::isNumberFormat(format)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? formatNumber(d, format) : v.toString();
    }
    return DateForm::apply(v, format);
}

GridColumn &GridColumn::dateTime() { return format(DateForm::dateTime()); }
GridColumn &GridColumn::date() { return format(DateForm::date()); }
GridColumn &GridColumn::monthDay(bool seconds) { return format(seconds ? DateForm::monthDaySecond() : DateForm::monthDayMinute()); }

GridColumn &GridColumn::footer(const QString &t)
{
    footerText = t;
    footerFigure = GridFormat::isFigure(t) ? t.trimmed() : QString();
    return *this;
}

bool GridColumn::showsAsHeld() const
{
    return asStored || GridFormat::namesCount(caption);
}

QString GridColumn::displayText(const QVariant &stored) const
{
    if (secret)
        return stored.isNull() || stored.toString().isEmpty() ? QString() : u"******"_s;
    if (stored.isNull() && !nullText.isEmpty())
        return nullText;
    if (translate && !stored.isNull()) {
        for (const GridValueItem &it : valueItems)
            if (ValueCompare::compare(it.value, stored) == 0)
                return it.text;
        // a list of stored codes ("A,D"): each shown by its name when every one has it
        if (const QString text = stored.toString(); text.contains(u',') && !valueItems.isEmpty()) {
            QStringList names;
            for (const QString &code : text.split(u',')) {
                const auto it = std::find_if(valueItems.cbegin(), valueItems.cend(), [&](const GridValueItem &i) {
                    return ValueCompare::compare(i.value, code.trimmed()) == 0;
                });
                if (it == valueItems.cend())
                    return GridFormat::apply(stored, displayFormat);
                names << it->text;
            }
            return names.join(u',');
        }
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
