#include "frmRoles.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

frmRoles::frmRoles(QWidget *parent) : FunctionWindow(u"角色管理"_s, parent)
{
    setObjectName(u"frmRoles"_s);
    toolBar()->hide();
    resize(721, 471);

    TDBRoles = addGrid();
    TDBRoles->setCaption(u"角色信息"_s);
    TDBRoles->setColumns({
        GridColumn(u"角色代码"_s, u"RoleId"_s),
        GridColumn(u"角色名称"_s, u"RoleName"_s),
        GridColumn(u"权限级别"_s, u"RoleLevel"_s),
        GridColumn(u"后台"_s, u"HouTai"_s).checkBox(),
        GridColumn(u"开单"_s, u"KaiDan"_s).checkBox(),
        GridColumn(u"钟房"_s, u"ZhongFang"_s).checkBox(),
        GridColumn(u"收银"_s, u"ShouYin"_s).checkBox(),
        GridColumn(u"收银最大折扣数"_s, u"MaxSh"_s),
    });
    TDBRoles->setAllowAdd(true);
    TDBRoles->setAllowChange(true);
    TDBRoles->setAllowDelete(true);

    // an emptied level is stored as null at once
    TDBRoles->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.caption == u"权限级别"_s && e.newValue.toString().isEmpty())
            TDBRoles->setValue(u"RoleLevel"_s, QVariant());   // the after-update writes it
    });
    TDBRoles->onAfterCellUpdate([this](GridCellUpdate &) { TDBRoles->writeRow(); });

    attempt(u"读取角色时出错，原因："_s, [&] {
        TDBRoles->setRecordset(
            DBConn().queryEditable(u"SELECT * FROM Roles"_s, u"Roles"_s, u"RoleId"_s));
    });
}
