#pragma once
#include "core/data/Literals.h"
#include "core/data/Recordset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Output selections (Self_Item): named, ordered lists of a salary table's items; and what a sheet
// is written out with one: the comma-separated text file and the bank-transfer list.
namespace SalaryOutput {

struct Item {
    QString code;   // "S0" … "S59"
    QString name;
};
// an item's line in the selection lists: the code, two blanks, the name; the code read back
QString lineOf(const Item &item);
QString codeOfLine(const QString &line);

// the table's named items in id order
QList<Item> TableItems(int itemFlag);
QStringList SelectionNames(int itemFlag);
// the selection's items in its order (S_Ord, id), at most 61
QList<Item> SelectionItems(int itemFlag, const QString &selection);
// the selection's rows as read, in its order (Self_Item, editable by ID), each with its item's S_Name
Recordset ReadSelection(int itemFlag, const QString &selection);
// one line of a selection as saved: the row it shows (Null: a line added) and its item's code
struct Line {
    QVariant row;
    QString code;
};
// no rows, the fields of ReadSelection: a selection the window did not read, saved as a new one
Recordset NewSelection();
// The selection made the lines at positions 0 … n−1, over its rows as read (`read`: ReadSelection of the
// same table and name, or NewSelection), in one transaction (LineSave): a line whose position changed is
// written over what was read of its row, a line added adds a row, a row no line shows any more is deleted
// while it holds what was read (no lines: the selection is deleted). Refused (DbConflict, in words) when
// another station meanwhile changed a row written, added an item added here, deleted the selection, or
// made a selection of this name where none was read. Answers each line's row from now on.
QList<QVariant> SaveSelection(Recordset &read, int itemFlag, const QString &selection, const QList<Line> &lines);
void DeleteSelection(int itemFlag, const QString &selection);

// ---- the text file and the bank list of one sheet
struct SheetKey {
    int year = 0;
    int month = 0;
    int itemFlag = 0;
};
inline const QString kFileWithAccounts = u"Sala_out_code.txt"_s;
inline const QString kFile = u"Sala_out.txt"_s;
// The operator's rows (and the rows without an operator) of y_转帐清单表 replaced by one per sheet row
// whose Bank_No has 2 or more characters, its amount the first item's value, in one transaction; a row
// without a staff code is paid to nobody: left out, the manager told which row of the sheet it is.
// Nothing without the bank tables or a settings row for "工资" (answers false). Throws DbError.
bool RebuildBankList(const SheetKey &sheet, const QList<Item> &items);
// One line per sheet row passing the record-set filter: code, name, each item's value; GBK, CR LF;
// a field holding a comma, a quote or a line break in double quotes. A row without a staff code gets
// no line (nobody could be paid by it): the manager is told which row of the sheet it is. Throws DbError.
QByteArray SalaryText(const SheetKey &sheet, const QList<Item> &items, const QString &filter);

}
