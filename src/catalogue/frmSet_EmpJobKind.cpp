#include "frmSet_EmpJobKind.h"

#include "BaseCodes.h"

#include "core/data/ServerTime.h"

frmSet_EmpJobKind::frmSet_EmpJobKind(QWidget *parent) : FunctionWindow(QStringLiteral("设置技师工种"), parent)
{
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(QStringLiteral("工种代码"), QStringLiteral("JobCode")),
        GridColumn(QStringLiteral("工种名称"), QStringLiteral("JobName")),
        GridColumn(QStringLiteral("默认小费"), QStringLiteral("DefaultXiaoFei")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("操作时间"), QStringLiteral("ModiTime")).locked(),
    });
    BaseCodes::setUpCodeTableGrid(this, m_grid);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.column == 2 && e.newValue.toString().isEmpty()) {
            // an emptied tip is stored as Null at once instead of offering "" to the money column
            Recordset &rs = m_grid->recordset();
            rs.setValue(QStringLiteral("DefaultXiaoFei"), QVariant());
            rs.setValue(QStringLiteral("UserCode"), g().LoginUserCode);
            rs.setValue(QStringLiteral("ModiTime"), GetServerTime());
            try {
                rs.update();
            } catch (const DbError &) {
                // a refused row stays edited and is written (and its error shown) when it is left
            }
            e.cancel = true;
            return;
        }
        m_grid->operatorStamp();
    });
    resize(640, 400);
    m_grid->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From JobKind Order By JobCode"),
                                                QStringLiteral("JobKind"), QStringLiteral("JobCode")));
}
