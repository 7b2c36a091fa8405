#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"
#include "core/ui/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The per-type rows of the card type detail window: the items a new card carries, and the code
// lists of the discount rules and pay ratios.
namespace CardTypeDetail {

inline constexpr int kItemRows = 12;

// one screen row of the items tab; an empty priceId is "(无)" (the row takes no part)
struct ItemRow {
    QString priceId;
    bool gift = false;
    QString quantity;
    QString price;
    QString book;
};
// the checks of a save, rows 1 to 12 in order, each number also as its column keeps it and its domain
// takes it; the focus names "数量n", "标准单价n" or "帐面金额n"
Check checkItems(const QList<ItemRow> &rows);
// the type's rows of the items tab as read, in screen order (editable, by ID)
Recordset readItems(const QString &cardType);
// Writes the screen rows over the rows read, in one transaction (LineSave): row k over the stored row
// lineIds[k] (Null: none). A changed row is written over what was read of it, a row set to "(无)" is
// deleted while it holds what was read, a row turned to another item is that item's row (the old one
// deleted so, a new one added), a new one added unless another station added its item meanwhile; a row
// left as read is not written, so another station's change of it stands. Any of those changed meanwhile
// refuses the save (DbConflict, in words), and nothing is written. Answers the stored row each screen
// row shows from now on. Rows of the type that were not shown stay.
QList<QVariant> saveItems(Recordset &lines, const QString &cardType, const QList<QVariant> &lineIds,
                          const QList<ItemRow> &rows);

// the name list of a code list: names of the known codes in list order, joined by ","; a text
// without commas is one code
QString nameList(const QString &codeList, const QList<GridValueItem> &names);
// refuses a code list wider than its column (GBK bytes of the declared varchar width)
Check fitsColumn(const QString &table, const QString &column, const QString &text, const QString &caption);

} // namespace CardTypeDetail
