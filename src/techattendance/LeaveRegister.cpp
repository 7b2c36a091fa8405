/*
 * Turns the register's filter boxes into one bound SQL condition, and condenses leave records into
 * summary rows for the operator. The summary reads totals already grouped and sorted by the
 * database, then folds the consecutive rows of one person into a single staged row. A small helper
 * adds schema columns that a database may lack.
 */
#include "LeaveRegister.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/Money.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include "core/data/Literals.h"

using namespace Qt::StringLiterals;

namespace LeaveRegister {

namespace {
// An empty box and the "all" entry both mean that the box sets no limit.
bool given(const QString &box) { return !box.isEmpty() && box != kAll; }
}

QueryCondition condition(const Filter &f)
{
    QueryCondition c;
    if (f.byEntry)
        c.add(u"ModiTime>=? and ModiTime<=?"_s, {f.entryFrom, f.entryTo});
    if (f.byPeriod)
        // begins strictly inside the period, or began at or before its start and ends after it
        c.add(u"((StartTime>? And StartTime<?) or (StartTime<=? And EndTime>?))"_s,
              {f.periodFrom, f.periodTo, f.periodFrom, f.periodFrom});
    // This test has to stay ahead of the conditions below. Placed after them, a chosen reason or
    // code would make c non-empty and the default time limit would be lost.
    if (c.isEmpty()) {
        const QDateTime now = QDateTime::fromString(f.now, u"yyyy-MM-dd hh:mm:ss"_s);
        c.add(u"((StartTime <= ? And EndTime>= ?) Or ModiTime>=?)"_s, {now, now, now.addDays(-10)});
    }
    if (given(f.reason))
        c.add(u"KindType=?"_s, {f.reason});
    if (!f.code.trimmed().isEmpty())
        c.add(u"EmpCode=?"_s, {f.code.trimmed()});
    if (given(f.approver))
        c.add(u"Sanction_User Like ?"_s + QLatin1String(LikePattern::escapeClause), {LikePattern::contains(f.approver)});
    if (given(f.status)) {
        if (f.status == u"销假"_s)
            c.add(u"ReturnTime Is Not Null"_s);
        else if (f.status == u"作废"_s)
            c.add(u"COALESCE(Status,0)<>0"_s);
        else
            c.add(u"COALESCE(Status,0)=0"_s);
    }
    return c;
}

int stageSummary(const QDateTime &from, const QDateTime &to, const Book &book)
{
    auto &db = DBConn();
    Transaction tx;
    Staging staging(u"EmpBillSum"_s);
    // Clearing and refilling share one transaction, so a failure halfway keeps the earlier rows.
    staging.clear();
    const QString groups = book.code + u',' + book.name + u',' + book.kind;
    Recordset rs = db.query(u"Select "_s + groups + u",Sum(Holiday_Days) as Holiday_Days From "_s + book.table
                                + u" Where COALESCE(Holiday_Days,0)>0 And COALESCE(Status,0)=0 And StartTime>=? and StartTime<=?"
                                  " Group By "_s + groups + u" Order By "_s + groups,
                            {from, to});
    const int codeAt = rs.fieldIndex(book.code), nameAt = rs.fieldIndex(book.name), kindAt = rs.fieldIndex(book.kind);
    int staged = 0;
    QString code, name;
    QStringList kinds;
    Money total;
    // Writes the person collected so far and resets the collection. With no kinds collected it
    // does nothing, which covers the call before the first person and an empty result. Two kinds
    // of 2 and 1.5 days give one row with a total of 3.5.
    auto flush = [&] {
        if (kinds.isEmpty())
            return;
        staging.insert({{u"BillCodes"_s, QString()}, {u"ItemNames"_s, kinds.join(u',')}, {u"ItemNum"_s, total.toVariant()},
                        {u"EmpCode"_s, code}, {u"EmpName"_s, name}});
        ++staged;
        kinds.clear();
        total = Money();
    };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString c = rs.value(codeAt).toString();
        const QString n = rs.value(nameAt).toString();
        // A change of code or name ends a person's run. This relies on the Order By, since
        // unsorted rows would split a person over several staged rows.
        if (c != code || n != name) {
            flush();
            code = c;
            name = n;
        }
        const Money days = Money::fromVariant(rs.value(u"Holiday_Days"_s));
        kinds << rs.value(kindAt).toString() + u'(' + TextUtil::numberText(days.toDouble()) + u')';
        total += days;
    }
    // No later row follows the last person to trigger the write, so it is done here.
    flush();
    tx.commit();
    return staged;
}

void addMissingColumns(const QString &table, const QStringList &columns)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    // A table the base schema does not know is left untouched, and so are names below that match
    // none of its columns.
    if (!t)
        return;
    Database &db = DBConn();
    for (const QString &name : columns)
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                db.execEach(db.dialect().addColumns(table, {BaseSchema::columnDef(c, db.dialect(), table)}));
    // Column information cached before the additions would not show the new columns.
    db.forgetSchemaCache();
}

}
