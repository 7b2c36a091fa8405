#include "LeaveEntry.h"

#include "LeaveLock.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/ServerTime.h"

#include "core/data/Literals.h"

using namespace Qt::StringLiterals;

namespace LeaveEntry {

QString technicianInService(const QString &typed)
{
    return DBConn().scalar(u"select EmpCode from Employee where EmpCode=? and OutJobDate is Null"_s, {typed}).toString();
}

std::optional<EntryRefusal> check(const QStringList &chosen, const QString &reason, const QDateTime &start,
                                  const QDateTime &end)
{
    if (chosen.isEmpty())
        return EntryRefusal{{u"请选择技师工号"_s, u"code"_s}, false};
    if (reason.isEmpty())
        return EntryRefusal{{u"请输入（选择）原因!"_s, u"code"_s}, true};
    if (start >= end)
        return EntryRefusal{{u"结束时间不能小于或等于开始时间!"_s, u"code"_s}, true};
    return std::nullopt;
}

std::optional<EntryRefusal> checkDays(const QString &days, double *value)
{
    bool ok = false;
    const double v = days.trimmed().toDouble(&ok);
    if (!ok)
        return EntryRefusal{{u"输入天数为非数字格式，请重新输入！"_s, u"code"_s}, false};
    if (v < 0)
        return EntryRefusal{{u"天数不可以为负数"_s, u"code"_s}, false};
    if (value)
        *value = v;
    return std::nullopt;
}

void registerLeave(const Entry &e)
{
    auto &db = DBConn();
    const QVariant modiTime = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    const QDateTime start = e.start.addMSecs(-e.start.time().msec());
    const QDateTime end = e.end.addMSecs(-e.end.time().msec());
    Transaction tx;
    for (const QString &code : e.codes) {
        db.exec(u"Insert Into PersonHoliday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,Sanction_User,Explain,UserCode,ModiTime)"
                " Values(?,?,?,?,?,?,?,?,?,?)"_s,
                {code, LookupEmpName(code), start, end, e.days, e.reason, e.handler, e.remark, loginUser(), modiTime});
        LeaveLock::CheckEmpHolidayStatus(code);
    }
    tx.commit();
}

}
