/*
 * Builds the queries on S_Emp_Holiday and makes its changes. condition turns the query panel into
 * bound conditions, and groupCondition narrows that same query to one value of the column
 * groupColumn names. A new record goes through checkEntry and then addRecord, which does not
 * repeat the checks. Return and void are single updates that test the record's state themselves,
 * so a change by another workstation turns up as a refusal.
 */
#include "staffattendance/StaffHoliday.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/data/ServerTime.h"

using namespace Qt::StringLiterals;

namespace StaffHoliday {

namespace {
bool givenKind(const QString &box) { return !box.isEmpty() && box != kAll; }
const QString kTable = u"S_Emp_Holiday"_s;
}

QueryCondition condition(const Filter &f)
{
    QueryCondition c(u"id>0"_s);
    // A record matches when its start or its end lies in the period, both limits included; hence
    // the two limits are bound twice.
    if (f.byPeriod)
        c.add(u"((StartTime>=? and StartTime<=?) or (EndTime>=? and EndTime<=?))"_s, {f.from, f.to, f.from, f.to});
    if (givenKind(f.kind))
        c.add(u"KindType=?"_s, {f.kind});
    // A null Status counts as active, just like 0.
    if (f.notReturned)
        c.add(u"ReturnTime Is null and (Status=0 or Status is null)"_s);
    if (!f.code.trimmed().isEmpty())
        c.add(u"EmpCode=?"_s, {f.code.trimmed()});
    return c;
}

// The window selects and sorts its groups by this expression and groupCondition compares with it,
// so a group's value finds its own records again. An unknown mode falls back to the staff code.
QString groupColumn(int mode)
{
    switch (mode) {
    case ByStart: return DBConn().dialect().dateOf(u"StartTime"_s);
    case ByEnd: return DBConn().dialect().dateOf(u"EndTime"_s);
    case ByKind: return u"KindType"_s;
    default: return u"EmpCode"_s;
    }
}

QString countLine(int mode, int count)
{
    const QString n = QString::number(count);
    switch (mode) {
    case ByStart: return u"共有开始日期 "_s + n + u" 天"_s;
    case ByEnd: return u"共有结束日期 "_s + n + u" 天"_s;
    case ByKind: return u"共有请假原因 "_s + n + u" 种"_s;
    default: return u"共有员工 "_s + n + u" 人"_s;
    }
}

QueryCondition groupCondition(int mode, const QString &value, const QueryCondition &query)
{
    // a node's text may carry a name after two blanks
    QString v = value;
    // "0012  Name" is cut to "0012". A value with single blanks only is kept whole apart from its
    // ends.
    const int blanks = int(v.indexOf(u"  "_s));
    if (blanks >= 0)
        v = v.left(blanks);
    v = v.trimmed();
    QueryCondition c;
    if (!v.isEmpty())
        c.add(groupColumn(mode) + u"=?"_s, {v});
    c.add(query);
    return c;
}

// Text without a blank is taken whole, and text that begins with a blank gives an empty code.
QString enteredCode(const QString &box)
{
    const int blank = int(box.indexOf(u' '));
    return blank < 0 ? box : box.left(blank);
}

Check checkEntry(const Entry &e)
{
    if (e.staff.isEmpty())
        return Refusal{u"请输入（选择）技师工号!"_s, u"staff"_s};
    if (e.kind.isEmpty())
        return Refusal{u"请输入（选择）原因!"_s, u"kind"_s};
    // Equal times are refused too, so a record has a length greater than zero.
    if (e.start >= e.end)
        return Refusal{u"结束时间不能小于等于开始时间!"_s, u"end"_s};
    if (e.days.isEmpty())
        return Refusal{u"请输入天数"_s, u"days"_s};
    bool number = false;
    e.days.trimmed().toDouble(&number);
    if (!number)
        return Refusal{u"输入天数为非数字格式，请重新输入！"_s, u"days"_s};
    // The only check that needs the database comes last, after the typed values have passed. Staff
    // with a leave date are treated as not found.
    if (DBConn().query(u"select ID from S_Employee where CODE=? and Leave_Date is Null"_s, {enteredCode(e.staff)}).isEmpty())
        return Refusal{u"此工号不存在或已离职!"_s, u"staff"_s};
    return std::nullopt;
}

bool isNotice(const Refusal &r) { return r.focus == u"days"_s; }

qint64 addRecord(const Entry &e)
{
    auto &db = DBConn();
    const QString code = enteredCode(e.staff);
    // The name is read again by code, since the box may hold a bare code. If the person has left
    // since the check, the record is stored with an empty name.
    const Recordset staff = db.query(u"select NAME from S_Employee where CODE=? and Leave_Date is Null"_s, {code});
    const QString name = staff.isEmpty() ? QString() : staff.value(0).toString();
    // Cuts the milliseconds: 10:15:30.250 becomes 10:15:30.000.
    auto second = [](const QDateTime &t) { return t.addMSecs(-t.time().msec()); };
    return db.insertIdentity(u"Insert Into S_Emp_Holiday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,Explain,"
                             "UserCode,ModiTime) Values (?,?,?,?,?,?,?,?,?)"_s,
                             {code, name, second(e.start), second(e.end), e.days.trimmed().toDouble(), e.kind, e.remark,
                              loginUser(), QDateTime::fromString(GetServerTime(), ServerTime::kFormat)});
}

Check returnRecord(qint64 id)
{
    const QDateTime now = ServerTime::localNow();
    // The state test sits in the update itself, so of two workstations returning the same record
    // only one changes a row; the other gets 0 and the conflict text.
    const int done = DBConn().exec(u"update S_Emp_Holiday set ReturnTime=?,ReturnUser=? where id=?"
                                   " and ReturnTime Is Null and COALESCE(Status,0)=0"_s,
                                   {now.addMSecs(-now.time().msec()), loginUser(), id});
    if (done == 0)
        return Refusal{Recordset::conflictText(), {}};
    return std::nullopt;
}

Check voidRecord(qint64 id)
{
    // ReturnTime is not tested, so a record already returned can still be voided.
    const int done = DBConn().exec(u"update S_Emp_Holiday set Status=1,CancelUser=?,CancelTime=? where id=? and COALESCE(Status,0)=0"_s,
                                   {loginUser(), QDateTime::fromString(GetServerTime(), ServerTime::kFormat), id});
    if (done == 0)
        return Refusal{Recordset::conflictText(), {}};
    return std::nullopt;
}

const LeaveRegister::Book &summaryBook()
{
    static const LeaveRegister::Book book{kTable, u"EmpCode"_s, u"EmpName"_s, u"KindType"_s};
    return book;
}

}
