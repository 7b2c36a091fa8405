#include "core/data/ValueCompare.h"

#include "core/data/Collation.h"
#include "core/data/RecordsetStorage_p.h"

bool ValueCompare::isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int ValueCompare::compare(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumber(a) || isNumber(b)) {
        bool oka = false, okb = false;
        const double x = a.toDouble(&oka), y = b.toDouble(&okb);
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return Collation::compare(a.toString(), b.toString());
}

int ValueCompare::compareCells(const ColumnData &col, int a, int b)
{
    const bool na = col.isNull(a), nb = col.isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (col.kind()) {
    case ColumnData::Int: {
        const qint64 x = col.intAt(a), y = col.intAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnData::Real: {
        const double x = col.realAt(a), y = col.realAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnData::Text: {
        const QByteArrayView x = col.textAt(a), y = col.textAt(b);
        return Collation::compareUtf8(x.data(), int(x.size()), y.data(), int(y.size()));
    }
    default:
        return compare(col.get(a), col.get(b));
    }
}
