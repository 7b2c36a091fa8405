#include "LeaveRegister.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include "core/data/Literals.h"

using namespace Qt::StringLiterals;

namespace LeaveRegister {

namespace {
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

int stageSummary(const QDateTime &from, const QDateTime &to)
{
    auto &db = DBConn();
    Transaction tx;
    Staging staging(u"EmpBillSum"_s);
    staging.clear();
    Recordset rs = db.query(u"Select EmpCode,EmpName,KindType,Sum(Holiday_Days) as Holiday_Days From PersonHoliday"
                            " Where COALESCE(Holiday_Days,0)>0 And COALESCE(Status,0)=0 And StartTime>=? and StartTime<=?"
                            " Group By EmpCode,EmpName,KindType Order By EmpCode,EmpName,KindType"_s,
                            {from, to});
    int staged = 0;
    QString code, name;
    QStringList reasons;
    double total = 0;
    auto flush = [&] {
        if (reasons.isEmpty())
            return;
        staging.insert({{u"BillCodes"_s, QString()}, {u"ItemNames"_s, reasons.join(u',')}, {u"ItemNum"_s, total},
                        {u"EmpCode"_s, code}, {u"EmpName"_s, name}});
        ++staged;
        reasons.clear();
        total = 0;
    };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString c = rs.text(u"EmpCode"_s);
        const QString n = rs.text(u"EmpName"_s);
        if (c != code || n != name) {
            flush();
            code = c;
            name = n;
        }
        const double days = rs.value(u"Holiday_Days"_s).toDouble();
        reasons << rs.text(u"KindType"_s) + u'(' + TextUtil::numberText(days) + u')';
        total += days;
    }
    flush();
    tx.commit();
    return staged;
}

void addMissingColumns(const QString &table, const QStringList &columns)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t)
        return;
    Database &db = DBConn();
    for (const QString &name : columns)
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                db.execEach(db.dialect().addColumns(table, {BaseSchema::columnDef(c, db.dialect(), table)}));
    db.forgetSchemaCache();
}

}
