/*
 * Keeps a technician's lock row matched to the leave records in force and moves the technician to
 * the back of the queues once a leave is over. VoidLeaveRecord and ReturnFromLeave write the
 * record first and then call CheckEmpHolidayStatus, which reads the records back from the
 * database, so that order matters. The check calls requeue before it deletes a finished lock,
 * because requeue finds the ended leave by the lock's times. The time comes from now(), which a
 * replaced clock can override.
 */
#include "LeaveLock.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"

#include <QDateTime>
#include <QSet>
#include "core/data/Literals.h"

using namespace Qt::StringLiterals;

namespace LeaveLock {
namespace {

Clock &clock()
{
    // setClock assigns through the returned reference, so it and now() work on this one object,
    // built on first use.
    static Clock c;
    return c;
}

// a stored date-time as its text to the second
QString secondsOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(ServerTime::kFormat);
    // Text loses the "T" separator and anything after 19 characters, such as fractions of a
    // second, so that two stored times can be compared as plain strings.
    return v.toString().replace(u'T', u' ').left(19);
}

// a time text bound as a date-time, so the server compares dates and not its own text form
QVariant boundTime(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, ServerTime::kFormat);
    // Text that does not parse is bound as it stands instead of as an invalid date.
    return t.isValid() ? QVariant(t) : QVariant(text);
}

bool sameCode(const QString &a, const QString &b)
{
    // the shared database compares codes without regard to case and trailing blanks
    auto bare = [](QString s) {
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    };
    return bare(a).compare(bare(b), Qt::CaseInsensitive) == 0;
}

int requeueMode()
{
    bool ok = false;
    // The setting is read as a number and rounded, so "2.0" counts as 2. Empty or non-numeric text
    // gives 0, which means no requeue.
    const double v = GetSysSetup(kSetupMain, kSetupSub, u"0"_s, kSetupRemark).toString().trimmed().toDouble(&ok);
    return ok ? qRound(v) : 0;
}

} // namespace

State stateOf(const QVariant &status, const QVariant &returnTime)
{
    // Void is tested before the return stamp, so a record that has both is void.
    if (!status.isNull() && !status.toString().isEmpty() && status.toDouble() != 0)
        return State::Void;
    if (!returnTime.isNull() && !returnTime.toString().isEmpty())
        return State::Returned;
    return State::Valid;
}

void setClock(Clock c)
{
    clock() = std::move(c);
}

QString now()
{
    return clock() ? clock()() : GetServerTime();
}

int requeue(const QString &code, const QString &start, const QString &end)
{
    const int mode = requeueMode();
    // With the setting off, this returns before any queue table is read or written.
    if (mode < 1)
        return 0;
    auto &db = DBConn();
    Recordset ended = db.query(u"select KindType,Status from PersonHoliday where EmpCode=? and StartTime=? and EndTime=?"_s,
                               {code, boundTime(start), boundTime(end)});
    QString reason;
    if (!ended.isEmpty()) {
        // The leave is looked up by code and exact period. A 报停 leave or a voided record moves
        // nobody. When no record matches, the move still happens, under the default reason below.
        reason = ended.text(u"KindType"_s);
        if (reason.contains(u"报停"_s) || ended.value(u"Status"_s).toDouble() > 0)
            return 0;
    }
    if (reason.isEmpty())
        reason = u"请假"_s;

    // The column order is relied on below: value(0) is the maximum of Tno and value(3) that of
    // Tno3. The maxima are read once, before the updates change the table.
    QString maxSql = u"Select Max(Tno),Max(Tno1),Max(Tno2),Max(Tno3),Max(Tno4),Max(Tno5) From QzControlTemp"_s;
    if (mode == 2)
        maxSql += u" Where EmpCode Not In (Select LockCode From Lock_House_Emp Where DelStatus=0 And LockType='emp')"_s;
    const Recordset maxima = db.query(maxSql);
    QSet<int> rotas;
    Recordset inUse = db.query(u"Select TypeIndex From QzPaiType Where TypeName<>''"_s);
    for (inUse.moveFirst(); !inUse.eof(); inUse.moveNext())
        rotas.insert(inUse.value(0).toInt());

    int moved = 0;
    for (int i = 0; i <= 5; ++i) {
        // Position 0 is the plain Tno column and is moved whatever rotas holds. Positions 1 to 5
        // are moved only when QzPaiType has a named row with that index.
        if (i > 0 && !rotas.contains(i))
            continue;
        const QString column = i == 0 ? u"Tno"_s : u"Tno%1"_s.arg(i);
        // If the highest Tno2 is 17, the technician gets 18 in that column.
        const qint64 top = maxima.isEmpty() ? 0 : maxima.value(i).toLongLong();   // an empty maximum counts as 0
        db.exec(u"Update QzControlTemp Set %1=? Where EmpCode=?"_s.arg(column), {top + 1, code});
        db.exec(u"insert into QzPaiZhong_Detail(EmpCode,ItemNum,ReMark,PaiTypeIndex,UserCode,ModiTime) values (?,0,?,?,'sys',%1)"_s
                    .arg(db.dialect().nowDateTime()),
                {code, reason + u" 返回打尾牌"_s, i});
        ++moved;
    }
    return moved;
}

void CheckEmpHolidayStatus(const QString &code)
{
    auto &db = DBConn();
    const Dialect &d = db.dialect();
    const QString t = now();
    // In force means neither void nor returned, with the current time inside the period, both ends
    // included. The order by StartTime makes the first row the leave that began earliest, and the
    // lock takes its times from that row.
    Recordset active = db.query(u"select * from PersonHoliday where EmpCode=? And COALESCE(Status,0)=0"
                                " and ReturnTime Is Null and %1 <= ? and %2 >= ? Order By StartTime"_s
                                    .arg(d.secondsText(u"StartTime"_s), d.secondsText(u"EndTime"_s)),
                                {code, t, t});
    const QString lockSql = u"Select * From Lock_House_Emp Where LockType='Emp' And COALESCE(DelStatus,0)=0 And LockCode=?"_s;
    Recordset locks = db.query(lockSql, {code});

    for (locks.moveFirst(); !locks.eof(); locks.moveNext()) {
        // Status 2 is what the insert at the end of this method writes, so it marks a leave lock.
        // Locks with another status are left alone.
        if (locks.value(u"LockStatus"_s).toInt() != 2)
            continue;
        const QString lockCode = locks.text(u"LockCode"_s);
        // The lock is matched to its leave by code, start and end, as the insert below stores 0 as
        // its source id.
        const QString lockStart = secondsOf(locks.value(u"LockTime"_s));
        const QString lockEnd = secondsOf(locks.value(u"UnLockTime"_s));
        bool stillActive = false;
        for (active.moveFirst(); !active.eof() && !stillActive; active.moveNext())
            stillActive = sameCode(active.text(u"EmpCode"_s), lockCode)
                          && secondsOf(active.value(u"StartTime"_s)) == lockStart
                          && secondsOf(active.value(u"EndTime"_s)) == lockEnd;
        // The lock's own leave is still in force, so the row stays as it is.
        if (stillActive)
            break;
        const QVariant lockId = locks.value(u"ID"_s);
        if (!active.isEmpty()) {
            // another record keeps the technician on leave: the lock takes its times, no requeue
            active.moveFirst();
            db.exec(u"update Lock_House_Emp set LockTime=?,UnLockTime=? where id=?"_s,
                    {boundTime(secondsOf(active.value(u"StartTime"_s))),
                     boundTime(secondsOf(active.value(u"EndTime"_s))), lockId});
        } else if (db.inTransaction()) {
            // the caller's transaction holds requeue and delete: a failure undoes both with the caller's work
            requeue(lockCode, lockStart, lockEnd);
            db.exec(u"delete From Lock_House_Emp where id=?"_s, {lockId});
        } else {
            // Tells the two failures apart. If requeue throws, this is still false and the lock is
            // deleted after the catch. If the delete or the commit throws, it is true and the
            // error goes to the caller.
            bool requeued = false;
            try {
                Transaction tx;
                requeue(lockCode, lockStart, lockEnd);
                requeued = true;
                db.exec(u"delete From Lock_House_Emp where id=?"_s, {lockId});
                tx.commit();
            } catch (const DbError &) {
                if (requeued)
                    throw;
                // a failed requeue is undone and dropped: the stations must not keep a finished leave locked
            }
            if (!requeued)
                db.exec(u"delete From Lock_House_Emp where id=?"_s, {lockId});
        }
        break;   // only the first leave lock is examined
    }

    // Without a leave in force there is nothing to lock for.
    if (active.isEmpty())
        return;
    // Queried again because the loop above may have deleted or changed a row since locks was read.
    if (!db.query(lockSql, {code}).isEmpty())
        return;   // locked for another reason, or the leave lock stands
    active.moveFirst();
    db.exec(u"insert into Lock_House_Emp (LockSourceId,LockCode,LockType,LockTime,UnLockTime,DelStatus,LockStatus,Usercode)"
            " values (0,?,'emp',?,?,0,2,'sys')"_s,
            {active.text(u"EmpCode"_s), boundTime(secondsOf(active.value(u"StartTime"_s))),
             boundTime(secondsOf(active.value(u"EndTime"_s)))});
}

void VoidLeaveRecord(qint64 id, const QString &code)
{
    auto &db = DBConn();
    // The Status condition sits in the update itself, so testing and voiding are one step. If
    // another workstation voids the record first, no row is changed and the conflict is thrown
    // before the lock is touched.
    const int n = db.exec(u"update PersonHoliday set Status=1,CancelUser=?,CancelTime=? where id=? and COALESCE(Status,0)=0"_s,
                          {loginUser(), boundTime(now()), id});
    if (n == 0)
        throw DbConflict(Recordset::conflictText());
    CheckEmpHolidayStatus(code);
}

void ReturnFromLeave(Recordset &list)
{
    // Read before the update, so the check does not depend on where the list stands afterwards.
    const QString code = list.text(u"EmpCode"_s);
    // The check only asks whether ReturnTime is null, so a difference between the workstation's
    // and the server's clock does not affect the lock.
    list.setValue(u"ReturnTime"_s, ServerTime::localNow().toString(ServerTime::kFormat));
    list.setValue(u"ReturnUser"_s, loginUser());
    try {
        list.update();
    } catch (const DbError &) {
        // Drops the pending values from the list before the error goes on. The lock check is not
        // run in that case.
        list.cancelUpdate();
        throw;
    }
    CheckEmpHolidayStatus(code);
}

}
