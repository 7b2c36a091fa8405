#include "main/TestMain.h"
#include "support/TestDb.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "techattendance/LeaveLock.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The leave lock and the requeue at leave end, on a fixed clock.
class TstLeaveLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void activeRecordLocks();
    void returnRequeuesBehindAll();
    void behindTheUnlocked();
    void leaveEndWithoutMoves_data();
    void leaveEndWithoutMoves();
    void lockFollowsThePeriod_data();
    void lockFollowsThePeriod();
    void overlapKeepsTheLeaveLock();
    void otherLockBlocksTheLeaveLock();
    void failedRequeueLeavesNothing();
    void quotedReasonWithoutQueueRow();
    void stateOfRecords();

private:
    static QString at(int secs) { return QDateTime::fromString(kT, ServerTime::kFormat).addSecs(secs).toString(ServerTime::kFormat); }
    static qint64 addLeave(const QString &code, const QString &reason, const QString &start, const QString &end);
    static void setClock(const QString &t);
    static QString tnos(const QString &code)
    {
        return TestDb::rows(u"select Tno,Tno1,Tno2,Tno3 from QzControlTemp where EmpCode=?"_s, {code}).join(u'|');
    }
    static void returnLeave(qint64 id);
    static inline const QString kT = u"2026-03-10 12:00:00"_s;
    std::unique_ptr<TestDb> db;
};

qint64 TstLeaveLock::addLeave(const QString &code, const QString &reason, const QString &start, const QString &end)
{
    return DBConn().insertIdentity(u"insert into PersonHoliday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,UserCode,ModiTime)"
                                   " values (?,?,?,?,1,?,'op1',?)"_s,
                                   {code, u"技师"_s + code, start, end, reason, kT});
}

void TstLeaveLock::setClock(const QString &t)
{
    LeaveLock::setClock([t] { return t; });
    ServerTime::setLocalClock([t] { return QDateTime::fromString(t, ServerTime::kFormat); });
}

void TstLeaveLock::returnLeave(qint64 id)
{
    Recordset rs = DBConn().queryEditable(u"select * from PersonHoliday where ID=?"_s, u"PersonHoliday"_s, u"ID"_s, {id});
    LeaveLock::ReturnFromLeave(rs);
}

void TstLeaveLock::init()
{
    db = std::make_unique<TestDb>();
    g().LoginUserCode = u"op1"_s;
    setClock(kT);
    auto &c = DBConn();
    c.exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values (?,?,'1')"_s, {LeaveLock::kSetupMain, LeaveLock::kSetupSub});
    c.exec(u"insert into QzPaiType (TypeIndex,TypeName) values (1,'A'),(2,''),(3,'B')"_s);
    c.exec(u"insert into QzControlTemp (EmpCode,Tno,Tno1,Tno2,Tno3) values ('001',3,2,9,5),('002',7,4,1,1)"_s);
}

void TstLeaveLock::cleanup()
{
    LeaveLock::setClock({});
    ServerTime::setLocalClock({});
    db.reset();
}

void TstLeaveLock::activeRecordLocks()
{
    addLeave(u"001"_s, u"病假"_s, at(-3600), at(2 * 86400));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select LockSourceId,LockCode,LockType,LockTime,UnLockTime,DelStatus,LockStatus,Usercode from Lock_House_Emp"_s),
             QStringList{u"0 001 emp 2026-03-10 11:00:00 2026-03-12 12:00:00 0 2 sys"_s});
    // a second check changes nothing
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"1"_s});
}

void TstLeaveLock::returnRequeuesBehindAll()
{
    const qint64 id = addLeave(u"001"_s, u"病假"_s, at(-3600), at(2 * 86400));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    returnLeave(id);
    QCOMPARE(tnos(u"001"_s), u"8 5 9 6"_s);
    QCOMPARE(tnos(u"002"_s), u"7 4 1 1"_s);
    QCOMPARE(TestDb::rows(u"select EmpCode,ItemNum,ReMark,PaiTypeIndex,UserCode from QzPaiZhong_Detail order by PaiTypeIndex"_s),
             (QStringList{u"001 0 病假 返回打尾牌 0 sys"_s, u"001 0 病假 返回打尾牌 1 sys"_s, u"001 0 病假 返回打尾牌 3 sys"_s}));
    QCOMPARE(TestDb::rows(u"select count(*) from QzPaiZhong_Detail where ModiTime is null"_s), QStringList{u"0"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});
    QCOMPARE(TestDb::rows(u"select ReturnUser,ReturnTime from PersonHoliday"_s), QStringList{u"op1 "_s + kT});
}

void TstLeaveLock::behindTheUnlocked()
{
    auto &c = DBConn();
    c.exec(u"update System_Setup set Item_Value='2' where Main_Item=?"_s, {LeaveLock::kSetupMain});
    c.exec(u"insert into Lock_House_Emp (LockSourceId,LockCode,LockType,DelStatus,LockStatus) values (5,'002','emp',0,1)"_s);
    const qint64 id = addLeave(u"001"_s, QString(), at(-3600), at(3600));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp where LockCode='001'"_s), QStringList{u"1"_s});
    returnLeave(id);
    QCOMPARE(tnos(u"001"_s), u"1 1 9 1"_s);
    QCOMPARE(TestDb::rows(u"select distinct ReMark from QzPaiZhong_Detail"_s), QStringList{u"请假 返回打尾牌"_s});
}

void TstLeaveLock::leaveEndWithoutMoves_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("voided");
    QTest::newRow("suspension returned") << u"临时报停"_s << u"1"_s << false;
    QTest::newRow("voided") << u"病假"_s << u"1"_s << true;
    QTest::newRow("setting 0") << u"病假"_s << u"0"_s << false;
    QTest::newRow("setting 0.4 rounds to 0") << u"病假"_s << u"0.4"_s << false;
    QTest::newRow("setting not a number") << u"病假"_s << u"abc"_s << false;
}

void TstLeaveLock::leaveEndWithoutMoves()
{
    QFETCH(QString, reason);
    QFETCH(QString, setting);
    QFETCH(bool, voided);
    DBConn().exec(u"update System_Setup set Item_Value=? where Main_Item=?"_s, {setting, LeaveLock::kSetupMain});
    const qint64 id = addLeave(u"001"_s, reason, at(-3600), at(3600));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"1"_s});
    if (voided)
        LeaveLock::VoidLeaveRecord(id, u"001"_s);
    else
        returnLeave(id);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});
    QCOMPARE(tnos(u"001"_s), u"3 2 9 5"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from QzPaiZhong_Detail"_s), QStringList{u"0"_s});
    if (voided) {
        QCOMPARE(TestDb::rows(u"select Status,CancelUser,CancelTime from PersonHoliday"_s), QStringList{u"1 op1 "_s + kT});
        // a void record is not voided twice
        QVERIFY_THROWS_EXCEPTION(DbConflict, LeaveLock::VoidLeaveRecord(id, u"001"_s));
    }
}

void TstLeaveLock::lockFollowsThePeriod_data()
{
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<int>("endOffset");
    QTest::addColumn<bool>("locked");
    QTest::newRow("next week") << 7 * 86400 << 8 * 86400 << false;
    QTest::newRow("starts now") << 0 << 3600 << true;
    QTest::newRow("ends now") << -3600 << 0 << true;
    QTest::newRow("ended a second ago") << -3600 << -1 << false;
    QTest::newRow("starts in a second") << 1 << 3600 << false;
}

void TstLeaveLock::lockFollowsThePeriod()
{
    QFETCH(int, startOffset);
    QFETCH(int, endOffset);
    QFETCH(bool, locked);
    addLeave(u"001"_s, u"休息"_s, at(startOffset), at(endOffset));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{locked ? u"1"_s : u"0"_s});
    if (!locked && startOffset > 0) {
        // the clock moved into the period: the next check locks
        setClock(at(startOffset + 60));
        LeaveLock::CheckEmpHolidayStatus(u"001"_s);
        QCOMPARE(TestDb::rows(u"select LockTime from Lock_House_Emp"_s), QStringList{at(startOffset)});
    }
}

void TstLeaveLock::overlapKeepsTheLeaveLock()
{
    const qint64 a = addLeave(u"001"_s, u"病假"_s, at(-7200), at(3600));
    addLeave(u"001"_s, u"事假"_s, at(-3600), at(7200));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select LockTime,UnLockTime from Lock_House_Emp"_s), QStringList{at(-7200) + u' ' + at(3600)});
    returnLeave(a);
    QCOMPARE(TestDb::rows(u"select LockTime,UnLockTime,LockStatus from Lock_House_Emp"_s), QStringList{at(-3600) + u' ' + at(7200) + u" 2"_s});
    QCOMPARE(tnos(u"001"_s), u"3 2 9 5"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from QzPaiZhong_Detail"_s), QStringList{u"0"_s});
}

void TstLeaveLock::otherLockBlocksTheLeaveLock()
{
    // written in capitals by a station: still a lock of the technician
    DBConn().exec(u"insert into Lock_House_Emp (LockSourceId,LockCode,LockType,DelStatus,LockStatus) values (9,'001','EMP',null,1)"_s);
    addLeave(u"001"_s, u"病假"_s, at(-3600), at(3600));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select LockSourceId,LockStatus from Lock_House_Emp"_s), QStringList{u"9 1"_s});
}

void TstLeaveLock::failedRequeueLeavesNothing()
{
    const qint64 id = addLeave(u"001"_s, u"病假"_s, at(-3600), at(3600));
    LeaveLock::CheckEmpHolidayStatus(u"001"_s);
    auto &c = DBConn();
    // the log insert fails after the first position was moved
    c.exec(u"create trigger NoLog before insert on QzPaiZhong_Detail begin select raise(abort,'log refused'); end"_s);
    returnLeave(id);
    QCOMPARE(tnos(u"001"_s), u"3 2 9 5"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});

    // inside the caller's transaction the failure reaches the caller and nothing stays (a lock
    // whose record is no longer active)
    c.exec(u"insert into Lock_House_Emp (LockSourceId,LockCode,LockType,LockTime,UnLockTime,DelStatus,LockStatus,Usercode)"
           " values (0,'001','emp',?,?,0,2,'sys')"_s, {at(-7200), at(3600)});
    try {
        Transaction tx;
        LeaveLock::CheckEmpHolidayStatus(u"001"_s);
        tx.commit();
        QFAIL("the requeue's failure was not reported");
    } catch (const DbError &e) {
        QVERIFY(e.text().contains(u"log refused"_s));
    }
    QCOMPARE(tnos(u"001"_s), u"3 2 9 5"_s);
    QCOMPARE(TestDb::rows(u"select LockTime from Lock_House_Emp"_s), QStringList{at(-7200)});
}

void TstLeaveLock::quotedReasonWithoutQueueRow()
{
    const qint64 id = addLeave(u"003"_s, u"O'Neil 假"_s, at(-3600), at(3600));
    LeaveLock::CheckEmpHolidayStatus(u"003"_s);
    returnLeave(id);
    QCOMPARE(TestDb::rows(u"select ReMark from QzPaiZhong_Detail where EmpCode='003'"_s),
             (QStringList{u"O'Neil 假 返回打尾牌"_s, u"O'Neil 假 返回打尾牌"_s, u"O'Neil 假 返回打尾牌"_s}));
    QCOMPARE(TestDb::rows(u"select count(*) from QzControlTemp where EmpCode='003'"_s), QStringList{u"0"_s});
}

void TstLeaveLock::stateOfRecords()
{
    using LeaveLock::State;
    QCOMPARE(LeaveLock::stateOf(QVariant(), QVariant()), State::Valid);
    QCOMPARE(LeaveLock::stateOf(0, QVariant()), State::Valid);
    QCOMPARE(LeaveLock::stateOf(QVariant(), kT), State::Returned);
    QCOMPARE(LeaveLock::stateOf(1, kT), State::Void);
    QCOMPARE(LeaveLock::stateOf(-1, QVariant()), State::Void);
}

QB_TEST_MAIN(TstLeaveLock)
#include "tst_leavelock.moc"
