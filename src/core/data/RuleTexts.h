#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The stored texts of the rule tables that the cashier and order-entry stations parse.

// A set of codes in one text: ",01,03," (commas) or "/01/03/" (slashes); nothing chosen is "".
namespace CodeLists {
// the codes in order, each followed by the separator, the whole preceded by one; "" for none
QString write(const QStringList &codes, QChar sep = u',');
// the non-empty pieces between the separators, in order
QStringList read(const QString &text, QChar sep = u',');
// whether sep + code + sep stands anywhere in the text
bool contains(const QString &text, const QString &code, QChar sep = u',');
// appends the codes: a separator first unless the text ends with one, each code followed by one
QString append(QString text, const QStringList &codes, QChar sep);
// The codes a panel confirms: the chosen ones (in list order), then the stored ones the panel did
// not offer, in stored order, each once, so that a code the panel cannot show is never lost.
QStringList keepUnoffered(const QStringList &chosen, const QStringList &stored, const QStringList &offered);
// The shown text of a stored list: "/" and the name of each code in stored order ("/A/C"); a code
// without a name adds "/" alone. Texts without the enclosing separators read the same way.
QString displayText(const QString &stored, const std::function<QString(const QString &code)> &nameOf);
}

// A rule of two item lists: table one as a comma list, then table two with slashes:
// ",05,08,/12/15/", ",05,08,", "/12/15/" or "".
namespace ItemRules {
QString write(const QStringList &tableOne, const QStringList &tableTwo);
QStringList tableOne(const QString &rule);   // the comma codes before the first slash
QStringList tableTwo(const QString &rule);   // the slash codes from the first slash on
bool inTableOne(const QString &rule, const QString &code);
bool inTableTwo(const QString &rule, const QString &code);
}

// The amount condition of a rule row (reduction packages, service charges): the items counted
// (`MoneyRule`, a code list; empty for all items), the range (`MoneyRule_MinMoney`,
// `MoneyRule_MaxMoney`, both set or both Null) and, for reduction packages, the base amount of the
// reduction count (`Rule_MultipleMoney`).
namespace AmountRule {
struct Values {
    QVariant minMoney;     // Null when the range is blank
    QVariant maxMoney;
    QVariant baseMoney;    // Null unless a base was asked for
};
// Checks the panel's boxes against the columns of `table` (its MoneyRule_MinMoney, MoneyRule_MaxMoney and
// Rule_MultipleMoney); answers the refusal's text ("" when they pass) and fills `out`.
// withBase: reduction packages, whose base box must hold a number.
QString check(const QString &table, const QString &lower, const QString &upper, const QString &base, bool withBase,
              Values &out);
// the text of a stored amount for its box (Null as "")
QString boxText(const QVariant &stored);
}
