/*
 * Works out what a technician earns on an order line and writes the result as commission rows. A
 * RunContext first loads its snapshots and seeds the clock counts, then beginGroup fixes the
 * technician's starting rule. AddCommissionRow has the line rated, sends the rows to a batched
 * insert and mirrors them in the optional list. Rating moves the technician's running clock count,
 * so the order of the lines affects the result and rating a line twice counts it twice.
 * CalcTotalClockStandard stands apart and reads the database directly.
 */
#include "Rating.h"

#include "Ladder.h"
#include "Rules.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Commission {

namespace {
// Null and zero become the same here, so callers for which they differ, such as the thresholds and
// weights, test for null first.
Money moneyOf(const QVariant &v)
{
    return v.isNull() ? Money() : Money::fromVariant(v);
}

// an ini value as a number: its leading number, 0 when it has none
Money iniNumber(const QString &text)
{
    return Money::fromDouble(TextUtil::leadingNumber(text.trimmed()));
}

// a product past what a money column holds (the program's amount would wrap)
struct FigureTooLarge {};

Money times(Money a, Money b)
{
    // Two 64-bit unit counts can overflow when multiplied, so the range is tested in 128 bits
    // before the real multiplication. RateLine catches the exception and turns it into a DbError.
    const __int128 units = __int128(a.units()) * b.units() / Money::unitsPerYuan;
    if (units >= std::numeric_limits<qint64>::max() || units <= -std::numeric_limits<qint64>::max())
        throw FigureTooLarge{};
    return a.times(b);
}

// quantity as money: two places, a half away from zero
Money toCents(Money m)
{
    // Rounds the magnitude and puts the sign back, because integer division cuts towards zero:
    // 12350 units become 12400 and -12350 become -12400.
    const qint64 u = m.units();
    const qint64 q = (u < 0 ? -u : u);
    const qint64 cents = (q + 50) / 100;
    return Money::fromUnits((u < 0 ? -cents : cents) * 100);
}

// The position in this list is the link to PriceKindColumn, and GetCommissionRate also relies on
// the first three standing for the card, group and fee rates of an item. Reordering one list needs
// the others changed too.
const QString PriceKinds[] = {u"会员价"_s, u"团体价"_s, u"套票价"_s, u"贵宾卡项目划卡"_s, u"贵宾卡项目赠送"_s};
const int PriceKindColumn[] = {3, 4, 5, 6, 7};   // index in Rules::rateKinds()
}

RunContext::RunContext() : iniFile(PrivateProfile::sysIniPath()), userCode(loginUser()) {}

// Reads the rules, rates, prices, weights and technicians ahead, so that rating a line needs no
// query; later changes in the database are not seen until the next load. EmpGongZi_PriceTC holds
// three sorts of rows: headers without SourceID, members with an EmpCode and item rates with a
// PriceID.
void RunContext::loadSnapshots()
{
    Database &db = DBConn();
    headers.clear();
    for (Recordset r = db.query(u"select ID, AutoUp_TargetID, AutoUp_Num from EmpGongZi_PriceTC where SourceID is null"_s);
         !r.eof(); r.moveNext()) {
        RuleHeader h;
        h.id = r.value(u"ID"_s).toInt();
        h.target = r.value(u"AutoUp_TargetID"_s).toInt();
        // A missing threshold stays unset, which stops the step up to the next rule. Stored as
        // zero it would let any positive count step up.
        if (!r.isNull(u"AutoUp_Num"_s))
            h.threshold = moneyOf(r.value(u"AutoUp_Num"_s));
        headers.insert(h.id, h);
    }
    memberRule.clear();
    // A technician listed under several rules belongs to the one with the lowest ID.
    for (Recordset r = db.query(u"select SourceID, EmpCode from EmpGongZi_PriceTC where EmpCode is not null order by ID"_s);
         !r.eof(); r.moveNext())
        if (!memberRule.contains(r.text(u"EmpCode"_s)))
            memberRule.insert(r.text(u"EmpCode"_s), r.value(u"SourceID"_s).toInt());
    rates.clear();
    const Rules::RateKind *kinds = Rules::rateKinds();
    for (Recordset r = db.query(u"select * from EmpGongZi_PriceTC where PriceID is not null order by PriceID"_s); !r.eof();
         r.moveNext()) {
        ItemRate ir;
        ir.id = r.value(u"ID"_s).toInt();
        ir.group = r.text(u"Price_Group"_s);
        // The index k is the position in Rules::rateKinds(), the same numbering GetCommissionRate
        // uses for its columns.
        for (int k = 0; k < 8; ++k) {
            ir.rates[k] = moneyOf(r.value(QString::fromLatin1(kinds[k].rate)));
            ir.ladders[k] = r.text(QString::fromLatin1(kinds[k].ladder));
        }
        QHash<QString, ItemRate> &items = rates[r.value(u"SourceID"_s).toInt()];
        if (!items.contains(r.text(u"PriceID"_s)))
            items.insert(r.text(u"PriceID"_s), ir);
    }
    prices.clear();
    for (Recordset r = db.query(u"select PriceID, PriceName, EmpSumPrice, CardPrice_Emp, GroupPrice_Emp, FeePrice_Emp, "
                                "TcEnable from Prices"_s);
         !r.eof(); r.moveNext())
        prices.insert(r.text(u"PriceID"_s),
                      {r.text(u"PriceName"_s), moneyOf(r.value(u"EmpSumPrice"_s)), moneyOf(r.value(u"CardPrice_Emp"_s)),
                       moneyOf(r.value(u"GroupPrice_Emp"_s)), moneyOf(r.value(u"FeePrice_Emp"_s)),
                       r.value(u"TcEnable"_s).toInt() != 0});
    weights.clear();
    // Null weights are passed over, so a later row of the same item that has a value is still
    // used.
    for (Recordset r = db.query(u"select PriceID, CalNum from Emp_ShangZhongShu_Set order by ID"_s); !r.eof(); r.moveNext())
        if (!weights.contains(r.text(u"PriceID"_s)) && !r.isNull(u"CalNum"_s))
            weights.insert(r.text(u"PriceID"_s), moneyOf(r.value(u"CalNum"_s)));
    technicians.clear();
    for (Recordset r = db.query(u"select EmpCode, EmpName, OutJobDate from Employee"_s); !r.eof(); r.moveNext())
        technicians.insert(r.text(u"EmpCode"_s), {r.text(u"EmpName"_s), !r.isNull(u"OutJobDate"_s)});
}

// Codes and counts are parallel lists, with m_index giving a code's position in both.
void RunContext::seedClockCounts()
{
    m_codes.clear();
    m_counts.clear();
    m_index.clear();
    for (Recordset r = DBConn().query(u"select EmpCode, AllNum from Emp_ShangZhongShu order by EmpCode"_s); !r.eof();
         r.moveNext()) {
        const QString code = r.text(u"EmpCode"_s);
        // For a code read twice the index stays on the first row, and it is that count which
        // rating changes.
        if (!m_index.contains(code))
            m_index.insert(code, int(m_codes.size()));
        m_codes.append(code);
        m_counts.append(moneyOf(r.value(u"AllNum"_s)));
    }
}

// The pointer leads into m_counts and may dangle once GetRunClockCount appends a technician, so
// use it at once and do not keep it.
Money *RunContext::countOf(const QString &empCode)
{
    const auto it = m_index.constFind(empCode);
    return it == m_index.constEnd() ? nullptr : &m_counts[*it];
}

void RunContext::setCount(const QString &empCode, Money count)
{
    // Called for its side effect: it adds a zero entry for an unknown technician, so countOf below
    // is not null.
    GetRunClockCount(*this, empCode);
    *countOf(empCode) = count;
}

// Picks the rule by the count reached so far. It stays the group's base rule while lines are
// rated, and rateLine compares the rule after each line with it to detect a step up. A rule
// without header or threshold gives a threshold of zero.
void RunContext::beginGroup(const QString &empCode)
{
    groupRule = GetEmpRule(*this, empCode, GetRunClockCount(*this, empCode));
    const auto h = headers.constFind(groupRule);
    groupThreshold = h != headers.constEnd() && h->threshold ? *h->threshold : Money();
}

// The zone offset is taken once per context and the text is rebuilt only when the second changes,
// which saves formatting for the many rows written within one second.
QString RunContext::clockText()
{
    if (!m_zoneOffset)
        m_zoneOffset = QDateTime::currentDateTime().offsetFromUtc();
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 secs = utc.toSecsSinceEpoch();
    if (secs != m_stampSecs) {
        m_stampSecs = secs;
        m_stamp = utc.addSecs(*m_zoneOffset).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    }
    return m_stamp;
}

// The view points into the slot's own buffer and holds until another text is put into the same
// slot. Values needed together must therefore use different slots.
QByteArrayView RunContext::utf8Of(TextSlot slot, const QString &text)
{
    Utf8Text &t = m_utf8[slot];
    if (!t.made || t.text != text) {
        t.text = text;
        t.utf8 = text.toUtf8();
        t.made = true;
    }
    return t.utf8;
}

namespace {
// the columns a computed row is written to, in the order of the insert's values
constexpr const char16_t *kWritten[] = {u"SourceID",      u"BillCode",       u"EmpCode",       u"EmpName",
                                        u"PriceName",     u"ItemNum",        u"ChangeItemNum", u"EmpSumPrice",
                                        u"EmpSumMoney",   u"WorkSele",       u"RecvPrice_Type", u"WorkStartTime",
                                        u"WorkEndTime",   u"UserCode",       u"ModiTime"};
}

PreparedStatement &RunContext::rowWriter()
{
    // Prepared on first use and then kept for the context. The column order is that of kWritten,
    // which the values in AddCommissionRow must follow.
    if (!m_writer) {
        QStringList columns;
        for (const char16_t *c : kWritten)
            columns << QString::fromUtf16(c);
        m_writer = std::make_shared<PreparedStatement>(
            DBConn(), u"insert into EmpGongZi_OrderList (%1) values (%2)"_s.arg(
                          columns.join(u", "_s), QStringList(columns.size(), u"?"_s).join(u',')),
            PreparedStatement::Batched);
    }
    return *m_writer;
}

// Maps each field of the kept list to where its value comes from, so written rows can be added
// without reading them back. firstKey is the key expected for the first new row, and zero or less
// means no list is kept.
void RunContext::beginList(Recordset kept, qint64 firstKey)
{
    list.reset();
    m_listFrom.clear();
    if (firstKey <= 0)
        return;
    // every field of the list is the key or a column written
    for (int f = 0; f < kept.fieldCount(); ++f) {
        const QString name = kept.fieldName(f);
        // -1 stands for the key, -2 for not found, and 0 or more for a position in kWritten.
        int from = name.compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? -1 : -2;
        for (int k = 0; k < int(std::size(kWritten)) && from == -2; ++k)
            if (name.compare(QStringView(kWritten[k]), Qt::CaseInsensitive) == 0)
                from = k;
        // A field that is not written here has no known value, so the list is given up as a whole.
        if (from == -2)
            return;
        m_listFrom.push_back(from);
    }
    m_nextKey = firstKey;
    list = std::move(kept);
}

// Must be called once for each inserted row, in insert order, because the keys are counted up here
// and not read from the database.
void RunContext::listWritten(std::initializer_list<SqlValue> written)
{
    if (!list)
        return;
    const SqlValue *row[32];
    const int n = int(m_listFrom.size());
    if (n > int(std::size(row)) || written.size() != std::size(kWritten)) {
        list.reset();
        return;
    }
    const SqlValue key(m_nextKey);
    for (int f = 0; f < n; ++f)
        row[f] = m_listFrom[size_t(f)] < 0 ? &key : &written.begin()[m_listFrom[size_t(f)]];
    // A row that cannot be added drops the whole list, since a list with a gap would pass for
    // complete.
    if (!list->appendStored(row, n))
        list.reset();
    ++m_nextKey;
}

void RunContext::endList(qint64 nextKey)
{
    // The counted keys are right only if the next key is the one reached here. Otherwise the list
    // carries wrong IDs and is dropped.
    if (list && nextKey != m_nextKey)
        list.reset();
}

QString RunContext::iniValue(const QString &section, const QString &key)
{
    // The line break separates section and key, so that "ab" with "c" and "a" with "bc" stay
    // different entries.
    const QString id = section + u'\n' + key;
    const auto it = m_ini.constFind(id);
    if (it != m_ini.constEnd())
        return *it;
    // The file is captured at the first lookup, so the values of one run come from one state of
    // it. iniError keeps the first error.
    if (!m_iniFile) {
        m_iniFile = std::make_shared<PrivateProfile::Snapshot>(iniFile);
        if (iniError.isEmpty())
            iniError = m_iniFile->error();
    }
    const QString v = TrimNullStr(CutByteLen(m_iniFile->getString(section, key, QString()), 29));
    m_ini.insert(id, v);
    return v;
}

// Looks up an amount for exactly this quantity: 1.5 of item A reads key M1.5.TC in section ATC. A
// zero is cached as well, so a missing key is not looked up again.
Money RunContext::fixedAmount(const QString &itemName, Money quantity)
{
    const QPair<QString, qint64> k{itemName, quantity.units()};
    auto it = m_fixed.constFind(k);
    if (it == m_fixed.constEnd())
        it = m_fixed.insert(k, iniNumber(iniValue(itemName + u"TC"_s, u"M"_s + quantity.plainText() + u".TC"_s)));
    return *it;
}

Money RunContext::perUnitMoney(const QString &itemName)
{
    auto it = m_perUnit.constFind(itemName);
    if (it == m_perUnit.constEnd())
        it = m_perUnit.insert(itemName, iniNumber(iniValue(u"项目数量统计为金额"_s, itemName + u".Money"_s)));
    return *it;
}

// Follows the step-up chain from the technician's own rule. If rule 5 leads to 6 above 100 clocks
// and 6 to 7 above 200, a count of 100 stays at 5, 101 gives 6 and 201 gives 7. A technician in no
// rule gets 0.
int GetEmpRule(const RunContext &ctx, const QString &empCode, Money count)
{
    const auto m = ctx.memberRule.constFind(empCode);
    if (m == ctx.memberRule.constEnd())
        return 0;
    const int own = *m;
    int target = 0;
    auto h = ctx.headers.constFind(own);
    if (h == ctx.headers.constEnd())
        return own;
    // a chain never visits more rules than exist, so a cycle written by other means ends here
    for (qsizetype visited = 0; visited <= ctx.headers.size(); ++visited) {
        const RuleHeader &r = *h;
        // The chain ends at a rule without target or threshold, at one leading to itself or back
        // to the start, and at a count that only equals the threshold.
        if (r.target == 0 || r.target == r.id || r.target == own || !r.threshold || !(count > *r.threshold))
            break;
        target = r.target;
        h = ctx.headers.constFind(target);
        // The target is returned even without a header, and rateLine tests for that before using
        // it.
        if (h == ctx.headers.constEnd())
            break;
    }
    return target > 0 ? target : own;
}

Money GetClockWeight(const RunContext &ctx, const QString &priceId, Money clocks)
{
    const auto w = ctx.weights.constFind(priceId);
    // A missing or negative weight leaves the clocks as they are, whereas a weight of zero makes
    // the line count nothing.
    if (w == ctx.weights.constEnd() || *w < Money())
        return clocks;
    return times(clocks, *w);
}

// Reading the count of an unknown technician also creates the entry, starting at zero.
Money GetRunClockCount(RunContext &ctx, const QString &empCode)
{
    if (const Money *c = ctx.countOf(empCode))
        return *c;
    ctx.m_index.insert(empCode, int(ctx.m_codes.size()));
    ctx.m_codes.append(empCode);
    ctx.m_counts.append(Money());
    return Money();
}

// Settles the rate in layers: the item's general rate, its rate for the price kind if positive,
// then the technician rule's row for the item. A ladder in that row can replace the amount but not
// the returned rate.
Rate GetCommissionRate(const RunContext &ctx, const QString &priceId, Money clocks, const QString &priceKind, int rule,
                       int clockKind)
{
    // an item gone from the catalogue has no rates of its own: the technicians' rates of its code alone
    const auto found = ctx.prices.constFind(priceId);
    static const PriceRow none;
    const PriceRow &p = found == ctx.prices.constEnd() ? none : *found;
    Money rate = p.empSum;
    // An unknown price kind gives the list's size, which matches no item rate and skips the price
    // kind columns below.
    const qsizetype kind = std::find(std::begin(PriceKinds), std::end(PriceKinds), priceKind) - std::begin(PriceKinds);
    const Money itemKind = kind == 0 ? p.card : kind == 1 ? p.group : kind == 2 ? p.fee : Money();
    if (itemKind > Money())
        rate = itemKind;
    QString ladder;
    const auto items = ctx.rates.constFind(rule);
    const ItemRate *row = nullptr;
    if (items != ctx.rates.constEnd()) {
        const auto it = items->constFind(priceId);
        if (it != items->constEnd())
            row = &*it;
    }
    if (row) {
        bool kindApplied = false;
        if (kind < qsizetype(std::size(PriceKinds))) {
            const int col = PriceKindColumn[kind];
            if (row->rates[col] > Money()) {
                rate = row->rates[col];
                kindApplied = true;
            }
            // A ladder alone is enough for the price kind to apply. The rate found so far then
            // remains in use for clock counts the ladder does not list.
            if (!row->ladders[col].isEmpty()) {
                ladder = row->ladders[col];
                kindApplied = true;
            }
        }
        if (!kindApplied) {
            int col = clockKind == 1 ? 0 : clockKind == 4 ? 2 : 1;
            // Clock kind 4 uses column 2 only if something is set there and otherwise falls back
            // to column 1.
            if (col == 2 && row->ladders[2].isEmpty() && row->rates[2].isZero())
                col = 1;
            // Taken even when zero: a rule row for the item overrides the catalogue's rate.
            rate = row->rates[col];
            ladder = row->ladders[col];
        }
    }
    Money amount = times(rate, clocks);
    // With ",1-20,1.5-30," a line of 1.5 clocks earns 30 in total, while 2 clocks have no entry
    // and earn 2 × rate.
    if (!ladder.isEmpty())
        if (const auto fixed = Ladder::amountFor(ladder, clocks))
            amount = *fixed;
    return {amount, rate};
}

namespace {
// Tries the ways of rating in order: a fixed amount for the quantity, the quantity counted as
// money, then the rules with their clock counts. The first two leave the running count alone.
// Negative lines are worked out on their magnitude and get the sign back at the end.
QList<Row> rateLine(RunContext &ctx, const QString &empCode, const QString &priceId, Money quantity,
                    const QString &priceKind, const QString &itemName)
{
    if (quantity.isZero())
        return {};
    const bool negative = quantity < Money();
    const Money q = negative ? -quantity : quantity;
    QList<Row> rows;
    auto rated = [&](Money n, int rule) {
        const Rate r = GetCommissionRate(ctx, priceId, n, priceKind, rule, ctx.clockKind);
        rows.append({itemName, n, n, r.rate, r.amount});
    };

    const Money fixed = ctx.fixedAmount(itemName, q);
    const Money perUnit = ctx.perUnitMoney(itemName);
    if (fixed > Money()) {
        const QString name = ctx.iniValue(itemName + u"TC"_s, u"M"_s + q.plainText() + u".Name"_s);
        // The changed quantity is 1 and the rate equals the amount, so quantity times rate still
        // gives the amount when rows are summed.
        rows.append({name.isEmpty() ? itemName : name, q, Money::fromUnits(Money::unitsPerYuan), fixed, fixed});
    } else if (perUnit > Money()) {
        const Money t = iniNumber(ctx.iniValue(u"项目数量统计为金额"_s, itemName + u".TC"_s));
        const Money asMoney = times(q, perUnit);
        // A figure below 1 is a share of the money value, otherwise an amount per unit. For 2
        // units worth 100 each, 0.3 gives 0.3 × 200 = 60 and 15 gives 15 × 2 = 30.
        const Money amount = t < Money::fromUnits(Money::unitsPerYuan) ? toCents(times(t, asMoney)) : toCents(times(t, q));
        rows.append({itemName, q, asMoney, t, amount});
    } else if (negative) {
        // a net reduction takes its clocks back and is rated whole under the group rule
        const Money w = GetClockWeight(ctx, priceId, q);
        if (Money *c = ctx.countOf(empCode))
            *c -= w;
        rated(q, ctx.groupRule);
    } else {
        const int r = ctx.groupRule;
        const Money t = ctx.groupThreshold;
        const Money w = GetClockWeight(ctx, priceId, q);
        // The count is raised before the rule is looked up, so a line that crosses the threshold
        // already sees the higher rule.
        if (Money *c = ctx.countOf(empCode))
            *c += w;
        const Money count = GetRunClockCount(ctx, empCode);
        const int r2 = GetEmpRule(ctx, empCode, count);
        if (r2 == r || !ctx.headers.contains(r2)) {
            rated(q, r);
        } else if (count - w < t) {
            // Only the clocks beyond the threshold earn the new rule. With threshold 100, a count
            // of 99 and 3 clocks of weight 2, the count becomes 105; the 5 weighted clocks above
            // are 2.5 real ones, leaving 0.5 for the old rule.
            Money n = count - t;
            const Money perUnitClocks = w.over(q);
            if (perUnitClocks > Money())
                n = n.over(perUnitClocks);
            // to the half clock below, unless n × 10 rounds (a half to even) to a multiple of five
            const qint64 rounded = [&] {
                const qint64 u = n.units() * 10;
                qint64 whole = u / Money::unitsPerYuan;
                const qint64 rest = u % Money::unitsPerYuan;
                const qint64 twice = (rest < 0 ? -rest : rest) * 2;
                if (twice > Money::unitsPerYuan || (twice == Money::unitsPerYuan && whole % 2 != 0))
                    whole += u < 0 ? -1 : 1;
                return whole;
            }();
            // 1.7 clocks give 17 and become 1.5, 1.3 give 13 and become 1. At 0.3 nothing is left,
            // and the whole line stays with the old rule.
            if (rounded % 5 > 0)
                n = Money::fromUnits((rounded / 5) * Money::unitsPerYuan / 2);
            if (n > q)
                n = q;
            const Money o = q - n;
            if (!o.isZero())
                rated(o, r);
            if (!n.isZero())
                rated(n, r2);
        } else {
            // The threshold was reached before this line, so nothing of it belongs to the old
            // rule.
            rated(q, r2);
        }
    }
    // The rate keeps its sign: 2 clocks taken back at 20 give quantity -2 and amount -40.
    if (negative)
        for (Row &row : rows) {
            row.itemNum = -row.itemNum;
            row.changeNum = -row.changeNum;
            row.money = -row.money;
        }
    return rows;
}
}

// Adds the technician and item to an overflow, which the inner functions do not know how to name.
// Running counts already moved are not put back.
QList<Row> RateLine(RunContext &ctx, const QString &empCode, const QString &priceId, Money quantity,
                    const QString &priceKind, const QString &itemName)
{
    try {
        return rateLine(ctx, empCode, priceId, quantity, priceKind, itemName);
    } catch (const FigureTooLarge &) {
        // the run's transaction takes back every row written before
        throw DbError(u"技师 %1 %2 的项目“%3”提成金额过大，超出金额能存放的范围。"_s
                          .arg(empCode, QString::fromUtf8(ctx.empName), itemName));
    }
}

QList<Row> AddCommissionRow(RunContext &ctx, const QString &empCode, const QString &priceId, Money quantity,
                            QByteArrayView start, QByteArrayView end, const QString &priceKind,
                            const QString &itemName)
{
    // Taken once before the loop, so the rows of a split line share one time.
    const QString stamp = ctx.clockText();
    const QList<Row> rows = RateLine(ctx, empCode, priceId, quantity, priceKind, itemName);
    const QByteArrayView noTime = "1900-01-01 00:00:00";   // as the empty time is written
    const QByteArrayView startAt = start.isEmpty() ? noTime : start;
    const QByteArrayView endAt = end.isEmpty() ? noTime : end;
    PreparedStatement &writer = ctx.rowWriter();
    const QByteArrayView emp = ctx.utf8Of(RunContext::EmpCodeText, empCode);
    const QByteArrayView kind = ctx.utf8Of(RunContext::PriceKindText, priceKind);
    const QByteArrayView user = ctx.utf8Of(RunContext::UserCodeText, ctx.userCode);
    const QByteArrayView at = ctx.utf8Of(RunContext::StampText, stamp);
    for (const Row &r : rows) {
        // The order must match kWritten. listWritten checks the number of values but cannot notice
        // two that are swapped.
        const std::initializer_list<SqlValue> values = {
            ctx.subTableId,        ctx.billCode,         emp, ctx.empName, ctx.utf8Of(RunContext::PriceNameText, r.priceName),
            r.itemNum.toDouble(),  r.changeNum.toDouble(), r.price.toDouble(), r.money.toDouble(),
            ctx.clockKind,         kind,                 startAt, endAt, user, at};
        writer.runValues(values);
        ctx.listWritten(values);
    }
    return rows;
}

// Uses the stored clock total, not a run's counts. A setting of "100,500" pays 500 above 100
// clocks and nothing at exactly 100.
Money CalcTotalClockStandard(const QString &empCode, const QString &remark)
{
    Database &db = DBConn();
    Recordset total = db.query(u"select AllNum from Emp_ShangZhongShu where EmpCode=?"_s, {empCode});
    if (total.eof())
        return Money();
    const Money clocks = moneyOf(total.value(u"AllNum"_s));
    Recordset settings = db.query(u"select Item_Value, Item_Remark from System_Setup where Main_Item=? and Sub_Item=? "
                                  "and Item_Value is not null order by ID"_s,
                                  {u"技师提成表"_s, u"总钟数提成标准"_s});
    if (settings.eof()) {
        GetSysSetup(u"技师提成表"_s, u"总钟数提成标准"_s, QString(), QString());
        return Money();
    }
    for (; !settings.eof(); settings.moveNext()) {
        // The first setting whose remark matches decides, even if its value has no comma and so
        // yields zero.
        if (settings.isNull(u"Item_Remark"_s) || settings.text(u"Item_Remark"_s) != remark)
            continue;
        const QString value = settings.text(u"Item_Value"_s);
        const qsizetype comma = value.indexOf(u',');
        if (comma < 0)
            return Money();
        const Money threshold = iniNumber(value.left(comma));
        const Money amount = iniNumber(value.mid(comma + 1));
        return clocks > threshold ? amount : Money();
    }
    return Money();
}
}
