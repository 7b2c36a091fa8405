/*
 * Reads, numbers, checks and saves salary tables, and creates or deletes their monthly sheets. A
 * table is spread over its S_Item_Rank rows, one per rank, and its S_Item rows, tied together by
 * ItemFlag. TableAsRead turns the stored state into a text, which SaveSalaryTable compares with an
 * earlier one before it writes. CreateSheet goes from the table's ranks to the employees in
 * service and adds an S_Salary row for each. Input that fails a check comes back as a Refusal,
 * while a save conflict is thrown.
 */
#include "salaries/SalaryTables.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "salaries/SalaryCalc.h"

#include <QDateTime>

namespace Salaries {

QList<SalaryTable> ReadSalaryTables(std::optional<int> only)
{
    Recordset r = only ? DBConn().query(u"select * from S_Item_Rank where ItemFlag=? order by ItemFlag"_s, {*only})
                       : DBConn().query(u"select * from S_Item_Rank order by ItemFlag"_s);
    QList<SalaryTable> out;
    for (; !r.eof(); r.moveNext()) {
        const int flag = r.value(u"ItemFlag"_s).toInt();
        // The query orders by ItemFlag, so a table's ranks lie side by side and comparing with the
        // last entry is enough: the rows (0,A), (0,B), (1,C) give table 0 with ranks "A,B" and
        // table 1 with "C".
        if (out.isEmpty() || out.last().itemFlag != flag)
            out.append({flag, r.text(u"Rank"_s), QString()});
        else
            out.last().ranks += u',' + r.text(u"Rank"_s);
        out.last().name = r.text(u"S_Name"_s);
    }
    return out;
}

int ProposedTableNumber()
{
    const QVariant top = DBConn().scalar(u"select MAX(ItemFlag) FROM S_Item_Rank"_s);
    // A null maximum means there is no table yet. The number is just a proposal, since no lock is
    // held; SaveSalaryTable determines it afresh.
    return top.isNull() ? 0 : top.toInt() + 1;
}

// Builds one "id=name" line per item and one "rank|name" line per rank. Both queries are ordered,
// so unchanged data gives the same text again. Item captions and formulas are not part of it, so a
// change to those does not block a save.
QString TableAsRead(int n)
{
    Database &db = DBConn();
    QStringList out;
    Recordset items = db.query(u"select id, S_RepName from %1 where ItemFlag=? order by id"_s
                                   .arg(db.dialect().lockedTable(u"S_Item"_s)), {n});
    for (; !items.eof(); items.moveNext())
        out << items.text(u"id"_s) + u'=' + items.text(u"S_RepName"_s);
    Recordset ranks = db.query(u"select Rank, S_Name from S_Item_Rank where ItemFlag=? order by Rank, S_Name"_s, {n});
    for (; !ranks.eof(); ranks.moveNext())
        out << ranks.text(u"Rank"_s) + u'|' + ranks.text(u"S_Name"_s);
    return out.join(u'\n');
}

QString StoredTableName(int n)
{
    Database &db = DBConn();
    Recordset items = db.query(u"select S_RepName from S_Item where ItemFlag=? order by id"_s, {n});
    if (!items.eof())
        return items.text(u"S_RepName"_s);
    // Without items the rank rows supply the name; with neither, the answer is an empty string.
    const QList<SalaryTable> t = ReadSalaryTables(n);
    return t.isEmpty() ? QString() : t.first().name;
}

int SaveSalaryTable(int editId, const QString &name, const QStringList &ranks, const QString *read)
{
    Database &db = DBConn();
    Transaction tx;
    // Compared inside the transaction and before the first write, so a conflict leaves the table
    // as the other station stored it. A null read skips the comparison.
    if (editId >= 0 && read && TableAsRead(editId) != *read)
        throw DbConflict(Recordset::conflictText());
    int n = editId;
    if (editId < 0) {
        // taken under the lock, so two stations never make the same number
        const QVariant top = db.scalar(u"select MAX(ItemFlag) FROM %1"_s.arg(db.dialect().lockedTable(u"S_Item_Rank"_s)));
        n = top.isNull() ? 0 : top.toInt() + 1;
        db.exec(u"delete from S_Item where ItemFlag=?"_s, {n});   // items left over under that number
        PreparedStatement add(db, u"insert into S_Item (S_CODE,S_RepName,ItemFlag,S_Disp,S_Ord) values(?,?,?,0,?)"_s);
        for (int k = 0; k < kItems; ++k)
            add.run({u"S%1"_s.arg(k), name, n, k});
        // The captions are dealt out by descending id from S38 on, until either side runs out:
        // five captions name S38 to S42, and a 23rd would find no item left.
        Recordset captions = db.query(u"select field_name from Z_disp where [table]='Q_CheckTotal' order by id desc"_s);
        for (int k = kFirstTotalItem; !captions.eof() && k < kItems; captions.moveNext(), ++k)
            db.exec(u"update S_Item set S_Name=? where ItemFlag=? and S_CODE=?"_s,
                    {captions.value(0), n, u"S%1"_s.arg(k)});
    } else {
        db.exec(u"update S_Item set S_RepName=? where ItemFlag=?"_s, {name, n});
    }
    // The rank rows are replaced as a whole for new and edited tables alike, which also carries
    // the name into each row. With no ranks given none remain, and ReadSalaryTables, which reads
    // just these rows, no longer lists the table.
    db.exec(u"delete from S_Item_Rank where ItemFlag=?"_s, {n});
    for (const QString &rank : ranks)
        db.exec(u"insert into S_Item_Rank (Rank,S_Name,ItemFlag) values(?,?,?)"_s, {rank, name, n});
    tx.commit();
    return n;
}

Checked<int> CheckItem(const QString &name, const QString &formula, const QString &carryOver, const QString &order)
{
    if (!formula.isEmpty() && !carryOver.isEmpty())
        return {0, Refusal{u"有计算公式的薪资项目，不能直接从上月继承！二者不能同时非空。"_s, QString()}};
    bool ok = false;
    // " 12 " and "12.0" are both taken as 12; "12.5" fails the whole-number comparison, "2e9"
    // exceeds the limit, and an empty text is no number.
    const double v = order.trimmed().toDouble(&ok);
    // the order is stored as a whole number, as every new item gets one
    if (!ok || v != double(qint64(v)) || std::abs(v) > 1e9)
        return {0, Refusal{u"排列顺序一定要为数字！请重输。"_s, kOrderBox}};
    if (!SalaryCalc::itemTextsAccepted(formula, carryOver))
        return {0, Refusal{SalaryCalc::FaultyItem(name).message(), u"计算公式"_s}};
    // The limit of 1e9 lies within the range of int, so the conversion loses nothing.
    return {int(v), std::nullopt};
}

// ---- monthly sheets

SheetMonth ProposedSheetMonth(int itemFlag, const QDate &today)
{
    Recordset r = DBConn().query(u"select * from Q_S_Procedure where ItemFlag=? order by year desc,month desc,Prof_date desc"_s,
                                 {itemFlag});
    if (r.eof())
        return {today.year(), today.month()};
    // Counting 30 days from the 9th lands in the following month whatever the month's length: 9
    // January gives 8 February, and 9 February 2023 gives 11 March.
    const QDate next = QDate(r.value(u"year"_s).toInt(), r.value(u"month"_s).toInt(), 9).addDays(30);
    // A stored year and month that form no real date also fall back to today's month.
    if (!next.isValid())
        return {today.year(), today.month()};
    return {next.year(), next.month()};
}

Checked<SheetMonth> CheckSheetMonth(const QString &year, const QString &month)
{
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok || y < 1900 || y > 2900)
        return {{}, Refusal{u"年份应是 1900 至 2900 之间的整数！"_s, u"年"_s}};
    const int m = month.trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return {{}, Refusal{u"月份应是 1 至 12 之间的整数！"_s, u"月"_s}};
    return {{y, m}, std::nullopt};
}

bool SheetExists(const SheetMonth &m, int itemFlag)
{
    // One matching row is enough, so the dialect limits the result to one. The table is read under
    // a lock for CreateSheet, which calls this inside its transaction and must not have the same
    // sheet added between the check and its inserts.
    Database &db = DBConn();
    return !db.query(u"select %1 id from %2 where year=? and month=? and ItemFlag=? %3"_s
                         .arg(db.dialect().topPrefix(1), db.dialect().lockedTable(u"S_Salary"_s),
                              db.dialect().limitSuffix(1)),
                     {m.year, m.month, itemFlag})
                .eof();
}

QString SheetExistsText(const SheetMonth &m, const QString &tableName)
{
    return u"%1年%2月%3薪资表已经存在，不能再次新建！"_s.arg(m.year).arg(m.month).arg(tableName);
}

Checked<int> CreateSheet(const SheetMonth &m, int itemFlag, const QString &tableName, ProgressReport *progress)
{
    Database &db = DBConn();
    ProgressScope bar(progress);
    Transaction tx;
    if (SheetExists(m, itemFlag))
        return {0, Refusal{SheetExistsText(m, tableName), QString()}};
    Recordset ranks = db.query(u"select * from S_Item_Rank where ItemFlag=?"_s, {itemFlag});
    if (ranks.eof())
        return {0, Refusal{tableName + u"未指明员工级别！"_s, QString()}};
    // Taken once, so all rows of the sheet carry the same time even if the inserts run past the
    // minute.
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm"_s);
    PreparedStatement add(db, u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_Name,Prof_date) Values (?,?,?,?,?,?)"_s);
    int rows = 0;
    for (; !ranks.eof(); ranks.moveNext()) {
        Recordset staff = db.query(u"select code from S_Employee where leave_date is null and LevelB=? order by code"_s,
                                   {ranks.value(u"Rank"_s)});
        // A rank without employees in service is passed over before the progress bar is started
        // for it.
        if (staff.eof())
            continue;
        // The bar restarts for each rank while rows runs on: ranks with 3 and 2 employees make the
        // bar count to 3 and then to 2, and the answer is 5.
        bar.begin(staff.recordCount());
        for (; !staff.eof(); staff.moveNext()) {
            add.run({m.year, m.month, staff.value(0), itemFlag, loginUser(), stamp});
            ++rows;
            bar.step();
        }
    }
    // Nothing was inserted, so this leaves without a commit and reports a refusal instead of an
    // empty sheet.
    if (rows == 0)
        return {0, Refusal{tableName + u"适用的员工级别中没有在职员工，未新增薪资表！"_s, QString()}};
    tx.commit();
    return {rows, std::nullopt};
}

void DeleteSheet(const SheetMonth &m, int itemFlag)
{
    // One statement removes the rows of all employees; a sheet that does not exist is simply no
    // match.
    DBConn().exec(u"delete from S_Salary where year=? and month=? and ItemFlag=?"_s, {m.year, m.month, itemFlag});
}

}
