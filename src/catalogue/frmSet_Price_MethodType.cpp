/*
 * Edits the classes of Prices_MethodType in one grid. Methods refer to a class by its code, so
 * classInUse is asked before a code is edited and before a row is deleted, and a class in use is
 * refused both times.
 */
#include "frmSet_Price_MethodType.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kMethodTypeCode = u"代码"_s;
}

frmSet_Price_MethodType::frmSet_Price_MethodType(QWidget *parent)
    : FunctionWindow(u"设置菜式做法类别"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kMethodTypeCode, u"TypeCode"_s),
        GridColumn(u"名称"_s, u"TypeName"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改时间"_s, u"ModiTime"_s).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onBeforeCellEdit([this](GridCellEdit &e) {
        // Only the code in column 0 is guarded; the name can change while methods use the class. A
        // new row with no code yet has no users.
        if (e.column != 0 || m_grid->currentRow() < 0 || m_grid->text(kMethodTypeCode).isEmpty())
            return;
        // Tested before editing starts, so the cell still holds the stored code. Changing it would
        // leave methods pointing at a code that no class has.
        if (classInUse(m_grid->text(kMethodTypeCode))) {
            info(u"该类别已被使用，不可以修改代码！"_s);
            e.cancel = true;
        }
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_grid->text(kMethodTypeCode).isEmpty()) {
            info(u"代码不可以为空!"_s);
            e.cancel = true;
            return;
        }
        m_grid->operatorStamp();
    });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        // The use test comes before the question, so the operator is not asked to confirm a
        // deletion that would then be refused.
        if (!m_grid->text(kMethodTypeCode).isEmpty() && classInUse(m_grid->text(kMethodTypeCode))) {
            info(u"该类别已被使用，不可以删除！"_s);
            e.cancel = true;
            return;
        }
        e.cancel = !ask(u"是否要删除该记录?"_s);
    });
    resize(560, 400);
    m_grid->setRecordset(DBConn().queryEditable(
        DBConn().dialect().blanks(u"Select * From Prices_MethodType Where COALESCE(ParentCode,'')='' Order By TypeCode"_s),
        u"Prices_MethodType"_s, u"ID"_s));
}

bool frmSet_Price_MethodType::classInUse(const QString &code)
{
    return DBConn().scalar(u"Select Count(*) From Prices_Method Where TypeCode=?"_s, {code}).toInt() > 0;
}
