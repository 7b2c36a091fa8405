/*
 * Lets the user correct the quantity and amount of one order, whose ID arrives in g().FormParam.
 * The constructor builds the boxes and calls loadOrder, which shows the group's totals and keeps
 * the group in m_group. On confirm the typed values are checked against that group, the user is
 * asked, and OrderCorrection::store does the writing. The caller learns of a stored correction
 * through the reply "OK"; every other way out sends no reply from here.
 */
#include "frmQuery_Center_Orders_Edit.h"

#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/ui/Keyboard.h"
#include "core/ui/SelectOnFocus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QString kEditTitle = u"原始单据更改"_s;
}

frmQuery_Center_Orders_Edit::frmQuery_Center_Orders_Edit(QWidget *parent) : FormWindow(kEditTitle, parent)
{
    setObjectName(u"frmQuery_Center_Orders_Edit"_s);
    auto *order = new QGroupBox(u"原开单信息"_s, this);
    auto *shown = new QGridLayout(order);
    // The position in this list is the index into m_values as well: loadOrder fills the labels by
    // number, and shownValue finds them by caption.
    m_captions = {u"手牌号："_s, u"房间号："_s, u"技师号："_s, u"项目："_s, u"原数量："_s, u"原金额："_s};
    // hand tag, room and technician on one line, the item on the next, quantity and amount on the third
    const int rows[] = {0, 0, 0, 1, 2, 2}, columns[] = {0, 2, 4, 0, 0, 2};
    for (int k = 0; k < m_captions.size(); ++k) {
        auto *caption = new QLabel(m_captions.at(k), order);
        auto *value = new QLabel(order);
        // Drops the closing colon, so "手牌号：" is announced as "手牌号".
        value->setAccessibleName(m_captions.at(k).chopped(1));
        value->setMinimumWidth(60);
        shown->addWidget(caption, rows[k], columns[k]);
        // The item, k == 3, has its line to itself and spans the five columns after its caption.
        shown->addWidget(value, rows[k], columns[k] + 1, 1, k == 3 ? 5 : 1);
        m_values << value;
    }
    body()->addWidget(order);

    auto *change = new QGroupBox(u"更改操作栏"_s, this);
    auto *boxes = new QGridLayout(change);
    m_quantity = new QLineEdit(change);
    m_amount = new QLineEdit(change);
    const QString captions[] = {u"更改后的数量"_s, u"更改后的金额"_s};
    int at = 0;
    for (QLineEdit *box : {m_quantity, m_amount}) {
        auto *label = new QLabel(captions[at], change);
        label->setBuddy(box);
        box->setAccessibleName(captions[at]);
        selectAllOnFocus(box);
        boxes->addWidget(label, at, 0);
        boxes->addWidget(box, at, 1);
        ++at;
    }
    body()->addWidget(change);
    // Ties the box names used in refusals to the boxes, so that a refusal can lead the user to the
    // right one.
    setRefusalFocus(u"数量"_s, m_quantity);
    setRefusalFocus(u"金额"_s, m_amount);

    m_confirm = addButton(u"确 认"_s, [this] { confirm(); });
    addButton(u"退 出"_s, [this] { close(); });
    // Enter moves on, taken here so that it does not go on to press the button it reached
    m_quantity->installEventFilter(this);
    m_amount->installEventFilter(this);

    // loadOrder reads m_id, so it has to be set first.
    m_id = g().FormParam.toLongLong();
    loadOrder();
}

bool frmQuery_Center_Orders_Edit::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && Keyboard::isEnter(static_cast<QKeyEvent *>(e))
        && (o == m_quantity || o == m_amount)) {
        // An amount box closed by loadOrder cannot take the focus, so Enter then goes from the
        // quantity straight to the confirm button.
        if (o == m_quantity && m_amount->isEnabled())
            m_amount->setFocus();
        else
            m_confirm->setFocus();
        return true;
    }
    return FormWindow::eventFilter(o, e);
}

QString frmQuery_Center_Orders_Edit::shownValue(const QString &caption) const
{
    // The caption must include its colon; one that is not in the list gives an empty string.
    const int k = int(m_captions.indexOf(caption));
    return k < 0 ? QString() : m_values.at(k)->text();
}

void frmQuery_Center_Orders_Edit::loadOrder()
{
    Checked<OrderCorrection::Group> loaded;
    const bool read = attempt(u"系统出现错误，原因：\r"_s, [&] { loaded = OrderCorrection::load(m_id); });
    // Either a failed read or a refusal leaves no group to correct, so confirming is closed and
    // only leaving remains.
    if (!read || !loaded.passed()) {
        if (loaded.refusal)
            refuse(*loaded.refusal);
        m_confirm->setEnabled(false);
        return;
    }
    m_group = loaded.value;
    const Recordset &o = m_group.order;
    m_values[0]->setText(o.text(u"HandCode"_s));
    m_values[1]->setText(o.text(u"HouseCode"_s));
    m_values[2]->setText(o.text(u"EmpCode"_s));
    attempt(u"系统出现错误，原因：\r"_s, [&] { m_values[3]->setText(LookupPriceName(o.text(u"PriceID"_s)).toString()); });
    m_values[4]->setText(OrderCorrection::totalText(m_group.quantity));
    m_values[5]->setText(OrderCorrection::totalText(m_group.amount));
    // The boxes start with the old totals, so a value the user does not touch is confirmed
    // unchanged.
    m_quantity->setText(m_values[4]->text());
    m_amount->setText(m_values[5]->text());
    if (m_amount->text().isEmpty()) {
        // the group has no amounts: the correction changes the quantity only
        m_amount->setEnabled(false);
        QPalette grey = m_amount->palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Button));
        m_amount->setPalette(grey);
    }
}

void frmQuery_Center_Orders_Edit::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    m_quantity->setFocus();
}

void frmQuery_Center_Orders_Edit::confirm()
{
    const OrderCorrection::Input in{m_quantity->text(), m_amount->text(), m_amount->isEnabled()};
    if (const Check refusal = OrderCorrection::checkInput(in, m_group)) {
        refuse(*refusal);
        return;
    }
    if (!ask(u"是否要确认所做的修改？"_s))
        return;
    Check refusal;
    // There are two ways to fail: attempt returns false when the call broke down, while a filled
    // refusal means that store declined the change. Both keep the window open with the typed
    // values.
    if (!attempt(u"系统出现错误，原因：\r"_s, [&] { refusal = OrderCorrection::store(m_id, in, m_group); }))
        return;
    if (refusal) {
        refuse(*refusal);
        return;
    }
    info(u"操作成功！"_s);
    replyFormParam(u"OK"_s);
    close();
}
