#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>


// Name lookups by code: one query per call, the key always a bound value. Database errors reach
// the caller (DbError).
QString LookupUserName(const QString &userCode);        // the code itself when no name
// the statement of a user's name for `code` (a parameter or a column), no row where the name is blank
QString UserNameSelect(const QString &code);
QString LookupEmpName(const QString &empCode);
QVariant LookupPriceName(const QString &priceId);
QString LookupPriceTypeName(const QString &priceType);   // "" when no row or no name
QString LookupPayName(const QString &payMentCode);
QString LookupPayKind(const QString &payMentCode);      // "收入", "抵扣" or "" for no row
QString LookupCurrencyName(const QString &currencyId);
QString LookupContractName(int contractId);
QString LookupTimeKindName(short timeType);             // "排钟" / "点钟" when TimeKind has no name

// The items of a combo box filled from a query (through g().SharedRecordset): the first column, or in a
// mode above 1 "code  name" from the first two columns; rows whose first column is null are skipped.
QStringList ComboItems(const QString &sql, int mode, const QVariantList &params = {});
// The department names (mode 2: the salary table names); mode 0 puts "(全部)" first. Answers whether
// the query found rows.
bool DeptItems(int mode, QStringList &items);

// Whether the operator's role id stands in a comma-separated list of role ids; a list of blanks
// answers flag && the role's back-office flag; false for an unknown operator.
bool UserInRoleList(const QString &userCode, const QString &roleIds, bool flag);
// whether the beauty add-on's tables exist
bool HasBeautyTables();
// this site's card-sharing workstation id, 0 when none or on any error
int GetOwnWorkStationID();
