/*
 * Builds SQL conditions from comma lists of items and counts the clocks a technician worked in a
 * bill before the listed items. The count comes in two forms that share ClockWalk and so give the
 * same rule: CountClocksBeforeItems filters the recordset for one bill, while BillClockIndex
 * groups the rows once and then answers many bills. Both take the rows in the order the recordset
 * gives them, so that order must be the start order. Missing fields or a column name outside the
 * fixed set throw std::invalid_argument.
 */
#include "clockstats/StatConditions.h"

#include "core/data/Recordset.h"
#include "core/data/TextUtil.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace StatConditions {

namespace {

// The walk of one bill's rows of one technician, in start order.
class ClockWalk {
public:
    // Keeps a reference, so the list must outlive the walk. An id matches only with a comma on
    // both sides, as in ",7,9,".
    explicit ClockWalk(const QString &itemList) : m_list(itemList) {}
    void add(const QString &priceId, Money clocks)
    {
        // ",id," and "/id/" made in one kept buffer, not a new text per line
        if (!m_reached && m_list.contains(framed(u',', priceId)))
            m_reached = true;
        // Taken after the list check because both texts share one buffer, and the next framed call
        // overwrites it.
        const QString &tag = framed(u'/', priceId);
        if (!m_reached) {
            m_count += clocks;
            m_seen += tag;
        } else if (m_seen.contains(tag)) {
            // Past the first listed item, a row counts only if its item already appeared before
            // it. With list ",7," and one clock each for items 3, 5, 7, 3, 9, the count is 2 and
            // the later part 1, giving 3.
            m_later += clocks;
        }
    }
    Money result() const
    {
        // A negative later sum is ignored, and a negative total becomes 0.
        Money c = m_count;
        if (m_later > Money())
            c += m_later;
        return c < Money() ? Money() : c;
    }

private:
    const QString &framed(QChar mark, const QString &id)
    {
        m_buffer.clear();
        m_buffer += mark;
        m_buffer += id;
        m_buffer += mark;
        return m_buffer;
    }

    const QString &m_list;
    QString m_buffer;
    bool m_reached = false;
    Money m_count, m_later;
    QString m_seen;
};

} // namespace

SqlPiece MakeListCondition(const QString &list, const QString &column, const QString &mode)
{
    static const QStringList kColumns{u"Prices.PriceID"_s, u"WorkSele"_s, u"Orders.PriceID"_s, u"Orders.WorkSele"_s,
                                      u"Center_Orders.PriceID"_s, u"Center_Orders.WorkSele"_s, u"PriceID"_s};
    // The column name goes into the SQL text itself, so it must be one of these; the values are
    // bound as parameters.
    if (!kColumns.contains(column))
        throw std::invalid_argument("MakeListCondition: column not allowed");
    SqlPiece piece;
    if (list.isEmpty())
        return piece;
    const bool numeric = mode == u"Num"_s;
    QStringList terms;
    for (const QString &p : list.split(u',')) {
        if (p.isEmpty())
            continue;
        terms << column + u" =?"_s;
        if (numeric)
            piece.params << TextUtil::leadingNumber(p);
        else
            piece.params << p;
    }
    // "12,15" on PriceID gives " And (PriceID =? Or PriceID =?)" with two parameters. A list of
    // commas alone leaves the piece empty, which adds no condition.
    if (!terms.isEmpty())
        piece.text = u" And ("_s + terms.join(u" Or "_s) + u')';
    return piece;
}

QString MakeSlashList(const QString &list)
{
    if (list.isEmpty())
        return {};
    QString out;
    // "12,15" becomes "/12//15/", so a search for "/2/" doesn't hit 12. Empty parts are kept here
    // as "//".
    for (const QString &p : list.split(u','))
        out += u'/' + p + u'/';
    return out;
}

Money CountClocksBeforeItems(Recordset &rows, qint64 billId, const QString &empCode, const QString &itemList)
{
    const int source = rows.fieldIndex(u"SourceID"_s), emp = rows.fieldIndex(u"EmpCode"_s);
    const int price = rows.fieldIndex(u"PriceID"_s), num = rows.fieldIndex(u"ItemNum"_s);
    if (source < 0 || emp < 0 || price < 0 || num < 0)
        throw std::invalid_argument("CountClocksBeforeItems: rows lack SourceID, EmpCode, PriceID or ItemNum");
    // Drops the caller's filter so that the bill's rows are all seen; on return the recordset
    // stays filtered to this bill and technician, with its cursor at the end.
    rows.setFilter(QString());
    std::vector<int> keep;
    for (int v = 0, n = rows.recordCount(); v < n; ++v)
        if (rows.valueAt(v, source).toLongLong() == billId && rows.valueAt(v, emp).toString() == empCode)
            keep.push_back(rows.sourceRow(v));
    // binary_search needs ascending row numbers, and the view may be in another order.
    std::sort(keep.begin(), keep.end());
    rows.setFilterFn([keep = std::move(keep)](int r) { return std::binary_search(keep.begin(), keep.end(), r); });
    ClockWalk walk(itemList);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        walk.add(rows.value(price).toString(), Money::fromVariant(rows.value(num)));
    return walk.result();
}

BillClockIndex::BillClockIndex(const Recordset &rows)
{
    const int source = rows.fieldIndex(u"SourceID"_s), emp = rows.fieldIndex(u"EmpCode"_s);
    const int price = rows.fieldIndex(u"PriceID"_s), num = rows.fieldIndex(u"ItemNum"_s);
    if (source < 0 || emp < 0 || price < 0 || num < 0)
        throw std::invalid_argument("BillClockIndex: rows lack SourceID, EmpCode, PriceID or ItemNum");
    // Working on a clone lets the filter be cleared while the caller's recordset stays as it was.
    Recordset all = rows.clone();
    all.setFilter(QString());
    int g = -1;
    for (int v = 0, n = all.recordCount(); v < n; ++v) {
        // rows of one bill and technician mostly come together: then the group of the row before
        if (g < 0 || !all.sameAt(v, v - 1, source) || !all.sameAt(v, v - 1, emp)) {
            const Key key{all.valueAt(v, source).toLongLong(), all.valueAt(v, emp).toString()};
            auto it = m_byKey.constFind(key);
            if (it == m_byKey.cend()) {
                g = int(m_groups.size());
                m_byKey.insert(key, g);
                m_groups.emplace_back();
            } else {
                // A bill's rows that come back after other rows rejoin their first group, still in
                // row order.
                g = *it;
            }
        }
        m_groups[size_t(g)].push_back({all.valueAt(v, price).toString(), Money::fromVariant(all.valueAt(v, num))});
    }
}

Money BillClockIndex::count(qint64 billId, const QString &empCode, const QString &itemList) const
{
    const auto it = m_byKey.constFind(Key{billId, empCode});
    ClockWalk walk(itemList);
    // An unknown bill or technician leaves the walk without rows, and the result is 0.
    if (it != m_byKey.cend())
        for (const Entry &e : m_groups[size_t(*it)])
            walk.add(e.priceId, e.clocks);
    return walk.result();
}

}
