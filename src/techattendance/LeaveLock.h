#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class Recordset;

// Technicians' leave records and the clock room's leave lock. A record is valid, returned or void;
// the check keeps the technician's lock row in Lock_House_Emp in step with the active records and
// puts a technician whose leave has ended at the end of the clock queue, as the setting says.
namespace LeaveLock {

enum class State { Valid, Returned, Void };
// Status empty or 0 is not void; a return stamp makes a valid record returned
State stateOf(const QVariant &status, const QVariant &returnTime);

// the time the check works with, "yyyy-mm-dd hh:mm:ss"; GetServerTime unless replaced (tests)
using Clock = std::function<QString()>;
void setClock(Clock clock);   // an empty clock restores the server's
QString now();

inline const QString kSetupMain = QStringLiteral("钟房");
inline const QString kSetupSub = QStringLiteral("技师考勤结束后的钟房排钟顺序处理模式");
inline const QString kSetupRemark = QStringLiteral("0:不处理,1:排到所有技师的后面,2:排到没有上钟技师的后面");

// Brings the technician's leave lock in line with the active records; a lock whose record is no
// longer active is deleted after the requeue. Throws DbError.
void CheckEmpHolidayStatus(const QString &code);

// Moves the technician behind the others in every rota in use and logs each move, as the setting
// says; answers the number of positions moved. Throws DbError.
int requeue(const QString &code, const QString &start, const QString &end);

// Voids a record that is not void yet (stamped with the server's time), then the check. A record
// that is gone or void meanwhile throws DbConflict and nothing is written.
void VoidLeaveRecord(qint64 id, const QString &code);

// Returns the list's current record: ReturnTime from the workstation clock and ReturnUser, written
// through the list, then the check for its technician. Throws DbError; the row keeps its stored values.
void ReturnFromLeave(Recordset &list);

}
