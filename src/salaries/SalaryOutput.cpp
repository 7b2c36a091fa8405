/*
 * Keeps the named item selections of a salary table and writes a month's sheet out as a
 * bank-transfer list or as text. Selections are read from Q_Self but saved to and deleted from
 * Self_Item, and SaveSelection needs the record set that ReadSelection or NewSelection returned.
 * Both outputs start from sheetRows, set aside the rows without a staff code and report them
 * through tellStaffless by their place in the sheet.
 */
#include "salaries/SalaryOutput.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/LineSave.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/Notify.h"

#include <QHash>
#include <algorithm>

#include <QStringEncoder>

namespace SalaryOutput {

QString lineOf(const Item &item)
{
    return item.code + u"  "_s + item.name;
}

// Undoes lineOf for codes of two to four characters, because two blanks follow the code: "S5  Pay"
// is cut to "S5  " and trimmed to "S5", "S12  Pay" is cut to "S12 " and trimmed to "S12".
QString codeOfLine(const QString &line)
{
    return line.left(4).trimmed();
}

QList<Item> TableItems(int itemFlag)
{
    Recordset r = DBConn().query(u"select S_CODE,S_Name from S_Item where S_Name<>'' and ItemFlag=? order by id"_s, {itemFlag});
    QList<Item> out;
    for (; !r.eof(); r.moveNext())
        out.append({r.text(u"S_CODE"_s), r.text(u"S_Name"_s)});
    return out;
}

QStringList SelectionNames(int itemFlag)
{
    Database &db = DBConn();
    Recordset r = db.query(u"select distinct SelRepName from Self_Item where ItemFlag=? order by %1"_s
                               .arg(db.dialect().collated(u"SelRepName"_s)),
                           {itemFlag});
    QStringList out;
    for (; !r.eof(); r.moveNext())
        out << r.text(u"SelRepName"_s);
    return out;
}

QList<Item> SelectionItems(int itemFlag, const QString &selection)
{
    Recordset r = DBConn().query(u"select S_Code,S_Name from Q_Self where ItemFlag=? and SelRepName=? order by S_Ord,id"_s,
                                 {itemFlag, selection});
    QList<Item> out;
    for (; !r.eof() && out.size() < 61; r.moveNext())
        out.append({r.text(u"S_Code"_s), r.text(u"S_Name"_s)});
    return out;
}

Recordset ReadSelection(int itemFlag, const QString &selection)
{
    // The rows come from Q_Self, while edits go to Self_Item by ID. The alias S_CODE gives the
    // field the name under which SaveSelection writes it.
    return DBConn().queryEditable(
        u"select id as ID, ItemFlag, SelRepName, S_Ord, S_Code as S_CODE, S_Name from Q_Self where ItemFlag=? and "
        "SelRepName=? order by S_Ord,id"_s,
        u"Self_Item"_s, u"ID"_s, {itemFlag, selection});
}

Recordset NewSelection()
{
    // The condition 1=0 matches no row, so just the fields come back and SaveSelection finds no
    // earlier rows to delete.
    return DBConn().queryEditable(
        u"select id as ID, ItemFlag, SelRepName, S_Ord, S_Code as S_CODE, S_Name from Q_Self where 1=0"_s,
        u"Self_Item"_s, u"ID"_s);
}

QList<QVariant> SaveSelection(Recordset &read, int itemFlag, const QString &selection, const QList<Line> &lines)
{
    QList<LineSave::Line> out;
    QList<QVariant> named;
    // The position becomes S_Ord, counted from 0: when the first of three lines was removed, the
    // other two are renumbered from 1 and 2 to 0 and 1.
    for (int p = 0; p < lines.size(); ++p) {
        out << LineSave::Line{lines.at(p).row, {{u"S_Ord"_s, p}, {u"S_CODE"_s, lines.at(p).code}}};
        named << lines.at(p).row;
    }
    // Rows that were read but that no line names any more are passed with an empty value list,
    // which stands for a deletion.
    const int id = read.fieldIndex(u"ID"_s);
    for (int v = 0; v < read.recordCount(); ++v)
        if (!named.contains(read.valueAt(v, id)))
            out << LineSave::Line{read.valueAt(v, id), {}};
    const LineSave::List list{{{u"ItemFlag"_s, itemFlag}, {u"SelRepName"_s, selection}}, {u"S_CODE"_s}, true};
    // The deletions were appended last, so cutting the answer to lines.size() leaves one row per
    // line, in the order of the lines. The caller matches them by index.
    return LineSave::write(read, list, out).mid(0, lines.size());
}

void DeleteSelection(int itemFlag, const QString &selection)
{
    DBConn().exec(u"delete from Self_Item where ItemFlag=? and SelRepName=?"_s, {itemFlag, selection});
}

namespace {

// the sheet's salaries, each with its staff member's account and name; a salary whose staff member is
// gone from the staff list is kept, named by the code (StaffName; StaffCode null)
Recordset sheetRows(const SheetKey &s)
{
    return DBConn().query(u"SELECT Q_Salary.*,S_Employee.Bank_No,S_Employee.CODE AS StaffCode,"_s
                              + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Staff, u"S_Employee"_s, u"Q_Salary.EMPCODE"_s)
                              + u" AS StaffName FROM Q_Salary"_s
                              + CatalogueCodes::join(CatalogueCodes::Staff, u"S_Employee"_s, u"Q_Salary.EMPCODE"_s)
                              + u" where Q_Salary.year=? and Q_Salary.month=? and Q_Salary.ItemFlag=?"_s,
                          {s.year, s.month, s.itemFlag});
}

// a value as the file shows it: numbers plain, no separators or trailing zeros; null as nothing
QString plain(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Floating-point values go through Money for their plain form; other types take their own
    // text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromVariant(v).plainText();
    default:
        return v.toString();
    }
}

// a sheet row without a staff code: nobody can be paid by it
bool withoutStaffCode(const Recordset &rows)
{
    return rows.text(u"EMPCODE"_s).trimmed().isEmpty();
}

// "2024年1月工资表第 3 行没有员工编号，<what>": each sheet row without a staff code by its place among
// the sheet's rows as read (the salary window's order)
void tellStaffless(const SheetKey &s, const QList<int> &lines, const QString &what)
{
    if (lines.isEmpty())
        return;
    // S_Item_Rank holds a row per rank, so max folds the table's names into a single value.
    const QString table = DBConn()
                              .scalar(u"select max(S_Name) from S_Item_Rank where ItemFlag=?"_s, {s.itemFlag})
                              .toString();
    QStringList told;
    for (int line : lines)
        told << u"%1年%2月%3第 %4 行没有员工编号，%5"_s.arg(s.year).arg(s.month).arg(table).arg(line).arg(what);
    Notify::inform(told.join(u'\n'), QString());
}

// Quotes a text just where the separators require it: abc stays as it is, a,b becomes "a,b", and
// 6" becomes "6""" with the inner quote doubled.
QString field(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

}

// Reads the bank name from the settings, then replaces the list inside one transaction so that
// deleting and refilling take effect together. Items after the first have no influence here.
bool RebuildBankList(const SheetKey &s, const QList<Item> &items)
{
    Database &db = DBConn();
    if (items.isEmpty() || !db.tableExists(u"y_转帐设置表"_s) || !db.tableExists(u"y_转帐清单表"_s))
        return false;
    Recordset settings = db.query(u"Select * from y_转帐设置表 where 第四字段名称='工资'"_s);
    if (settings.eof())
        return false;
    const QString bank = settings.text(u"银行名称"_s);
    const QString amount = items.first().code;
    Transaction tx;
    db.exec(u"delete from y_转帐清单表 where 临时操作员=? or 临时操作员 is null or LTRIM(RTRIM(临时操作员))=''"_s,
            {loginUser()});
    Recordset rows = sheetRows(s);
    PreparedStatement add(db, u"insert into y_转帐清单表 (年份,月份,H_code,帐号,金额,银行名,临时操作员) values (?,?,?,?,?,?,?)"_s);
    // a staff member gone from the staff list has no account to transfer to, and a row without a staff
    // code (which a staff row without a code would give an account) is paid to nobody: told, not passed
    // over unseen
    QMap<QString, qint64> gone;
    QList<int> staffless;
    // The number is raised in the loop header, so skipped rows count too and a message names the
    // row's true place in the sheet.
    for (int line = 1; !rows.eof(); rows.moveNext(), ++line) {
        const QString account = rows.text(u"Bank_No"_s);
        const QVariant value = rows.value(amount);
        // A row without a staff code is reported just when it would otherwise have been paid, that
        // is with an account of two or more characters and an amount.
        if (withoutStaffCode(rows)) {
            if (account.size() >= 2 && !value.isNull())
                staffless << line;
            continue;
        }
        // No staff member was matched. The row is counted under its code and not skipped here;
        // Bank_No comes from the same join, so the account test below is what normally drops it.
        if (rows.isNull(u"StaffCode"_s) && !value.isNull())
            ++gone[rows.text(u"EMPCODE"_s)];
        if (account.size() < 2 || value.isNull())
            continue;
        add.run({s.year, s.month, rows.value(u"name"_s), account, value, bank, loginUser()});
    }
    // The messages come after the commit, so they describe a list that is already stored.
    tx.commit();
    QList<CatalogueCodes::Missing> missing;
    for (auto it = gone.begin(); it != gone.end(); ++it)
        missing.append({it.key(), *it});
    CatalogueCodes::tell(CatalogueCodes::Staff, missing, u"无帐号（未列入转帐清单）"_s);
    tellStaffless(s, staffless, u"未列入转帐清单"_s);
    return true;
}

QByteArray SalaryText(const SheetKey &s, const QList<Item> &items, const QString &filter)
{
    Recordset rows = sheetRows(s);
    // each row's place among the sheet's rows, before the filter
    QHash<qint64, int> lineOf;
    // Keyed by id, because a filter changes a row's position but not its id: if it lets through
    // just the fifth row, a message about that row still says 5.
    for (int line = 1; !rows.eof(); rows.moveNext(), ++line)
        lineOf.insert(rows.value(u"id"_s).toLongLong(), line);
    if (!filter.isEmpty())
        rows.setFilter(filter);
    QString text;
    QList<int> staffless;
    // The counting loop left the cursor at the end, so the rows must be rewound here even when no
    // filter is set.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (withoutStaffCode(rows)) {
            staffless << lineOf.value(rows.value(u"id"_s).toLongLong());
            continue;
        }
        QStringList fields{field(rows.text(u"EMPCODE"_s)), field(rows.text(u"StaffName"_s))};
        // An item without a code is left out of every line alike, so the columns stay aligned
        // between rows.
        for (const Item &it : items)
            if (!it.code.isEmpty())
                fields << field(plain(rows.value(it.code)));
        text += fields.join(u',') + u"\r\n"_s;
    }
    // Sorted so that the message lists the rows in ascending sheet order, whatever order the
    // filtered walk met them in.
    std::sort(staffless.begin(), staffless.end());
    tellStaffless(s, staffless, u"未输出到文件"_s);
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

}
