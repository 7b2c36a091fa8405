#include "MonthReport.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/Settings.h"
#include "core/data/Staging.h"

#include "core/data/TextUtil.h"
#include <QHash>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDays = 31;

// a row of the work table; its money values are empty where no amount came. m holds the amounts in
// the row's currency, base the same in the centre's own money, which the subtotals add
struct WorkRow {
    int groupNo = 0;
    QString groupName, itemCode, itemName;
    std::array<std::optional<Money>, kDays + 1> m{};
    std::array<Money, kDays + 1> base{};
    void add(int day, Money amount, Money inBase)
    {
        m[size_t(day)] = m[size_t(day)].value_or(Money()) + amount;
        m[0] = m[0].value_or(Money()) + amount;
        base[size_t(day)] += inBase;
        base[0] += inBase;
    }
    bool foreign() const { return base != amounts(); }
    std::array<Money, kDays + 1> amounts() const
    {
        std::array<Money, kDays + 1> a{};
        for (size_t k = 0; k < a.size(); ++k)
            a[k] = m[k].value_or(Money());
        return a;
    }
};

QString dayText(const QDate &d) { return d.toString(u"yyyy-MM-dd"_s); }

}

namespace MonthReport {

std::optional<Refusal> check(const Input &input)
{
    if (dayText(input.start) > dayText(input.end))
        return Refusal{u"开始日期不能大于结束日期！"_s, u"start"_s};
    if (input.start.daysTo(input.end) + 1 > kDays)
        return Refusal{u"开始日期与结束日期相差不能超过31天！"_s, u"start"_s};
    return std::nullopt;
}

QString workStart(const QString &setting)
{
    const auto t = TextUtil::parseDateTime(setting.trimmed());
    return t ? t->time().toString(u"hh:mm:ss"_s) : u"08:00:00"_s;
}

Result CalcMonthReport(const Input &input, ProgressReport *progress)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    Result result;
    Transaction tx;
    Staging staging(u"RptAllSum"_s);
    // the days' columns as the list captions them
    QHash<QString, QString> days;
    for (QDate day = input.start; day <= input.end; day = day.addDays(1))
        days.insert(u"M%1"_s.arg(input.start.daysTo(day) + 1), day.toString(u"MM-dd"_s));
    staging.captions(days);
    staging.clear();
    const QString ws = workStart(GetSysSetup(u"WorkTime"_s, u"WorkStart"_s, u"08:00:00"_s, QString()).toString());
    const int shift = QTime(0, 0).secsTo(QTime::fromString(ws, u"hh:mm:ss"_s));
    const QString from = dayText(input.start) + u' ' + ws;
    const QString to = dayText(input.end.addDays(1)) + u' ' + ws;
    const qint64 lines = db.scalar(u"Select Count(*) From Orders Where RecvTime>=? And RecvTime<?"_s, {from, to}).toLongLong();
    if (lines == 0) {
        tx.commit();
        result.message = u"此时间段内没有数据！"_s;
        return result;
    }
    const int n = int(input.start.daysTo(input.end)) + 1;
    ProgressScope bar(progress);
    bar.begin(n);
    // a day as the database answers it: a "yyyy-mm-dd" text, or a date-time where it was bound as one
    auto dayOf = [&input](const QVariant &date) {
        return int(input.start.daysTo(QDate::fromString(date.toString().left(10), u"yyyy-MM-dd"_s))) + 1;
    };
    QList<WorkRow> rows;
    auto find = [&rows](const std::function<bool(const WorkRow &)> &same) -> WorkRow * {
        const auto it = std::find_if(rows.begin(), rows.end(), same);
        return it == rows.end() ? nullptr : &*it;
    };
    // each family read once over the period, grouped by business day (the day a time belongs to
    // is its date once moved back by WorkStart); a derived table keeps the day's parameter in one place
    auto byDay = [&](const QString &inner, const QString &keys, const QString &order) {
        return db.query(u"Select x.D,Sum(x.M) As RecvMoney,Sum(x.B) As BaseMoney,"_s + keys + u" From ("_s + inner + u") x Group By x.D,"_s + keys
                            + u" Order By x.D"_s + order,
                        {shift, from, to});
    };

    // revenue by department: each item's lines of each business day summed through the item index,
    // never sorted; the lines of an item gone from the catalogue by its code, found in the same
    // statement, under the department they are booked to; a line of no department (or of no item
    // code: the period's lines are then grouped as they are) counts under 无部门
    const qint64 codeless =
        db.scalar(u"Select Count(*) From Orders Where RecvTime>=? And RecvTime<? And PriceID Is Null"_s, {from, to}).toLongLong();
    Recordset dep;
    if (codeless == 0) {
        QStringList dayRows;
        QVariantList dayParams;
        // no column is read for the days: bound as dates, never as texts the server's date format reads
        const QTime dayStart = QTime::fromString(ws, u"hh:mm:ss"_s);
        for (QDate day = input.start; day <= input.end; day = day.addDays(1)) {
            dayRows << (dayRows.isEmpty() ? u"Select ? As D,? As F,? As T"_s : u"Select ?,?,?"_s);
            dayParams << day << QDateTime(day, dayStart) << QDateTime(day.addDays(1), dayStart);
        }
        const QString items = u"Select PriceID,Depart_Name From Prices Union All Select z.k,z.D From ("_s
                              + CatalogueCodes::goneItems(d, u"Orders"_s) + u") z"_s;
        dep = db.query(u"Select x.D,Sum(x.M) As RecvMoney,x.K From (Select d.D As D,"_s + d.blank(u"p.Depart_Name"_s)
                           + u" As K,(Select Sum(o.RecvMoney) From Orders o Where o.PriceID=p.PriceID And o.RecvTime>=d.F"
                             " And o.RecvTime<d.T) As M From ("_s
                           + dayRows.join(u" Union All "_s) + u") d Cross Join ("_s + items
                           + u") p) x Group By x.D,x.K Having Sum(x.M) Is Not Null Order By x.D"_s,
                       dayParams);
    } else {
        dep = byDay(u"Select "_s + d.dateBefore(u"o.RecvTime"_s) + u" As D,o.RecvMoney As M,o.RecvMoney As B,"_s
                        + d.blank(CatalogueCodes::recorded(CatalogueCodes::Item, u"p"_s, u"Depart_Name"_s, u"o.Depart_Name"_s))
                        + u" As K From Orders o Left Join Prices p On o.PriceID=p.PriceID Where o.RecvTime>=? And o.RecvTime<?"_s,
                    u"x.K"_s, QString());
    }
    for (dep.moveFirst(); !dep.eof(); dep.moveNext()) {
        const Money m = staging.figure(u"M%1"_s.arg(dayOf(dep.value(u"D"_s))), dep.value(u"RecvMoney"_s));
        if (m == Money())
            continue;
        const QString name = dep.value(u"K"_s).toString().trimmed().isEmpty() ? u"无部门"_s : dep.value(u"K"_s).toString();
        WorkRow *r = find([&](const WorkRow &w) { return w.groupNo == 1 && Collation::equal(w.itemName, name); });
        if (!r) {
            rows << WorkRow{1, u"消费项目"_s, QString(), name, {}};
            r = &rows.last();
        }
        r->add(dayOf(dep.value(u"D"_s)), m, m);
    }

    // checkout receipts by payment method; a code without a PayMents row is a row named by the code
    Recordset pay = byDay(u"Select "_s + d.dateBefore(u"b.RecvTime"_s) + u" As D,bc.Cy_Money As M,COALESCE(bc.Left_Money,bc.Cy_Money) As B,"
                                                                         "bc.PayMentCode As K,"
                                                                         "p.PayMentCode As C,p.PayMentName As N"
                                                                         " From Bills b Inner Join Bills_Currency bc On b.BillID=bc.BillID"
                                                                         " Left Join PayMents p On p.PayMentCode=bc.PayMentCode"
                                                                         " Where b.RecvTime>=? And b.RecvTime<?"_s,
                          u"x.K,x.C,x.N"_s, QString());
    for (pay.moveFirst(); !pay.eof(); pay.moveNext()) {
        const QString column = u"M%1"_s.arg(dayOf(pay.value(u"D"_s)));
        const Money m = staging.figure(column, pay.value(u"RecvMoney"_s));
        if (m == Money())
            continue;
        const QString code = pay.value(u"K"_s).toString();
        WorkRow *r = find([&](const WorkRow &w) { return w.groupNo == 2 && Collation::equal(w.itemCode, code); });
        if (!r) {
            rows << WorkRow{2, u"收款"_s, code, pay.value(u"C"_s).isNull() ? code : pay.value(u"N"_s).toString(), {}};
            r = &rows.last();
        }
        r->add(dayOf(pay.value(u"D"_s)), m, staging.figure(column, pay.value(u"BaseMoney"_s)));
    }

    // other receipts by type and payment method; a type gets its group number where first met
    std::map<QString, QString, Collation::Less> names;
    Recordset pm = db.query(u"Select PayMentCode,PayMentName From PayMents"_s);
    for (pm.moveFirst(); !pm.eof(); pm.moveNext())
        names.emplace(pm.value(0).toString(), pm.value(1).toString());
    Recordset other = byDay(u"Select "_s + d.dateBefore(u"RecvTime"_s) + u" As D,Cy_Money As M,COALESCE(Left_Money,Cy_Money) As B,"
                                                                         "RecvType As T,PayMentCode As K"
                                                                         " From Other_RecvList Where RecvTime>=? And RecvTime<?"_s,
                            u"x.T,x.K"_s, u","_s + d.collated(u"x.T"_s) + u',' + d.collated(u"x.K"_s));
    int counter = 3;
    int day = 0;
    for (other.moveFirst(); !other.eof(); other.moveNext()) {
        const int b = dayOf(other.value(u"D"_s));
        for (; day < b; ++day)
            bar.step();
        const Money m = staging.figure(u"M%1"_s.arg(b), other.value(u"RecvMoney"_s));
        if (m == Money())
            continue;
        const QString type = other.value(u"T"_s).toString(), code = other.value(u"K"_s).toString();
        const WorkRow *group = find([&](const WorkRow &w) { return w.groupNo >= 2 && Collation::equal(w.groupName, type); });
        const int no = group ? group->groupNo : ++counter;
        WorkRow *r = find([&](const WorkRow &w) {
            return w.groupNo == no && Collation::equal(w.groupName, type) && Collation::equal(w.itemCode, code);
        });
        if (!r) {
            const auto it = names.find(code);
            rows << WorkRow{no, type, code, it != names.end() ? it->second : QString(), {}};
            r = &rows.last();
        }
        r->add(b, m, staging.figure(u"M%1"_s.arg(b), other.value(u"BaseMoney"_s)));
    }
    for (; day < n; ++day)
        bar.step();

    // detail rows in the order of group, code and name, each group closed by its subtotal row
    std::stable_sort(rows.begin(), rows.end(), [](const WorkRow &a, const WorkRow &b) {
        if (a.groupNo != b.groupNo)
            return a.groupNo < b.groupNo;
        if (const int c = Collation::compare(a.itemCode, b.itemCode))
            return c < 0;
        return Collation::compare(a.itemName, b.itemName) < 0;
    });
    QStringList columns{u"Tno"_s, u"PMode"_s, u"Group_Name"_s, u"ItemName"_s, u"ModiTime"_s};
    for (int k = 0; k <= kDays; ++k)
        columns << u"M%1"_s.arg(k);
    QList<QVariantList> out;
    for (qsizetype i = 0; i < rows.size();) {
        const WorkRow &first = rows.at(i);
        std::array<Money, kDays + 1> sums{};
        int tno = 0;
        bool foreign = false;
        for (; i < rows.size() && rows.at(i).groupNo == first.groupNo; ++i) {
            const WorkRow &r = rows.at(i);
            QVariantList v{tno++, r.groupNo, r.groupName, r.itemName, input.stamp};
            for (int k = 0; k <= kDays; ++k) {
                v << (r.m[size_t(k)] ? r.m[size_t(k)]->toVariant() : QVariant());
                sums[size_t(k)] += r.base[size_t(k)];
            }
            foreign = foreign || r.foreign();
            out << v;
        }
        // a row in a foreign currency keeps its own amount; the subtotal adds the centre's money and says so
        QVariantList v{9999, first.groupNo, first.groupName,
                       first.groupName + (foreign ? MonthReport::kBaseSubtotal : u" 小计："_s), input.stamp};
        for (int k = 0; k <= kDays; ++k)
            v << (sums[size_t(k)] == Money() ? QVariant() : sums[size_t(k)].toVariant());
        out << v;
    }
    staging.insertRows(columns, out);
    tx.commit();
    result.rows = int(out.size());
    return result;
}

Recordset ShowMonthReport(const Input &input)
{
    QStringList days;
    for (int j = 1; j <= input.start.daysTo(input.end) + 1; ++j)
        days << u"M%1"_s.arg(j);
    return DBConn().query(u"Select Tno,ItemName As 项目,M0 as 合计,"_s + days.join(u',')
                              + u" From RptAllSum Where UserCode=? Order By PMode,Tno"_s,
                          {g().LoginUserCode});
}

}
