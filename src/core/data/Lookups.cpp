/*
 * Turns stored codes into the names shown for them, fills lists of items and answers questions
 * about roles and set-up, all by queries on DBConn(). The single-name lookups go through
 * firstValue, whose found flag tells a missing row from one holding null. ComboItems also leaves
 * its rows in g().SharedRecordset, replacing what stood there. HasBeautyTables and
 * GetOwnWorkStationID turn any exception into a plain answer, while the others let it pass to the
 * caller.
 */
#include "core/data/Lookups.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// the first column of the first row, or an invalid QVariant when there is no row
QVariant firstValue(const QString &sql, const QVariantList &params, bool *found = nullptr)
{
    Recordset r = DBConn().query(sql, params);
    if (found)
        *found = !r.isEmpty();
    return r.isEmpty() ? QVariant() : r.value(0);
}

// The answer tells whether rows were found, not whether the list has items: in mode 0 without rows
// the list still holds "(全部)" and the answer is false.
bool fillDept(const std::function<void()> &clear, const std::function<void(const QString &)> &add, int mode)
{
    // Both statements put the name second, so value(1) below serves either.
    Recordset r = DBConn().query(mode == 2 ? u"select distinct ItemFlag ,S_Name from S_Item_Rank "_s
                                           : u"select kind,Name from Vw_Q_S_Depart"_s);
    // Cleared only after the query has run, so a query that throws leaves the old items in place.
    clear();
    if (mode == 0)
        add(u"(全部)"_s);
    if (r.isEmpty())
        return false;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        add(r.value(1).toString());
    return true;
}

} // namespace

// `code` goes into the statement text as it stands, so a user code itself must be bound to a mark,
// not passed here.
QString UserNameSelect(const QString &code)
{
    return u"Select ChineseName From Users Where UserCode=%1 And %2<>''"_s.arg(code, DBConn().dialect().blank(u"ChineseName"_s));
}

QString LookupUserName(const QString &userCode)
{
    bool found = false;
    const QVariant v = firstValue(UserNameSelect(u"?"_s), {userCode}, &found);
    // A blank name gives no row, so such a user shows by code just as an unknown one does.
    return found ? v.toString() : userCode;
}

QString LookupEmpName(const QString &empCode)
{
    return firstValue(u"select EmpName from Employee where EmpCode=?"_s, {empCode}).toString();
}

// A missing row and a null name both give a variant holding an empty text.
QVariant LookupPriceName(const QString &priceId)
{
    return firstValue(u"select pricename from prices where PriceID=?"_s, {priceId}).toString();
}

QString LookupPriceTypeName(const QString &priceType)
{
    return firstValue(u"Select PriceTypeName From PricesType Where PriceType=?"_s, {priceType}).toString();
}

QString LookupPayName(const QString &payMentCode)
{
    return firstValue(u"Select PayMentName from PayMents where PayMentCode=?"_s, {payMentCode}).toString();
}

QString LookupPayKind(const QString &payMentCode)
{
    bool found = false;
    const QVariant v = firstValue(u"Select PayMentType from PayMents where PayMentCode=?"_s,
                                  {payMentCode}, &found);
    if (!found)
        return QString();
    // A null or zero type is 收入 and any other number 抵扣; the missing row is answered above, or it
    // would pass for 收入.
    return (v.isNull() || v.toDouble() == 0) ? u"收入"_s : u"抵扣"_s;
}

QString LookupCurrencyName(const QString &currencyId)
{
    // the key is a number: a text that is none finds nothing (SQL Server would refuse to convert it)
    bool ok = false;
    // Blanks around the number are allowed but it must be whole: " 3 " looks up 3, while "3.0"
    // gives an empty name without a query.
    const qlonglong id = currencyId.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return firstValue(u"Select CurrencyName from Currencies where CurrencyId=?"_s, {id}).toString();
}

QString LookupContractName(int contractId)
{
    return firstValue(u"Select ContractName from Contracts where ID=?"_s, {contractId}).toString();
}

QString LookupTimeKindName(short timeType)
{
    bool found = false;
    const QVariant v = firstValue(u"Select TimeName From TimeKind Where TimeType=? And TimeName<>''"_s,
                                  {int(timeType)}, &found);
    if (found)
        return v.toString();
    return timeType == 1 ? u"排钟"_s : u"点钟"_s;
}

QStringList ComboItems(const QString &sql, int mode, const QVariantList &params)
{
    Globals &G = g();
    G.SharedRecordset = DBConn().query(sql, params);
    // A reference, so the loop moves the shared recordset itself and leaves it past its last row.
    Recordset &r = G.SharedRecordset;
    QStringList items;
    const bool twoColumns = mode > 1 && r.fieldCount() > 1;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        if (r.value(0).isNull())
            continue;
        QString item = r.value(0).toString();
        // Code 7 with name Oil gives "7  Oil"; a query of one column gives "7" and the two blanks.
        if (mode > 1)
            item += u"  "_s + (twoColumns ? r.value(1).toString() : QString());
        items << item;
    }
    return items;
}

bool DeptItems(int mode, QStringList &items)
{
    return fillDept([&items] { items.clear(); }, [&items](const QString &s) { items << s; }, mode);
}

bool UserInRoleList(const QString &userCode, const QString &roleIds, bool flag)
{
    Recordset r = DBConn().query(u"select Roles.HouTai, Roles.RoleId from Users inner join Roles on "
                                                "Users.RoleID=Roles.RoleId where Users.UserCode=?"_s,
                                 {userCode});
    if (r.isEmpty())
        return false;
    const double roleId = r.value(1).toDouble();
    // A list of commas alone is not blank, so it goes on to the loop and answers false whatever
    // the flag.
    if (roleIds.trimmed().isEmpty())
        return flag && r.value(0).toDouble() != 0;
    for (const QString &piece : roleIds.split(u',')) {
        if (piece.trimmed().isEmpty())
            continue;
        // Compared as numbers, so role 3 is not found inside "13".
        if (TextUtil::leadingNumber(piece) == roleId)
            return true;
    }
    return false;
}

bool HasBeautyTables()
{
    try {
        // The condition lets no row through: the statement only has to be accepted.
        DBConn().query(u"Select UserName From mr_U_login where 1=0"_s);
        return true;
    } catch (...) {
        return false;
    }
}

int GetOwnWorkStationID()
{
    try {
        const QVariant v = firstValue(u"Select WorkStationID From CardShare_Client_Workstation_OwnSet"_s, {});
        // Covers both no row and a null id.
        if (v.isNull())
            return 0;
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // The id is read as a decimal text and rounded, so "12.0" gives 12; a text that is no
        // number gives 0.
        return ok ? int(std::nearbyint(d)) : 0;
    } catch (...) {
        return 0;
    }
}
