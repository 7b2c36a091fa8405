/*
 * Lists cards by type and number, shows their sums in the status bar and leads one chosen card to
 * the correction editor. The constructor builds tools, query fields and grid, loads the type list
 * and then runs the first query. Grid and totals are read with the same condition, which is also
 * published in the globals together with its parameters. Before the editor opens, the operator
 * must type the number of the selected card again, and the list is queried afresh afterwards.
 */
#include "frmCard_ChangeMoney.h"
#include "cards/CardListLook.h"

#include "cards/CardListQuery.h"
#include "cards/CardState.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString ChangeListTitle = u"更改贵宾卡金额及项目"_s;
const QString ChangeListAll = u"(全部)"_s;
}

frmCard_ChangeMoney::frmCard_ChangeMoney(QWidget *parent) : FunctionWindow(ChangeListTitle, parent)
{
    setObjectName(u"frmCard_ChangeMoney"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] { queryCorrectionCards(); })->setToolTip(u"录入贵宾详细资料/查阅消费记录"_s);
    addTool(u"Edit"_s, u"更 改"_s, [this] { correct(); });
    addTool(u"ListInfo"_s, u"详细信息"_s, [this] {
        const QString cardNo = cell(u"卡号"_s);
        if (cardNo.isEmpty())
            return;
        // The number has to be in FormParam before the window is opened, since the call itself
        // does not pass it.
        g().FormParam = cardNo;
        Windows::open(u"frmCard_Info"_s, Windows::Modal, this);
    });
    addTool(u"print"_s, u"打 印"_s, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), s);
    })->setToolTip(u"打印当前贵宾卡资料列表"_s);
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    m_type = addQueryField(u"卡 类 型"_s, new ConditionBox);
    m_type->setAccessibleName(u"卡类型"_s);
    m_cardNo = addQueryField(u"卡号"_s, new QLineEdit);
    selectAllOnFocus(m_cardNo);

    m_grid = addGrid();
    m_grid->setCaption(u"贵宾卡发卡信息"_s);
    m_grid->setColumns({
        GridColumn(u"Id"_s, u"Id"_s).hidden(),
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"标识码"_s, u"IDCardNO"_s),
        GridColumn(u"卡类型"_s, u"CardType"_s).dropDown(),
        GridColumn(u"客户名称"_s, u"ClientName"_s),
        GridColumn(u"有效开始日期"_s, u"StartDay"_s).date(),
        GridColumn(u"有效结束日期"_s, u"EndDay"_s).date(),
        GridColumn(u"领卡人"_s, u"ReplName"_s),
        GridColumn(u"领卡日期"_s, u"ReplDay"_s).date(),
        GridColumn(u"面值"_s, u"ValiNum"_s),
        GridColumn(u"余额"_s, u"RemainNum"_s),
        GridColumn(u"赠送金额"_s, u"GiftMoney"_s),
        GridColumn(u"积分"_s, u"JiFen"_s),
        GridColumn(u"已领月数"_s, u"ReplMonth"_s),
        GridColumn(u"消费次数"_s, u"UseTimes"_s),
        GridColumn(u"已消费金额"_s, u"UseMoney"_s),
        GridColumn(u"联系电话"_s, u"Tele"_s),
        GridColumn(u"联系地址"_s, u"Addr"_s),
        GridColumn(u"备注"_s, u"Explain"_s),
        GridColumn(u"挂失原因"_s, u"LostReason"_s),
        GridColumn(u"挂失日期"_s, u"LostDate"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"修改日期"_s, u"ModiDate"_s),
    });
    m_grid->setReadOnly();
    CardListLook::colourCardNumbers(m_grid);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setFitToMainWindow(false, 700, 25);
    // The type list is set up before the first query, because that query already reads the type
    // box.
    setUpColumns();
    queryCorrectionCards();
}

void frmCard_ChangeMoney::setUpColumns()
{
    CardListLook::loadTypesAndOperators(this, m_grid, m_type);
}

// Gives an empty text when no row is current, so callers can test for a missing row and an empty
// field with one check.
QString frmCard_ChangeMoney::cell(const QString &caption) const
{
    return m_grid->currentRow() >= 0 ? m_grid->text(caption) : QString();
}

// Builds one condition from the boxes and uses it twice, for the rows and for the totals. The two
// reads fail separately: an error in the first is reported, one in the second is swallowed.
void frmCard_ChangeMoney::queryCorrectionCards()
{
    QueryCondition c;
    // Keeps out rows with an empty card number, and those with a null one, since a comparison with
    // null is not true.
    c.add(u"CardNo<>''"_s);
    if (m_type->isChosen())
        c.add(u"CardType=?"_s, {m_type->code()});
    // The number is matched whole, not as a prefix: typing 12 does not find card 123.
    if (!m_cardNo->text().isEmpty())
        c.add(u"CardNo=?"_s, {m_cardNo->text()});
    const Dialect &d = DBConn().dialect();
    // The text holds placeholders, so it is usable only together with the parameters stored on the
    // next line, in the same order.
    g().QueryWhere = c.where();
    g().QueryWhereParams = c.params;
    attempt(u"查询贵宾卡出错"_s, [&] {
        // ReplMonth is calculated in the select from ReplDay and the current time; the grid's
        // column for it has no stored field behind it.
        m_grid->setRecordset(DBConn().queryEditable(u"select *,"_s + d.monthsBetween(u"ReplDay"_s, d.nowDateTime())
                                                        + u" AS ReplMonth from Cards"_s + c.where(),
                                                    u"Cards"_s, u"Id"_s, c.params));
    });
    try {
        // Today's date goes first because the expiry test stands in the select list, ahead of the
        // WHERE clause. With type 02 and card 123 chosen, the parameters are today, 02, 123.
        QVariantList params{QDate::currentDate().toString(u"yyyy-MM-dd"_s)};
        params += c.params;
        Recordset r = DBConn().query(
            u"SELECT sum(ValiNum),sum(RemainNum),sum(UseTimes),sum(UseMoney),"
            "SUM(CASE WHEN ReplDay Is Null THEN 0 ELSE 1 END),SUM(CASE WHEN "_s
                + CardState::expiredSql(d) + u" THEN 1 ELSE 0 END) FROM Cards"_s + c.where(),
            params);
        // A sum without grouping returns one row even when no card matches, and its values are
        // then null. The two helpers below turn null into "0" or into an empty text.
        if (!r.eof()) {
            using CardListQuery::moneyText;
            auto zero = [](const QVariant &v) { return v.isNull() ? u"0"_s : CardListQuery::plainNumber(v); };
            auto count = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(qRound64(v.toDouble())); };
            m_totals->setText(u"面值合计:"_s + moneyText(r.value(0), false, u"面值合计"_s) + u"; 余额合计:"_s
                              + moneyText(r.value(1), false, u"余额合计"_s) + u"; 已消费次数:"_s + zero(r.value(2))
                              + u"; 已消费金额:"_s + moneyText(r.value(3), true, u"已消费金额合计"_s)
                              + u"; 已领卡:"_s + count(r.value(4)) + u"; 已到期:"_s + count(r.value(5)));
        }
    } catch (const DbError &) {
        // a failing totals query leaves the line as it was
    }
}

// Passes three gates before the editor opens: a row with a card number, no loss date, and the same
// number typed in by hand. Cancelling the input or leaving it empty ends quietly.
void frmCard_ChangeMoney::correct()
{
    const QString cardNo = cell(u"卡号"_s);
    if (cardNo.isEmpty())
        return;
    if (!cell(u"挂失日期"_s).isEmpty()) {
        Messages::info(this, u"此卡已挂失，不能登记。"_s, QApplication::applicationDisplayName());
        return;
    }
    const std::optional<QString> typed = Messages::input(this, u"请输入贵宾卡卡号:"_s, windowTitle());
    if (!typed || typed->isEmpty())
        return;
    // The texts are compared exactly, without trimming or case folding, so "a12" does not match
    // "A12".
    if (*typed != cardNo) {
        info(u"输入卡号与所选择的贵宾卡卡号不相同，不可以更改！"_s);
        return;
    }
    // The checked number is passed along with the window's name. The query after it rereads rows
    // and sums from the database.
    Windows::showWith(u"frmCard_CMEdit"_s, cardNo);
    queryCorrectionCards();
}
