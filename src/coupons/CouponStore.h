#pragma once
#include "core/data/QueryConditions.h"

#include <QString>
#include <QStringList>
#include <functional>

// Reads of the coupon tables shared by the coupon windows.
namespace CouponStore {
// whether coupons of the type exist
bool typeInUse(int typeId);
// the shown text of a template's type list "/1/3/": the names joined by "/" (no slash before an
// empty first name); nameOf answers the name of a TypeID
QString typeListText(const QString &stored, const std::function<QString(int typeId)> &nameOf);
// the shown names of the register's state filter, "(全部)" first
QStringList stateNames();

// The register's filters; an empty text or a type of 0 adds nothing.
struct ListFilter {
    int typeId = 0;
    QString couponNo;    // exact
    QString guestName;   // contained
    QString guestTel;    // contained
    QString state;       // one of stateNames()
};
QueryCondition listCondition(const ListFilter &f);

enum class Removal { Removed, Missing, Sold, Used };
// deletes a coupon that is neither sold nor taken back, in one statement; otherwise answers why not
Removal removeUnsold(int id);

// the name of a coupon type: its TypeID when the name is null, empty when there is no such type
QString typeName(int typeId);
}
