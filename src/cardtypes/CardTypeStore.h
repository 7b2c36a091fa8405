#pragma once
#include <QString>
#include <QStringList>

// The rows that hang on a card type code. Every function throws DbError with the database's text.
namespace CardTypeStore {
// a type is in use while any card names it, whatever the card's state
bool inUse(const QString &code);
// the per-type tables without a cascading key to CardTypes: the register carries and removes their
// rows itself (the pay-ratio and pay-rate tables follow a code change through their keys)
QStringList itemTables();
// moves the rows of itemTables() from one code to another (inside the caller's transaction)
void carryCode(const QString &from, const QString &to);
// removes the rows of itemTables() of the type (inside the caller's transaction)
void removeItems(const QString &code);
}
