#include "frmSet_Place.h"

#include "core/data/Database.h"

#include <QToolBar>

frmSet_Place::frmSet_Place(QWidget *parent) : FunctionWindow(QStringLiteral("设置其它地点信息"), parent)
{
    toolBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden().locked(),
        GridColumn(QStringLiteral("计算机名"), QStringLiteral("ComputerName")),
        GridColumn(QStringLiteral("控制器号"), QStringLiteral("ControlCode")),
        GridColumn(QStringLiteral("地点描述"), QStringLiteral("Place_Remark")),
        GridColumn(QStringLiteral("修改人"), QStringLiteral("UserCode")),
        GridColumn(QStringLiteral("修改时间"), QStringLiteral("ModiTime")),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);
    setRecordCounter(TDBGrid1);
    resize(700, 420);
    TDBGrid1->setRecordset(DBConn().queryEditable(QStringLiteral("select * from Place_Set Order By ComputerName,ControlCode"),
                                                  QStringLiteral("Place_Set"), QStringLiteral("ID")));
}
