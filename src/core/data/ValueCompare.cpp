/*
 * Orders two values, two cells of one column, or a column's cells against one fixed value, with
 * nulls first, numbers by value and the rest as text through Collation. The cell comparisons
 * branch on the column's kind to read its data directly, and fall back to the general compare for
 * the other cases. A CellTest picks its path once, when built, and then answers row after row.
 */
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
    // One number is enough to try a numeric comparison: 10 against the text "9" gives 1. Against
    // "abc" the conversion fails and both are compared as texts, as are two texts that look like
    // numbers.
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
        // Compared as 64-bit integers, so large neighbours that a double would round to the same
        // value still differ here.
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

// The column is held by reference and must outlive the test. A null value, or a number tested
// against a text column, stays on the general path.
ValueCompare::CellTest::CellTest(const ColumnData &col, const QVariant &value) : m_col(col), m_value(value)
{
    if (value.isNull())
        return;
    if (col.kind() == ColumnData::Text && !isNumber(value)) {
        m_path = TextToText;
        m_utf8 = value.toString().toUtf8();
    } else if ((col.kind() == ColumnData::Int || col.kind() == ColumnData::Real) && isNumber(value)) {
        m_path = NumberToNumber;
        m_number = value.toDouble();
    }
}

int ValueCompare::CellTest::compare(int row) const
{
    // A null cell has no text or number to read, so the general compare places it.
    if (m_path == Any || m_col.isNull(row))
        return ValueCompare::compare(m_col.get(row), m_value);
    if (m_path == TextToText) {
        const QByteArrayView t = m_col.textAt(row);
        return Collation::compareUtf8(t.data(), int(t.size()), m_utf8.constData(), int(m_utf8.size()));
    }
    const double x = m_col.kind() == ColumnData::Int ? double(m_col.intAt(row)) : m_col.realAt(row);
    return x < m_number ? -1 : (x > m_number ? 1 : 0);
}
