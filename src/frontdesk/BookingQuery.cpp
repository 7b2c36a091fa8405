/*
 * Turns a booking filter into SQL with a matching report formula, and stages summaries of
 * fulfilled bookings for a report. build() runs no query: it extends SQL, parameters, formula and
 * title side by side, so that the list and its report select by the same conditions.
 * BuildBookingSummary() does read the database, gathers its groups as SumRow records and writes
 * them to the staging table. The grouping decides both the query used there and the template that
 * summaryTemplate() names.
 */
#include "frontdesk/BookingQuery.h"

#include "core/data/Database.h"
#include "core/data/Lookups.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportFormula.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {
// Must stay above FulfilledTail, which is built from it: constants in one source file are
// initialised in the order of their definition.
const QString BookingJoin = u" FROM Pkf INNER JOIN Pkf_SucceedList ON Pkf.ID = Pkf_SucceedList.Pkf_Id "_s;
// Holds the last two columns of a select list and the FROM part, so the text put before it has to
// end with a comma.
const QString FulfilledTail = u"Pkf.prof_name as 登录人,Pkf.prof_date as 登录时间"_s + BookingJoin;
// Indexed by Grouping, so the order must match ByReception = 0, ByBooker = 1 and ByOperator = 2.
const char *const OperatorColumns[3] = {"Pkf.ReceptionUser", "Pkf.BookingUser", "Pkf.UserCode"};

struct SumRow {
    QString key, name;
    QVariant records, houses, emps;   // null until counted
};

void grow(QVariant &counter, const QVariant &by)
{
    // A null counter reads as 0, so the first call starts the count: null grown by 2 is 2, and
    // grown by 3 more is 5.
    counter = counter.toLongLong() + by.toLongLong();
}
}

namespace BookingQuery {

// The SQL uses positional placeholders, so each condition must append its parameter in the same
// order as its question mark. A condition added to the SQL needs its counterpart in the formula,
// or the report would select other rows than the list.
List build(const Filter &f)
{
    List l;
    QString where = u" Where Pkf.SetTime>=? and Pkf.SetTime<=?"_s;
    l.params = {f.start, f.end};
    l.formula = u"{%QSdate}>="_s + formulaQuoted(f.start) + u" And {%QSdate}<="_s + formulaQuoted(f.end);
    l.title = f.start + u" 至 "_s + f.end;
    if (!f.status.isEmpty()) {
        where += u" and Pkf.status=?"_s;
        l.params << f.status;
        l.formula += u" And {pkf.status}="_s + formulaQuoted(f.status);
        l.title += u" 状态:"_s + f.status;
    }
    // The member op refers into the caller's filter, which outlives this array; an operator with
    // an empty code adds no condition.
    const struct {
        const Operator &op;
        const char16_t *column, *title;
    } ops[3] = {{f.reception, u"ReceptionUser", u" 接待人:"},
                {f.booking, u"BookingUser", u" 预约人:"},
                {f.user, u"UserCode", u" 操作人:"}};
    for (const auto &o : ops) {
        if (o.op.code.isEmpty())
            continue;
        const QString column = u"Pkf."_s + QString::fromUtf16(o.column);
        where += u" and "_s + column + u"=?"_s;
        l.params << o.op.code;
        l.formula += u" and {"_s + column + u"}="_s + formulaQuoted(o.op.code);
        l.title += QString::fromUtf16(o.title) + o.op.text;
    }
    // The customer list reads Pkf alone, one row per booking. Technician and room match as part of
    // the text here, with % as wildcard in the SQL and * in the formula.
    if (f.kind == Customers) {
        l.sql = u"select name as 客户名称,boypernum as 人数,ArriveTime as 预抵店时间,Settime as 预上钟时间,"
                "employee as 预约技师,house as 预约房间,price as 预约服务,BookingUser as 预约人,"
                "ReceptionUser as 接待人,status as 状态,Tel as 联系电话,bg as 备注,"
                "prof_name as 登录人,prof_date as 登录时间 from pkf"_s
                + where;
        if (!f.tech.isEmpty()) {
            l.sql += u" and Pkf.Employee like ?"_s;
            l.params << u'%' + f.tech + u'%';
            l.formula += u" and {Pkf.Employee} Like "_s + formulaQuoted(u'*' + f.tech + u'*');
            l.title += u" 技师:"_s + f.tech;
        }
        if (!f.room.isEmpty()) {
            l.sql += u" and Pkf.House like ?"_s;
            l.params << u'%' + f.room + u'%';
            l.formula += u" and {Pkf.House} Like "_s + formulaQuoted(u'*' + f.room + u'*');
            l.title += u" 房间:"_s + f.room;
        }
        l.sql += u" order by settime"_s;
        l.templateFile = u"BookingList.rpt"_s;
        l.captionTail = u"  客户预约明细表"_s;
        return l;
    }
    // These lists have one row per fulfilled entry, so a booking served by two technicians appears
    // twice in the technician list. The code must match exactly, and only the filter's own kind
    // counts: the room is ignored for technicians and the technician for rooms.
    const bool techs = f.kind == Technicians;
    const QString tableName = techs ? u"Employee"_s : u"House"_s;
    l.sql = u"select Pkf.name as 客户名称,Pkf.ArriveTime as 预抵店时间,Pkf.Settime as 预上钟时间,"
            "Pkf_SucceedList.h_e_code as "_s
            + (techs ? u"预约技师"_s : u"预约房间"_s)
            + u",Pkf_SucceedList.ModiTime as 上钟时间, Pkf.BookingUser as 预约人,Pkf.ReceptionUser as 接待人,"
              "Pkf.status as 状态,Pkf.Tel as 联系电话,Pkf.bg as 备注,"_s
            + FulfilledTail + where + u" and TableName=?"_s;
    l.params << tableName;
    l.formula += u" and {Pkf_SucceedList.TableName}="_s + formulaQuoted(tableName);
    const QString code = techs ? f.tech : f.room;
    if (!code.isEmpty()) {
        l.sql += u" and Pkf_SucceedList.H_E_Code=?"_s;
        l.params << code;
        l.formula += u" and {Pkf_SucceedList.H_E_Code}="_s + formulaQuoted(code);
        l.title += (techs ? u" 技师:"_s : u" 房间:"_s) + code;
    }
    l.sql += u" order by pkf.settime,Pkf_SucceedList.h_e_code"_s;
    l.templateFile = techs ? u"BookingList_Emp.rpt"_s : u"BookingList_House.rpt"_s;
    l.captionTail = techs ? u" 预约技师明细表"_s : u"  预约房间明细表"_s;
    return l;
}

QString summaryTemplate(Grouping g)
{
    // Covers the values 0 to 2, the groupings by operator; technicians and rooms share the other
    // template.
    return g <= ByOperator ? u"BookingSum_User.rpt"_s : u"BookingSum_HouseEmp.rpt"_s;
}

int BuildBookingSummary(Grouping g, const QString &start, const QString &end, ProgressReport *progress)
{
    const QString bounds = u" Where Pkf.SetTime>=? and Pkf.SetTime<=?"_s;
    const QVariantList period{start, end};
    QList<SumRow> rows;
    auto &db = DBConn();
    // Both helpers accept a missing progress report, so the loops below need no test of their own.
    auto pass = [progress](Recordset &rs) {
        if (progress)
            progress->begin(rs.recordCount());
    };
    auto stepped = [progress] {
        if (progress)
            progress->step();
    };
    // The join repeats a booking for each fulfilled entry, hence the distinct count: one booking
    // with two rooms and one technician gives three joined rows, but RecordCount 1, HouseCount 2
    // and EmpCount 1.
    if (g <= ByOperator) {
        const QString column = QString::fromLatin1(OperatorColumns[g]);
        // Maps an operator code to its position in rows. Groups whose codes read as the same text
        // share one row, so 3 and 2 bookings add up to 5, and the name is looked up once per row.
        QHash<QString, int> index;
        // the bookings of each and their fulfilled rooms and technicians in one pass
        Recordset rs = db.query(u"select Count(distinct Pkf.ID) as RecordCount,"
                                "Sum(CASE WHEN lower(Pkf_SucceedList.TableName)='house' THEN 1 END) AS HouseCount,"
                                "Sum(CASE WHEN lower(Pkf_SucceedList.TableName)='house' THEN NULL ELSE 1 END) AS EmpCount,"_s
                                    + column + u" As SumUser"_s + BookingJoin + bounds + u" Group By "_s + column,
                                period);
        pass(rs);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), stepped()) {
            const QString key = rs.text(u"SumUser"_s);
            auto it = index.constFind(key);
            if (it == index.cend()) {
                it = index.insert(key, int(rows.size()));
                rows.append({key, key.isEmpty() ? QString() : LookupUserName(key), {}, {}, {}});
            }
            // Taken after the append, which may move the list's elements and leave an older
            // reference dangling.
            SumRow &r = rows[*it];
            grow(r.records, rs.value(u"RecordCount"_s));
            // A sum over no matching entries is null in SQL. Skipping it keeps the counter null,
            // whereas grow() would turn it into 0.
            if (!rs.value(u"HouseCount"_s).isNull())
                grow(r.houses, rs.value(u"HouseCount"_s));
            if (!rs.value(u"EmpCount"_s).isNull())
                grow(r.emps, rs.value(u"EmpCount"_s));
        }
    } else {
        // The code itself is the group here, so its entries are counted in records, while name,
        // houses and emps stay empty.
        Recordset rs = db.query(u"select Count(*) AS HECount,Pkf_SucceedList.H_E_Code"_s + BookingJoin + bounds
                                    + u" And Pkf_SucceedList.TableName = ?"_s + u" Group By Pkf_SucceedList.H_E_Code"_s,
                                {start, end, g == ByTechnician ? u"Employee"_s : u"House"_s});
        pass(rs);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), stepped())
            rows.append({rs.text(u"H_E_Code"_s), QString(), rs.value(u"HECount"_s).toLongLong(), {}, {}});
    }
    // Leaves before the staging table is touched, so earlier rows survive an empty result.
    if (rows.isEmpty())
        return 0;

    QList<QVariantList> staged;
    const QString now = GetServerTime();
    for (const SumRow &r : rows) {
        // Code 07 with the name X becomes "07 X", and without a name just "07"; an empty code gets
        // a fixed text so that its row still has a label.
        const QString item = r.key.isEmpty() ? u" 无内容"_s
                                             : (r.name.isEmpty() ? r.key : r.key + u' ' + r.name);
        staged.append({item, r.records, r.houses, r.emps, now});
    }
    Staging st(u"RptAllSum"_s);
    // Clearing and inserting share one transaction, so a failed insert does not leave the table
    // emptied.
    Transaction t;
    st.clear();
    st.insertRows({u"ItemName"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"ModiTime"_s}, staged);
    t.commit();
    return int(staged.size());
}

}
