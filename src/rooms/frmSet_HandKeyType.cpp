#include "frmSet_HandKeyType.h"

#include "core/data/Database.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

frmSet_HandKeyType::frmSet_HandKeyType(QWidget *parent) : FunctionWindow(u"设置手牌类型"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"手牌类型代码"_s, u"HandType"_s),
        GridColumn(u"手牌类型名称"_s, u"TypeName"_s),
        GridColumn(u"最长消费时间(小时)"_s, u"MaxTimeLen"_s),
        GridColumn(u"最大消费金额"_s, u"MaxOrderMoney"_s),
        GridColumn(u"超出时间/金额限定值的操作模式"_s, u"OverTMMode"_s)
            .values({{0, u"禁止操作"_s}, {1, u"提示收银"_s}})
            .dropDown(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改日期"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    resize(820, 420);
    const QString key = DBConn().columnExists(u"HandTypes"_s, u"ID"_s) ? u"ID"_s
                                                                                                : u"HandType"_s;
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From HandTypes Order By HandType"_s,
                                                u"HandTypes"_s, key));
}
