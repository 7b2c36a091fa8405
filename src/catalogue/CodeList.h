#pragma once
#include <QString>
#include <QStringList>

// Code lists kept in one column as "/a/b/": a slash before the first code and after each code.
namespace CodeList {

// the non-empty pieces between the slashes, in order
QStringList split(const QString &list);
// "/a/b/" for the codes, the empty text for none
QString join(const QStringList &codes);
// whether "/code/" occurs in the list
bool contains(const QString &list, const QString &code);
// The list a picker confirms: the chosen codes, followed by the stored codes the picker did not
// offer (so that a code the picker cannot show is never lost), each code once.
QString confirm(const QStringList &chosen, const QString &stored, const QStringList &offered);

}
