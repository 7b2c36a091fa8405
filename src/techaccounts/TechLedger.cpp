/*
 * Writes and filters the entries of EmpMoney. Both single entries and the commission import go
 * through insert, so the column order is kept in one place. The import works on the operator's
 * rows in EmpBillSum: importSource gives the period text that importCommissions takes for its
 * entries. listCondition and selectionFormula express the same period and item kind, one with
 * bound values and the other as report text, and have to change together.
 */
#include "techaccounts/TechLedger.h"

#include "core/data/Database.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace TechLedger {

namespace {
const QString Day = u"yyyy-MM-dd"_s;
const QString Stamp = u"yyyy-MM-dd hh:mm:ss"_s;
QString quoted(const QString &t) { return u'\'' + QString(t).replace(u'\'', u"''"_s) + u'\''; }
}

std::optional<Money> amount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    // Accepts "12", "-3.5", "12." and ".5"; "+5", "1,000" and "1e3" give no amount. Callers must
    // tell that from the zero of an empty box.
    static const QRegularExpression plain(u"^-?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return Money::fromText(t);
}

std::optional<Refusal> checkAmounts(Money debit, Money credit)
{
    // Equal answers mean both zero or both non-zero: 0 and 0 is refused, 50 and 20 is refused, 50
    // and 0 passes.
    if (debit.isZero() == credit.isZero())
        return Refusal{u"借方金额和贷方金额不能同时等于0，也不能同时不等于0"_s, QString::fromUtf8(DebitBox)};
    return std::nullopt;
}

void insert(const Entry &e, const QString &userCode, const QDateTime &now)
{
    DBConn().exec(u"insert into EmpMoney (EmpCode,EmpName,InTime,ItemKind,Discrible,AddMoney,DecMoney,AppName,AppTime,"
                  "UserCode,ModiTime) Values (?,?,?,?,?,?,?,?,?,?,?)"_s,
                  {e.code, e.name, e.inTime.toString(Day), e.kind, e.text, e.debit.toVariant(), e.credit.toVariant(),
                   e.appName, e.appName.isEmpty() ? QVariant() : QVariant(e.appTime.toString(Day)), userCode,
                   now.toString(Stamp)});
}

QueryCondition listCondition(std::optional<std::pair<QDate, QDate>> period, const QString &kind)
{
    QueryCondition c;
    // The end is exclusive at the following day: for 1 to 31 March the bounds are 1 March and 1
    // April, so an entry with a time of day on the 31st still counts.
    if (period)
        c.add(u"InTime>=? and InTime<?"_s, {period->first.toString(Day), period->second.addDays(1).toString(Day)});
    if (!kind.isEmpty())
        c.add(u"ItemKind=?"_s, {kind});
    return c;
}

std::optional<ImportSource> importSource(const QString &userCode)
{
    Recordset rs = DBConn().query(u"select SumDate,ModiTime from EmpBillSum where UserCode=? order by SumDate"_s, {userCode});
    if (rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    auto day = [](const QVariant &v) { return v.isNull() ? QString() : v.toDateTime().toString(Day); };
    ImportSource s;
    s.calculated = rs.value(u"ModiTime"_s).toDateTime();
    // The query sorts by SumDate, so the first row holds the start of the period and the last row
    // its end.
    const QString start = day(rs.value(u"SumDate"_s));
    rs.moveLast();
    s.periodText = start + u"至"_s + day(rs.value(u"SumDate"_s));
    return s;
}

int importCommissions(const QString &userCode, const QString &periodText, const QDate &today, const QDateTime &now)
{
    Recordset sums = DBConn().query(u"select EmpCode,EmpName,sum(EmpSumMoney) as Total from EmpBillSum where UserCode=?"
                                    " group by EmpCode,EmpName"_s,
                                    {userCode});
    // An insert that throws leaves the loop before the commit, so no part of the import is
    // committed.
    Transaction tx;
    int written = 0;
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        const QVariant total = sums.value(u"Total"_s);
        // checkAmounts is not called on this path. Skipping zero totals keeps its rule, because
        // the credit of each entry stays at its default of zero.
        if (total.isNull() || Money::fromVariant(total).isZero())
            continue;
        Entry e;
        e.code = sums.text(u"EmpCode"_s).trimmed();
        e.name = sums.text(u"EmpName"_s).trimmed();
        e.inTime = today;
        e.kind = u"提成"_s;
        e.text = periodText + u"提成"_s;
        e.debit = Money::fromVariant(total);
        insert(e, userCode, now);
        ++written;
    }
    tx.commit();
    return written;
}

QString selectionFormula(Print print, std::optional<std::pair<QDate, QDate>> period, const QString &techText,
                         const QString &kind)
{
    QString f;
    if (period)
        f = u"{%Sdate}>='"_s + period->first.toString(Day) + u"' and {%Sdate}<'"_s
            + period->second.addDays(1).toString(Day) + u"' "_s;
    // The formula is plain text without bound values, so quotes are doubled by quoted: the
    // technician A'b gives {@GrpName}='A''b'. All and Total add no technician and yield the same
    // formula; with no period and no kind it is empty.
    if (print == Print::Current)
        f += (f.isEmpty() ? QString() : u" and "_s) + u"{@GrpName}="_s + quoted(techText);
    if (!kind.isEmpty())
        f += (f.isEmpty() ? QString() : u" and "_s) + u"{EmpMoney.ItemKind}="_s + quoted(kind);
    return f;
}

}
