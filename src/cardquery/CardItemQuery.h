#pragma once
#include "core/data/Literals.h"
#include "core/data/QueryConditions.h"

#include <QDateTime>
#include <QString>

class ProgressReport;

// Points exchanges (Card_JFExchangeList) and the card item ledger (Card_Item_UseList).
namespace CardItemQuery {

// the points exchange panel; empty texts add nothing
struct ExchangeFilter {
    QDateTime start;
    QDateTime end;
    QString cardNo;           // as typed; blanks alone add nothing
    QString templateName;
    QString operatorCode;
    QString operatorText;     // the box's text, for the title
};
// the condition and the report title
QueryCondition exchangeCondition(const ExchangeFilter &f, QString *title = nullptr);
QString exchangeListSql(const QueryCondition &c);
// the exchanged count, points, money and gift money
QString exchangeTotalsSql(const QueryCondition &c);
// Replaces the operator's RptAllSum rows with the per-template totals (PMode 1) and the items the
// exchanges granted (PMode 2) in one transaction. Answers the template rows; 0 when none, the
// staged rows untouched.
int stageExchangeSummary(const ExchangeFilter &f, ProgressReport *progress = nullptr);

// an item of the item list: a service item of Prices or a beauty category
enum class ItemKind { None, Service, Category };
inline const QString ServiceType = u"保健"_s;

struct ItemUseFilter {
    QDateTime start;
    QDateTime end;
    QString cardNo;           // as typed, blanks included
    QString operatorCode;
    QString priceType;
    ItemKind itemKind = ItemKind::None;
    QString itemCode;
    QString gift;             // "是", "否" or "(全部)"
    QString operation;        // "消费", "充值", "后台更改" or "(全部)"
};
QueryCondition itemUseCondition(const ItemUseFilter &f);
// the ledger rows with ItemKey: the item's kind ("S" service, "C" category) and code
QString itemUseSql(const QueryCondition &c);
// the key of an item as itemUseSql gives it
QString itemKey(ItemKind kind, const QString &code);
// (ItemKey, name) of the service items, then of the categories when the beauty tables exist
QString itemNamesSql(bool withCategories, bool byName);

}
