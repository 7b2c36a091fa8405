#include "frmSet_HandKeyType.h"

#include "core/data/Database.h"

#include <QStatusBar>
#include <QToolBar>

frmSet_HandKeyType::frmSet_HandKeyType(QWidget *parent) : FunctionWindow(QStringLiteral("设置手牌类型"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(QStringLiteral("手牌类型代码"), QStringLiteral("HandType")),
        GridColumn(QStringLiteral("手牌类型名称"), QStringLiteral("TypeName")),
        GridColumn(QStringLiteral("最长消费时间(小时)"), QStringLiteral("MaxTimeLen")),
        GridColumn(QStringLiteral("最大消费金额"), QStringLiteral("MaxOrderMoney")),
        GridColumn(QStringLiteral("超出时间/金额限定值的操作模式"), QStringLiteral("OverTMMode"))
            .values({{0, QStringLiteral("禁止操作")}, {1, QStringLiteral("提示收银")}})
            .dropDown(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改日期"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    resize(820, 420);
    const QString key = DBConn().columnExists(QStringLiteral("HandTypes"), QStringLiteral("ID")) ? QStringLiteral("ID")
                                                                                                : QStringLiteral("HandType");
    m_grid->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From HandTypes Order By HandType"),
                                                QStringLiteral("HandTypes"), key));
}
