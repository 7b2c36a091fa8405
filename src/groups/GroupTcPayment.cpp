/*
 * Reads a booking's commission header, parses typed amounts, and writes a payment or reversal
 * together with the header total it changes. operatorSum and save share the query in sumOf, save
 * reading through a locked table, and both judge a reversal by reversalCovered, so a check made
 * beforehand and the final one follow one rule. In save, any return before the commit drops what
 * the transaction has written.
 */
#include "groups/GroupTcPayment.h"

#include "core/data/Database.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace GroupTcPayment {

namespace {
std::function<void()> &beforeSave()
{
    // One hook shared by save and setBeforeSaveHook; while it is empty, save skips it.
    static std::function<void()> hook;
    return hook;
}
}

Figures read(const QString &bookingNo)
{
    Figures f;
    Recordset r = DBConn().query(u"Select * From Group_TC Where BookingNo=?"_s, {bookingNo});
    if (r.isEmpty())
        return f;
    f.found = true;
    f.should = Money::fromVariant(r.value(u"ShouldTC_Money"_s));
    f.tc = Money::fromVariant(r.value(u"TC_Money"_s));
    f.sub = Money::fromVariant(r.value(u"Sub_Money"_s));
    f.free = Money::fromVariant(r.value(u"Free_Money"_s));
    f.paid = Money::fromVariant(r.value(u"Pay_Money"_s));
    return f;
}

std::optional<Money> parseAmount(const QString &text)
{
    // A digit is needed on at least one side of the point: "5.", ".5" and "-12.5" pass, while
    // "+5", "1e3" and "1,000" give nothing.
    static const QRegularExpression plain(u"^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"_s);
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return Money::fromText(text.trimmed());
}

namespace {
std::optional<Money> sumOf(Database &db, const QString &table, const QString &bookingNo, const QString &user,
                           const QString &payMentCode, int currencyId)
{
    const QVariant v = db.scalar(u"Select Sum(Pay_Money) From "_s + table
                                     + u" Where BookingNo=? And UserCode=? And PayMentCode=? And CurrencyID=?"_s,
                                 {bookingNo, user, payMentCode, currencyId});
    // Sum over no rows is null in SQL, which keeps "never paid" apart from payments and reversals
    // that net to 0.
    if (v.isNull())
        return std::nullopt;
    return Money::fromVariant(v);
}
}

std::optional<Money> operatorSum(const QString &bookingNo, const QString &user, const QString &payMentCode,
                                 int currencyId)
{
    return sumOf(DBConn(), u"Group_TC_PayMoney"_s, bookingNo, user, payMentCode, currencyId);
}

bool reversalCovered(const std::optional<Money> &sum, Money amount)
{
    // The amount is negative: against a sum of 100, -100 leaves 0 and passes, -120 leaves -20 and
    // fails.
    return sum && !(*sum + amount < Money());
}

Result save(const Entry &e)
{
    if (beforeSave())
        beforeSave()();
    Database &db = DBConn();
    Transaction tx;
    const bool reversal = e.amount < Money();
    if (reversal) {
        const auto sum = sumOf(db, db.dialect().lockedTable(u"Group_TC_PayMoney"_s), e.bookingNo, e.user,
                               e.payMentCode, e.currencyId);
        if (!reversalCovered(sum, e.amount))
            return {Outcome::ShortReversal, 0};
    }
    const qint64 id = db.insertIdentity(
        u"Insert Into Group_TC_PayMoney (BookingNo,Payee,Pay_Money,PayMentCode,CurrencyID,UserCode,ModiTime) "
        "Values (?,?,?,?,?,?,?)"_s,
        {e.bookingNo, e.payee, e.amount.toVariant(), e.payMentCode, e.currencyId, e.user, e.time});
    QString sql = u"Update Group_TC Set Pay_Money=COALESCE(Pay_Money,0)+? Where BookingNo=?"_s;
    QVariantList params{e.amount.toVariant(), e.bookingNo};
    // With 300 counted and 100 paid on show, another station's payment of 50 makes Pay_Money 150,
    // so this update matches no row. A reversal goes without this test, being bound by the
    // operator's sum instead.
    if (!reversal) {
        sql += u" And "_s + db.dialect().moneyRound(u"COALESCE(TC_Money,0)"_s) + u"=? And "_s
               + db.dialect().moneyRound(u"COALESCE(Pay_Money,0)"_s) + u"=?"_s;
        params << e.shownTc.toVariant() << e.shownPaid.toVariant();
    }
    // The payment row is already inserted here; returning without a commit takes it back.
    if (db.exec(sql, params) != 1)
        return {Outcome::Stale, 0};
    tx.commit();
    return {Outcome::Saved, id};
}

void setBeforeSaveHook(std::function<void()> hook)
{
    beforeSave() = std::move(hook);
}

}
