#include "core/data/Lookups.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <cmath>
#include <functional>

namespace {

// the first column of the first row, or an invalid QVariant when there is no row
QVariant firstValue(const QString &sql, const QVariantList &params, bool *found = nullptr)
{
    Recordset r = DBConn().query(sql, params);
    if (found)
        *found = !r.isEmpty();
    return r.isEmpty() ? QVariant() : r.value(0);
}

bool fillDept(const std::function<void()> &clear, const std::function<void(const QString &)> &add, int mode)
{
    Recordset r = DBConn().query(mode == 2 ? QStringLiteral("select distinct ItemFlag ,S_Name from S_Item_Rank ")
                                           : QStringLiteral("select kind,Name from Vw_Q_S_Depart"));
    clear();
    if (mode == 0)
        add(QStringLiteral("(全部)"));
    if (r.isEmpty())
        return false;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        add(r.value(1).toString());
    return true;
}

} // namespace

QString LookupUserName(const QString &userCode)
{
    bool found = false;
    const QVariant v = firstValue(
        DBConn().dialect().blanks(QStringLiteral("Select ChineseName From Users Where UserCode=? And COALESCE(ChineseName,'')<>''")), {userCode},
        &found);
    return found ? v.toString() : userCode;
}

QString LookupEmpName(const QString &empCode)
{
    return firstValue(QStringLiteral("select EmpName from Employee where EmpCode=?"), {empCode}).toString();
}

QVariant LookupPriceName(const QString &priceId)
{
    return firstValue(QStringLiteral("select pricename from prices where PriceID=?"), {priceId}).toString();
}

QString LookupPayName(const QString &payMentCode)
{
    return firstValue(QStringLiteral("Select PayMentName from PayMents where PayMentCode=?"), {payMentCode}).toString();
}

QString LookupPayKind(const QString &payMentCode)
{
    bool found = false;
    const QVariant v = firstValue(QStringLiteral("Select PayMentType from PayMents where PayMentCode=?"),
                                  {payMentCode}, &found);
    if (!found)
        return QString();
    return (v.isNull() || v.toDouble() == 0) ? QStringLiteral("收入") : QStringLiteral("抵扣");
}

QString LookupCurrencyName(const QString &currencyId)
{
    // the key is a number: a text that is none finds nothing (SQL Server would refuse to convert it)
    bool ok = false;
    const qlonglong id = currencyId.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return firstValue(QStringLiteral("Select CurrencyName from Currencies where CurrencyId=?"), {id}).toString();
}

QString LookupContractName(int contractId)
{
    return firstValue(QStringLiteral("Select ContractName from Contracts where ID=?"), {contractId}).toString();
}

QString LookupTimeKindName(short timeType)
{
    bool found = false;
    const QVariant v = firstValue(QStringLiteral("Select TimeName From TimeKind Where TimeType=? And TimeName<>''"),
                                  {int(timeType)}, &found);
    if (found)
        return v.toString();
    return timeType == 1 ? QStringLiteral("排钟") : QStringLiteral("点钟");
}

QStringList ComboItems(const QString &sql, int mode, const QVariantList &params)
{
    Globals &G = g();
    G.SharedRecordset = DBConn().query(sql, params);
    Recordset &r = G.SharedRecordset;
    QStringList items;
    const bool twoColumns = mode > 1 && r.fieldCount() > 1;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        if (r.value(0).isNull())
            continue;
        QString item = r.value(0).toString();
        if (mode > 1)
            item += QStringLiteral("  ") + (twoColumns ? r.value(1).toString() : QString());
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
    Recordset r = DBConn().query(QStringLiteral("select Roles.HouTai, Roles.RoleId from Users inner join Roles on "
                                                "Users.RoleID=Roles.RoleId where Users.UserCode=?"),
                                 {userCode});
    if (r.isEmpty())
        return false;
    const double roleId = r.value(1).toDouble();
    if (roleIds.trimmed().isEmpty())
        return flag && r.value(0).toDouble() != 0;
    for (const QString &piece : roleIds.split(u',')) {
        if (piece.trimmed().isEmpty())
            continue;
        if (TextUtil::leadingNumber(piece) == roleId)
            return true;
    }
    return false;
}

bool HasBeautyTables()
{
    try {
        DBConn().query(QStringLiteral("Select UserName From mr_U_login where 1=0"));
        return true;
    } catch (...) {
        return false;
    }
}

int GetOwnWorkStationID()
{
    try {
        const QVariant v = firstValue(QStringLiteral("Select WorkStationID From CardShare_Client_Workstation_OwnSet"), {});
        if (v.isNull())
            return 0;
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? int(std::nearbyint(d)) : 0;
    } catch (...) {
        return 0;
    }
}
