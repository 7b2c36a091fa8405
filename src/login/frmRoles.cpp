#include "frmRoles.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QToolBar>

frmRoles::frmRoles(QWidget *parent) : FunctionWindow(QStringLiteral("角色管理"), parent)
{
    setObjectName(QStringLiteral("frmRoles"));
    toolBar()->hide();
    resize(721, 471);

    TDBRoles = addGrid();
    TDBRoles->setCaption(QStringLiteral("角色信息"));
    TDBRoles->setColumns({
        GridColumn(QStringLiteral("角色代码"), QStringLiteral("RoleId")),
        GridColumn(QStringLiteral("角色名称"), QStringLiteral("RoleName")),
        GridColumn(QStringLiteral("权限级别"), QStringLiteral("RoleLevel")),
        GridColumn(QStringLiteral("后台"), QStringLiteral("HouTai")).checkBox(),
        GridColumn(QStringLiteral("开单"), QStringLiteral("KaiDan")).checkBox(),
        GridColumn(QStringLiteral("钟房"), QStringLiteral("ZhongFang")).checkBox(),
        GridColumn(QStringLiteral("收银"), QStringLiteral("ShouYin")).checkBox(),
        GridColumn(QStringLiteral("收银最大折扣数"), QStringLiteral("MaxSh")),
    });
    TDBRoles->setAllowAdd(true);
    TDBRoles->setAllowChange(true);
    TDBRoles->setAllowDelete(true);

    // an emptied level is stored as null at once
    TDBRoles->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.caption == QStringLiteral("权限级别") && e.newValue.toString().isEmpty())
            TDBRoles->setValue(QStringLiteral("RoleLevel"), QVariant());   // the after-update writes it
    });
    TDBRoles->onAfterCellUpdate([this](GridCellUpdate &) { TDBRoles->writeRow(); });

    attempt(QStringLiteral("读取角色时出错，原因："), [&] {
        TDBRoles->setRecordset(
            DBConn().queryEditable(QStringLiteral("SELECT * FROM Roles"), QStringLiteral("Roles"), QStringLiteral("RoleId")));
    });
}
