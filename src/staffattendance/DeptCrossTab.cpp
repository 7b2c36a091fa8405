/*
 * Counts the staff on the job by department and a chosen field, stores the counts as table rows
 * and writes the formulas that print them. BuildCrossTab() first fixes which values get a column,
 * then stages one row per group, and printOf() turns the resulting Build into one or two pages.
 * The position k of a value in Build::columns links the two: it names the stored column V<k> and
 * decides where its heading prints. At least one item must be chosen, and unknownField() must have
 * returned empty beforehand, because BuildCrossTab() puts the field names straight into its SQL.
 */
#include "staffattendance/DeptCrossTab.h"

#include "staffattendance/PersonnelReports.h"

#include "core/data/Database.h"
#include "core/data/ProgressReport.h"
#include "core/report/ReportFormula.h"

#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;

namespace DeptCrossTab {

QString title(const Choice &c)
{
    if (c.both())
        return u"按部门"_s + c.item2->caption + u"、"_s + c.item1->caption + u"统计表"_s;
    return u"按部门"_s + c.columnItem().caption + u"统计表"_s;
}

QString unknownField(const Choice &c)
{
    // The plain-name test comes first, so a malformed name is reported without a database lookup.
    for (const std::optional<Item> &i : {c.item1, c.item2})
        if (i && (!Database::isPlainIdentifier(i->field) || !DBConn().columnExists(u"S_Employee"_s, i->field)))
            return i->field;
    return {};
}

namespace {
// values compare as the shared database groups them: case and trailing blanks aside
QString crossValueKey(const QVariant &v)
{
    QString s = v.toString();
    while (s.endsWith(u' '))
        s.chop(1);
    return s.toCaseFolded();
}

// NULL is a key of its own, apart from the empty text
bool crossSameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return crossValueKey(a) == crossValueKey(b);
}

// The question mark takes crossOldestDay(), which must therefore be the first parameter of a query
// using this text; the department follows it.
const QString CrossOnTheJob = u"(Leave_Date is null or Leave_Date<=?)"_s;
QVariant crossOldestDay() { return QDateTime(QDate(1901, 1, 1), QTime(0, 0)); }
}

Build BuildCrossTab(const Choice &c, const QString &op, ProgressReport *progress)
{
    Database &db = DBConn();
    const QString col = c.columnItem().field;
    const QString counted = c.countedItem().field;
    Build b;
    QHash<QString, int> columnOf;
    // This query ignores the chosen department, so the columns are the same whichever department
    // is counted.
    Recordset values = db.query(u"select "_s + col + u",count("_s + col + u") from S_Employee where "_s + CrossOnTheJob
                                    + u" group by "_s + col + u" order by "_s + col,
                                {crossOldestDay()});
    for (values.moveFirst(); !values.eof() && b.columns.size() < MaxColumns; values.moveNext()) {
        columnOf.insert(crossValueKey(values.value(0)), int(b.columns.size()));
        b.columns << values.value(0).toString();
    }

    const QString keys = c.both() ? u"DEP_CODE,"_s + c.item1->field : u"DEP_CODE"_s;
    QString sql = u"select "_s + keys + u","_s + col + u",count("_s + counted + u") from S_Employee where "_s + CrossOnTheJob;
    QVariantList params{crossOldestDay()};
    if (!c.department.isEmpty()) {
        sql += u" and DEP_CODE=?"_s;
        params << c.department;
    }
    // The loop below finds the end of a group by comparing neighbours, so rows with equal keys
    // must come together.
    sql += u" group by "_s + keys + u","_s + col + u" order by "_s + keys + u","_s + col;

    ProgressScope bar(progress);
    Transaction tx;
    PersonnelReports::clearRows(op);
    Recordset rs = db.query(sql, params);
    b.fieldCount = rs.fieldCount();
    if (rs.isEmpty()) {
        // With nothing to stage, the commit still makes the clearing of the old rows permanent.
        tx.commit();
        return b;
    }
    bar.begin(rs.recordCount() + 1);
    const int valueCol = c.both() ? 2 : 1;
    // rows grouped by the value columns they write, so that an unwritten column keeps the table's default
    QMap<QStringList, QList<QVariantList>> rows;
    QMap<int, double> counts;
    for (rs.moveFirst(); !rs.eof();) {
        const QVariant dep = rs.value(0);
        const QVariant item1 = c.both() ? rs.value(1) : QVariant();
        const auto k = columnOf.constFind(crossValueKey(rs.value(valueCol)));
        const double n = rs.value(valueCol + 1).toDouble();
        // a NULL value counts under the empty heading
        if (k == columnOf.cend())
            b.leftOut += int(n);
        else
            counts[*k] += n;
        // Moving on before the test lets it see the next row. With A in column 0 and B in column
        // 1, a department with A 3 and B 2 is closed when the next department appears, as V0=3,
        // V1=2, VSum=5.
        rs.moveNext();
        if (rs.eof() || !crossSameKey(rs.value(0), dep) || (c.both() && !crossSameKey(rs.value(1), item1))) {
            QStringList columns{u"DEP_CODE"_s};
            QVariantList row{dep};
            if (c.both()) {
                columns << u"def_item"_s;
                row << item1;
            }
            double sum = 0;
            // The map runs in ascending column order, so groups filling the same columns get an
            // identical list and share one insert batch. Counts beyond the last column are not in
            // the sum.
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                columns << u"V%1"_s.arg(it.key());
                row << it.value();
                sum += it.value();
            }
            columns << u"VSum"_s;
            row << sum;
            rows[columns].append(row);
            counts.clear();
        }
        bar.step();
    }
    Staging st = PersonnelReports::staging(op);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        st.insertRows(it.key(), it.value());
        b.rows += int(it.value().size());
    }
    tx.commit();
    return b;
}

Print printOf(const Choice &c, const Build &b, bool item1Ticked, const QString &op)
{
    Print p;
    p.sectionFormat = item1Ticked ? u"GF1;F;X;X;X;X;X;X"_s : u"GF1;T;X;X;X;X;X;X"_s;
    p.selection = PersonnelReports::selectionFormula(op);
    const bool two = b.fieldCount == 4;
    p.templateFile = two ? u"b_cross1.rpt"_s : u"b_cross2.rpt"_s;
    p.firstPage << u"xmtj= "_s + formulaQuoted(two && c.item1 ? c.item1->caption : QString())
                << u"bt="_s + formulaQuoted(title(c)) << u"ycczym= "_s + formulaQuoted(op) << QString();
    const int count = int(b.columns.size());
    const auto total = [](QStringList &into, int position) {
        into << u"xm%1='合　计'"_s.arg(position) << u"sum%1={B_CrossTmp.Vsum}"_s.arg(position);
    };
    for (int i = 0; i < count && i < ColumnsPerPage; ++i)
        p.firstPage << u"xm%1="_s.arg(i) + formulaQuoted(b.columns.at(i)) << u"sum%1={B_CrossTmp.V%1}"_s.arg(i);
    p.firstPage << u"btxb=''"_s;
    // The total takes the position after the last value when the page has one free: 7 values fill
    // 0 to 6 and the total goes to 7.
    if (count <= ColumnsPerPage - 1)
        total(p.firstPage, count);
    if (count > ColumnsPerPage) {
        // With 13 values this page starts with ten blank headings over V10 to V19; the next loop
        // names the first three and the total follows at position 3.
        for (int i = 0; i < ColumnsPerPage; ++i)
            p.secondPage << u"xm%1=''"_s.arg(i) << u"sum%1={B_CrossTmp.V%2}"_s.arg(i).arg(i + ColumnsPerPage);
        for (int i = 0; i + ColumnsPerPage < count; ++i)
            p.secondPage << u"xm%1="_s.arg(i) + formulaQuoted(b.columns.at(i + ColumnsPerPage));
        p.secondPage << u"btxb=''"_s;
        if (count - ColumnsPerPage <= ColumnsPerPage - 1)
            total(p.secondPage, count - ColumnsPerPage);
        p.secondPage << u"btxb='(  续　页  )'"_s;
    }
    return p;
}

}
