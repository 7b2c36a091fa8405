/*
 * Builds the tree of groups for the orders and turns a picked node into a filter for the rows and
 * a selection for the report. BuildOrderTree takes groups on order columns from the rows already
 * read, but departments and categories, with their items, from a query of its own. nodeRule needs
 * the same option the tree was built with, as a node does not carry it. Its Rule goes to
 * applyFilter, and ShowOrderTotals counts and sums the rows it is given for Totals::text.
 */
#include "OrderTree.h"

#include "OrderQuery.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/MoneyRange.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <QSet>

using namespace Qt::StringLiterals;

namespace OrderTree {

namespace {
// statusRule switches on the position of a word in this list, so the order must stay.
const QString kStatusWords[] = {u"未下钟"_s, u"已下钟"_s, u"未结帐"_s, u"已结帐"_s, u"已锁定"_s};
// not settled, as the report reads it
const QString kOpenBill = u"(isnull({Center_Orders.BillID}) or {Center_Orders.BillID}<=0)"_s;

// Ticket, item category and clock kind: nodeRule compares their values as integers and writes them
// into the report selection without quotes.
bool numberColumn(int option) { return option == 0 || option == 6 || option == 8; }
QString nodeLiteral(const QString &v) { return u'\'' + QString(v).replace(u'\'', u"''"_s) + u'\''; }

// id -> name of a small code table, read once
QHash<QString, QString> names(const QString &sql)
{
    QHash<QString, QString> out;
    Recordset r = DBConn().query(sql);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out.insert(r.value(0).toString(), r.value(1).toString());
    return out;
}

QString nodeText(int option, const QVariant &value, const QHash<QString, QString> &names)
{
    const QString v = value.toString();
    switch (option) {
    case 4: return names.value(v);
    case 5: return v.isEmpty() ? kNoDepartment : v;
    case 6: return value.isNull() ? kNoCategory : names.value(v);
    case 8: {
        const auto it = names.find(v);
        if (it != names.end() && !it->isEmpty())
            return *it;
        // A clock kind without a name falls back to a fixed word: 1 gives 排钟, any other value,
        // null included, 点钟.
        return value.toInt() == 1 ? u"排钟"_s : u"点钟"_s;
    }
    default: return v;
    }
}

// the item's group value matches the group node's
bool inGroup(const Node &group, const QVariant &itemGroup)
{
    // These two captions are tested before the value, because their nodes take in items whose
    // group is null as well as 0 or empty.
    if (group.text == kNoCategory)
        return itemGroup.isNull() || itemGroup.toLongLong() == 0;
    if (group.text == kNoDepartment)
        return itemGroup.toString().isEmpty();
    if (group.value.isNull() || itemGroup.isNull())
        return false;
    return Collation::equal(group.value.toString(), itemGroup.toString());
}

Rule statusRule(const QString &word)
{
    Rule r;
    const int which = int(std::find(std::begin(kStatusWords), std::end(kStatusWords), word) - std::begin(kStatusWords));
    // Indexed by the same position. The empty text for 未下钟 also fits a null BillStatus, which the
    // select gives when none of its cases apply.
    const QString status[] = {QString(), u"下钟"_s, QString(), QString(), u"锁定"_s};
    switch (which) {
    case 0:
    case 1:
    case 4:
        r.field = u"BillStatus"_s;
        // s is captured by value because the array ends with this function while the Rule lives
        // on.
        r.keep = [s = status[which]](const QVariant &v) { return v.toString() == s; };
        break;
    case 2:
        r.field = u"BillID"_s;
        r.keep = [](const QVariant &v) { return !(v.toDouble() > 0); };
        break;
    default:
        r.field = u"BillID"_s;
        r.keep = [](const QVariant &v) { return v.toDouble() > 0; };
        break;
    }
    // The report works on the raw columns, so the selections repeat the ranking of
    // OrderQuery::status: 已锁定 needs an open bill, and 已下钟 an open bill and no lock.
    const QString notLockedF = u"(isnull({Center_Orders.OrderID}) or {Center_Orders.OrderID}=0)"_s;
    switch (which) {
    case 0:
        r.selection = kOpenBill + u" and "_s + notLockedF + u" and (isnull({Center_Orders.DZOK}) or {Center_Orders.DZOK}<>1)"_s;
        break;
    case 1:
        r.selection = kOpenBill + u" and "_s + notLockedF + u" and {Center_Orders.DZOK}=1"_s;
        break;
    case 2:
        r.selection = kOpenBill;
        break;
    case 3:
        r.selection = u"{Center_Orders.BillID}>0"_s;
        break;
    default:
        r.selection = kOpenBill + u" and not isnull({Center_Orders.OrderID}) and {Center_Orders.OrderID}<>0"_s;
        break;
    }
    return r;
}
}

QString rootText(int option) { return u"所有"_s + OrderQuery::groupCaption(option); }
QString countedRootText(int option, int groups)
{
    return u"共有"_s + OrderQuery::groupCaption(option) + u":"_s + QString::number(groups);
}

Built BuildOrderTree(int option, const SqlPiece &orderFromWhere, const Recordset &rows)
{
    Built out;
    if (option == 9) {
        for (const QString &w : kStatusWords)
            out.nodes << Node{Kind::Status, u"'"_s + w + u"'"_s, w, w, u"ok"_s};
        return out;
    }
    const QString column = OrderQuery::groupColumn(option);
    // Options 5 and 6 take their value from the item, so their groups carry a second level of
    // items.
    const bool onPrices = option == 5 || option == 6;
    // a gone item's department the one its checkout lines are booked to
    const QString qualified = option == 5 ? OrderQuery::itemDepartment() : (onPrices ? u"Prices."_s : u"Center_Orders."_s) + column;
    // Case-folded keys of groups and items together; a1 and A1 make one node, and an item listed
    // once is not listed under a second group.
    QSet<QString> keys;
    QList<Node> groups;
    // the item's department or category: each group's items from one read of the query's items, the
    // groups among them
    Recordset items;
    QHash<QString, QString> itemNames;
    bool itemsRead = onPrices;
    if (onPrices) {
        try {
            itemNames = names(u"select PriceID,PriceName from Prices"_s);
            items = DBConn().query(u"SELECT distinct "_s + qualified + u" as GroupValue,Center_Orders.PriceId "_s
                                       + orderFromWhere.text,
                                   orderFromWhere.params);
        } catch (const DbError &) {
            itemsRead = false;   // no groups and no items
        }
    }
    // The name tables are read inside this try, so a failure there also costs the groups but not
    // the build.
    try {
        QHash<QString, QString> map;
        if (option == 4)
            map = names(u"select PriceID,PriceName from Prices"_s);
        else if (option == 6)
            map = names(u"select PriceType,PriceTypeName from PricesType"_s);
        else if (option == 8)
            map = names(u"select TimeType,TimeName from TimeKind"_s);
        // the order's own columns from the rows read; the item's department and category from the
        // catalogue as the query joins it
        QList<QVariant> values;
        if (onPrices) {
            if (itemsRead)
                for (const QVariantList &v : items.distinctValues({u"GroupValue"_s}))
                    values << v.at(0);
        } else {
            for (const QVariantList &v : rows.distinctValues({column}))
                values << v.at(0);
        }
        out.groups = int(values.size());
        for (const QVariant &v : std::as_const(values)) {
            Node n{Kind::Group, u"'"_s + v.toString() + u"'"_s, nodeText(option, v, map), v, onPrices ? u"lt"_s : u"ok"_s};
            if (!keys.contains(n.key.toCaseFolded())) {
                keys.insert(n.key.toCaseFolded());
                groups << n;
            }
        }
    } catch (const DbError &) {
        // the group query failed: no group nodes, and the build goes on
    }
    if (!onPrices) {
        out.nodes = groups;
        return out;
    }
    // each group's items right after it
    if (itemsRead)
        items.setSort(u"PriceId Asc"_s);
    // Walks the items once per group. The sort gives each group its items in PriceId order, and
    // the P_ prefix keeps their keys apart from the quoted group keys.
    for (const Node &g : groups) {
        out.nodes << g;
        if (!itemsRead)
            continue;
        for (items.moveFirst(); !items.eof(); items.moveNext()) {
            if (!inGroup(g, items.value(0)))
                continue;
            const QString id = items.text(u"PriceId"_s);
            Node item{Kind::Item, u"P_"_s + id, itemNames.value(id), id, QString()};
            if (!keys.contains(item.key.toCaseFolded())) {
                keys.insert(item.key.toCaseFolded());
                out.nodes << item;
            }
        }
    }
    return out;
}

Rule nodeRule(int option, const Node &node)
{
    Rule r;
    if (node.kind == Kind::Root)
        return r;
    if (node.kind == Kind::Status)
        return statusRule(node.text);
    const QString column = OrderQuery::groupColumn(option);
    if (node.kind == Kind::Item) {
        const QString id = node.value.toString();
        r.field = u"PriceId"_s;
        r.keep = [id](const QVariant &v) { return Collation::equal(v.toString(), id); };
        r.selection = u" {Center_Orders.PriceId}="_s + nodeLiteral(id);
        return r;
    }
    // A null and a 0 or empty text form one group here, in the row test as in the selection.
    if (node.text == kNoCategory || node.text == kNoDepartment) {
        const bool category = node.text == kNoCategory;
        r.field = column;
        r.keep = [category](const QVariant &v) { return category ? v.isNull() || v.toLongLong() == 0 : v.toString().isEmpty(); };
        r.selection = u" (IsNull({Prices."_s + column + u"}) or {Prices."_s + column + (category ? u"}=0)"_s : u"}='')"_s);
        return r;
    }
    const QVariant v = node.value;
    const QString table = option == 5 || option == 6 ? u"Prices"_s : u"Center_Orders"_s;
    // Department and category cannot come this far with a null, having been caught by their
    // captions above, so Center_Orders is the right table.
    if (v.isNull() || v.toString().isEmpty()) {
        // the group of a null or empty value
        r.field = column;
        r.keep = [](const QVariant &v) { return v.toString().isEmpty(); };
        r.selection = numberColumn(option) ? u"isnull({Center_Orders.%1})"_s.arg(column)
                                           : u"(isnull({Center_Orders.%1}) or {Center_Orders.%1}='')"_s.arg(column);
        return r;
    }
    if (numberColumn(option)) {
        const qint64 n = v.toLongLong();
        r.field = column;
        // toLongLong turns null into 0, so without the null test such rows would join the group of
        // value 0.
        r.keep = [n](const QVariant &x) { return !x.isNull() && x.toLongLong() == n; };
        r.selection = u"{%1.%2}=%3"_s.arg(table, column, QString::number(n));
        return r;
    }
    const QString text = v.toString();
    r.field = column;
    r.keep = [text](const QVariant &v) { return Collation::equal(v.toString(), text); };
    r.selection = u"{%1.%2}="_s.arg(table, column) + nodeLiteral(text);
    return r;
}

void applyFilter(Recordset &rs, const Rule &rule)
{
    const int col = rs.fieldIndex(rule.field);
    // The root's rule has no keep, and a column the rows lack gives a negative index; both clear
    // the filter.
    if (!rule.keep || col < 0) {
        rs.setFilter(QString());
        return;
    }
    // every row in storage order (a clone shares the rows, unfiltered and unsorted)
    const Recordset all = rs.clone();
    const int n = all.recordCount();
    // One flag per storage row, sized by the last one: source rows 0, 1 and 4 need 5 flags. This
    // counts on the clone being in storage order.
    auto kept = std::make_shared<std::vector<char>>(size_t(n > 0 ? all.sourceRow(n - 1) + 1 : 0), 0);
    for (int v = 0; v < n; ++v)
        if (rule.keep(all.valueAt(v, col)))
            (*kept)[size_t(all.sourceRow(v))] = 1;
    // The flags are worked out once and shared with the filter, which outlives this call. A row
    // with an index past them is hidden, and a later change of a value does not move a row in or
    // out.
    rs.setFilterFn([kept](int r) { return r < int(kept->size()) && (*kept)[size_t(r)]; });
}

QString Totals::text() const
{
    auto shown = [this](std::optional<Money> m, const QString &what) {
        if (m)
            return m->plainText();
        MoneyRange::tellUnshownTotal(what, rowsBehind);
        return MoneyRange::unshown();
    };
    std::optional<Money> open;
    try {
        // The open clocks are the difference of the two sums: 10 in total with 4 settled leaves 6.
        // With either sum unset they are unset too.
        if (clocks && settledClocks)
            open = *clocks - *settledClocks;
    } catch (const MoneyOverflow &) {
        // past the range: shown as such
    }
    return u"合计钟数： "_s + shown(clocks, u"合计钟数"_s) + u"； 其中已结帐记录： "_s + QString::number(settled) + u"单， 钟数： "_s
        + shown(settledClocks, u"已结帐钟数"_s) + u"； 未结帐记录： "_s + QString::number(unsettled) + u"单， 钟数： "_s
        + shown(open, u"未结帐钟数"_s);
}

Totals ShowOrderTotals(const Recordset &rows)
{
    Totals t;
    const int clocks = rows.fieldIndex(u"ItemNum"_s), bill = rows.fieldIndex(u"BillID"_s);
    QList<std::pair<double, QString>> figures;
    for (int r = 0, n = rows.recordCount(); r < n; ++r) {
        const QVariant v = rows.valueAt(r, clocks);
        const std::optional<Money> m = MoneyRange::read(v);
        // Values near the limit are noted with their row while summing, as they are wanted only
        // when a total has failed.
        if (const double d = v.toDouble(); MoneyRange::nearRange(d))
            figures.append({d, MoneyRange::rowName(rows, r)});
        t.clocks = MoneyRange::sum(t.clocks, m);
        // A null or zero BillID counts as unsettled; its clocks go into the overall sum alone, and
        // text() derives the open figure.
        if (rows.valueAt(r, bill).toDouble() > 0) {
            ++t.settled;
            t.settledClocks = MoneyRange::sum(t.settledClocks, m);
        } else {
            ++t.unsettled;
        }
    }
    if (!t.clocks || !t.settledClocks)
        t.rowsBehind = MoneyRange::rowsBehind(figures, u"钟数"_s);
    return t;
}

}
