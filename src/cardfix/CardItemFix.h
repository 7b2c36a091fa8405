#pragma once
#include "core/data/Money.h"
#include "core/data/Refusal.h"

#include <QString>

// The hand correction of a card's counted service items ("保健"): adding one, changing its count or
// prices, deleting one that no station has topped up or used. Each addition and change books one
// item ledger row beside the item's write, in one transaction.
namespace CardItemFix {

inline const QString Family = QStringLiteral("保健");
inline const QString CountCode = QStringLiteral("后台更改");
inline const QString PriceCode = QStringLiteral("后台更改(价格)");

struct Entry {
    QString priceId;        // empty: no item chosen
    bool gift = false;
    QString count, price, book;     // as typed
};

// the entry panel's checks in order; the focus names "数量", "标准单价", "帐面金额"
Check checkEntry(const Entry &e);

// an edited item row's count, price and book amount as the panel loaded them (a null as 0)
struct Loaded {
    Money count, price, book;
};

// the refusal of a save over values a station or another editor changed meanwhile
inline const QString StaleText = QStringLiteral("该项目已被其他操作更改，本次未保存，请核对重新读取的数值后再更改！");

// Adds (id 0) or corrects the item row of the card, with its ledger row; a refusal for a duplicate
// new item. A correction writes only the values the operator changed (entry against loaded) and is
// refused with StaleText when one of them no longer holds its loaded value. An edited row that
// vanished meanwhile is added again. Throws DbError (rolled back).
Check save(const QString &cardNo, int id, const Entry &e, const Loaded &loaded, const QString &operatorCode,
           const QString &now);

// Deletes the item row and its back-office ledger rows; a refusal when a station row names it.
// Throws DbError (rolled back).
Check remove(int id);

}
