#include "StaffCopy.h"

#include "core/data/CodeKeys.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ProgressReport.h"

#include <QDateTime>
#include <QHash>
#include <map>

using namespace Qt::StringLiterals;

namespace StaffCopy {
namespace {

const QString Caption = u"技师信息"_s;
const QString Technician = u"技师"_s;

// texts by a code or a name, compared as the database compares them
template <class T> using ByCode = std::map<QString, T, Collation::Less>;

// a stored date as the "yyyy-mm-dd hh:mm:ss" value the statements bind; NULL stays NULL
QVariant dateValue(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return QVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s;
    const QString t = v.toString();
    return t.size() == 10 ? t + u" 00:00:00"_s : t.left(19);
}

QString text(const Recordset &rs, int row, const QString &field)
{
    return rs.valueAt(row, rs.fieldIndex(field)).toString();
}

// the item 99 技师 of the job kinds and the staff levels, where none is named so; a code 99 another item
// holds is refused before anything is written
void ensureCodes(Database &db)
{
    const CodeKeys::Code &code = *CodeKeys::of(u"MS_Code"_s);
    QStringList missing;
    for (const QString &kind : {u"B0"_s, u"B1"_s})
        if (db.query(u"select Code from MS_Code where Kind=? and Name=?"_s, {kind, Technician}).isEmpty()) {
            const QVariantList key{kind, u"99"_s};
            if (const std::optional<CodeKeys::Holder> held = CodeKeys::holder(db, code, key))
                throw CodeTaken(code, key, held);
            missing << kind;
        }
    for (const QString &kind : std::as_const(missing))
        db.exec(u"insert into MS_Code (Code,Name,Kind,CodeLevel) values ('99',?,?,?)"_s, {Technician, kind, kind});
}

// rota kinds by shift-group name; an explicit RollId refused drops it for the rest of the run
void syncRotaKinds(Database &db)
{
    ByCode<bool> known;
    const Recordset kinds = db.query(u"select RollId,RollName from C_Rolls_K"_s);
    for (int r = 0; r < kinds.recordCount(); ++r)
        known.emplace(text(kinds, r, u"RollName"_s), true);
    const Recordset rolls = db.query(u"select RollId,RollName,IsWeekRoll from C_Rolls order by RollId"_s);
    bool withId = true;
    for (int r = 0; r < rolls.recordCount(); ++r) {
        const QVariant id = rolls.valueAt(r, 0);
        const QString name = text(rolls, r, u"RollName"_s);
        const int week = rolls.valueAt(r, 2).toInt() != 0 ? 1 : 0;
        const bool found = known.contains(name);
        auto write = [&](bool carryId) {
            if (found) {
                if (carryId)
                    db.exec(u"update C_Rolls_K set RollId=?,IsWeekRoll=? where RollName=?"_s, {id, week, name});
                else
                    db.exec(u"update C_Rolls_K set IsWeekRoll=? where RollName=?"_s, {week, name});
            } else if (carryId) {
                db.exec(u"insert into C_Rolls_K (RollId,RollName,IsWeekRoll) values (?,?,?)"_s, {id, name, week});
            } else {
                db.exec(u"insert into C_Rolls_K (RollName,IsWeekRoll) values (?,?)"_s, {name, week});
            }
        };
        if (withId) {
            try {
                write(true);
                continue;
            } catch (const DbError &) {
                withId = false;   // the rota-kind id is the database's own: written without it from now on
            }
        }
        write(false);
    }
}

}

void run(Host &host, ProgressReport *progress)
{
    if (!host.confirm(u"确定要立即将技师信息导出到员工信息表中吗？"_s)
        || !host.confirm(u"请再次确认，要立即将技师信息导出到员工信息表中吗？"_s))
        return;
    Database &db = DBConn();
    struct CaptionBack {
        Host &host;
        ~CaptionBack() { host.setCaption(Caption); }
    } captionBack{host};
    ProgressScope scope(progress);

    ensureCodes(db);
    ByCode<QString> jobNames;
    const Recordset jobs = db.query(u"select JobCode,JobName from JobKind"_s);
    for (int r = 0; r < jobs.recordCount(); ++r)
        jobNames.emplace(text(jobs, r, u"JobCode"_s), text(jobs, r, u"JobName"_s));
    syncRotaKinds(db);
    QHash<int, QString> rollNames;
    const Recordset rolls = db.query(u"select RollId,RollName from C_Rolls"_s);
    for (int r = 0; r < rolls.recordCount(); ++r)
        rollNames.insert(rolls.valueAt(r, 0).toInt(), text(rolls, r, u"RollName"_s));
    ByCode<int> rotaKinds;
    const Recordset kinds = db.query(u"select RollId,RollName from C_Rolls_K"_s);
    for (int r = 0; r < kinds.recordCount(); ++r)
        rotaKinds.emplace(text(kinds, r, u"RollName"_s), kinds.valueAt(r, 0).toInt());

    const Recordset techs = db.query(u"select * from Employee order by EmpCode"_s);
    if (techs.isEmpty())
        return;
    // the rows an earlier copy made (no department, the post 技师), by code, as they stood before this step
    ByCode<QVariant> copies;
    const Recordset before = db.query(u"select ID,CODE,DEP_CODE,POST from S_Employee order by ID"_s);
    for (int r = 0; r < before.recordCount(); ++r)
        if (const QVariant dep = before.valueAt(r, 2); !dep.isNull() && dep.toString().isEmpty()
            && text(before, r, u"POST"_s) == Technician)
            copies.emplace(text(before, r, u"CODE"_s), before.valueAt(r, 0));
    const CodeKeys::Code &staffCode = *CodeKeys::of(u"S_Employee"_s);
    ByCode<QVariant> written;   // the staff row of each technician copied
    QStringList refused, heldBy;
    scope.begin(techs.recordCount());
    for (int r = 0; r < techs.recordCount(); ++r) {
        const QString code = text(techs, r, u"EmpCode"_s);
        int rota = 0;
        const QVariant roll = techs.valueAt(r, techs.fieldIndex(u"RollId"_s));
        if (!roll.isNull() && rollNames.contains(roll.toInt()))
            if (const auto kind = rotaKinds.find(rollNames.value(roll.toInt())); kind != rotaKinds.end())
                rota = kind->second;
        const QVariant jobCode = techs.valueAt(r, techs.fieldIndex(u"JobCode"_s));
        QString kindName = jobCode.toString();
        if (const auto job = jobNames.find(kindName); !jobCode.isNull() && job != jobNames.end())
            kindName = job->second;
        const QVariant leaving = dateValue(techs.valueAt(r, techs.fieldIndex(u"OutJobDate"_s)));
        const QVariantList values{
            code, text(techs, r, u"EmpName"_s), text(techs, r, u"DearName"_s),
            techs.valueAt(r, techs.fieldIndex(u"Sex"_s)).toInt() != 0 ? u"男"_s : u"女"_s,
            dateValue(techs.valueAt(r, techs.fieldIndex(u"BirthDay"_s))), text(techs, r, u"IdCode"_s), kindName, rota,
            dateValue(techs.valueAt(r, techs.fieldIndex(u"InJobDate"_s))), leaving, text(techs, r, u"OutReason"_s),
            text(techs, r, u"Addr"_s), text(techs, r, u"Tele"_s), text(techs, r, u"CardNo"_s),
            techs.valueAt(r, techs.fieldIndex(u"BlindMan"_s)).toInt() != 0 ? u"True"_s : u"False"_s,
            text(techs, r, u"PhotoFile"_s), text(techs, r, u"Explain"_s)};
        const auto copy = copies.find(code);
        const QVariant id = copy != copies.end() ? copy->second : QVariant();
        // a technician in service takes a staff number no other staff member in service holds; the read
        // of the holder and the write in one transaction
        Transaction tx;
        if (leaving.isNull())
            if (const auto held = CodeKeys::holder(db, staffCode, {code}, id.isNull() ? QString() : u"ID=?"_s,
                                                   id.isNull() ? QVariantList() : QVariantList{id})) {
                const QString name = held->name.trimmed();
                refused << code;
                heldBy << u"%1（在职员工 %2%3）"_s.arg(code, held->code.value(0).toString(),
                                                      name.isEmpty() ? QString() : u"“"_s + name + u"”"_s);
                scope.step();
                continue;
            }
        if (id.isNull()) {
            written.insert_or_assign(
                code, db.insertIdentity(
                          u"insert into S_Employee (CODE,Name,LastName,SEX,Bron_Date,IDCARD,DEP_CODE,LevelB,POST,Kind_Code,"
                          "ROLL_CODE,InJob_Date,Leave_Date,Leave_Reason,Now_Address,Now_Tele,CardNo,Free_Arr,"
                          "Home_Relation,Photo,Other) values (?,?,?,?,?,?,'','技师','技师',?,?,?,?,?,?,?,?,0,?,?,?)"_s,
                          values));
        } else {
            // a row an earlier copy made: only such a row is overwritten
            QVariantList set = values;
            set << id;
            db.exec(u"update S_Employee set CODE=?,Name=?,LastName=?,SEX=?,Bron_Date=?,IDCARD=?,DEP_CODE='',"
                    "LevelB='技师',POST='技师',Kind_Code=?,ROLL_CODE=?,InJob_Date=?,Leave_Date=?,Leave_Reason=?,"
                    "Now_Address=?,Now_Tele=?,CardNo=?,Home_Relation=?,Photo=?,Other=? where ID=?"_s,
                    set);
            written.insert_or_assign(code, id);
        }
        tx.commit();
        host.setCaption(u"正在导出 "_s + code + u" 技师，请稍候..."_s);
        scope.step();
    }
    if (progress)
        progress->end();
    host.setCaption(Caption);
    if (!refused.isEmpty()) {
        // the others are copied; the punches wait for the run after the numbers are mended
        const qsizetype copied = techs.recordCount() - refused.size();
        host.warn(u"已经存在工号为"_s + refused.join(u"、"_s) + u"的员工！请修改该员工工号后（不允许重复），再重新导出技师信息。\n"_s
                      + u"没有导出的技师："_s + heldBy.join(u"，"_s)
                      + (copied > 0 ? u"；其他 %1 名技师已导出。"_s.arg(copied) : u"。"_s),
                  u"不允许员工及技师的工号重复！"_s);
        return;
    }
    host.inform(u"导出技师信息顺利完成"_s, u"提示"_s);

    const Recordset punches = db.query(u"select ID,EmpCode,WorkStartTime,WorkEndTime from CheckWork order by ID"_s);
    if (punches.isEmpty())
        return;
    scope.begin(punches.recordCount());
    // a technician's punches go to the staff row copied from the technician; another code's to the staff
    // member in service who holds it, else to the first who held it
    ByCode<QVariant> staffIds = written;
    const Recordset now = db.query(u"select ID,CODE from S_Employee order by case when Leave_Date is null then 0 else 1 end,ID"_s);
    for (int r = 0; r < now.recordCount(); ++r)
        staffIds.emplace(text(now, r, u"CODE"_s), now.valueAt(r, 0));
    host.setCaption(u"正在导出考勤记录，请稍候..."_s);
    QVariantList handled;
    for (int r = 0; r < punches.recordCount(); ++r) {
        const QString code = text(punches, r, u"EmpCode"_s);
        if (staffIds.contains(code)) {
            // the punch and its leaving CheckWork go together
            Transaction tx;
            for (int c : {2, 3}) {
                const QVariant t = dateValue(punches.valueAt(r, c));
                if (!t.isNull())
                    db.exec(u"insert into C_CheckLog (Empid,ChkTime) values (?,?)"_s, {staffIds.at(code), t});
            }
            db.exec(u"delete from CheckWork where ID=?"_s, {punches.valueAt(r, 0)});
            tx.commit();
        }
        scope.step();
    }
    host.setCaption(Caption);
    host.inform(u"考勤记录信息顺利完成"_s, u"提示"_s);
}

}
