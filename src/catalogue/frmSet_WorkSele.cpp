#include "frmSet_WorkSele.h"

#include "BaseCodes.h"

frmSet_WorkSele::frmSet_WorkSele(QWidget *parent) : FunctionWindow(QStringLiteral("设置技师上钟类别"), parent)
{
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(QStringLiteral("类别代码"), QStringLiteral("TimeType")),
        GridColumn(QStringLiteral("名称"), QStringLiteral("TimeName")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("操作时间"), QStringLiteral("ModiTime")).locked(),
    });
    BaseCodes::setUpCodeTableGrid(this, m_grid);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) { m_grid->operatorStamp(); });
    resize(560, 400);
    Recordset rs = DBConn().queryEditable(QStringLiteral("Select * From TimeKind Order By TimeType"),
                                          QStringLiteral("TimeKind"), QStringLiteral("TimeType"));
    if (BaseCodes::insertBuiltInClockKinds())
        rs.requery();
    m_grid->setRecordset(rs);
}
