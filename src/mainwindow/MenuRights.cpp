#include "MenuRights.h"

#include "MenuTable.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/ui/Messages.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
struct Right {
    QString mainMenu;
    QString item;
};

using ActionOf = std::function<QAction *(const QString &)>;

void setTopVisible(const ActionOf &action, const QString &caption, bool visible)
{
    if (QAction *a = action(caption))
        a->setVisible(visible);
}
}

void ApplyMenuRights(QWidget &w, const ActionOf &action)
{
    QList<Right> rights;
    bool bootstrap = false;
    try {
        Recordset r = DBConn().query(u"select * from RolesControl where usercode=?"_s, {g().LoginUserCode});
        for (r.moveFirst(); !r.eof(); r.moveNext())
            rights.append({r.text(u"MainMenu"_s), r.text(u"NSubItem"_s)});
        Recordset b = DBConn().query(u"Select UserCode From RolesControl Where NSubItem=?"_s,
                                     {MenuTable::BgManagerItem});
        bootstrap = b.isEmpty();
    } catch (const DbError &e) {
        // without readable rights the operator keeps only the exit command
        for (const QString &top : MenuTable::governedTopMenus())
            setTopVisible(action, top, false);
        Messages::error(&w, u"无法读取操作员的菜单权限，只能退出系统。原因："_s, e.text(), w.windowTitle());
        return;
    }

    for (const QString &top : MenuTable::governedTopMenus()) {
        const bool granted = std::any_of(rights.cbegin(), rights.cend(), [&](const Right &x) {
            return Collation::equal(x.mainMenu, top);
        });
        if (!granted) {
            setTopVisible(action, top, false);
            continue;
        }
        for (const QString &item : MenuTable::itemCaptions(top)) {
            const bool held = std::any_of(rights.cbegin(), rights.cend(), [&](const Right &x) {
                return Collation::equal(x.item, item);
            });
            action(item)->setEnabled(held);
        }
    }

    if (bootstrap) {
        setTopVisible(action, MenuTable::OperatorMenu, true);
        action(MenuTable::BgManagerItem)->setEnabled(true);
    }

    if (GetOwnWorkStationID() <= 0)
        setTopVisible(action, MenuTable::CardShareMenu, false);
}

bool HoldsManagerRight()
{
    const Recordset holders = DBConn().query(u"Select UserCode From RolesControl Where NSubItem=?"_s,
                                             {MenuTable::BgManagerItem});
    if (holders.isEmpty())
        return true;
    Recordset r = holders.clone();
    for (r.moveFirst(); !r.eof(); r.moveNext())
        if (Collation::equal(r.text(u"UserCode"_s), g().LoginUserCode.toString()))
            return true;
    return false;
}
