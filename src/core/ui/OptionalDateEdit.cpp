#include "core/ui/OptionalDateEdit.h"

using namespace Qt::StringLiterals;

namespace {
const QDate NoDate(1900, 1, 1);
}

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : DateTimeBox(Date, parent)
{
    setMinimumDate(NoDate);
    setSpecialValueText(u" "_s);
    setEmpty();
}

QDate OptionalDateEdit::dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
}

void OptionalDateEdit::setValue(const QVariant &stored)
{
    const QDate d = dateOf(stored);
    if (d.isValid() && d > minimumDate())
        setDate(d);
    else
        setEmpty();
}

QVariant OptionalDateEdit::value() const
{
    return isEmpty() ? QVariant() : QVariant(date().toString(u"yyyy-MM-dd"_s));
}
