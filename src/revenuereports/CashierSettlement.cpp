/*
 * Sums the takings of a period per payment method for one choice of cashiers and appends them to
 * LoginUserRecv under that choice's label. CalcCashierSettlement collects the rows of its sections
 * in a Run, numbers their groups, then adds totals and card credits before it inserts them all at
 * once. stageCrossTab runs after that: it reads the operator's rows back and turns them into
 * RptAllSum lines with one amount column per label. The label in Remark is thus the link between
 * the two steps, and the group and record numbers fix the order of the lines.
 */
#include "CashierSettlement.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/Staging.h"

#include <algorithm>
#include <optional>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace CashierSettlement {

Choice choiceOf(const Input &input, const QString &cashierCode)
{
    // A code passed in wins over both the all-cashiers flag and the ticks, which lets a caller
    // settle cashiers one at a time with the same input.
    if (!cashierCode.isEmpty())
        return {CatalogueCodes::codeWithName(cashierCode, LookupUserName(cashierCode)), {cashierCode}};
    // The empty code list stands for no restriction: cashierCondition adds nothing to the queries
    // for it.
    if (input.allCashiers)
        return {u"全部收银"_s, {}};
    Choice c;
    for (const Cashier &e : input.cashiers)
        if (e.ticked)
            c.codes << e.code;
    // Ticked codes 01 and 02 give the label "01/02"; a single one is shown with its name instead.
    c.label = c.codes.join(u'/');
    if (c.codes.size() == 1)
        c.label = CatalogueCodes::codeWithName(c.codes.first(), LookupUserName(c.codes.first()));
    return c;
}

QStringList cashiersOf(const Input &input)
{
    // The ticked cashiers come first, in the order of the input. Only with all cashiers are codes
    // added that have takings in the period but are missing from the operator catalogue.
    QStringList out;
    for (const Cashier &e : input.cashiers)
        if (e.ticked)
            out << e.code;
    if (!input.allCashiers)
        return out;
    const QVariantList period{input.start, input.end};
    // These are the tables, user columns and time columns that the receipt and commission sections
    // of CalcCashierSettlement read, so the two must change together. Each text has two
    // placeholders, filled by period.
    const std::pair<QString, QString> takings[] = {{u"b.RecvUser"_s, u" From Bills b Where b.RecvTime>=? And b.RecvTime<=?"_s},
                                                   {u"o.RecvUser"_s, u" From Other_RecvList o Where o.RecvTime>=? And o.RecvTime<=?"_s},
                                                   {u"g.UserCode"_s, u" From Group_TC_PayMoney g Where g.ModiTime>=? And g.ModiTime<=?"_s}};
    // A code may turn up in several tables or already be in the list; the collation compare keeps
    // it from being listed twice.
    for (const auto &[code, fromWhere] : takings)
        for (const CatalogueCodes::Missing &m : CatalogueCodes::missing(DBConn(), CatalogueCodes::Operator, code, fromWhere, period))
            if (std::none_of(out.begin(), out.end(), [&](const QString &c) { return Collation::equal(c, m.code); }))
                out << m.code;
    return out;
}

QPair<QDateTime, QDateTime> defaultPeriod(const QDateTime &serverTime)
{
    // The period runs from the full hour twelve hours back to the end of the next hour: at 08:30
    // it is 20:00:00 of the day before to 09:59:59. The date is taken after the shift, so crossing
    // midnight moves it too.
    const QDateTime from = serverTime.addSecs(-12 * 3600);
    const QDateTime to = serverTime.addSecs(3600);
    return {QDateTime(from.date(), QTime(from.time().hour(), 0, 0)), QDateTime(to.date(), QTime(to.time().hour(), 59, 59))};
}

QStringList stageCrossTab(const QString &statisticsTime)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const QString op = g().LoginUserCode.toString();
    // Clearing and refilling belong to one transaction. The early return without labels commits as
    // well, so the cleared staging stays empty instead of keeping the lines of an earlier run.
    Transaction tx;
    Staging staging(u"RptAllSum"_s);
    staging.clear();
    QStringList labels;
    // The position of a label in this order decides its column: the first is M1, the second M2,
    // and callers get the same list back to head the columns.
    Recordset l = db.query(u"Select Distinct Remark From LoginUserRecv Where UserCode=? Order By "_s + d.collated(u"Remark"_s), {op});
    for (l.moveFirst(); !l.eof(); l.moveNext())
        labels << l.value(0).toString();
    if (labels.isEmpty()) {
        tx.commit();
        return labels;
    }
    // The pivot below only compares a row with the line before it, so rows of one line must arrive
    // together. The sort keys are therefore the four fields sameLine checks, under the same
    // collation; RecordSort and ID only order rows inside a line.
    Recordset r = db.query(u"Select GroupSort,GroupName,MainItemType,MainItemCode,MainItem,Remark,Item_RecvMoney From LoginUserRecv"
                           " Where UserCode=? Order By GroupSort,"_s
                               + d.collated(u"GroupName"_s) + u',' + d.collated(u"MainItemType"_s) + u','
                               + d.collated(u"MainItemCode"_s) + u",RecordSort,ID"_s,
                           {op});
    QStringList columns{u"PMode"_s, u"Group_Name"_s, u"Depart_Name"_s, u"PriceID"_s, u"PriceName"_s, u"ModiTime"_s};
    for (qsizetype j = 1; j <= labels.size(); ++j)
        columns << u"M%1"_s.arg(j);
    QList<QVariantList> rows;
    QVariantList key;
    // One slot per label, empty until an amount arrives, which keeps "no amount" apart from a sum
    // of 0.
    QList<std::optional<Money>> sums;
    // Writes the line gathered so far. The key is empty before the first row, so the first call
    // writes nothing.
    auto flush = [&] {
        if (key.isEmpty())
            return;
        QVariantList row = key;
        row << statisticsTime;
        // a line a cashier has no amount on leaves the column unwritten: NULL (printed blank), or
        // the default 0 of the columns beyond M40
        for (qsizetype j = 0; j < sums.size(); ++j)
            row << (sums.at(j) ? sums.at(j)->toVariant() : j + 1 > 40 ? QVariant(0) : QVariant());
        rows << row;
    };
    // The item name in key[4] is left out of the compare: rows with the same codes but different
    // names merge, and the line keeps the name of its first row.
    auto sameLine = [&key](const Recordset &rec) {
        if (key.isEmpty() || key.at(0).toInt() != rec.value(0).toInt())
            return false;
        for (int c = 1; c < 4; ++c)
            if (!Collation::equal(key.at(c).toString(), rec.value(c).toString()))
                return false;
        return true;
    };
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        if (!sameLine(r)) {
            flush();
            key = {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)};
            sums = QList<std::optional<Money>>(labels.size());
        }
        const qsizetype j = labels.indexOf(r.value(5).toString());
        // Several rows of one line and label add up, for example 100 and 50 to 150.
        if (j >= 0)
            sums[j] = sums.at(j).value_or(Money()) + Money::fromVariant(r.value(6));
    }
    // The loop writes a line only when the next one starts, so the last needs its own call.
    flush();
    staging.insertRows(columns, rows);
    tx.commit();
    return labels;
}

}

namespace {

using namespace CashierSettlement;

// " And (col=? Or col=?)" for the run's cashiers, nothing for all
QString cashierCondition(const QString &column, const QStringList &codes, QVariantList &params)
{
    if (codes.isEmpty())
        return {};
    QStringList parts;
    // The codes are appended to params in step with their placeholders, so this text has to follow
    // every placeholder params already covers and come before any bound later.
    for (const QString &c : codes) {
        parts << column + u"=?"_s;
        params << c;
    }
    return u" And ("_s + parts.join(u" Or "_s) + u')';
}

// one row of a run, as LoginUserRecv keeps it
struct SettlementRow {
    QString type, code, name;
    // recv carries the sign of the money flow. standard holds Left_Money for receipts, the
    // positive amount for commission payments and the same sum as recv for card credits.
    Money recv, standard;
    QString group;
    int sort = 0;
};

// Gathers the rows of one settlement in the order they are found. It keeps references to the input
// and the choice, so both must outlive it.
class Run {
public:
    Run(const Input &in, const Choice &choice) : m_in(in), m_choice(choice) {}

    // the payment method columns of a section's query, joined to PayMents as p: a method no longer in
    // the catalogue is named by its code
    static QString payColumns(const QString &code)
    {
        // The sections group by the method's code and not by its name or type; MAX makes these two
        // columns valid in such a query.
        return u"MAX(%1) As PayName,MAX(p.PayMentType) As PayType"_s.arg(
            CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::PayMent, u"p"_s, code));
    }

    // the section's query: its cashier condition, grouped and ordered by the keys
    Recordset section(const QString &sql, const QString &cashierColumn, QVariantList params, const QString &groupBy)
    {
        // params is a copy, so the caller's list stays as it was. The condition begins with And,
        // so sql has to end inside its Where clause.
        const QString cond = cashierCondition(cashierColumn, m_choice.codes, params);
        const Dialect &d = DBConn().dialect();
        QStringList keys = groupBy.split(u',');
        for (QString &k : keys)
            k = d.collated(k);
        return DBConn().query(sql + cond + u" Group By "_s + groupBy + u" Order By "_s + keys.join(u','), params);
    }

    void addPayRow(const Recordset &r, const QString &codeField, Money recv, Money standard, const QString &group, int sort)
    {
        const QVariant payType = r.value(u"PayType"_s);
        SettlementRow row;
        // A method without a type, which includes one the left join no longer finds, counts as
        // income like type 0.
        row.type = !payType.isNull() && payType.toInt() != 0 ? u"抵扣项"_s : u"收入项"_s;
        row.code = r.value(codeField).toString();
        row.name = r.value(u"PayName"_s).toString();
        row.recv = recv;
        row.standard = standard;
        row.group = group;
        row.sort = sort;
        m_rows << row;
    }

    QVariantList periodParams() const { return {m_in.start, m_in.end}; }

    const Input &m_in;
    const Choice &m_choice;
    QList<SettlementRow> m_rows;
};

// Both names are compared with the stored RecvType: section 2 picks these kinds and section 3
// leaves them out.
const QString kCardIssue = u"贵宾卡发行"_s;
const QString kCardTopUp = u"贵宾卡充值"_s;

}

bool CalcCashierSettlement(const Input &input, const QString &cashierCode, ProgressReport *progress)
{
    const Choice choice = choiceOf(input, cashierCode);
    Run run(input, choice);
    Database &db = DBConn();
    if (progress) {
        progress->begin(5);
        progress->step(1);
    }
    // The group number of the rows: 1 for bills, then upwards for card types and other kinds, with
    // 98, 99 and 100 fixed for commissions, totals and card credits. Its final value also tells
    // whether totals are needed.
    int counter = 1;

    // 1: receipts of settled bills
    {
        // Sums of 0 are kept here, while the next two sections skip them.
        Recordset r = run.section(
            u"Select SUM(bc.Cy_Money) As RecvMoney,SUM(bc.Left_Money) As Left_Money,bc.PayMentCode As PayMentCode,"_s
                + Run::payColumns(u"bc.PayMentCode"_s)
                + u" From Bills b Inner Join Bills_Currency bc On b.BillID=bc.BillID"
                  " Left Join PayMents p On p.PayMentCode=bc.PayMentCode"
                  " Where b.RecvTime>=? And b.RecvTime<=?"_s,
            u"b.RecvUser"_s, run.periodParams(), u"bc.PayMentCode"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            run.addPayRow(r, u"PayMentCode"_s, Money::fromVariant(r.value(u"RecvMoney"_s)),
                          Money::fromVariant(r.value(u"Left_Money"_s)), u"消费项目收款"_s, 1);
    }

    // 2: card issues and top-ups by the card's current type; a receipt without an issue record,
    // card or card type counts too, without a name (left joins all the way give the same name as the
    // issue record, card and type joined first); a type no longer in the catalogue is named by its code
    if (input.byCardType) {
        QVariantList params = run.periodParams();
        params << kCardIssue << kCardTopUp;
        const QString cardName = CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::CardType, u"k"_s, u"c.CardType"_s);
        Recordset r = run.section(
            u"Select SUM(o.Cy_Money) As RecvMoney,SUM(o.Left_Money) As Left_Money,o.PayMentCode As PayMentCode,"_s
                + cardName + u" As CardName,"_s + Run::payColumns(u"o.PayMentCode"_s)
                + u" From Other_RecvList o Left Join Card_ACList a On a.ID=o.SourceID"
                  " Left Join Cards c On c.CardNo=a.CardNo Left Join CardTypes k On k.CardType=c.CardType"
                  " Left Join PayMents p On p.PayMentCode=o.PayMentCode"
                  " Where o.RecvTime>=? And o.RecvTime<=? And (o.RecvType=? Or o.RecvType=?)"_s,
            u"o.RecvUser"_s, params, cardName + u",o.PayMentCode"_s);
        QString previous;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const Money recv = Money::fromVariant(r.value(u"RecvMoney"_s));
            // Skipping comes before numbering, so a card type whose sums are all 0 takes no group
            // number.
            if (recv == Money())
                continue;
            const QVariant name = r.value(u"CardName"_s);
            const QString label = name.isNull() ? u"无卡类别"_s : name.toString();
            // The rows come ordered by card name, so a changed label means a new group: the first
            // two types with receipts get 2 and 3.
            if (label != previous) {
                previous = label;
                ++counter;
            }
            run.addPayRow(r, u"PayMentCode"_s, recv, Money::fromVariant(r.value(u"Left_Money"_s)),
                          label + u"-充值发行"_s, counter);
        }
    }

    // 3: other receipts; a kind's number is the base and its place among every kind ever recorded
    if (progress)
        progress->step(2);
    {
        // Read from the whole table and not just the period, so a kind keeps its place even when
        // others have no receipts in the period.
        QList<QVariant> kinds;
        Recordset all = db.query(u"Select Distinct RecvType From Other_RecvList Order By "_s
                                 + db.dialect().collated(u"RecvType"_s));
        for (all.moveFirst(); !all.eof(); all.moveNext())
            kinds << all.value(0);
        // With base 1 and the recorded kinds A, B and C, receipts of C alone get 1 + 2 + 1 = 4.
        // The card kinds keep their places in the count even when section 2 has taken them.
        const int base = counter;
        QVariantList params = run.periodParams();
        QString where = u" Where o.RecvTime>=? And o.RecvTime<=?"_s;
        // Section 2 has already counted these two kinds; without this they would enter the totals
        // twice.
        if (input.byCardType) {
            where += u" And o.RecvType<>? And o.RecvType<>?"_s;
            params << kCardIssue << kCardTopUp;
        }
        Recordset r = run.section(
            u"Select SUM(o.Cy_Money) As RecvMoney,SUM(o.Left_Money) As Left_Money,o.RecvType As RecvType,"
            "o.PayMentCode As PayMentCode,"_s
                + Run::payColumns(u"o.PayMentCode"_s) + u" From Other_RecvList o Left Join PayMents p On p.PayMentCode=o.PayMentCode"_s + where,
            u"o.RecvUser"_s, params, u"o.RecvType,o.PayMentCode"_s);
        QVariant previous = QString();
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const Money recv = Money::fromVariant(r.value(u"RecvMoney"_s));
            if (recv == Money())
                continue;
            const QVariant kind = r.value(u"RecvType"_s);
            // A row without a kind keeps the number reached so far.
            if (!kind.isNull() && !Collation::equal(kind.toString(), previous.toString())) {
                previous = kind;
                for (qsizetype k = 0; k < kinds.size(); ++k) {
                    if (!kinds.at(k).isNull() && Collation::equal(kinds.at(k).toString(), kind.toString())) {
                        counter = base + int(k) + 1;
                        break;
                    }
                }
            }
            run.addPayRow(r, u"PayMentCode"_s, recv, Money::fromVariant(r.value(u"Left_Money"_s)), kind.toString(), counter);
        }
    }

    // 4: group commission payments, money paid out
    if (progress)
        progress->step();
    {
        Recordset r = run.section(u"Select SUM(g.Pay_Money) As RecvMoney,g.PayMentCode As PayMentCode,"_s + Run::payColumns(u"g.PayMentCode"_s)
                                      + u" From Group_TC_PayMoney g Left Join PayMents p On p.PayMentCode=g.PayMentCode"
                                        " Where g.ModiTime>=? And g.ModiTime<=?"_s,
                                  u"g.UserCode"_s, run.periodParams(), u"g.PayMentCode"_s);
        // Set as soon as there are payments, which also makes the totals below appear.
        if (!r.isEmpty())
            counter = 98;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const Money paid = Money::fromVariant(r.value(u"RecvMoney"_s));
            // The amount goes in negative so that the totals deduct it: 1000 received and 300 paid
            // out by the same method leave 700. standard stays positive.
            if (paid > Money())
                run.addPayRow(r, u"PayMentCode"_s, -paid, paid, u"团体提成付款"_s, 98);
        }
    }
    // Taken before totals and card credits, so a period with credits alone answers false although
    // its rows are still staged.
    const bool found = !run.m_rows.isEmpty();

    // 5: totals of the sections above per payment method, in the order first written
    if (progress)
        progress->step();
    // With counter still at 1 the totals would only repeat the first group. The cross table asks
    // for them anyway, since a cashier with bills alone would otherwise have no amount in its
    // total lines.
    if (counter >= 2 || input.crossTab) {
        QList<SettlementRow> totals;
        for (const SettlementRow &row : std::as_const(run.m_rows)) {
            auto same = [&row](const SettlementRow &t) {
                return Collation::equal(t.type, row.type) && Collation::equal(t.code, row.code) && Collation::equal(t.name, row.name);
            };
            auto it = std::find_if(totals.begin(), totals.end(), same);
            if (it == totals.end()) {
                SettlementRow t = row;
                t.group = u"以上各项汇总"_s;
                t.sort = 99;
                totals << t;
            } else {
                it->recv += row.recv;
                it->standard += row.standard;
            }
        }
        // Appended only after the loop, which walks m_rows and must not see its own totals.
        run.m_rows += totals;
    }

    // 6: what the card issues and top-ups credited; each ledger row counts once, when an issue or
    // top-up of its card by the cashiers lies in the period at the same second
    {
        const Dialect &d = db.dialect();
        // An exclusive bound one second after the end: for 23:59:59 it is 00:00:00 of the next
        // day, so a ledger time with a fraction in the last second still counts.
        const QString afterEnd = QDateTime::fromString(input.end, u"yyyy-MM-dd HH:mm:ss"_s).addSecs(1).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QVariantList params{input.start, input.end};
        const QString cond = cashierCondition(u"a.UserCode"_s, choice.codes, params);
        // The joined subquery stands before the outer Where, so its period and cashiers are bound
        // first and the ledger's bounds last.
        params << input.start << afterEnd;
        // the issues and top-ups as distinct card and second: a ledger row meets at most one
        Recordset r = db.query(
            u"Select SUM(u.Gain_Money) As Gain_Money,SUM(u.Gain_JiFen) As Gain_JiFen,SUM(u.Gain_GiftMoney) As Gain_GiftMoney"
            " From Card_UseList u Inner Join (Select Distinct a.CardNo As CardNo,"_s
                + d.secondsText(u"a.ModiTime"_s)
                + u" As Sec From Card_ACList a Where a.ModiTime>=? And a.ModiTime<=? And a.Cancel_Time Is Null"_s + cond
                + u") t On t.CardNo=u.CardNo And t.Sec="_s + d.secondsText(u"u.RecvTime"_s)
                + u" Where u.RecvTime>=? And u.RecvTime<?"_s,
            params);
        const Money money = Money::fromVariant(r.value(u"Gain_Money"_s));
        const Money gift = Money::fromVariant(r.value(u"Gain_GiftMoney"_s));
        const Money points = Money::fromVariant(r.value(u"Gain_JiFen"_s));
        // Credited money alone writes nothing. Money 500 with gift 50 and no points writes the
        // first two rows, and these come after the totals and are not part of them.
        if (gift > Money() || points > Money()) {
            const QList<std::tuple<QString, QString, Money>> gains{
                {u"1"_s, u"获取金额"_s, money}, {u"2"_s, u"赠送金额"_s, gift}, {u"3"_s, u"获取积分"_s, points}};
            for (const auto &[code, name, sum] : gains)
                if (sum > Money())
                    run.m_rows << SettlementRow{QString(), code, name, sum, sum, u"其中：贵宾卡充值获取合计"_s, 100};
        }
    }

    QList<QVariantList> rows;
    // Starts at 0 in each call and keeps the order of writing, which stageCrossTab uses to sort
    // rows with equal codes.
    int recordSort = 0;
    for (const SettlementRow &row : std::as_const(run.m_rows))
        rows << QVariantList{input.start, input.end, row.type, row.code, row.name, QString(), row.recv.toVariant(),
                             row.standard.toVariant(), row.group, row.sort, recordSort++, choice.label};
    if (!rows.isEmpty())
        Staging(u"LoginUserRecv"_s)
            .insertRows({u"StartDate"_s, u"EndDate"_s, u"MainItemType"_s, u"MainItemCode"_s, u"MainItem"_s, u"SubItem"_s,
                         u"Item_RecvMoney"_s, u"Standard_Money"_s, u"GroupName"_s, u"GroupSort"_s, u"RecordSort"_s, u"Remark"_s},
                        rows);
    return found;
}
