/*
 * Runs the dialog that inserts hand-entered commission rows into EmpGongZi_OrderList. confirm()
 * takes the typed values through a chain of refusals, looks up the technician's name, asks,
 * inserts and then resets the boxes, so the window stays open for the next row. The sub-table id
 * travels in the shared EditRecordPos, which has to be set before a row is confirmed because it is
 * read at the insert. m_added links confirm() to closeEvent(), which decides whether that id
 * survives the window.
 */
#include "frmEmpGongZi_TCADD.h"

#include "commissions/SubTables.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/NumberRule.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/FillCombo.h"
#include "core/ui/SelectOnFocus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmEmpGongZi_TCADD::frmEmpGongZi_TCADD(QWidget *parent) : FormWindow(u"新增技师提成记录"_s, parent)
{
    setObjectName(u"frmEmpGongZi_TCADD"_s);
    m_emp = addField(u"技师号"_s, new QComboBox);
    m_item = addField(u"项目"_s, new QComboBox);
    m_qty = addField(u"数量"_s, new QLineEdit(u"1"_s));
    m_rate = addField(u"单价"_s, new QLineEdit(u"0"_s));
    m_emp->setEditable(true);
    m_item->setEditable(true);
    selectAllOnFocus(m_qty);
    selectAllOnFocus(m_rate);
    m_ok = addButton(u"确 认"_s, [this] { confirm(); });
    addButton(u"退 出"_s, [this] { close(); });
    setEnterMovesOn(true, m_ok);
    try {
        FillCombo(u"select EmpCode from Employee order by EmpCode"_s, 1, m_emp);
        FillCombo(u"select PriceName from Prices where COALESCE(TcEnable,0)<>0 and EmpSumPrice>0 order by PriceName"_s, 1,
                  m_item);
    } catch (const DbError &e) {
        errorBox(u"读取技师和项目出错"_s, e.text());
    }
    // Filling a combo box selects its first entry; index -1 clears both, so a technician and an
    // item must be picked or typed before confirm() accepts the row.
    m_emp->setCurrentIndex(-1);
    m_item->setCurrentIndex(-1);
}

void frmEmpGongZi_TCADD::closeEvent(QCloseEvent *e)
{
    if (!m_added)
        g().EditRecordPos = 0;
    FormWindow::closeEvent(e);
}

void frmEmpGongZi_TCADD::confirm()
{
    const QString code = m_emp->currentText();
    const QString item = m_item->currentText();
    // the number each box begins with; one that cannot be held is refused, never taken as 0
    const std::optional<Money> typedQty = Money::fromNumber(TextUtil::leadingNumber(m_qty->text()));
    const std::optional<Money> typedRate = Money::fromNumber(TextUtil::leadingNumber(m_rate->text()));
    // The zeros only stand in for numbers that could not be held: the first two tests below refuse
    // those cases before either value is used.
    const Money qty = typedQty.value_or(Money());
    const Money rate = typedRate.value_or(Money());
    QString refusal;
    // The first refusal wins, so the number tests come before the product that needs both numbers.
    // The quantity must be above zero, while the rate here only has to differ from zero.
    if (!typedQty)
        refusal = NumberRule::amount(u"数量"_s, m_qty->text()).refusal;
    else if (!typedRate)
        refusal = NumberRule::amount(u"单价"_s, m_rate->text()).refusal;
    else if (!Money::fromNumber(qty.toDouble() * rate.toDouble()))
        refusal = NumberRule::message(u"金额"_s, {NumberRule::Problem::TooLarge, {}, Money::highest().toText(4)});
    else if (code.isEmpty())
        refusal = u"技师号不能为空"_s;
    else if (item.isEmpty())
        refusal = u"项目不能为空"_s;
    else if (!(qty > Money()))
        refusal = u"数量应大于零"_s;
    else if (rate.isZero())
        refusal = u"单价不能为零"_s;
    else if (code.contains(u'\'') || item.contains(u'\''))
        refusal = u"技师号或项目名不能包括  ' 号"_s;
    else
        refusal = SubTables::manualRowRefusal(u"数量"_s, TextUtil::leadingNumberText(m_qty->text()), u"单价"_s,
                                   TextUtil::leadingNumberText(m_rate->text()));
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    QString name;
    // The technician box is editable, so the code may match no employee; the lookup refuses that
    // and also supplies the name stored in the row.
    try {
        Recordset r = DBConn().query(u"select EmpName from Employee where EmpCode=?"_s, {code});
        if (r.eof()) {
            info(u"技师号不存在"_s);
            return;
        }
        name = r.text(u"EmpName"_s);
    } catch (const DbError &e) {
        errorBox(u"新增提成记录出错"_s, e.text());
        return;
    }
    if (!ask(u"是否确认新增技师提成记录?"_s))
        return;
    if (!attempt(u"新增提成记录出错"_s, [&] {
            // ItemNum and ChangeItemNum start out with the same quantity, and the amount is stored
            // with the row: quantity 2 at rate 15 gives 30.
            DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, EmpName, PriceName, ItemNum, ChangeItemNum, "
                          "EmpSumPrice, EmpSumMoney, UserCode, ModiTime) values (?,?,?,?,?,?,?,?,?,?)"_s,
                          {g().EditRecordPos, code, name, item, qty.toVariant(), qty.toVariant(), rate.toVariant(),
                           rate.times(qty).toVariant(), loginUser(), GetServerTime()});
        }))
        return;
    info(u"新增已确认"_s);
    // Reached only after a successful insert; a failed one returns above and leaves the typed
    // values in place.
    m_emp->setEditText(QString());
    m_item->setEditText(QString());
    m_qty->setText(u"1"_s);
    m_rate->setText(u"0"_s);
    m_added = true;
}
