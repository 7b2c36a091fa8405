/*
 * Builds the commission summary rows of a sheet and stages their printable forms. The totals flow
 * in two levels: a sub-table's commission rows are grouped into its summary rows, and those in
 * turn are grouped into the sheet's rows, which carry a null Sub_SourceID. The sub-tables must
 * therefore be summed before the sheet is. Printing reads the stored summary rows and does not
 * rebuild them, so it shows the figures of the last build. Building and staging both replace their
 * old rows inside one transaction.
 */
#include "CommissionSummary.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/FormulaFigures.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Commission {

namespace {
// each technician code's department (the least of its rows'), read once and joined to the groups,
// rather than looked up again for every group; empty when none
const QString DepartJoin = u" left join (select EmpCode, min(Depart_Name) as Depart_Name from Employee group by EmpCode) E"
                           " on E.EmpCode=%1"_s;
// The joined department is not among the group keys, so it has to pass through an aggregate. The
// join yields at most one row per code, so min only picks that value, and a technician without an
// Employee row gets an empty department instead of null.
const QString SummaryDepart = u"COALESCE(min(E.Depart_Name),'')"_s;

// A sum the summary would write that no money column holds stops it, naming the technician and the
// item (the server would fail the insert on it, the embedded file keep it). `sums` are the summed
// columns, `product` one of them and the column it is multiplied by, over `from` grouped by `keys`
// (code, name, item first).
void refuseSumsPastMoney(Database &db, const QString &from, const QString &keys, const QStringList &sums,
                         const std::pair<QString, QString> &product, const QVariantList &params)
{
    // the whole scope's sizes first: below the limit, no group's sum can pass it
    QStringList sizes;
    // Absolute values keep positive and negative rows from cancelling out, so the total bounds the
    // sum of any group. The cast to float lets the check itself add up figures that would overflow
    // as money.
    for (const QString &c : sums)
        sizes << u"sum(ABS(CAST(%1 AS float)))"_s.arg(c);
    // The largest price goes last, at index sums.size(), where the product check below reads it.
    if (!product.first.isEmpty())
        sizes << u"max(ABS(CAST(%1 AS float)))"_s.arg(product.second);
    // An aggregate without group by answers one row even for an empty scope. Its nulls read as 0,
    // so an empty scope passes.
    Recordset total = db.query(u"select %1 %2"_s.arg(sizes.join(u','), from), params);
    const double limit = 922337203685477.5807;
    bool within = true;
    for (qsizetype k = 0; k < sums.size(); ++k)
        within = within && total.value(int(k)).toDouble() <= limit;
    // Whole quantity times highest price is a bound, not a real amount. With quantities 10 and 5
    // at prices 20 and 30 it checks 15 × 30 = 450, although the groups come to 200 and 150.
    // Passing the limit here is thus no error yet, and the grouped query decides.
    if (!product.first.isEmpty())   // the summed column of the product is among the sums
        within = within && total.value(int(sums.indexOf(product.first))).toDouble() * total.value(int(sums.size())).toDouble() <= limit;
    if (within)
        return;
    QStringList past;
    for (const QString &c : sums)
        past << FormulaFigures::pastMoney(u"sum(CAST(%1 AS float))"_s.arg(c));
    if (!product.first.isEmpty())
        past << FormulaFigures::pastMoney(u"sum(CAST(%1 AS float))*CAST(%2 AS float)"_s.arg(product.first, product.second));
    // The slower query by group runs only when the cheap bound fails. The keys serve as both
    // select list and group by, which is why their first three must be code, name and item for the
    // message. No row means that no single group is too large.
    Recordset r = db.query(u"select %1 %2 group by %1 having %3"_s.arg(keys, from, past.join(u" or "_s)), params);
    if (!r.eof())
        throw DbError(u"技师 %1 %2 的项目“%3”汇总金额过大，超出金额能存放的范围。"_s
                          .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString()));
}
}

// Takes one of two paths by subTableId, with the same order in both: check the sums, delete the
// old rows of that scope, insert the new ones with a single insert-select. The check stands before
// the delete and throws out of the function, so the commit is not reached.
int BuildCommissionSummary(int sheetId, int subTableId, ProgressReport *progress)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const QString time = GetServerTime();
    ProgressScope scope(progress);
    scope.begin(1);
    Transaction tx;
    int written = 0;
    if (subTableId != 0) {
        refuseSumsPastMoney(db, u"from EmpGongZi_OrderList O where O.SourceID=?"_s,
                            u"O.EmpCode, O.EmpName, O.PriceName, O.EmpSumPrice"_s, {u"O.ChangeItemNum"_s, u"O.EmpSumMoney"_s},
                            {u"O.ChangeItemNum"_s, u"O.EmpSumPrice"_s}, {subTableId});
        db.exec(u"delete from EmpGongZi_Sum where Bill_SourceID=? and Sub_SourceID=?"_s, {sheetId, subTableId});
        // The rate survives only if both sides agree after rounding to money: 3 at 20 with an
        // amount of 60 keeps 20, while 3 at 20 with a ladder amount of 55 stores null. The bound
        // values follow the placeholders, the two keys, user and time of the select list first,
        // then the sub-table of the where clause.
        written = db.exec(
            u"insert into EmpGongZi_Sum (Bill_SourceID, Sub_SourceID, EmpCode, EmpName, ItemName, ItemNum, ItemPrice, "
            "ItemMoney, Depart_Name, UserCode, ModiTime) select ?, ?, O.EmpCode, O.EmpName, O.PriceName, "_s
                + d.moneyRound(u"sum(O.ChangeItemNum)"_s) + u", case when "_s
                + d.moneyRound(u"sum(O.EmpSumMoney)"_s) + u"="_s + d.moneyRound(u"sum(O.ChangeItemNum)*O.EmpSumPrice"_s)
                + u" then O.EmpSumPrice else null end, "_s + d.moneyRound(u"sum(O.EmpSumMoney)"_s) + u", "_s + SummaryDepart
                + u", ?, ? from EmpGongZi_OrderList O"_s + DepartJoin.arg(u"O.EmpCode"_s)
                + u" where O.SourceID=? group by O.EmpCode, O.EmpName, O.PriceName, O.EmpSumPrice"_s,
            {sheetId, subTableId, g().LoginUserCode, time, subTableId});
    } else {
        // No product is checked here, because this level carries the stored rate over as a group
        // key and multiplies nothing.
        refuseSumsPastMoney(db, u"from EmpGongZi_Sum S where S.Bill_SourceID=? and S.Sub_SourceID is not null"_s,
                            u"S.EmpCode, S.EmpName, S.ItemName, S.ItemPrice"_s, {u"S.ItemNum"_s, u"S.ItemMoney"_s}, {},
                            {sheetId});
        // A null Sub_SourceID marks the sheet's own rows. The insert reads the rows where it is
        // not null, so earlier sheet totals cannot be counted into the new ones.
        db.exec(u"delete from EmpGongZi_Sum where Bill_SourceID=? and Sub_SourceID is null"_s, {sheetId});
        written = db.exec(u"insert into EmpGongZi_Sum (Bill_SourceID, EmpCode, EmpName, ItemName, ItemNum, ItemPrice, "
                          "ItemMoney, Depart_Name, UserCode, ModiTime) select ?, S.EmpCode, S.EmpName, S.ItemName, "_s
                              + d.moneyRound(u"sum(S.ItemNum)"_s) + u", S.ItemPrice, "_s + d.moneyRound(u"sum(S.ItemMoney)"_s) + u", "_s
                              + SummaryDepart + u", ?, ? from EmpGongZi_Sum S"_s + DepartJoin.arg(u"S.EmpCode"_s)
                              + u" where S.Bill_SourceID=? and S.Sub_SourceID is not null "
                                "group by S.EmpCode, S.EmpName, S.ItemName, S.ItemPrice"_s,
                          {sheetId, g().LoginUserCode, time, sheetId});
    }
    // The progress step comes after the commit, so the bar is not filled for work that could still
    // fail.
    tx.commit();
    scope.step();
    return written;
}

// Adds each value to params at the moment its placeholder joins the text, which keeps the two in
// step. Column names come from the fixed table below and user text is always bound.
QString summaryCondition(const SummaryPrintScope &s, QVariantList &params)
{
    QString c = u" where Bill_SourceID=?"_s;
    params << s.sheetId;
    if (s.subTableId != 0) {
        c += u" and Sub_SourceID=?"_s;
        params << s.subTableId;
    } else {
        // Comparing with =0 would find nothing here, since the sheet's own rows hold null and not
        // 0.
        c += u" and Sub_SourceID is null"_s;
    }
    const std::pair<QString, const QString *> boxes[] = {
        {u"EmpCode"_s, &s.emp}, {u"ItemName"_s, &s.item}, {u"Depart_Name"_s, &s.depart}};
    for (const auto &[column, text] : boxes)
        if (!text->isEmpty()) {
            c += u" and "_s + column + u"=?"_s;
            params << *text;
        }
    return c;
}

// The parentheses hold the alternatives together. Without them an Or would reach past the scope
// conditions before it and let in rows of other sheets.
QString BuildPrintItemCond(const SummaryPrintScope &s, QVariantList &params)
{
    if (!s.itemChoice || s.chosenItems.isEmpty())
        return QString();
    QStringList parts;
    for (const QString &item : s.chosenItems) {
        parts << u" ItemName=?"_s;
        params << item;
    }
    return u" and ("_s + parts.join(u" Or "_s) + u")"_s;
}

// Groups the summary rows by the print's kind, then either copies one row per item or folds the
// rows of a technician into one. The folding relies on the query's order by EmpCode and EmpName,
// since it gathers neighbouring rows only.
int StageSummaryPrint(SummaryPrint kind, const SummaryPrintScope &s, ProgressReport *progress)
{
    Database &db = DBConn();
    Staging staging(u"EmpBillSum"_s);
    // the owner's rows go with the run's, whole: a run that fails on the way leaves them as they were
    Transaction tx;
    staging.clear();
    QVariantList params;
    const QString where = summaryCondition(s, params) + BuildPrintItemCond(s, params);
    QString sql;
    switch (kind) {
    case SummaryPrint::Items:
        // ItemPrice is a group key here, so an item sold at two rates is listed twice in the
        // technician's text. Rows whose rate was nulled form a group of their own.
        sql = u"select sum(ItemMoney) as ItemMoney, sum(ItemNum) as ItemNum, EmpCode, EmpName, ItemName, ItemPrice "
              "from EmpGongZi_Sum"_s
              + where + u" group by EmpCode, EmpName, ItemName, ItemPrice order by EmpCode, EmpName"_s;
        break;
    case SummaryPrint::Clocks:
        sql = u"select sum(ItemMoney) as ItemMoney, sum(ItemNum) as ItemNum, EmpCode, EmpName, ItemName "
              "from EmpGongZi_Sum"_s
              + where + u" group by EmpCode, EmpName, ItemName order by EmpCode, EmpName"_s;
        break;
    case SummaryPrint::ByItem:
        sql = u"select sum(ItemMoney) as ItemMoney, sum(ItemNum) as ItemNum, ItemName from EmpGongZi_Sum"_s + where
              + u" group by ItemName order by ItemName"_s;
        break;
    }
    Recordset rows = db.query(sql, params);
    const int n = rows.recordCount();
    if (n == 0) {
        // The commit is needed although nothing is staged: it makes the clearing of the earlier
        // print's rows final.
        tx.commit();
        return 0;
    }
    ProgressScope scope(progress);
    scope.begin(n);
    const int cMoney = rows.fieldIndex(u"ItemMoney"_s), cNum = rows.fieldIndex(u"ItemNum"_s),
              cItem = rows.fieldIndex(u"ItemName"_s);
    const QString time = GetServerTime();
    int staged = 0;
    if (kind == SummaryPrint::ByItem) {
        Staging::Inserter ins(staging, {u"BillCodes"_s, u"ItemNames"_s, u"EmpCode"_s, u"EmpName"_s, u"ItemNum"_s,
                                        u"EmpSumMoney"_s, u"ModiTime"_s});
        for (int r = 0; r < n; ++r, ++staged) {
            ins.insert({QString(), rows.valueAt(r, cItem), QString(), QString(),
                        Money::fromVariant(rows.valueAt(r, cNum)).toVariant(),
                        Money::fromVariant(rows.valueAt(r, cMoney)).toVariant(), time});
            scope.step();
        }
        tx.commit();
        return staged;
    }
    // the first weight row of each item name
    QHash<QString, QVariant> weights;
    // Keeps the first row by ID even when its CalNum is null, because a null weight has its own
    // meaning below.
    for (Recordset w = db.query(u"select PriceName, CalNum from Emp_ShangZhongShu_Set order by ID"_s); !w.eof(); w.moveNext())
        if (!weights.contains(w.text(u"PriceName"_s)))
            weights.insert(w.text(u"PriceName"_s), w.value(u"CalNum"_s));
    const int cEmp = rows.fieldIndex(u"EmpCode"_s), cName = rows.fieldIndex(u"EmpName"_s),
              cPrice = rows.fieldIndex(u"ItemPrice"_s);
    QStringList columns{u"BillCodes"_s, u"EmpCode"_s, u"EmpName"_s};
    if (kind == SummaryPrint::Items)
        columns << u"ItemNames"_s;
    columns << u"ItemNum"_s << u"EmpSumMoney"_s << u"ModiTime"_s;
    Staging::Inserter ins(staging, columns);
    for (int r = 0; r < n;) {
        const QVariant emp = rows.valueAt(r, cEmp), name = rows.valueAt(r, cName);
        QStringList entries;
        Money clocks, money;
        int next = r;
        // Code and name must both match, so one code stored under two names prints as two rows.
        for (; next < n && rows.valueAt(next, cEmp) == emp && rows.valueAt(next, cName) == name; ++next) {
            const QString item = rows.valueAt(next, cItem).toString();
            const Money qty = Money::fromVariant(rows.valueAt(next, cNum));
            if (kind == SummaryPrint::Items) {
                QString entry = item + u"("_s + qty.plainText();
                if (s.listAmounts) {
                    const QVariant price = rows.valueAt(next, cPrice);
                    // A null rate leaves the place after the star empty, as in "A(3*)".
                    entry += u"*"_s + (price.isNull() ? QString() : Money::fromVariant(price).plainText());
                }
                entries << entry + u")"_s;
            }
            money += Money::fromVariant(rows.valueAt(next, cMoney));
            const auto w = weights.constFind(item);
            // An item without a weight row counts its quantity as it stands. With a weight of 1.5
            // a quantity of 2 counts 3 clocks, and a null, zero or negative weight adds none,
            // though the amount is still summed.
            if (w == weights.constEnd())
                clocks += qty;
            else if (!w->isNull() && Money::fromVariant(*w) > Money())
                clocks += Money::fromDouble(qty.toDouble() * Money::fromVariant(*w).toDouble());
            if (kind == SummaryPrint::Items)
                scope.step();
        }
        QVariantList values{QString(), emp, name};
        if (kind == SummaryPrint::Items)
            values << entries.join(u',');
        // The values must follow the order of `columns`, item text included for Items only.
        values << clocks.toVariant() << (s.listAmounts ? money.toVariant() : QVariant()) << time;
        ins.insert(values);
        ++staged;
        // Items steps once per source row and Clocks steps the whole technician at once. Both add
        // up to the n given to begin.
        if (kind == SummaryPrint::Clocks)
            scope.step(next - r);
        r = next;
    }
    tx.commit();
    return staged;
}
}
