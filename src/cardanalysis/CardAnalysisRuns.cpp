#include "CardAnalysisRuns.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <functional>
#include <QHash>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace CardAnalysis {

namespace {

const QString RunsStagingTable = u"RptAllSum"_s;

// a condition text with its bound values
struct SqlPart {
    QStringList parts;
    QVariantList params;
    void add(const QString &sql, const QVariantList &values = {})
    {
        parts << sql;
        params += values;
    }
    bool isEmpty() const { return parts.isEmpty(); }
    QString joined() const { return parts.join(u" And "_s); }
};

// only the three operators of the lists reach a statement
QString checkedOperator(const QString &op)
{
    static const QStringList allowed{u">="_s, u"="_s, u"<="_s};
    return allowed.contains(op) ? op : u"="_s;
}

bool compareCount(qint64 count, const QString &op, double number)
{
    if (op == u">="_s)
        return double(count) >= number;
    if (op == u"<="_s)
        return double(count) <= number;
    return double(count) == number;
}

// one use row of a card, taken in bill id order
void countUse(int &count, qint64 &previousBill, qint64 billId, const QString &billCode)
{
    if (previousBill > 0 && previousBill == billId)
        --count;
    else if (billCode.contains(u"撤消"_s))
        --count;
    else
        ++count;
    previousBill = billId;
}

struct UseTimesCard {
    int topUps = 0;
    Money topUpSum;
    int uses = 0;
    Money useSum;
    qint64 previousBill = 0;
};

const QString LedgerSums = u"Select Sum(Gain_Money) As GM,Sum(Gain_GiftMoney) As GG,Sum(Gain_JiFen) As GJ,"
                           "Sum(Use_CardMoney) As UM,Sum(Use_GiftMoney) As UG,Sum(Use_JiFen) As UJ,CardNo "
                           "From Card_UseList"_s;

// gains and uses (money, gift money, points) of each card of a grouped ledger read, each for the staged
// column it goes into
using LedgerSix = std::array<Money, 6>;
QHash<QString, LedgerSix> ledgerSums(const QString &sql, const QVariantList &params, const Staging &st,
                                     const std::array<QString, 6> &columns)
{
    QHash<QString, LedgerSix> sums;
    Recordset r = DBConn().query(sql, params);
    static const char *const names[6] = {"GM", "GG", "GJ", "UM", "UG", "UJ"};
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        LedgerSix s;
        try {
            for (int i = 0; i < 6; ++i)
                s[i] = st.figure(columns[size_t(i)], r.value(QLatin1String(names[i])));
        } catch (MoneyOverflow &e) {
            e.named(u"卡号 "_s + r.text(u"CardNo"_s));
            throw;
        }
        sums.insert(cardKey(r.text(u"CardNo"_s)), s);
    }
    return sums;
}

}

QString cardKey(const QString &cardNo)
{
    QString k = cardNo.toUpper();
    while (k.endsWith(u' '))
        k.chop(1);
    return k;
}

QString minuteText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm"_s);
    return v.toString().replace(u'T', u' ').left(16);
}

int netUseCount(const QList<UseRow> &rows)
{
    int count = 0;
    qint64 previous = 0;
    for (const UseRow &r : rows)
        countUse(count, previous, r.billId, r.billCode);
    return count;
}

RunResult runUseTimes(const UseTimesParams &p, ProgressReport *progress)
{
    Database &db = DBConn();
    Staging staging(RunsStagingTable);
    RunResult result;
    result.title = p.start + u" 至 "_s + p.end;
    SqlPart c;
    if (!p.cardType.isEmpty()) {
        c.add(u"Cards.CardType=?"_s, {p.cardType});
        result.title += u"  卡类型:"_s + p.cardTypeName;
    }
    if (!p.cardNo.isEmpty()) {
        c.add(u"Cards.CardNo=?"_s, {p.cardNo});
        result.title += u"  卡号:"_s + p.cardNo;
    }
    const bool countActive = !p.activity.text.isEmpty();
    if (countActive)
        result.title += u"  次数 "_s + p.activity.op + u' ' + p.activity.text;
    const struct {
        const ValueCondition &cond;
        const char *column;
        QString words;
    } moneyConditions[3] = {{p.balance, "RemainNum", u"  余额 "_s},
                            {p.gift, "GiftMoney", u"  赠送 "_s},
                            {p.points, "JiFen", u"  积分 "_s}};
    for (const auto &m : moneyConditions) {
        if (m.cond.text.isEmpty())
            continue;
        c.add(u"Cards.%1 %2 ?"_s.arg(QLatin1String(m.column), checkedOperator(m.cond.op)),
              {TextUtil::leadingNumber(m.cond.text)});
        result.title += m.words + m.cond.op + u' ' + m.cond.text;
    }
    const QString cText = c.isEmpty() ? QString() : u" And "_s + c.joined();
    const QString lost = p.withLost ? QString() : u" And LostDate Is Null "_s;

    Recordset cards = db.query(u"Select CardNo From Cards Where ReplDay<>'' "_s + cText + lost + u" Order By CardNo"_s,
                               c.params);
    QHash<QString, UseTimesCard> byCard;
    QHash<QString, QString> lastTopUp, lastUse;
    if (!cards.isEmpty()) {
        QString restriction;
        QVariantList rParams;
        if (!c.isEmpty()) {
            restriction = u" And CardNo In (Select CardNo From Cards Where ReplDay<>''"_s + lost + cText + u")"_s;
            rParams = c.params;
        }
        const QVariantList period = QVariantList{p.start, p.end} + rParams;
        Recordset topUps = db.query(u"Select CardNo,Item_Money From Card_ACList Where ModiTime>=? and ModiTime<=?"
                                    " And OptType='充值' And Cancel_Time Is Null "_s
                                        + restriction + u" Order By ModiTime"_s,
                                    period);
        Recordset lastTopUps = db.query(u"Select Max(ModiTime) as AcTime,CardNo From Card_ACList "
                                        " Where OptType='充值' And Cancel_Time Is Null "_s
                                            + restriction + u" Group By CardNo"_s,
                                        rParams);
        Recordset uses = db.query(u"Select CardNo,BillID,BillCode,Use_CardMoney,Use_GiftMoney From Card_UseList "
                                  " Where RecvTime>=? and RecvTime<=? And (BillID>0 Or BillCode Like '%消费%') "_s
                                      + restriction + u" Order By BillID,ID"_s,
                                  period);
        Recordset lastUses = db.query(u"Select Max(RecvTime) as UseTime,CardNo From Card_UseList "
                                      " Where (BillID>0 Or BillCode Like '%消费%') "_s
                                          + restriction + u" Group By CardNo"_s,
                                      rParams);
        // a card's sum past what money holds ends the run, naming the card and the column
        const auto add = [&staging](Money &sum, const QString &column, const QString &card, const QVariantList &figures) {
            try {
                for (const QVariant &f : figures)
                    sum += staging.figure(column, f);
            } catch (MoneyOverflow &e) {
                e.named(u"卡号 "_s + card, staging.caption(column));
                throw;
            }
        };
        for (topUps.moveFirst(); !topUps.eof(); topUps.moveNext()) {
            UseTimesCard &k = byCard[cardKey(topUps.text(u"CardNo"_s))];
            ++k.topUps;
            add(k.topUpSum, u"M2"_s, topUps.text(u"CardNo"_s), {topUps.value(u"Item_Money"_s)});
        }
        for (uses.moveFirst(); !uses.eof(); uses.moveNext()) {
            UseTimesCard &k = byCard[cardKey(uses.text(u"CardNo"_s))];
            countUse(k.uses, k.previousBill, uses.value(u"BillID"_s).toLongLong(), uses.text(u"BillCode"_s));
            add(k.useSum, u"M12"_s, uses.text(u"CardNo"_s), {uses.value(u"Use_CardMoney"_s), uses.value(u"Use_GiftMoney"_s)});
        }
        for (lastTopUps.moveFirst(); !lastTopUps.eof(); lastTopUps.moveNext())
            lastTopUp.insert(cardKey(lastTopUps.text(u"CardNo"_s)), minuteText(lastTopUps.value(u"AcTime"_s)));
        for (lastUses.moveFirst(); !lastUses.eof(); lastUses.moveNext())
            lastUse.insert(cardKey(lastUses.text(u"CardNo"_s)), minuteText(lastUses.value(u"UseTime"_s)));
    }

    const QString stamp = GetServerTime();
    const double countNumber = TextUtil::leadingNumber(p.activity.text);
    const QString countOp = checkedOperator(p.activity.op);
    ProgressScope scope(progress);
    scope.begin(cards.recordCount());
    Transaction tx;
    staging.clear();
    {
        const QStringList stagedColumns({u"BillCode"_s, u"PriceID"_s, u"PriceName"_s, u"M1"_s, u"M2"_s, u"M11"_s,
                                           u"M12"_s, u"ModiTime"_s});
        QList<QVariantList> staged;
        for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
            const QString no = cards.text(u"CardNo"_s);
            const QString key = cardKey(no);
            const UseTimesCard k = byCard.value(key);
            ++result.cards;
            if (!countActive || compareCount(qint64(k.topUps) + k.uses, countOp, countNumber)) {
                staged.append({no, lastTopUp.value(key), lastUse.value(key), k.topUps, k.topUpSum.toVariant(), k.uses,
                               k.useSum.toVariant(), stamp});
                ++result.staged;
            }
            scope.step();
        }
        staging.insertRows(stagedColumns, staged);
    }
    tx.commit();
    return result;
}

Recordset useTimesRows()
{
    return DBConn().query(u"SELECT Cards.*, RptAllSum.PriceID, RptAllSum.PriceName,RptAllSum.M1 , RptAllSum.M2, "
                          "RptAllSum.M11, RptAllSum.M12 FROM Cards INNER JOIN RptAllSum ON Cards.CardNo = RptAllSum.BillCode"
                          " Where RptAllSum.UserCode=? Order By Cards.CardNo"_s,
                          {loginUser()});
}

BalanceResult runBalances(const BalanceParams &p, ProgressReport *progress)
{
    Database &db = DBConn();
    BalanceResult result;
    result.title = p.start + u" 至 "_s + p.end;
    SqlPart c;
    if (!p.cardType.isEmpty()) {
        c.add(u"CardType=?"_s, {p.cardType});
        result.title += u"  卡类型:"_s + p.cardTypeName;
    }
    if (!p.cardNo.isEmpty()) {
        c.add(u"CardNo=?"_s, {p.cardNo.trimmed()});
        result.title += u"  卡号:"_s + p.cardNo;
    }
    Recordset cards = db.query(u"Select CardNo From Cards Where ReplDay<>''"_s + (c.isEmpty() ? QString() : u" And "_s + c.joined()),
                               c.params);
    if (cards.isEmpty())
        return result;
    result.found = true;
    const QString filter = c.isEmpty() ? QString() : u" And CardNo In (Select CardNo From Cards Where "_s + c.joined() + u")"_s;
    Staging staging(RunsStagingTable);
    // the opening balances (gains less uses), the period's gains and uses
    const QHash<QString, LedgerSix> opening = ledgerSums(LedgerSums + u" Where RecvTime<?"_s + filter + u" Group By CardNo"_s,
                                                        QVariantList{p.start} + c.params, staging,
                                                        {u"M1"_s, u"M2"_s, u"M3"_s, u"M1"_s, u"M2"_s, u"M3"_s});
    const QHash<QString, LedgerSix> period = ledgerSums(
        LedgerSums + u" Where RecvTime>=? And RecvTime<=?"_s + filter + u" Group By CardNo"_s,
        QVariantList{p.start, p.end} + c.params, staging, {u"M4"_s, u"M6"_s, u"M8"_s, u"M5"_s, u"M7"_s, u"M9"_s});

    const QString stamp = GetServerTime();
    ProgressScope scope(progress);
    scope.begin(cards.recordCount());
    Transaction tx;
    staging.clear();
    {
        QStringList columns{u"PriceID"_s};
        for (int i = 1; i <= 12; ++i)
            columns << u"M%1"_s.arg(i);
        columns << u"ModiTime"_s;
        const QStringList stagedColumns(columns);
        QList<QVariantList> staged;
        for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
            const QString no = cards.text(u"CardNo"_s);
            const QString key = cardKey(no);
            ++result.cards;
            Money m[13];
            const auto in = period.constFind(key);
            const bool used = in != period.constEnd();
            // a card whose figures add up past what money holds ends the run, naming it and the column
            const auto work = [&](int k, const std::function<Money()> &figure) {
                try {
                    m[k] = figure();
                } catch (MoneyOverflow &e) {
                    e.named(u"卡号 "_s + no, staging.caption(u"M%1"_s.arg(k)));
                    throw;
                }
            };
            if (const auto o = opening.constFind(key); o != opening.constEnd())
                for (int k = 1; k <= 3; ++k)
                    work(k, [&] { return (*o)[size_t(k - 1)] - (*o)[size_t(k + 2)]; });
            if (used) {
                m[4] = (*in)[0];
                m[5] = (*in)[3];
                m[6] = (*in)[1];
                m[7] = (*in)[4];
                m[8] = (*in)[2];
                m[9] = (*in)[5];
            }
            work(10, [&] { return m[1] + m[4] - m[5]; });
            work(11, [&] { return m[2] + m[6] - m[7]; });
            work(12, [&] { return m[3] + m[8] - m[9]; });
            if (used || !p.usedOnly) {
                QVariantList values{no};
                for (int i = 1; i <= 12; ++i)
                    values << m[i].toVariant();
                values << stamp;
                staged.append(values);
                ++result.staged;
            }
            scope.step();
        }
        staging.insertRows(stagedColumns, staged);
    }
    tx.commit();
    return result;
}

Recordset balanceRows()
{
    return DBConn().query(u"SELECT Cards.CardNo, Cards.CardType, Cards.ClientName,Cards.Tele,RptAllSum.*"
                          " FROM Cards INNER JOIN RptAllSum ON Cards.CardNo = RptAllSum.PriceID"
                          " Where RptAllSum.UserCode=? Order By Cards.CardNo"_s,
                          {loginUser()});
}

QVariantList balanceTotals()
{
    QStringList sums;
    for (int i = 1; i <= 12; ++i)
        sums << u"Sum(M%1) As S%1"_s.arg(i);
    QVariantList totals;
    try {
        Recordset r = DBConn().query(u"Select "_s + sums.join(u',') + u" From RptAllSum Where UserCode=?"_s, {loginUser()});
        for (int i = 1; i <= 12; ++i)
            totals << (r.isEmpty() ? QVariant(0) : r.value(u"S%1"_s.arg(i)));
    } catch (const MoneyOverflow &) {
        // the server refuses a sum past what money holds: each on its own, a refused one past the range
        totals.clear();
        for (int i = 1; i <= 12; ++i) {
            try {
                totals << DBConn().scalar(u"Select Sum(M%1) From RptAllSum Where UserCode=?"_s.arg(i), {loginUser()});
            } catch (const MoneyOverflow &) {
                totals << std::numeric_limits<double>::infinity();
            }
        }
    }
    return totals;
}

}
