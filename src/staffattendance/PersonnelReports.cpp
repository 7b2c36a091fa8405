/*
 * Stages the change statistics and holds the rules that the personnel reports share for their rows
 * in B_CrossTmp. Rows are tagged with operator and row kind, and clearing, inserting and print
 * selection rely on the same two tags. Period decides how a date relates to the reporting range,
 * and BuildChangeStats() applies it to the staff records in one pass ordered by department.
 */
#include "staffattendance/PersonnelReports.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "core/data/TextUtil.h"
#include "core/report/ReportFormula.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PersonnelReports {

const QString PersonnelRowKind = u"人事报表"_s;
const QString FallbackOperator = u"9999"_s;

QString operatorCode()
{
    const QString code = loginUser();
    return code.isEmpty() ? FallbackOperator : code;
}

Staging staging(const QString &op)
{
    return Staging(u"B_CrossTmp"_s, {{u"Prof_Name"_s, op}, {u"Row_Kind"_s, PersonnelRowKind}});
}

// Has to cover the same rows as selectionFormula(); a row that is printed but not cleared would
// show up again in later reports.
void clearRows(const QString &op)
{
    DBConn().exec(u"delete from B_CrossTmp where (Prof_Name=? or Prof_Name is null)"
                  " and (Row_Kind is null or Row_Kind=?)"_s,
                  {op, PersonnelRowKind});
}

// The outer brackets keep the "or" for ownerless rows from escaping the row-kind condition.
QString selectionFormula(const QString &op)
{
    return u"({B_CrossTmp.Prof_Name}="_s + formulaQuoted(op) + u" or isnull({B_CrossTmp.Prof_Name}))"
                                                                 " and (isnull({B_CrossTmp.Row_Kind}) or {B_CrossTmp.Row_Kind}="_s
           + formulaQuoted(PersonnelRowKind) + u')';
}

namespace {
QHash<QString, QString> &personnelLastStaged()
{
    // One map for the whole process, so both windows see each other's marks. It starts empty,
    // which makes the first staged print of a run rebuild its rows.
    static QHash<QString, QString> map;
    return map;
}
}

QString lastStagedBy(const QString &op) { return personnelLastStaged().value(op); }
void setLastStagedBy(const QString &op, const QString &who) { personnelLastStaged().insert(op, who); }

// December 2023 becomes 24288 and January 2024 becomes 24289, so months compare as plain integers
// across a year end.
Period Period::months(int startYear, int startMonthOfYear, int endYear, int endMonthOfYear)
{
    Period p;
    p.startMonth = startYear * 12 + startMonthOfYear;
    p.endMonth = endYear * 12 + endMonthOfYear;
    return p;
}

Period Period::days(const QDate &start, const QDate &end)
{
    Period p;
    p.byMonth = false;
    p.start = QDateTime(start, QTime(0, 0));
    p.end = QDateTime(end, QTime(0, 0));
    return p;
}

bool Period::contains(const QDateTime &d) const
{
    if (!d.isValid())
        return false;
    if (byMonth) {
        const int m = d.date().year() * 12 + d.date().month();
        return startMonth <= m && m <= endMonth;
    }
    return start <= d && d <= end;
}

bool Period::before(const QDateTime &d) const
{
    if (!d.isValid())
        return false;
    if (byMonth)
        return d.date().year() * 12 + d.date().month() < startMonth;
    return d < start;
}

// The clamp also repairs odd text: an empty box stepped up by one gives 1, which becomes 1900.
int stepYear(const QString &text, int steps)
{
    return std::clamp(int(TextUtil::leadingNumber(text)) + steps, 1900, 2900);
}

// Wraps without carrying into the year: 12 plus 1 gives 1, and 1 minus 1 gives 12.
int stepMonth(const QString &text, int steps)
{
    const int m = int(TextUtil::leadingNumber(text)) + steps;
    return m < 1 ? 12 : m > 12 ? 1 : m;
}

std::optional<Refusal> checkMonths(const QString &startYear, const QString &startMonth, const QString &endYear,
                                   const QString &endMonth)
{
    // The pattern is needed besides toInt(), which would accept a sign such as "+5".
    static const QRegularExpression whole(u"^\\s*\\d{1,4}\\s*$"_s);
    const struct {
        const QString &text;
        int low, high;
        const char16_t *name;
    } boxes[] = {{startYear, 1900, 2900, u"起始年份"}, {startMonth, 1, 12, u"起始月份"},
                 {endYear, 1900, 2900, u"截止年份"}, {endMonth, 1, 12, u"截止月份"}};
    // Checked in the order of the table, so the refusal names the first failing box.
    for (const auto &b : boxes) {
        const int v = b.text.trimmed().toInt();
        if (!whole.match(b.text).hasMatch() || v < b.low || v > b.high)
            return Refusal{u"年份必须是1900至2900之间的整数，月份必须是1至12之间的整数！"_s, QString::fromUtf16(b.name)};
    }
    return std::nullopt;
}

QDateTime dateTimeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // Text that cannot be parsed gives an invalid date-time, which Period counts neither as inside
    // nor as before.
    return TextUtil::parseDateTime(v.toString()).value_or(QDateTime());
}

namespace {
// departments compare as the shared database compares them: case and trailing blanks aside
QString personnelDepartmentKey(const QVariant &v)
{
    QString s = v.toString();
    while (s.endsWith(u' '))
        s.chop(1);
    return s.toCaseFolded();
}
}

int BuildChangeStats(const Period &period, const QString &op, ProgressReport *progress)
{
    ProgressScope bar(progress);
    Transaction tx;
    clearRows(op);
    // The ordering is required: a department is closed as soon as the next record has another key,
    // so scattered records would give it several rows.
    Recordset rs = DBConn().query(u"select DEP_CODE,InJob_Date,Leave_Date from S_Employee order by DEP_CODE "_s);
    if (rs.isEmpty()) {
        // Committed although nothing was counted, so that the deletion of the old rows takes
        // effect.
        tx.commit();
        return 0;
    }
    // One step more than there are records, so the bar is not yet full while the rows are
    // inserted.
    bar.begin(rs.recordCount() + 1);
    QList<QVariantList> rows;
    int v[4] = {0, 0, 0, 0};
    for (rs.moveFirst(); !rs.eof();) {
        const QVariant dep = rs.value(u"DEP_CODE"_s);
        const QDateTime joined = dateTimeOf(rs.value(u"InJob_Date"_s));
        const QDateTime left = dateTimeOf(rs.value(u"Leave_Date"_s));
        // The four counts are independent. Someone who joined before the period and is still
        // employed adds to V0 and V3; someone who joined and left within it adds to V1 and V2.
        if (rs.isNull(u"Leave_Date"_s))
            ++v[0];
        if (period.contains(joined))
            ++v[1];
        if (period.contains(left))
            ++v[2];
        if (period.before(joined))
            ++v[3];
        rs.moveNext();
        // Looks at the next record, or the end, to close the group. Codes "A", "a " and "B" give
        // two rows, the first under the spelling of its last record, "a ".
        if (rs.eof() || personnelDepartmentKey(rs.value(u"DEP_CODE"_s)) != personnelDepartmentKey(dep)) {
            rows.append({dep.toString(), v[0], v[1], v[2], v[3]});
            v[0] = v[1] = v[2] = v[3] = 0;
        }
        bar.step();
    }
    staging(op).insertRows({u"DEP_CODE"_s, u"V0"_s, u"V1"_s, u"V2"_s, u"V3"_s}, rows);
    tx.commit();
    return int(rows.size());
}

}
