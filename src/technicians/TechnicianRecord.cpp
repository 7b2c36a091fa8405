/*
 * Derives and checks the values of a technician row: default birth dates, the slash-delimited item
 * list, code and leaving checks, and archive codes. The checks return a Refusal or a text to show
 * and leave acting on it to the caller. The functions that query do so afresh on each call and
 * write nothing, so an answer holds only for the moment it was read.
 */
#include "TechnicianRecord.h"

#include "core/data/Database.h"
#include "core/data/TextUtil.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace TechnicianRecord {

QString mnemonic(const QString &code)
{
    return GetPinyinInitials(code);
}

// Month and day are ignored: a birth on 2000-12-31 already counts as 1 on 2001-01-01.
int age(const QDate &birth, const QDate &today)
{
    return today.year() - birth.year();
}

QDate editorDefaultBirth(const QVariant &setting, const QDate &today)
{
    bool ok = false;
    int years = setting.toString().trimmed().toInt(&ok);
    // Text that is not a number lands here too; 19 to 59 are kept as they are.
    if (!ok || years <= 18 || years >= 60)
        years = 18;
    return today.addYears(-years);
}

QDate listDefaultBirth(const QVariant &setting, const QDate &today)
{
    bool ok = false;
    int years = setting.toString().trimmed().toInt(&ok);
    // 11 is the lowest setting kept, and there is no upper bound here.
    if (!ok || years <= 10)
        years = 19;
    return today.addYears(-years);
}

QString jobCodeOfEntry(const QString &entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    return blank < 0 ? entry : entry.left(blank);
}

QString priceList(const QStringList &ids)
{
    QString out;
    for (const QString &id : ids) {
        if (out.isEmpty())
            out = u"/"_s;
        out += id + u'/';
    }
    return out;
}

bool priceListHas(const QString &list, const QString &id)
{
    // The slashes on both sides make the match whole: id 1 is not found in "/01/03/", while 01 is.
    return list.contains(u'/' + id + u'/');
}

QStringList priceListIds(const QString &list)
{
    return list.split(u'/', Qt::SkipEmptyParts);
}

Check blankCheck(const QString &code)
{
    if (code.contains(u' '))
        return Refusal{BlankInCode, u"技师号"_s};
    return std::nullopt;
}

bool codeTaken(const QString &code, int id)
{
    return !DBConn().query(u"select EmpCode from Employee where EmpCode=? and ID<>?"_s, {code, id}).isEmpty();
}

QString historyOf(const QString &code)
{
    static const struct {
        const char *table;
        const char *kind;
    } holders[] = {{"Orders", "开单"}, {"XiaoFei", "小费"}, {"Center_Orders", "服务单"},
                   {"Emp_Penalty", "罚款"}, {"PersonHoliday", "请假"}};
    QStringList kinds;
    Database &db = DBConn();
    for (const auto &h : holders) {
        // Only the fixed table names above are put into the SQL text; the code is bound. One row
        // is enough to prove history, hence the row limit in whichever form the dialect has.
        const QString sql = u"select %1EmpCode from %2 where EmpCode=?%3"_s.arg(
            db.dialect().topPrefix(1), QString::fromLatin1(h.table), db.dialect().limitSuffix(1));
        if (!db.query(sql, {code}).isEmpty())
            kinds << QString::fromUtf8(h.kind);
    }
    return kinds.join(u"、"_s);
}

QString deleteRefusal(const QString &code)
{
    const QString kinds = historyOf(code);
    if (kinds.isEmpty())
        return QString();
    return u"技师号 "_s + code + u" 还有"_s + kinds + u"记录，不可以删除！"_s
        + u"（删除后，再使用该工号的技师会接过这些记录）"_s;
}

Check leavingCheck(const QString &reason, const QString &dateText, const QDate &entry, QString *day)
{
    if (reason.trimmed().isEmpty())
        return Refusal{u"一定要填写离职原因，请重新输入！"_s, u"离职原因"_s};
    const auto when = TextUtil::parseDateTime(dateText.trimmed());
    if (!when || !when->date().isValid())
        return Refusal{u"离职日期格式有误，请重新输入！"_s, u"离职日期"_s};
    if (entry.isValid() && when->date() < entry)
        return Refusal{u"离职日期不能早于入职日期，请重新输入！"_s, u"离职日期"_s};
    // `day` may be null, and it is left untouched when a check refuses.
    if (day)
        *day = when->date().toString(u"yyyy-MM-dd"_s);
    return std::nullopt;
}

QString nextArchiveCode(const QString &code)
{
    const Recordset r = DBConn().query(u"select EmpCode from EmpLoyee_OutJob_List where Source_EmpCode=?"_s, {code});
    qlonglong highest = 0;
    const QString prefix = code + u'-';
    for (int i = 0; i < r.recordCount(); ++i) {
        const QString archived = r.valueAt(i, 0).toString();
        // Letter case is ignored in the prefix, so archived codes differing only in case count
        // towards the same numbering.
        if (!archived.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qlonglong n = archived.mid(prefix.size()).trimmed().toLongLong(&ok);
        // Suffixes compare as numbers, so 10 ranks above 9; one that is not a number is skipped.
        // With A1-2 and A1-10 archived the result is A1-11. Nothing is reserved by this.
        if (ok && n > highest)
            highest = n;
    }
    return prefix + QString::number(highest + 1);
}

bool hasOpenOrders(const QString &code, const QDateTime &now)
{
    Database &db = DBConn();
    // The limit is text in year-to-second order; for a `now` of 2024-05-03 10:00:00 it is
    // 2024-05-01 10:00:00, and a row of exactly that time still counts.
    const QString limit = now.addSecs(-48 * 3600).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    if (!db.query(u"select ID from Center_Orders where EmpCode=? and COALESCE(OrderID,0)=0 and ModiTime>=?"_s,
                  {code, limit}).isEmpty())
        return true;
    return !db.query(u"select OrderID from Orders where EmpCode=? and RecvTime is null"_s, {code}).isEmpty();
}


}
