/*
 * Opens the TimeKind table in an editable grid, with the shared code-table behaviour from
 * BaseCodes and an operator stamp on each cell update.
 */
#include "frmSet_WorkSele.h"

#include "BaseCodes.h"

using namespace Qt::StringLiterals;

frmSet_WorkSele::frmSet_WorkSele(QWidget *parent) : FunctionWindow(u"设置技师上钟类别"_s, parent)
{
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"类别代码"_s, u"TimeType"_s),
        GridColumn(u"名称"_s, u"TimeName"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).locked(),
    });
    BaseCodes::setUpCodeTableGrid(this, m_grid);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) { m_grid->operatorStamp(); });
    resize(560, 400);
    // TimeType is both the code shown in the first column and the key by which rows are written
    // back.
    Recordset rs = DBConn().queryEditable(u"Select * From TimeKind Order By TimeType"_s,
                                          u"TimeKind"_s, u"TimeType"_s);
    // The rows were read before the built-in kinds were put in, so the list is read again when the
    // call reports an insertion.
    if (BaseCodes::insertBuiltInClockKinds())
        rs.requery();
    m_grid->setRecordset(rs);
}
