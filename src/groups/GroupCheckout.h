#pragma once
#include <QHash>
#include <QList>
#include <QString>

// What a group booking's guests consumed, as the checkout detail query shows it.
namespace GroupCheckout {

// one item of one hand tag with its summed quantity, in the order hand tag, item
struct TagItem {
    QString handCode;
    QString priceId;
    double count = 0;
};
// a booking's grouped item (non-empty PriceGroup), in the order PriceGroup, PriceID
struct GroupedItem {
    QString priceId;
    QString priceGroup;
};
// how many hand tags had an item (the first of its price group they had) with that quantity
struct DetailEntry {
    QString priceId;
    double count = 0;
    int tags = 0;
};

// Per hand tag, the items of one price group count as one entry under the first of them the tag
// had; the entries of all tags are then counted by item and (numerically equal) quantity.
QList<DetailEntry> priceGroupDetail(const QList<TagItem> &rows, const QList<GroupedItem> &groups);

// "项目分组名细:" and name "->" quantity "(" tags ")  " for each entry; names keyed by the upper-cased item code
QString detailText(const QList<DetailEntry> &entries, const QHash<QString, QString> &names);

}
