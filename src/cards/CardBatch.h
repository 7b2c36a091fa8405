#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class ProgressReport;

// Batch creation of blank cards: one Cards row per number of a range with the type's items, all
// written in one transaction or not at all.
namespace CardBatch {

struct Item {
    QVariant priceType, priceId, freeBL, itemNum, itemMoney, accountMoney;
};

struct Batch {
    QString startNo, endNo;
    QStringList skips;
    QString cardType;
    QDate startDay, endDay;
    QString userCode;
    QString modiDate;   // one server time for the whole batch
};

// the type's items in the order the table returns them (throws DbError)
QList<Item> typeItems(const QString &cardType);
// an item the batch cannot copy (no quantity or price), as a message; nothing when all are whole
std::optional<QString> incompleteItem(const QList<Item> &items);
// the most cards one batch writes: more than a centre issues at once, few enough for one transaction
inline constexpr qint64 MaxCards = 100000;
// the refusal of a batch of more than MaxCards cards, naming the cap; nothing when it fits
std::optional<QString> tooMany(qint64 cards);
// the lowest number of the walk that exists already, and the count of numbers walked; the walk
// stops when the operator asks (throws DbError)
struct Existing {
    std::optional<QString> cardNo;
    qint64 walked = 0;
    bool stopped = false;
};
Existing firstExisting(const Batch &b, ProgressReport *progress = nullptr);
// writes every card and its item rows in one transaction; beforeCommit runs just before the commit;
// answers the cards written (throws DbError after rolling back)
qint64 create(const Batch &b, const QList<Item> &items, ProgressReport *progress,
              const std::function<void()> &beforeCommit = {});

}
