#include "core/data/Settings.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace {

Recordset openSetting(const QString &mainItem, const QString &subItem)
{
    return DBConn().queryEditable(
        u"select * from System_Setup where main_item=? and sub_item=?"_s, u"System_Setup"_s,
        u"ID"_s, {mainItem, subItem});
}

} // namespace

QVariant ReadSysSetup(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                      const QString &remark)
{
    Recordset r = openSetting(mainItem, subItem);
    if (r.isEmpty()) {
        // added by one statement: two stations asking at once cannot both add the setting;
        // when another station was first, its value is the one read
        DBConn().insertIfMissing(u"System_Setup"_s,
                                 {u"Main_Item"_s, u"Sub_Item"_s, u"Item_Value"_s, u"Item_Remark"_s},
                                 {mainItem, subItem, defaultValue, remark}, 2);
        r = openSetting(mainItem, subItem);
    }
    if (!r.isEmpty() && !r.isNull(u"Item_Value"_s))
        return r.value(u"Item_Value"_s).toString();
    return defaultValue;
}

QVariant GetSysSetup(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                     const QString &remark)
{
    try {
        return ReadSysSetup(mainItem, subItem, defaultValue, remark);
    } catch (const DbError &) {
        // a setting that cannot be read or added answers its default, as the callers expect
        return defaultValue;
    }
}

void SaveSysSetup(const QString &mainItem, const QString &subItem, const QString &value)
{
    Recordset r = openSetting(mainItem, subItem);
    if (r.isEmpty()) {
        r.addNew();
        r.setValue(u"Main_Item"_s, mainItem);
        r.setValue(u"Sub_Item"_s, subItem);
    }
    r.setValue(u"Item_Value"_s, value);
    r.update();
}

void SaveSysSetupOver(const QString &mainItem, const QString &subItem, const QString &defaultValue,
                      const QString &read, const QString &value)
{
    Recordset r = openSetting(mainItem, subItem);
    const QString now = r.isEmpty() || r.isNull(u"Item_Value"_s) ? defaultValue : r.value(u"Item_Value"_s).toString();
    if (now != read)
        throw DbConflict(Recordset::conflictText());
    if (r.isEmpty()) {
        r.addNew();
        r.setValue(u"Main_Item"_s, mainItem);
        r.setValue(u"Sub_Item"_s, subItem);
    }
    // the write checks the value read just now: a change between the two is refused as well
    r.setValue(u"Item_Value"_s, value);
    r.update();
}

void LoadSysParams()
{
    Globals &G = g();
    auto get = [](const char *mainItem, const char *subItem, const char *def) {
        return GetSysSetup(QString::fromUtf8(mainItem), QString::fromUtf8(subItem), QString::fromUtf8(def));
    };
    G.CfgWorkStart = get("WorkTime", "WorkStart", "08:00:00");
    G.CfgWorkEnd = get("WorkTime", "WorkEnd", "07:59:59").toString();
    G.CfgWorkHour = get("WorkTime", "WorkHour", "60").toString();
    G.CfgTickSele = get("Ticket", "TickSele", "0");
    G.CfgTickMode = get("Ticket", "TickMode", "0").toString();
    // a mode other than "0" names no sub item of its own: the empty one is read
    G.CfgTickCode = get("Ticket", G.CfgTickMode == u"0"_s ? "TickCode" : "", "000001");
    G.CfgEmpOld = get("EmpDefault", "Old", "18");
    G.CfgPhotoPath = get("EmpLoyee", "PhotoPath", "").toString();
    G.CfgWorkKind = get("EmpDefault", "WorkKind", "");
    G.CfgSERWorkKind = get("EmpDefault", "SERWorkKind", "");
    G.CfgXiaoFeiTc = get("XiaoFei", "XiaoFeiTc", "90").toString();
    G.CfgXFPayMent1 = get("XiaoFei", "XFPayMent1", "");
    G.CfgXFRecv1 = TextUtil::leadingNumber(get("XiaoFei", "XFRecv1", "90").toString());
    G.CfgXFPayMent2 = get("XiaoFei", "XFPayMent2", "").toString();
    G.CfgXFRecv2 = TextUtil::numberText(TextUtil::leadingNumber(get("XiaoFei", "XFRecv2", "90").toString()));
}
