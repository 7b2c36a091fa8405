/*
 * Turns a Filter and a Book into SQL conditions, a report formula and totals, and writes the
 * changes to penalty and reward entries. base() and addEntryTime() give the list and the totals
 * their shared conditions, while selectionFormula() expresses the list's choices in the report's
 * syntax. An entry's state is not stored as such: stateOf() derives it from two timestamps.
 * affirm(), cancel() and saveDisposal() share one course: open a transaction, read the stamps
 * under a lock, refuse or update, then commit. addEntry() checks nothing itself, so checkEntry()
 * has to come before it.
 */
#include "PenaltyRules.h"
#include "core/data/MoneyRange.h"
#include "core/data/NumberRule.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/Recordset.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"

#include "core/data/Literals.h"

using namespace Qt::StringLiterals;

namespace PenaltyRules {

namespace {
// Without an AM/PM mark hh runs from 00 to 23, and texts of this fixed width sort in the order of
// time.
const QString kTime = u"yyyy-MM-dd hh:mm:ss"_s;

// An empty text counts as not set just like null, so database values and grid cells can both be
// passed.
bool isSet(const QVariant &v) { return !v.isNull() && !v.toString().isEmpty(); }

QString quoted(const QString &text)
{
    // The formula has no bound values, so the quotes are doubled to keep the code inside its
    // literal: A'1 becomes 'A''1'.
    QString t = text;
    return u'\'' + t.replace(u'\'', u"''"_s) + u'\'';
}

// period, mode and code: the part every condition of the register starts with
QueryCondition base(const Filter &f, const Book &book)
{
    // Both ends of the period are inclusive. The values stand in the order of their question
    // marks, and each condition added later brings its own values along.
    QueryCondition c(u"Penalty_Date >=? and Penalty_Date <=? And PenaltyType=?"_s, {f.from, f.to, f.mode});
    const QString code = f.code.trimmed();
    // A blank code means everybody, so no condition is added.
    if (!code.isEmpty())
        c.add(book.code + u"=?"_s, {code});
    return c;
}

void addEntryTime(QueryCondition &c, const Filter &f)
{
    if (f.byEntry)
        c.add(u"ModiTime >=? and ModiTime <=?"_s, {f.entryFrom, f.entryTo});
}
}

const Book &technicianBook()
{
    // Built on the first call and kept until the program ends, so windows may hold a reference to
    // it. Members not set here keep the defaults of Book, such as no grid caption, no state chosen
    // at load and no pick list.
    static const Book book = [] {
        Book b;
        b.table = u"Emp_Penalty"_s;
        b.code = u"EmpCode"_s;
        b.staffCheck = u"Select EmpCode From Employee Where EmpCode=? and OutJobDate is Null"_s;
        b.who = u"技师"_s;
        b.reasonRequired = u"原因不能为空!"_s;
        b.entryCaption[0] = u"登记员工罚款"_s;
        b.entryCaption[1] = u"登记技师奖励"_s;
        b.listTemplate[0] = u"Emp_Penalty.rpt"_s;
        b.listTemplate[1] = u"Emp_Reward.rpt"_s;
        b.statisticsTemplate = u"Emp_Penalty_EmpPrint.rpt"_s;
        b.registerWindow = u"frmEMP_Penalty"_s;
        b.entryWindow = u"frmEMP_Penalty_Add"_s;
        b.statisticsWindow = u"frmEMP_Penalty_Print"_s;
        b.monthWindow = u"frmRealWork"_s;
        return b;
    }();
    return book;
}

State stateOf(const QVariant &affirmTime, const QVariant &cancelTime)
{
    // The void stamp is tested first, because an entry that was audited and then voided carries
    // both stamps and must count as Void.
    if (isSet(cancelTime))
        return State::Void;
    return isSet(affirmTime) ? State::Audited : State::NotAudited;
}

QueryCondition listCondition(const Filter &f, const Book &book)
{
    QueryCondition c = base(f, book);
    // A text other than these four, such as "(全部)" or the empty text of a box without a choice,
    // adds no condition and lists entries of every state.
    if (f.state == u"已审核"_s)
        c.add(u"Affirm_ModiTime Is Not Null and Cancel_ModiTime Is Null"_s);
    else if (f.state == u"未审核"_s)
        c.add(u"Affirm_ModiTime Is Null and Cancel_ModiTime Is Null"_s);
    else if (f.state == u"已作废"_s)
        c.add(u"Cancel_ModiTime Is Not Null"_s);
    else if (f.state == u"未作废"_s)
        c.add(u"Cancel_ModiTime Is Null"_s);
    addEntryTime(c, f);
    return c;
}

QString selectionFormula(const Filter &f, const Book &book)
{
    const QString t = u'{' + book.table + u'.';
    // The {%...} names are compared with quoted texts in kTime form. For mode 1 and the table
    // Emp_Penalty this first part ends in {Emp_Penalty.PenaltyType}=1.
    QString s = u"{%PMT}>='"_s + f.from.toString(kTime) + u"' and {%PMT}<='"_s + f.to.toString(kTime) + u"' And "_s + t
                + u"PenaltyType}="_s + QString::number(f.mode);
    const QString code = f.code.trimmed();
    if (!code.isEmpty())
        s += u" and "_s + t + book.code + u"}="_s + quoted(code);
    // A stamp that must be present is tested by comparing it with a text of the year 1900. These
    // branches have to choose the same states as listCondition(), or the print would show other
    // entries than the grid.
    if (f.state == u"已审核"_s)
        s += u" and Isnull("_s + t + u"Cancel_ModiTime}) and {%AMT}>='1900-01-01 00:00:00'"_s;
    else if (f.state == u"未审核"_s)
        s += u" and Isnull("_s + t + u"Cancel_ModiTime}) and isnull("_s + t + u"Affirm_ModiTime})"_s;
    else if (f.state == u"已作废"_s)
        s += u" and {%CMt}>='1900-01-01 00:00:00'"_s;
    else if (f.state == u"未作废"_s)
        s += u" and Isnull("_s + t + u"Cancel_ModiTime})"_s;
    if (f.byEntry)
        s += u" and {%Mt}>='"_s + f.entryFrom.toString(kTime) + u"' and {%Mt}<='"_s + f.entryTo.toString(kTime) + u"'"_s;
    return s;
}

QueryCondition totalsCondition(const Filter &f, const Book &book)
{
    QueryCondition c = base(f, book);
    if (f.state == u"已作废"_s)
        c.add(u"Cancel_ModiTime Is Not Null"_s);
    else if (f.state == u"未作废"_s)
        c.add(u"Cancel_ModiTime Is Null"_s);
    addEntryTime(c, f);
    return c;
}

Totals totals(const QueryCondition &c, const Book &book)
{
    auto &db = DBConn();
    // The texts below continue with "and", so the condition must already supply the where clause;
    // base() does so with the period and the type.
    const QString sql = u"Select Sum(Penalty_Money),Sum(Penalty_Score) from "_s + book.table + c.where();
    const Recordset valid = db.query(sql + u" and Cancel_ModiTime Is Null"_s, c.params);
    const Recordset voided = db.query(sql + u" and Cancel_ModiTime is not Null "_s, c.params);
    Totals t;
    t.validMoney = valid.value(0).toDouble();
    t.validScore = valid.value(1).toDouble();
    t.voidMoney = voided.value(0).toDouble();
    t.voidScore = voided.value(1).toDouble();
    return t;
}

QString totalsText(const Totals &t)
{
    // amounts in two decimals, scores as counted
    return u"有效金额："_s + MoneyRange::text(Money::fromNumber(t.validMoney), u"有效金额"_s) + u"  有效分数："_s
           + TextUtil::numberText(t.validScore) + u"   已作废金额："_s + MoneyRange::text(Money::fromNumber(t.voidMoney), u"已作废金额"_s)
           + u"  已作废分数："_s
           + TextUtil::numberText(t.voidScore);
}

namespace {
// the entry's stamps as stored now, read under the write lock
std::optional<Recordset> stamps(qint64 id, const Book &book)
{
    // The lock matters only within the caller's transaction, so a Transaction must be open before
    // this is called. An empty answer means the row is gone, unlike a row whose two stamps are
    // null.
    Recordset rs = DBConn().query(u"select Affirm_ModiTime,Cancel_ModiTime from "_s
                                      + DBConn().dialect().lockedTable(book.table) + u" where ID=?"_s,
                                  {id});
    if (rs.isEmpty())
        return std::nullopt;
    return rs;
}
}

std::optional<Refusal> affirm(qint64 id, const Book &book)
{
    // The transaction spans the read and the update, so the state judged here is the one being
    // written over. The refusals return before anything is written.
    Transaction tx;
    const auto row = stamps(id, book);
    if (!row)
        return Refusal{kNotFound, {}};
    switch (stateOf(row->value(0), row->value(1))) {
    case State::Void: return Refusal{kVoidNoChange, {}};
    case State::Audited: return Refusal{kAuditedTwice, {}};
    case State::NotAudited: break;
    }
    // The where clause repeats the null tests, so a row that already has a stamp would be left
    // unchanged by the update itself.
    DBConn().exec(u"update "_s + book.table + u" set Affirm_ModiTime=?,Affirm_UserCode=? where ID=?"
                  " and Affirm_ModiTime Is Null and Cancel_ModiTime Is Null"_s,
                  {QDateTime::fromString(GetServerTime(), ServerTime::kFormat), loginUser(), id});
    tx.commit();
    return std::nullopt;
}

std::optional<Refusal> cancel(qint64 id, bool sawAudited, const Book &book)
{
    Transaction tx;
    const auto row = stamps(id, book);
    if (!row)
        return Refusal{kNotFound, {}};
    const State now = stateOf(row->value(0), row->value(1));
    if (now == State::Void)
        return Refusal{kVoidTwice, {}};
    // Works in both directions: an entry seen unaudited but now audited gives true against false
    // and is refused, and so is one seen audited that no longer is.
    if ((now == State::Audited) != sawAudited)
        return Refusal{Recordset::conflictText(), {}};   // audited meanwhile: the operator was not asked
    // Only the void stamp is tested, since an audited entry may still be voided. Its audit stamp
    // stays in the row, and stateOf() reports Void all the same.
    DBConn().exec(u"update "_s + book.table + u" set Cancel_ModiTime=?,Cancel_UserCode=? where ID=? and Cancel_ModiTime Is Null"_s,
                  {QDateTime::fromString(GetServerTime(), ServerTime::kFormat), loginUser(), id});
    tx.commit();
    return std::nullopt;
}

std::optional<Refusal> checkEntry(const EntryInput &in, const Book &book)
{
    if (DBConn().query(book.staffCheck, {in.code}).isEmpty())
        return Refusal{u"此工号不存在或已离职，请重新输入！"_s, u"code"_s};
    // An empty text counts as 0, but one made of blanks is trimmed and then fails to parse: ""
    // gives 0, " 12.5 " gives 12.5 and " " is refused.
    auto number = [](const QString &text, bool *ok) {
        *ok = true;
        return text.isEmpty() ? 0.0 : text.trimmed().toDouble(ok);
    };
    bool ok = false;
    const double money = number(in.money, &ok);
    if (!ok)
        return Refusal{u"输入的金额非法，请重新输入!"_s, u"money"_s};
    const double score = number(in.score, &ok);
    if (!ok)
        return Refusal{u"输入的分数非法，请重新输入!"_s, u"score"_s};
    if (money < 0 || score < 0)
        return Refusal{u"输入的金额或分数不能为负数!"_s, {}};
    // One amount is enough: money 0 with score 5 passes, and only 0 with 0 is refused, as
    // negatives were turned away above.
    if (money <= 0 && score <= 0)
        return Refusal{u"金额与分数不能同时为0!"_s, {}};
    if (in.reason.isEmpty())
        return Refusal{book.reasonRequired, u"reason"_s};
    // what the columns hold, before the question that confirms the entry
    if (const auto c = NumberRule::typedInto(u"金额"_s, book.table + u".Penalty_Money"_s, in.money); !c.passed())
        return Refusal{c.refusal->message, u"money"_s};
    if (const auto c = NumberRule::typedInto(in.scoreBox, book.table + u".Penalty_Score"_s, in.score); !c.passed())
        return Refusal{c.refusal->message, u"score"_s};
    return std::nullopt;
}

qint64 addEntry(const NewEntry &e, const Book &book)
{
    // Both amounts are stored without a sign, so PenaltyType alone tells a penalty from a reward.
    // The milliseconds are taken off the date: 10:20:30.456 is stored as 10:20:30.
    return DBConn().insertIdentity(
        u"insert into "_s + book.table + u" (PenaltyType,"_s + book.code + u",Penalty_Money,Penalty_Score,Penalty_Reason,Penalty_Date,"
        "Sanction_User,DisposeTxt,UserCode,ModiTime) values (?,?,?,?,?,?,?,?,?,?)"_s,
        {e.mode, e.code, qAbs(e.money), qAbs(e.score), e.reason, e.date.addMSecs(-e.date.time().msec()), e.handler,
         e.disposal, loginUser(), QDateTime::fromString(GetServerTime(), ServerTime::kFormat)});
}

std::optional<Refusal> saveDisposal(qint64 id, const QString &disposal, const Book &book)
{
    Transaction tx;
    const auto row = stamps(id, book);
    if (!row)
        return Refusal{kNotFound, {}};
    switch (stateOf(row->value(0), row->value(1))) {
    case State::Void: return Refusal{kVoidNoChange, {}};
    case State::Audited: return Refusal{kAuditedNoChange, {}};
    case State::NotAudited: break;
    }
    // ID alone is enough here, because the state was judged just above under the lock. UserCode
    // and ModiTime are overwritten too, so the entry can change its place in a list ordered or
    // filtered by ModiTime.
    DBConn().exec(u"update "_s + book.table + u" set DisposeTxt=?,UserCode=?,ModiTime=? where ID=?"_s,
                  {disposal, loginUser(), QDateTime::fromString(GetServerTime(), ServerTime::kFormat), id});
    tx.commit();
    return std::nullopt;
}

}
