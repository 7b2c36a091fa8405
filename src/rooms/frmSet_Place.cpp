#include "frmSet_Place.h"

#include "core/data/Database.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

frmSet_Place::frmSet_Place(QWidget *parent) : FunctionWindow(u"设置其它地点信息"_s, parent)
{
    toolBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
        GridColumn(u"计算机名"_s, u"ComputerName"_s).required(),
        GridColumn(u"控制器号"_s, u"ControlCode"_s),
        GridColumn(u"地点描述"_s, u"Place_Remark"_s),
        GridColumn(u"修改人"_s, u"UserCode"_s),
        GridColumn(u"修改时间"_s, u"ModiTime"_s),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);
    setRecordCounter(TDBGrid1);
    resize(700, 420);
    TDBGrid1->setRecordset(DBConn().queryEditable(u"select * from Place_Set Order By ComputerName,ControlCode"_s,
                                                  u"Place_Set"_s, u"ID"_s));
}
