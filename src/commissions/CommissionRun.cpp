#include "CommissionRun.h"

#include "Rules.h"

#include "core/data/Database.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ProgressReport.h"

using namespace Qt::StringLiterals;

namespace Commission {

namespace {

QString timeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // the embedded database hands the stored text: taken as it is, without a trip through the zone
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 19 && s.at(4) == u'-' && s.at(10) == u' ')
            return s.left(19);
    }
    return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

struct Line {
    QString priceId;
    Money quantity;
    QString start;
    QString end;
    QString name;
};

// f merged into e: quantities summed, times widened (a non-positive e takes f's times)
void merge(Line &e, Line &f)
{
    if (e.quantity > Money()) {
        e.start = std::min(e.start, f.start);   // an empty time is the smallest
        e.end = std::max(e.end, f.end);
    } else {
        e.start = f.start;
        e.end = f.end;
    }
    e.quantity += f.quantity;
    f.priceId.clear();
    f.quantity = Money();
}

QString priceKindText(int priceType, const QString &cardMode)
{
    if (priceType > 0) {
        switch (priceType) {
        case 1: return u"会员价"_s;
        case 2: return u"团体价"_s;
        case 3: return u"套票价"_s;
        default: return QString();
        }
    }
    return cardMode.isEmpty() ? QString() : u"贵宾卡项目"_s + cardMode;
}

void rateGroup(RunContext &ctx, const QString &emp, const QString &priceKind, QList<Line> &lines);
}

// the orders of the period with the six group keys as Grp* columns, in group order
QString selection(int sheetKind, bool repeatOption)
{
    const QString priceCols = u" Prices.PriceName,"
                              " Case When Orders.Recv_PriceType Is Null Then -1 Else Orders.Recv_PriceType End as GrpPriceType,"
                              " Case When Orders.Card_PriceMode Is Null Then '' Else Orders.Card_PriceMode End as GrpCardMode"_s;
    if (sheetKind == 1)
        return u"select Orders.BillID as GrpBill, Orders.BillCode as BillCode, Orders.EmpCode as GrpEmp,"
               " COALESCE(Orders.HandCode,'') as GrpHand, Orders.WorkSele as GrpKind, Orders.PriceID as ItemID,"
               " Orders.ItemNum as Qty, Orders.WorkStartTime as StartAt, Orders.WorkEndTime as EndAt,"_s
               + priceCols
               + u" from Orders inner join Prices on Orders.PriceID = Prices.PriceID"
                 " where Orders.RecvTime>=? and Orders.RecvTime<=? and Prices.EmpSumPrice>0 and COALESCE(Prices.TcEnable,0)<>0"
                 " and COALESCE(Orders.EmpCode,'')<>'' and Orders.ItemNum<>0"
                 " order by GrpBill, GrpEmp, GrpHand, GrpKind, GrpPriceType, GrpCardMode, ItemID"_s;
    const QString kind = repeatOption ? u"Center_Orders.Odditional_2"_s : u"Center_Orders.WorkSele"_s;
    return u"select Center_Orders.SourceID as GrpBill, Center_Bills.ID as BillCode, Center_Orders.EmpCode as GrpEmp,"
           " COALESCE(Center_Orders.HandCode,'') as GrpHand, "_s
           + kind
           + u" as GrpKind, Center_Orders.PriceID as ItemID, Center_Orders.ItemNum as Qty,"
             " Center_Orders.WorkStartTime as StartAt, Center_Orders.WorkEndTime as EndAt, Center_Orders.ID as OrderKey,"_s
           + priceCols
           + u" from Center_Orders inner join Prices on Center_Orders.PriceID = Prices.PriceID"
             " inner join Center_Bills on Center_Orders.SourceID = Center_Bills.ID"
             " left outer join Orders on Center_Orders.OrderID = Orders.OrderID"
             " where Center_Orders.ModiTime>=? and Center_Orders.ModiTime<=? and Prices.EmpSumPrice>0"
             " and COALESCE(Prices.TcEnable,0)<>0 and COALESCE(Center_Orders.EmpCode,'')<>''"
             " order by GrpBill, GrpEmp, GrpHand, GrpKind, GrpPriceType, GrpCardMode, OrderKey"_s;
}

namespace {

void rateGroup(RunContext &ctx, const QString &emp, const QString &priceKind, QList<Line> &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            if (!lines[i].priceId.isEmpty() && lines[j].priceId == lines[i].priceId)
                merge(lines[i], lines[j]);
    // items of one price group of the technician's own rule are one line under the first item
    const auto own = ctx.memberRule.constFind(emp);
    if (own != ctx.memberRule.constEnd() && *own == ctx.groupRule) {
        const QHash<QString, ItemRate> items = ctx.rates.value(ctx.groupRule);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].priceId.isEmpty())
                continue;
            const QString g = items.value(lines[i].priceId).group;
            if (g.isEmpty())
                continue;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                const QString &other = lines[j].priceId;
                if (!other.isEmpty() && other != lines[i].priceId && items.contains(other) && items.value(other).group == g)
                    merge(lines[i], lines[j]);
            }
        }
    }
    for (const Line &l : lines)
        if (!l.priceId.isEmpty())
            AddCommissionRow(ctx, emp, l.priceId, l.quantity, l.start, l.end, priceKind, l.name);
}
}

bool RunCommission(int subTableId, int sheetKind, ProgressReport *progress, RunContext &ctx)
{
    // the key patterns of the quantity keys, for whoever edits sys.ini; an unwritable file is passed over
    PrivateProfile::writeString(u"美容TC"_s, u"M0.TC"_s, QString(), ctx.iniFile);
    PrivateProfile::writeString(u"美容TC"_s, u"M0.Name"_s, QString(), ctx.iniFile);
    PrivateProfile::writeString(u"项目数量统计为金额"_s, u"项目名称(金额).Money"_s, QString(), ctx.iniFile);
    PrivateProfile::writeString(u"项目数量统计为金额"_s, u"项目名称(提成).TC"_s, QString(), ctx.iniFile);

    Database &db = DBConn();
    Recordset sub = db.query(u"select WorkStartTime, WorkEndTime from EmpGongZi_Bills where ID=?"_s, {subTableId});
    if (sub.eof())
        return false;
    const QDateTime start = sub.value(u"WorkStartTime"_s).toDateTime();
    const QDateTime end = sub.value(u"WorkEndTime"_s).toDateTime();
    ctx.subTableId = subTableId;
    ctx.seedClockCounts();
    ctx.loadSnapshots();
    const bool option = sheetKind != 1 && Rules::repeatClocksAsRequested();

    ProgressScope scope(progress);
    Transaction tx;
    db.exec(u"delete from EmpGongZi_OrderList where SourceID=? and BillCode is not null"_s, {subTableId});
    if (option)
        MarkRepeatClocks(start, end);
    struct Writer {
        RunContext &ctx;
        ~Writer() { ctx.endRows(); }
    } writer{ctx};
    Recordset rows = db.query(db.dialect().blanks(selection(sheetKind, option)), {start, end});
    const int total = rows.recordCount();
    if (total > 0)
        scope.begin(total);

    const int cBill = rows.fieldIndex(u"GrpBill"_s), cEmp = rows.fieldIndex(u"GrpEmp"_s),
              cHand = rows.fieldIndex(u"GrpHand"_s), cKind = rows.fieldIndex(u"GrpKind"_s),
              cType = rows.fieldIndex(u"GrpPriceType"_s), cCard = rows.fieldIndex(u"GrpCardMode"_s);
    auto sameGroup = [&](int a, int b) {
        for (int c : {cBill, cEmp, cHand, cKind, cType, cCard})
            if (!rows.sameAt(a, b, c))
                return false;
        return true;
    };
    const int cBillCode = rows.fieldIndex(u"BillCode"_s), cItem = rows.fieldIndex(u"ItemID"_s),
              cQty = rows.fieldIndex(u"Qty"_s), cStart = rows.fieldIndex(u"StartAt"_s), cEnd = rows.fieldIndex(u"EndAt"_s),
              cName = rows.fieldIndex(u"PriceName"_s);
    for (int r = 0; r < total;) {
        const QString emp = rows.valueAt(r, cEmp).toString();
        ctx.billCode = rows.valueAt(r, cBillCode).toString();
        const auto tech = ctx.technicians.constFind(emp);
        ctx.empName = tech == ctx.technicians.constEnd() ? u"(未找到)"_s
                                                         : tech->name + (tech->left ? u"(离职)"_s : QString());
        ctx.clockKind = rows.valueAt(r, cKind).toInt();
        const QString priceKind = priceKindText(rows.valueAt(r, cType).toInt(), rows.valueAt(r, cCard).toString());
        ctx.beginGroup(emp);
        QList<Line> lines;
        int next = r;
        for (; next < total && (next == r || sameGroup(r, next)); ++next)
            lines.append({rows.valueAt(next, cItem).toString(), Money::fromVariant(rows.valueAt(next, cQty)),
                          timeText(rows.valueAt(next, cStart)), timeText(rows.valueAt(next, cEnd)),
                          rows.valueAt(next, cName).toString()});
        rateGroup(ctx, emp, priceKind, lines);
        scope.step(next - r);
        r = next;
    }
    tx.commit();
    return true;
}

void MarkRepeatClocks(const QDateTime &start, const QDateTime &end)
{
    Database &db = DBConn();
    Transaction tx;
    db.exec(u"update Center_Orders set Odditional_2=WorkSele where ModiTime>=? and ModiTime<=?"_s, {start, end});
    Recordset r = db.query(db.dialect().blanks(
                               u"select ID, SourceID, EmpCode, COALESCE(HandCode,'') as Hand, WorkSele, PriceID, ItemNum "
                               "from Center_Orders where ModiTime>=? and ModiTime<=? and COALESCE(EmpCode,'')<>'' "
                               "order by SourceID, EmpCode, COALESCE(HandCode,''), OperateTime"_s),
                           {start, end});
    QVariantList marked;
    const int n = r.recordCount();
    for (int i = 0; i < n;) {
        auto same = [&](int a, int b) {
            for (int c : {1, 2, 3, 4})
                if (!r.sameAt(a, b, c))
                    return false;
            return true;
        };
        int end_ = i + 1;
        while (end_ < n && same(i, end_))
            ++end_;
        if (r.valueAt(i, 4).toInt() == 1) {
            int counter = 0;
            QString firstItem;
            Money firstQty;
            QVariantList listed;
            for (int k = i; k < end_; ++k) {
                ++counter;
                const QString item = r.valueAt(k, 5).toString();
                const Money qty = Money::fromVariant(r.valueAt(k, 6));
                if (counter == 1) {
                    firstItem = item;
                    firstQty = qty;
                } else if (item == firstItem && qty == -firstQty) {
                    counter = 0;
                } else {
                    listed << r.valueAt(k, 0);
                }
            }
            if (counter >= 2)
                marked += listed;
        }
        i = end_;
    }
    // each row by its key: the rows were read in the period a moment ago, in this transaction
    PreparedStatement mark(db, u"update Center_Orders set Odditional_2=2 where ID=?"_s);
    for (const QVariant &id : std::as_const(marked))
        mark.run({id});
    tx.commit();
}
}
