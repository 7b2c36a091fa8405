#pragma once
#include "core/data/Refusal.h"

#include <QString>
#include <QStringList>

// Deleting a card with its whole history: the checks against the database as it is now, then one
// transaction over every table that holds rows of the card.
namespace CardRemoval {

// the role list setting of deleting a used card
inline const QString RolesMainItem = QStringLiteral("后台");
inline const QString RolesSubItem = QStringLiteral("允许删除已使用贵宾卡的权限ID列表");
inline const QString RolesRemark = QStringLiteral("权限ID之间以逗号分隔");

// The refusal of the list row itself: an issued card that is not lost.
Check rowCheck(const QString &replDay, const QString &lostDate);

// The checks against the database: a used card needs the operator's role in the setting, the
// balances must be 0, no item left, no supplementary card. A failing read or a vanished card
// refuses too.
Check check(const QString &cardNo, const QString &operatorCode);

// The delete statements in their order, each with the card number as its one bound value.
QStringList deleteStatements();

// Deletes the card and its rows in one transaction, refused as check refuses (checked again inside
// it); throws DbError (nothing deleted then).
Check remove(const QString &cardNo, const QString &operatorCode);

}
