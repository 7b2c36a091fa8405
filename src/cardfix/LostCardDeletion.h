#pragma once
#include "core/data/Refusal.h"

#include <QString>
#include <QStringList>

// Clearing lost cards with empty balances out of the register, each with its history.
namespace LostCardDeletion {

// The card as it is now: still lost with empty balances, no item count left, no unpaid arrears,
// no supplementary card. The refusal names the card ("卡:…").
Check recheck(const QString &cardNo);

// the delete statements in their order, each with the card number as its one bound value
QStringList deleteStatements();

// Deletes one card with its rows in one transaction, refused as recheck refuses (checked again
// inside it); throws DbError (that card rolled back).
Check remove(const QString &cardNo);

}
