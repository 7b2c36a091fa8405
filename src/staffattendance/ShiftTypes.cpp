/*
 * Turns the values typed for a shift type into a row of C_RollType_K. check judges what the typed
 * values show by themselves; save then tests the code against the int range and both code and name
 * against the stored rows, so a caller runs check first. prepareAdd supplies the code offered for
 * a new type, and timeOf and timeText carry times between the table and the entry. save writes
 * either through a recordset the caller has read or with one update statement, and commits its
 * transaction only after that write.
 */
#include "staffattendance/ShiftTypes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/TextUtil.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace ShiftTypes {

// Branches on the type the driver hands back, because the same time can arrive as a date-time, a
// time or text. Text that cannot be parsed gives the same null time as an empty column, so a
// caller cannot tell the two apart.
QTime timeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    const auto dt = TextUtil::parseDateTime(v.toString().trimmed());
    return dt ? dt->time() : QTime();
}

// A null time gives empty text, which is what save then stores for it.
QString timeText(const QTime &t) { return t.toString(u"H:mm"_s); }

// Either match is enough. The code is trimmed before the comparison, while the name has to equal
// AllDayRestName exactly.
bool isProtected(const QString &codeText, const QString &nameText)
{
    return codeText.trimmed() == u"1"_s || nameText == AllDayRestName;
}

namespace {
Refusal shiftRefusal(const QString &text, const char *box) { return Refusal{text, QString::fromUtf8(box)}; }

// A sign is accepted, so "+5" and " 12 " pass while "1.5" and "3a" do not. Length is not limited
// here; save tests the range.
bool shiftWholeNumber(const QString &text)
{
    static const QRegularExpression re(u"^[+-]?\\d+$"_s);
    return re.match(text.trimmed()).hasMatch();
}

// the typed code as a number, or the text itself when it does not fit (the database refuses it)
QVariant shiftCodeValue(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text.trimmed());
}

// The condition is joined into the statement as it stands, so pass fixed text with placeholders
// and hand typed values over in params.
bool shiftExists(const QString &where, const QVariantList &params)
{
    return DBConn().scalar(u"select count(*) from C_RollType_K where "_s + where, params).toInt() > 0;
}

int shiftFlag(bool on) { return on ? 1 : 0; }
}

std::optional<Refusal> check(const Entry &e)
{
    if (e.code.trimmed().isEmpty() || !shiftWholeNumber(e.code))
        return shiftRefusal(u"班别代码不能为空，且必须是数字！"_s, CodeBox);
    if (e.name.trimmed().isEmpty())
        return shiftRefusal(u"班别名称不能为空！"_s, NameBox);
    // Compared as hour and minute text, so 8:30:00 and 8:30:40 count as equal. An end before the
    // start passes: 22:00 to 6:00 is accepted, and workEndIsNext is not looked at.
    if (e.workEnd.toString(u"hh:mm"_s) == e.workStart.toString(u"hh:mm"_s))
        return shiftRefusal(u"结束时间不能等于开始时间！"_s, WorkEndBox);
    if (e.validTime.hour() == 0 && e.validTime.minute() == 0)
        return shiftRefusal(u"有效工作时间不能等于0！"_s, ValidTimeBox);
    return std::nullopt;
}

// The proposed code is not reserved: with 7 as the highest code two workstations can both be
// offered 8, and the duplicate check in save decides between them.
qint64 prepareAdd()
{
    Database &db = DBConn();
    const QVariant top = db.scalar(u"select max(TypeId) from C_RollType_K"_s);
    if (top.isNull()) {
        db.exec(u"insert into C_RollType_K (TypeId,TypeName,AllDayRest) values (1,?,1)"_s, {AllDayRestName});
        return 0;
    }
    return top.toLongLong() + 1;
}

std::optional<Refusal> save(const Entry &e, bool adding, qint64 id, const QString &shownCode, const QString &shownName,
                            const QString &op, const QDateTime &now, qint64 &savedId, Recordset *read)
{
    Database &db = DBConn();
    const QVariant code = shiftCodeValue(e.code);
    const QString name = e.name.trimmed();
    // TypeId is an int: the embedded database would take a larger number that the shared one refuses
    bool fits = false;
    const qint64 n = code.toLongLong(&fits);
    // 2147483647 still passes and 2147483648 throws. This stands before the transaction, so
    // nothing has been started when it fails.
    if (!fits || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw DbError(u"班别代码 %1 超出了代码所允许的范围。"_s.arg(e.code.trimmed()));
    // Each refusal and exception below leaves the function before commit, which is what keeps a
    // half-saved type out of the table.
    Transaction tx;
    QVariant target = id;
    if (adding) {
        if (shiftExists(u"TypeId=?"_s, {code}))
            return shiftRefusal(u"您要增加的班别代码不能与原有班别代码相同！"_s, CodeBox);
        if (shiftExists(u"TypeName=?"_s, {name}))
            return shiftRefusal(u"您要增加的班别名称不能与原有班别名称相同！"_s, NameBox);
        // Only the code and name go in here. The shared update further down fills the other
        // columns, so target has to become the new code for that update to find the row.
        db.exec(u"insert into C_RollType_K (TypeId,TypeName) values (?,?)"_s, {code, e.name});
        target = code;
    } else {
        // The code the field showed is left out of the search, so a type may keep its own: shown 5
        // and typed 5 finds nothing, while typed 6 is refused if a type 6 exists.
        if (shiftExists(u"TypeId=? and TypeId<>?"_s, {code, shiftCodeValue(shownCode)}))
            return shiftRefusal(u"新改的班别代码不能与已有班别代码相同！"_s, CodeBox);
        if (shiftExists(u"TypeName=? and TypeName<>?"_s, {name, shownName}))
            return shiftRefusal(u"新改的班别名称不能与原有班别名称相同！"_s, NameBox);
    }
    // Cut to the minute: 14:25:37 is stored as 14:25:00.
    const QDateTime stamp(now.date(), QTime(now.time().hour(), now.time().minute()));
    if (read && !adding) {
        // through the type's row as read: only what changed, and only while it holds what was read
        const QList<std::pair<const char *, QVariant>> values{
            {"WorkStart", timeText(e.workStart)}, {"WorkEnd", timeText(e.workEnd)}, {"RestStart", timeText(e.restStart)},
            {"RestEnd", timeText(e.restEnd)}, {"ValidTime", timeText(e.validTime)}, {"CheckEnd", shiftFlag(e.checkEnd)},
            {"TypeId", code}, {"TypeName", e.name}, {"WorkEndIsNext", shiftFlag(e.workEndIsNext)},
            {"RestStartIsNext", shiftFlag(e.restStartIsNext)}, {"RestEndIsNext", shiftFlag(e.restEndIsNext)},
            {"CheckRest", shiftFlag(e.checkRest)}, {"Modi_Name", op}, {"Modi_Date", stamp}};
        for (const auto &[column, value] : values)
            read->setValue(QString::fromLatin1(column), value);
        read->update();
        tx.commit();
        savedId = code.toLongLong();
        return std::nullopt;
    }
    // The row is found by target, the code it had before, while TypeId may receive a new one in
    // the same statement.
    const int changed = db.exec(u"update C_RollType_K set WorkStart=?,WorkEnd=?,RestStart=?,RestEnd=?,ValidTime=?,CheckEnd=?,"
                          "TypeId=?,TypeName=?,WorkEndIsNext=?,RestStartIsNext=?,RestEndIsNext=?,CheckRest=?,"
                          "Modi_Name=?,Modi_Date=? where TypeId=?"_s,
                          {timeText(e.workStart), timeText(e.workEnd), timeText(e.restStart), timeText(e.restEnd),
                           timeText(e.validTime), shiftFlag(e.checkEnd), code, e.name, shiftFlag(e.workEndIsNext),
                           shiftFlag(e.restStartIsNext), shiftFlag(e.restEndIsNext), shiftFlag(e.checkRest), op, stamp, target});
    if (changed == 0)
        throw DbError(u"班别 %1 已不存在，可能已被其他工作站删除。"_s.arg(target.toString()));
    tx.commit();
    // savedId is set only after the commit; on a refusal or an exception the caller's value stays
    // as it was.
    savedId = code.toLongLong();
    return std::nullopt;
}

}
