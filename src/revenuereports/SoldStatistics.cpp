#include "SoldStatistics.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// the figures of an item from one grouped read
using Sums = std::map<QString, std::array<Money, 6>, Collation::Less>;

// the figures of each code, read for the staged columns they go into
Sums grouped(const Staging &st, const QString &sql, const QVariantList &params, const QStringList &columns)
{
    Sums out;
    Recordset r = DBConn().query(sql, params);
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        auto &f = out[r.value(0).toString()];
        for (qsizetype i = 0; i < columns.size(); ++i)
            f[size_t(i)] = st.figure(columns.at(i), r.value(int(1 + i)));
    }
    return out;
}

// the same read once for each part of a catalogue's drive (CatalogueCodes::drive), in one statement
Sums grouped(const Staging &st, const QList<CatalogueCodes::Part> &parts, const QString &sql, const QVariantList &params,
             const QStringList &columns)
{
    const CatalogueCodes::Statement read = CatalogueCodes::unionOf(parts, sql, params);
    return grouped(st, read.sql, read.params, columns);
}

std::array<Money, 6> of(const Sums &s, const QString &id)
{
    const auto it = s.find(id);
    return it == s.end() ? std::array<Money, 6>{} : it->second;
}

const QString kTitle = u"结帐情况分项统计表"_s;

// the staged columns as the list shows them, under its captions
const QList<std::pair<QString, QString>> &listed()
{
    static const QList<std::pair<QString, QString>> columns{
        {u"StartDate"_s, u"开始日期"_s}, {u"EndDate"_s, u"结束日期"_s}, {u"GrpName"_s, u"部门"_s}, {u"OrdNum"_s, u"序号"_s},
        {u"SaleItem"_s, u"项目名称"_s}, {u"PeopleNum"_s, u"人数"_s}, {u"SaleNum"_s, u"数量"_s}, {u"SaleMoney"_s, u"应收金额"_s},
        {u"RecvMoney"_s, u"实收金额"_s}, {u"TodayRecvNum"_s, u"收本日数"_s}, {u"TodayRecvMoney"_s, u"收本日金额"_s},
        {u"TodayNotRecvNum"_s, u"本日未收数"_s}, {u"TodayNotRecvMoney"_s, u"本日未收金额"_s},
        {u"BeforeNotRecvNum"_s, u"上日未收数"_s}, {u"BeforeNotRecvMoney"_s, u"上日未收金额"_s},
        {u"TodayOrderNum"_s, u"本日开单数"_s}, {u"TodayOrderMoney"_s, u"本日开单金额"_s}, {u"UserCode"_s, u"统计人"_s},
        {u"ModiTime"_s, u"统计时间"_s}};
    return columns;
}

Staging staging()
{
    QHash<QString, QString> captions;
    for (const auto &[field, caption] : listed())
        captions.insert(field, caption);
    Staging st(u"RepSold"_s);
    st.captions(captions);
    return st;
}

}

namespace SoldStatistics {

int run(const Input &in, ProgressReport *progress)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    Staging st = staging();
    ProgressScope bar(progress);
    // the stamp to the minute, stored as the shared database keeps a datetime
    const auto at = TextUtil::parseDateTime(in.stamp);
    const QVariant stamp = at ? QVariant(at->toString(u"yyyy-MM-dd HH:mm:00"_s)) : QVariant(in.stamp);
    const QString lookBack =
        QDateTime::fromString(in.start, u"yyyy-MM-dd HH:mm:ss"_s).addSecs(-72 * 3600).toString(u"yyyy-MM-dd HH:mm:ss"_s);

    // the items of the catalogue (of the department asked for), and the codes of lines whose item is
    // gone, a row each, named by the code and put under the department its checkout lines are booked
    // to (a service order records none); all in one statement, whatever another station deletes
    // meanwhile
    QString itemsSql = u"Select PriceID,PriceName,Depart_Name From Prices"_s;
    QVariantList itemParams;
    if (!in.department.isEmpty()) {
        itemsSql += u" Where Depart_Name=?"_s;
        itemParams << in.department;
    }
    itemsSql += u" Union All Select z.k,z.k,z.D From ("_s + CatalogueCodes::goneItems(d, u"Orders"_s) + u" Union All "_s
                + CatalogueCodes::goneItems(d, u"Center_Orders"_s) + u") z"_s;
    if (!in.department.isEmpty()) {
        itemsSql += u" Where z.D=?"_s;
        itemParams << in.department;
    }
    Recordset items = db.query(itemsSql + u" Order By 1"_s, itemParams);

    // the checkout lines of the period (by the cashier when one is chosen), read item by item
    // through the lines' item index, so that they come grouped and are never sorted (the items drive
    // the read)
    QString cond = u" And o.RecvTime>=? And o.RecvTime<=?"_s;
    QVariantList cp{in.start, in.end};
    if (!in.cashier.isEmpty()) {
        cond += u" And o.RecvUser=?"_s;
        cp << in.cashier;
    }
    const QList<CatalogueCodes::Part> read = CatalogueCodes::drive(d, CatalogueCodes::Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s);
    const QString lines = u"{from} Where {on}"_s + cond;
    // the guests of each item's lines: a count for each code, the gone ones too
    const Sums guests = grouped(st,
                                u"Select p.PriceID,(Select Count(*) From (Select Distinct o.BillID,o.HandCode From Orders o"
                                " Where o.PriceID=p.PriceID"_s
                                    + cond + u" And o.ItemNum>0) x) From (Select PriceID From Prices Union All "_s
                                    + CatalogueCodes::goneSelect(d, CatalogueCodes::Item, u"Orders"_s, u"PriceID"_s) + u") p"_s,
                                cp, {u"PeopleNum"_s});
    const Sums sold = grouped(st, read, u"Select {key},Sum(o.ItemNum),Sum(o.ShouldMoney),Sum(o.RecvMoney)"_s + lines + u" Group By {key}"_s,
                              cp, {u"SaleNum"_s, u"SaleMoney"_s, u"RecvMoney"_s});
    // the order of a line looked up by its number alone, its time compared as stored (not tried as a
    // number at every line)
    const QString opened = d.asStored(u"c.ModiTime"_s);
    const Sums ofPeriod = grouped(st, read,
                                  u"Select {key},Sum(o.ItemNum),Sum(o.RecvMoney)"_s + lines
                                      + u" And Exists (Select 1 From Center_Orders c Where c.OrderID=o.OrderID And %1>=? And %1<=?)"
                                        " Group By {key}"_s.arg(opened),
                                  cp + QVariantList{in.start, in.end}, {u"TodayRecvNum"_s, u"TodayRecvMoney"_s});
    // the service orders at list price, never by cashier: open in the period, open in the 72 hours
    // before it, and all of the period, in one read (an order whose item is gone has no list price)
    const QList<CatalogueCodes::Part> ordersRead =
        CatalogueCodes::drive(d, CatalogueCodes::Item, u"p"_s, u"Center_Orders"_s, u"co"_s, u"PriceID"_s);
    const QString value = u"Case When p.Price Is Null Then 0 Else p.Price End*co.ItemNum"_s;
    const QString open = u"COALESCE(co.OrderID,0)=0"_s;
    // the times the sums sort by compared as stored, the read's own range through the index
    const QString when = d.asStored(u"co.ModiTime"_s);
    const QVariantList orderPeriod{lookBack, in.end};
    const Sums orders = grouped(
        st, ordersRead,
        u"Select {key}"
        ",Sum(Case When %3>=? And %1 Then co.ItemNum Else 0 End),Sum(Case When %3>=? And %1 Then %2 Else 0 End),"
        "Sum(Case When %3<? And %1 Then co.ItemNum Else 0 End),Sum(Case When %3<? And %1 Then %2 Else 0 End),"
        "Sum(Case When %3>=? Then co.ItemNum Else 0 End),Sum(Case When %3>=? Then %2 Else 0 End)"
        "{from} Where {on} And co.ModiTime>=? And co.ModiTime<=? Group By {key}"_s.arg(open, value, when),
        QVariantList{in.start, in.start, in.start, in.start, in.start, in.start} + orderPeriod,
        {u"TodayNotRecvNum"_s, u"TodayNotRecvMoney"_s, u"BeforeNotRecvNum"_s, u"BeforeNotRecvMoney"_s, u"TodayOrderNum"_s,
         u"TodayOrderMoney"_s});
    if (!CatalogueCodes::goneCodes(db, CatalogueCodes::Item, u"Center_Orders"_s, u"PriceID"_s).isEmpty())
        CatalogueCodes::tell(CatalogueCodes::Item,
                             CatalogueCodes::missing(db, CatalogueCodes::Item, u"co.PriceID"_s,
                                                     u" From Center_Orders co Where co.ModiTime>=? And co.ModiTime<=?"_s, orderPeriod),
                             u"开单金额0"_s, kTitle);

    const QStringList columns{u"GrpNum"_s, u"OrdNum"_s, u"StartDate"_s, u"EndDate"_s, u"GrpName"_s, u"SaleItem"_s, u"ModiTime"_s,
                              u"PeopleNum"_s, u"SaleNum"_s, u"SaleMoney"_s, u"RecvMoney"_s, u"TodayRecvNum"_s, u"TodayRecvMoney"_s,
                              u"TodayNotRecvNum"_s, u"TodayNotRecvMoney"_s, u"BeforeNotRecvNum"_s, u"BeforeNotRecvMoney"_s,
                              u"TodayOrderNum"_s, u"TodayOrderMoney"_s, u"Left_Money"_s};
    QList<QVariantList> rows;
    int number = 0;
    bar.begin(items.recordCount());
    std::set<QString, Collation::Less> listed;   // a code gone from the catalogue that both tables hold, once
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        const QString price = items.value(0).toString();
        if (!listed.insert(price).second) {
            bar.step();
            continue;
        }
        const auto s = of(sold, price), t = of(ofPeriod, price), o = of(orders, price);
        if (s[0] > Money() || t[0] > Money() || o[0] > Money() || o[2] > Money() || o[4] > Money()) {
            QVariantList r{0, ++number, in.start, in.end, u' ' + items.value(2).toString(), items.value(1).toString(), stamp,
                           of(guests, price)[0].toVariant()};
            // the items are received in the centre's own money
            for (const Money m : {s[0], s[1], s[2], t[0], t[1], o[0], o[1], o[2], o[3], o[4], o[5], s[2]})
                r << m.toVariant();
            rows << r;
        }
        bar.step();
    }

    // the other receipts per cashier, type and payment method, numbered on from the items plus 100; each
    // keeps the amount in the money it was paid in, and the same in the centre's own money beside it
    QString rc = u" Where RecvTime>=? And RecvTime<=?"_s;
    QVariantList rp{in.start, in.end};
    if (!in.cashier.isEmpty()) {
        rc += u" And RecvUser=?"_s;
        rp << in.cashier;
    }
    std::map<QString, QString, Collation::Less> names;
    Recordset pm = db.query(u"Select PayMentCode,PayMentName From PayMents"_s);
    for (pm.moveFirst(); !pm.eof(); pm.moveNext())
        names.emplace(pm.value(0).toString(), pm.value(1).toString());
    Recordset rec = db.query(u"Select RecvUser,RecvType,PayMentCode,Sum(Cy_Money) As RecvMoney,Count(Cy_Money) As RecvCount,"
                             "Sum(COALESCE(Left_Money,Cy_Money)) As BaseMoney From Other_RecvList"_s
                                 + rc + u" Group By RecvUser,RecvType,PayMentCode Order By "_s + d.collated(u"RecvType"_s) + u','
                                 + d.collated(u"PayMentCode"_s),
                             rp);
    number += 100;
    for (rec.moveFirst(); !rec.eof(); rec.moveNext()) {
        const Money sum = Money::fromVariant(rec.value(3));
        if (sum == Money())
            continue;
        const QString code = rec.value(2).toString();
        const auto it = names.find(code);
        const QVariant count = rec.value(4).isNull() ? QVariant(0) : rec.value(4);
        QVariantList r{0, number++, in.start, in.end, u'<' + rec.value(1).toString() + u'>',
                       rec.value(0).toString() + u"(-"_s + (it != names.end() ? it->second : code) + u')', stamp, 0, count,
                       sum.toVariant(), sum.toVariant(), count, sum.toVariant(), 0, 0, 0, 0, 0, 0,
                       Money::fromVariant(rec.value(5)).toVariant()};
        rows << r;
    }

    Transaction tx;
    st.clear();
    st.insertRows(columns, rows);
    tx.commit();
    return int(rows.size());
}

Recordset rows()
{
    QStringList columns;
    for (const auto &[field, caption] : listed())
        columns << field + u" as "_s + caption;
    return DBConn().query(u"select "_s + columns.join(u',') + u" from RepSold where UserCode=? ORDER BY GrpName,OrdNum"_s,
                          {g().LoginUserCode});
}

QString period(const Recordset &rows)
{
    if (rows.isEmpty())
        return QString();
    Recordset r = rows;
    r.moveFirst();
    auto text = [](const QVariant &v) {
        const auto t = TextUtil::parseDateTime(v.toString());
        return t ? t->toString(u"yyyy-MM-dd HH:mm:ss"_s) : v.toString();
    };
    return text(r.value(u"开始日期"_s)) + u"至"_s + text(r.value(u"结束日期"_s));
}

QString caption(const Recordset &rows)
{
    return period(rows) + kTitle;
}

}
