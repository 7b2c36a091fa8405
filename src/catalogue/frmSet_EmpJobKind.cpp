#include "frmSet_EmpJobKind.h"

#include "BaseCodes.h"

#include "core/data/ServerTime.h"

using namespace Qt::StringLiterals;

frmSet_EmpJobKind::frmSet_EmpJobKind(QWidget *parent) : FunctionWindow(u"设置技师工种"_s, parent)
{
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"工种代码"_s, u"JobCode"_s),
        GridColumn(u"工种名称"_s, u"JobName"_s),
        GridColumn(u"默认小费"_s, u"DefaultXiaoFei"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).locked(),
    });
    BaseCodes::setUpCodeTableGrid(this, m_grid);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.column == 2 && e.newValue.toString().isEmpty()) {
            // an emptied tip is stored as Null at once instead of offering "" to the money column
            Recordset &rs = m_grid->recordset();
            rs.setValue(u"DefaultXiaoFei"_s, QVariant());
            rs.setValue(u"UserCode"_s, g().LoginUserCode);
            rs.setValue(u"ModiTime"_s, GetServerTime());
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
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From JobKind Order By JobCode"_s,
                                                u"JobKind"_s, u"JobCode"_s));
}
