#include "frmSet_Price_MethodType.h"

#include <QStatusBar>
#include <QToolBar>

namespace {
const QString kCode = QStringLiteral("代码");
}

frmSet_Price_MethodType::frmSet_Price_MethodType(QWidget *parent)
    : FunctionWindow(QStringLiteral("设置菜式做法类别"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kCode, QStringLiteral("TypeCode")),
        GridColumn(QStringLiteral("名称"), QStringLiteral("TypeName")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改时间"), QStringLiteral("ModiTime")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onBeforeCellEdit([this](GridCellEdit &e) {
        if (e.column != 0 || m_grid->currentRow() < 0 || m_grid->text(kCode).isEmpty())
            return;
        if (classInUse(m_grid->text(kCode))) {
            info(QStringLiteral("该类别已被使用，不可以修改代码！"));
            e.cancel = true;
        }
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_grid->text(kCode).isEmpty()) {
            info(QStringLiteral("代码不可以为空!"));
            e.cancel = true;
            return;
        }
        m_grid->operatorStamp();
    });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        if (!m_grid->text(kCode).isEmpty() && classInUse(m_grid->text(kCode))) {
            info(QStringLiteral("该类别已被使用，不可以删除！"));
            e.cancel = true;
            return;
        }
        e.cancel = !ask(QStringLiteral("是否要删除该记录?"));
    });
    resize(560, 400);
    m_grid->setRecordset(DBConn().queryEditable(
        DBConn().dialect().blanks(QStringLiteral("Select * From Prices_MethodType Where COALESCE(ParentCode,'')='' Order By TypeCode")),
        QStringLiteral("Prices_MethodType"), QStringLiteral("ID")));
}

bool frmSet_Price_MethodType::classInUse(const QString &code)
{
    return DBConn().scalar(QStringLiteral("Select Count(*) From Prices_Method Where TypeCode=?"), {code}).toInt() > 0;
}
