/*
 * Condenses the items consumed per hand tag into a list of item, quantity and number of tags, and
 * renders it as one line of text. priceGroupDetail() first merges a tag's items by price group,
 * then counts equal entries over the tags; detailText() formats its result. Nothing here touches
 * the database.
 */
#include "groups/GroupCheckout.h"

#include "groups/GroupCommission.h"

#include "core/data/Collation.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace GroupCheckout {

namespace {
struct TagEntry {
    QString priceId;
    double count = 0;
    QString group;
};

// Equal to within half of the fourth decimal, so tiny errors from summing doubles do not split an
// entry.
bool sameCount(double a, double b)
{
    return std::fabs(a - b) < 0.00005;
}
}

// Rows of one tag must be adjacent, or the tag is counted more than once. With A and B in one
// group, a tag holding A 1 and B 0.5 gives A 1.5; a second tag with A 1.5 raises that entry to two
// tags.
QList<DetailEntry> priceGroupDetail(const QList<TagItem> &rows, const QList<GroupedItem> &groups)
{
    QList<DetailEntry> summary;
    auto groupOf = [&](const QString &id) {
        for (const GroupedItem &g : groups)
            if (Collation::equal(g.priceId, id))
                return g.priceGroup;
        return QString();
    };
    for (qsizetype start = 0; start < rows.size();) {
        qsizetype end = start + 1;
        while (end < rows.size() && Collation::equal(rows.at(end).handCode, rows.at(start).handCode))
            ++end;
        QList<TagEntry> tag;
        for (qsizetype k = start; k < end; ++k) {
            const TagItem &row = rows.at(k);
            const QString group = groupOf(row.priceId);
            // The empty group is excluded, otherwise all ungrouped items would merge into one.
            auto taker = std::find_if(tag.begin(), tag.end(), [&](const TagEntry &e) {
                return (!group.isEmpty() && Collation::equal(e.group, group)) || Collation::equal(e.priceId, row.priceId);
            });
            if (taker != tag.end())
                taker->count += row.count;
            else
                tag.append({row.priceId, row.count, group});
        }
        for (const TagEntry &e : tag) {
            auto same = std::find_if(summary.begin(), summary.end(), [&](const DetailEntry &s) {
                return Collation::equal(s.priceId, e.priceId) && sameCount(s.count, e.count);
            });
            if (same != summary.end())
                ++same->tags;
            else
                summary.append({e.priceId, e.count, 1});
        }
        start = end;
    }
    return summary;
}

// An item without a name in the hash shows an empty name. One entry reads like "name->1.5(2)  ".
QString detailText(const QList<DetailEntry> &entries, const QHash<QString, QString> &names)
{
    QString text = u"项目分组名细:"_s;
    for (const DetailEntry &e : entries)
        text += names.value(e.priceId.toUpper()) + u"->"_s + GroupCommission::countText(e.count) + u'('
                + QString::number(e.tags) + u")  "_s;
    return text;
}

}
