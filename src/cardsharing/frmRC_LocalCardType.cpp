/*
 * Shows the CardTypes table in a grid where the four permission flags can be ticked and everything
 * else is fixed. The window adds no saving code of its own, since the grid works on an editable
 * recordset.
 */
#include "frmRC_LocalCardType.h"

#include "CardSharing.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

frmRC_LocalCardType::frmRC_LocalCardType(QWidget *parent) : FunctionWindow(u"本地贵宾卡共享权限"_s, parent)
{
    setObjectName(u"frmRC_LocalCardType"_s);
    toolBar()->hide();
    body()->setContentsMargins(0, 0, 0, 1);
    m_grid = addGrid();
    // Code and name are locked: CardType is the key given to queryEditable() below, and only the
    // flags are meant to change here.
    m_grid->setColumns({
        GridColumn(u"编号"_s, u"CardType"_s).locked(),
        GridColumn(u"名称"_s, u"CardName"_s).locked(),
        GridColumn(u"允许发行"_s, u"CSEnabled_Reg"_s).checkBox(),
        GridColumn(u"禁止消费"_s, u"CSDisabled_UseMoney"_s).checkBox(),
        GridColumn(u"禁止消费赠送金额"_s, u"CSDisabled_UseGiftMoney"_s).checkBox(),
        GridColumn(u"禁止充值"_s, u"CSDisabled_AC"_s).checkBox(),
    });
    m_grid->view()->setAccessibleName(u"卡类型"_s);
    setRecordCounter(m_grid, RecordCounter::Plain);
    resize(640, 420);
    attempt(CardSharing::ReadError, [this] {
        m_grid->setRecordset(DBConn().queryEditable(u"Select * From CardTypes Order By CardType"_s, u"CardTypes"_s,
                                                    u"CardType"_s));
    });
}
