#pragma once
#include "core/data/Refusal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Returning a used card to blank: its row copied under an archive number as a lost card, its
// history moved there, the card emptied, in one transaction.
namespace CardInitialisation {

// what the window shows of a card
struct Panel {
    QString typeName, balance, gift, points, validity, status, client, tele, remark;
    QVariant arrears;       // the unpaid arrears' sum; null when nothing is unpaid
};
// the card's panel; nothing when there is no such card
std::optional<Panel> panel(const QString &cardNo);

// the card read again: balances above 0, item counts left, a supplementary card refuse
Check check(const QString &cardNo);

// the card number, "-" and one above the largest suffix of the card's earlier archive numbers
QString archiveNumber(const QString &cardNo);

// the statements that move the card's history to the archive number: (new number, old number)
QStringList moveStatements();

// Writes the archive row, empties the card, moves its history and deletes its fingerprint, in one
// transaction; throws DbError (all rolled back).
void initialise(const QString &cardNo, const QString &archiveNo, const QString &operatorCode, const QString &now);

}
