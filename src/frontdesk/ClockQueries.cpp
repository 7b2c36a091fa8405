/*
 * Builds the conditions for the clock log and the evaluations, and stages two summaries in
 * RptAllSum. The condition functions add a clause and its parameter together for each filter that
 * is set. Both staging functions read grouped counts first, reshape them in memory and only then
 * clear and refill the table in a transaction. They answer -1 when the query finds no group,
 * leaving the table alone, and otherwise the number of rows staged.
 */
#include "frontdesk/ClockQueries.h"

#include "core/data/Database.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;

namespace ClockQueries {

// Goes back twelve hours and cuts to the full hour, while the end is the last second of the
// server's day. At 09:40:15 the start is 21:00:00 of the day before; at 15:20:00 it is 03:00:00 of
// the same day.
void recentPeriod(const QString &serverTime, QString &start, QString &end)
{
    const QDateTime now = QDateTime::fromString(serverTime, ServerTime::kFormat);
    const QDateTime back = now.addSecs(-12 * 3600);
    start = QDateTime(back.date(), QTime(back.time().hour(), 0)).toString(ServerTime::kFormat);
    end = now.date().toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s;
}

// The period includes both ends; an empty filter text adds no clause and so means any value.
QueryCondition logCondition(const LogFilter &f)
{
    QueryCondition c(u"ModiTime>=? And ModiTime<=?"_s, {f.start, f.end});
    if (!f.optType.isEmpty())
        c.add(u"OptType=?"_s, {f.optType});
    if (!f.house.isEmpty())
        c.add(u"HouseCode=?"_s, {f.house});
    if (!f.emp.isEmpty())
        c.add(u"EmpCode=?"_s, {f.emp});
    return c;
}

// An empty count applies no threshold. If a threshold drops all groups, the table is still cleared
// and the answer is 0, not -1.
int stageRequestedClocks(const ClockFilter &f, ProgressReport *progress)
{
    QueryCondition c(u"RequestTime>=? And RequestTime<=? And OptType='点钟'"_s, {f.start, f.end});
    if (!f.requester.isEmpty())
        c.add(u"RequestUser=?"_s, {f.requester});
    if (!f.emp.isEmpty())
        c.add(u"EmpCode=?"_s, {f.emp});
    Recordset rs = DBConn().query(u"Select Count(*) As OptCount,EmpCode,RequestUser From Lock_Optlog"_s + c.where()
                                      + u" Group By EmpCode,RequestUser"_s,
                                  c.params);
    if (rs.isEmpty())
        return -1;
    // the operators' names, read once; a code without a name stands for itself
    QHash<QString, QString> names;
    Recordset users = DBConn().query(u"select usercode,ChineseName from users"_s);
    for (users.moveFirst(); !users.eof(); users.moveNext())
        names.insert(users.text(u"usercode"_s), users.text(u"ChineseName"_s));
    // the technicians' too: the print names them as the lists do
    QHash<QString, QString> techs;
    Recordset emps = DBConn().query(u"select EmpCode,EmpName from Employee"_s);
    for (emps.moveFirst(); !emps.eof(); emps.moveNext())
        techs.insert(emps.text(u"EmpCode"_s), emps.text(u"EmpName"_s));
    const double limit = TextUtil::leadingNumber(f.count);
    QList<QVariantList> rows;
    if (progress)
        progress->begin(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Stepped before the threshold test, so groups that are dropped still move the progress
        // on.
        if (progress)
            progress->step();
        const qint64 n = rs.value(u"OptCount"_s).toLongLong();
        if (!f.count.isEmpty()) {
            // With a limit of 5, a count of 5 passes all three comparisons and a count of 6 passes
            // only AtLeast; a compare value other than AtLeast and AtMost tests for equality.
            const bool pass = f.compare == AtLeast ? n >= limit : (f.compare == AtMost ? n <= limit : n == limit);
            if (!pass)
                continue;
        }
        const QString user = rs.text(u"RequestUser"_s);
        const QString name = names.value(user);
        const QString emp = rs.text(u"EmpCode"_s);
        const QString empName = techs.value(emp);
        // A technician without a name shows the code alone, while an operator without one shows
        // the code in the name's place as well, as in "07 07".
        rows.append({empName.isEmpty() ? emp : emp + u' ' + empName, user + u' ' + (name.isEmpty() ? user : name), n});
    }
    Staging st(u"RptAllSum"_s);
    Transaction t;
    st.clear();
    st.insertRows({u"PayMentName"_s, u"PriceName"_s, u"M0"_s}, rows);
    t.commit();
    return int(rows.size());
}

QueryCondition evaluationCondition(const EvaluationFilter &f)
{
    QueryCondition c(u"EVTime>=? And EVTime<=?"_s, {f.start, f.end});
    // Tested for null and not for zero, because 0 is itself a grade that can be asked for.
    if (!f.grade.isNull())
        c.add(u"EvGrade=?"_s, {f.grade.toInt()});
    if (!f.house.isEmpty())
        c.add(u"HouseCode=?"_s, {f.house});
    if (!f.emp.isEmpty())
        c.add(u"EmpCode=?"_s, {f.emp});
    return c;
}

int stageEvaluations(const EvaluationFilter &f, ProgressReport *progress)
{
    QueryCondition c = evaluationCondition(f);
    // Leaves out evaluations without a technician; in SQL this comparison drops null codes as well
    // as empty ones.
    c.add(u"EmpCode<>''"_s);
    Recordset rs = DBConn().query(u"Select Count(*) as GCount,EvGrade,EmpCode From Evaluation_List"_s + c.where()
                                      + u" Group By EmpCode,EvGrade"_s,
                                  c.params);
    if (rs.isEmpty())
        return -1;
    if (progress)
        progress->begin(rs.recordCount());
    // A new entry starts with three zeros, since QMap value-initialises what operator[] inserts.
    QMap<QString, std::array<qint64, 3>> counts;   // by technician, in code order
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (progress)
            progress->step();
        // The entry is made before the grade is looked at, so a technician with only null or
        // out-of-range grades still gets a row of zeros.
        auto &n = counts[rs.text(u"EmpCode"_s)];
        const QVariant grade = rs.value(u"EvGrade"_s);
        if (grade.isNull())
            continue;
        const int g = grade.toInt();
        // The index 1 - g puts grade 1 in slot 0, grade 0 in slot 1 and grade -1 in slot 2, which
        // are staged as M1, M2 and M3. The range test keeps other grades from indexing outside the
        // array.
        if (g >= -1 && g <= 1)
            n[size_t(1 - g)] += rs.value(u"GCount"_s).toLongLong();
    }
    QList<QVariantList> rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append({it.key(), (*it)[0], (*it)[1], (*it)[2]});
    Staging st(u"RptAllSum"_s);
    Transaction t;
    st.clear();
    st.insertRows({u"PriceID"_s, u"M1"_s, u"M2"_s, u"M3"_s}, rows);
    t.commit();
    return int(rows.size());
}

}
