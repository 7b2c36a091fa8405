/*
 * Holds the rules for staff rows: who counts as in service, how age and the next code are worked
 * out, and which entries are refused. The checks return the first refusal they meet, or nothing
 * when all pass, and touch no stored data; codeTaken() queries the database, using the inService()
 * condition.
 */
#include "StaffRecord.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/Dialect.h"

using namespace Qt::StringLiterals;

namespace StaffRecord {

QString inService(const Dialect &d, const QString &column)
{
    // The outer parentheses keep the "or" together when a caller appends further conditions with
    // "and", as codeTaken() does.
    return u"(%1 is null or %2<='1901-01-01')"_s.arg(column, d.dateOf(column));
}

int age(const QDate &birth, const QDate &today)
{
    if (!birth.isValid() || !today.isValid())
        return 0;
    // Someone born 2000-05-20 is 23 on 2024-05-19, because the year difference of 24 loses one
    // before the birthday, and 24 from the next day.
    int years = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

QString proposedCode(const QString &seed)
{
    const bool numeric = (seed.size() == 1 || (!seed.isEmpty() && seed.at(0) < u'0')) && seed.toDouble() > 0;
    return numeric ? NextNumCode(seed) : NextCode(seed);
}

Check leaveCheck(const QString &department, const QString &reason, const QString &dateText, const QDate &hired,
                 QString *day)
{
    if (department.trimmed().isEmpty())
        return Refusal{u"不能修改部门名称为空的员工！"_s, {}};
    if (reason.trimmed().isEmpty())
        return Refusal{u"一定要填写离职原因，请重新输入！"_s, ReasonBox};
    const QDate d = QDate::fromString(dateText.trimmed(), u"yyyy-MM-dd"_s);
    if (!d.isValid())
        return Refusal{u"离职日期格式有误，请重新输入！"_s, LeaveBox};
    // An unknown hire date skips this test; leaving on the hire date itself passes.
    if (hired.isValid() && d < hired)
        return Refusal{u"离职日期不能早于入职日期，请重新输入！"_s, LeaveBox};
    if (day)
        *day = d.toString(u"yyyy-MM-dd"_s);
    return std::nullopt;
}

Check entryCheck(const QString &level, const QString &code, const QString &name, const QString &department,
                 const QString &kind)
{
    if (level == u"技师"_s)
        return Refusal{u"员工级别不能设为技师，请重新输入！"_s, LevelBox};
    if (code.isEmpty() || name.isEmpty() || department.isEmpty() || level.isEmpty() || kind.isEmpty())
        return Refusal{u"必须输入员工编号、员工姓名、部门名称、员工级别、工种名称！"_s, {}};
    return std::nullopt;
}

bool ageAsks(int age)
{
    return age < 16 || age >= 65;
}

bool codeTaken(const QString &code, int id)
{
    Database &db = DBConn();
    // Codes of people who have left do not count, so they can be given out again.
    return !db.query(u"select CODE from S_Employee where "_s + inService(db.dialect()) + u" and CODE=? and ID<>?"_s,
                     {code, id})
                .isEmpty();
}

}
