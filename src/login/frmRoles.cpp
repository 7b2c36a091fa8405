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
        if (e.field == u"RoleId"_s)
            m_told.clear();   // a code typed again is refused in words again
    });
    TDBRoles->onAfterCellUpdate([this](GridCellUpdate &) { TDBRoles->writeRow(); });
    // every cell is written at once: a refused row is refused again as each further cell is typed and as
    // the row is left, and is told once
    TDBRoles->onDataError([this](GridDataError &e) {
        if (e.row == m_toldRow && e.text == m_told) {
            e.text.clear();
            return;
        }
        m_toldRow = e.row;
        m_told = e.text;
    });

    attempt(u"读取角色时出错，原因："_s, [&] {
        TDBRoles->setRecordset(
            DBConn().queryEditable(u"SELECT * FROM Roles"_s, u"Roles"_s, u"RoleId"_s));
    });
}
