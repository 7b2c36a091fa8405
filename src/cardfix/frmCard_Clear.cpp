/*
 * Looks up a card by number, shows what it holds and, after confirmation, has it initialised. The
 * number is typed or comes from the card reader, whose answer is translated into a card number
 * first; both ways end in query(). A change of the number empties the panel and disables the
 * confirm button, and only a successful lookup of a card without arrears enables it again. The
 * checks and the archive number are fetched before the one call that changes data.
 */
#include "frmCard_Clear.h"

#include "CardInitialisation.h"

#include "cards/CardListQuery.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QString ClearTitle = u"贵宾卡初始化"_s;
}

frmCard_Clear::frmCard_Clear(QWidget *parent) : FormWindow(ClearTitle + u" --- 操作员："_s + loginUser(), parent)
{
    setObjectName(u"frmCard_Clear"_s);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *label = new QLabel(u"卡号"_s, this);
    row->addWidget(label);
    m_card = new QLineEdit(this);
    m_card->setAccessibleName(u"卡号"_s);
    label->setBuddy(m_card);
    selectAllOnFocus(m_card);
    // The filter lets Return start the query and drops unwanted characters before the box sees
    // them.
    m_card->installEventFilter(this);
    row->addWidget(m_card);
    auto *queryButton = new QPushButton(u"查 询"_s, this);
    queryButton->setAccessibleName(u"查 询"_s);
    // In a dialog an auto-default button can be pressed by Return, which is already handled in
    // eventFilter().
    queryButton->setAutoDefault(false);
    row->addWidget(queryButton);
    row->addStretch(1);
    body()->addLayout(row);
    connect(queryButton, &QPushButton::clicked, this, [this] { query(); });
    // Also fires when the code sets or clears the text, so the panel does not go on showing the
    // values of a previous number.
    connect(m_card, &QLineEdit::textChanged, this, [this] { clearPanel(); });

    auto *frame = new QGroupBox(u"贵宾卡信息"_s, this);
    auto *grid = new QGridLayout(frame);
    // The order here fixes the rows of the panel. query() fills them by position, so its array
    // must follow the same order and length.
    m_captions = {u"类型："_s, u"余额："_s, u"赠送："_s, u"积分："_s, u"有效期："_s, u"状态："_s,
                  u"客户名："_s, u"联系电话："_s, u"备注："_s};
    for (int k = 0; k < m_captions.size(); ++k) {
        grid->addWidget(new QLabel(m_captions.at(k), frame), k, 0);
        auto *value = new QLabel(frame);
        // Drops the closing colon, so "类型：" is announced as "类型".
        value->setAccessibleName(m_captions.at(k).chopped(1));
        grid->addWidget(value, k, 1);
        m_values << value;
    }
    m_items = new QPushButton(u"查看赠送项目明细"_s, frame);
    m_items->setAccessibleName(m_items->text());
    m_items->setAutoDefault(false);
    grid->addWidget(m_items, int(m_captions.size()), 1);
    body()->addWidget(frame);
    connect(m_items, &QPushButton::clicked, this, [this] {
        if (m_card->text().trimmed().isEmpty())
            return;
        g().FormParam = m_card->text().trimmed();
        Windows::open(u"frmCard_Item"_s, Windows::Modal, this);
    });
    m_confirm = addButton(u"初始化确认"_s, [this] { initialiseCard(); });
    m_confirm->setEnabled(false);

    // Both callbacks are attached before post(), so that an early answer or failure finds its
    // handler.
    m_request = new CardReadRequest(u"查询"_s, CardReadRequest::Rearm, this);
    m_request->onAnswer([this](const QString &code) { readerAnswer(code); });
    m_request->onFailure([this](const QString &text) { errorBox(u"读卡请求出错"_s, text); });
    try {
        m_request->post();
    } catch (const DbError &e) {
        errorBox(u"读卡请求出错"_s, e.text());
    }
}

// The caption must be given as it stands in the list, colon included; an unknown one gives an
// empty text.
QString frmCard_Clear::panelValue(const QString &caption) const
{
    const auto k = m_captions.indexOf(caption);
    return k >= 0 ? m_values.at(k)->text() : QString();
}

bool frmCard_Clear::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_card && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            query();
            return true;
        }
        // letters from "A" to "z", digits and Backspace; other typed characters are dropped
        const QString t = k->text();
        // Keys that produce no text, such as the arrows, pass through. A single character is
        // checked by its code: "5" is 53 and is taken, "-" is 45 and is dropped. Longer texts are
        // dropped whole.
        if (t.size() == 1) {
            const ushort c = t.at(0).unicode();
            const bool taken = (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') || c == 8;
            if (!taken)
                return true;
        } else if (!t.isEmpty()) {
            return true;
        }
    }
    return FormWindow::eventFilter(o, e);
}

void frmCard_Clear::clearPanel()
{
    for (QLabel *v : m_values)
        v->clear();
    m_confirm->setEnabled(false);
}

void frmCard_Clear::query()
{
    const QString cardNo = m_card->text();
    std::optional<CardInitialisation::Panel> p;
    // When the lookup itself fails, the method leaves before clearPanel(), so the panel stays as
    // it was.
    if (!attempt(u"查询贵宾卡出错"_s, [&] { p = CardInitialisation::panel(cardNo); }))
        return;
    clearPanel();
    if (!p) {
        info(u"此卡不存在"_s);
        return;
    }
    const QString values[] = {p->typeName, p->balance, p->gift, p->points, p->validity,
                              p->status, p->client, p->tele, p->remark};
    for (int k = 0; k < m_values.size(); ++k)
        m_values.at(k)->setText(values[k]);
    // The test is for null, not for an amount. With arrears present the button stays disabled, as
    // clearPanel() left it, and the operator is told the sum.
    if (p->arrears.isNull())
        m_confirm->setEnabled(true);
    else
        info(u"请注意该卡还有欠款"_s + CardListQuery::plainNumber(p->arrears) + u" 元未缴清!"_s);
}

void frmCard_Clear::initialiseCard()
{
    const QString cardNo = m_card->text();
    if (cardNo.isEmpty())
        return;
    // Reads the state from the label that query() filled, so the caption and the wording must
    // match what is displayed.
    if (panelValue(u"状态："_s) == u"未发行"_s) {
        info(u"该卡未发行，初始化无效！"_s);
        return;
    }
    if (!ask(u"是否确认对该卡初始化？"_s))
        return;
    Check refused;
    QString archive;
    // The archive number is fetched only if the check raises no refusal, and nothing has been
    // written when either read fails.
    if (!attempt(u"读取贵宾卡出错"_s, [&] {
            refused = CardInitialisation::check(cardNo);
            if (!refused)
                archive = CardInitialisation::archiveNumber(cardNo);
        }))
        return;
    if (refused) {
        refuse(*refused);
        return;
    }
    try {
        CardInitialisation::initialise(cardNo, archive, loginUser(), GetServerTime());
    } catch (const DbError &e) {
        Messages::critical(this, u"未能完成操作，原因："_s + e.text(), windowTitle());
        return;
    }
    info(u"初始化成功！"_s);
    // Clearing the box triggers clearPanel(), which also disables the confirm button, so a second
    // click cannot repeat the action.
    m_card->clear();
}

// The reader supplies the identification code, not the card number, so the number is looked up in
// Cards first. No match yields an empty text and is reported as an unknown card.
void frmCard_Clear::readerAnswer(const QString &code)
{
    QString cardNo;
    if (!attempt(u"读取贵宾卡出错"_s, [&] {
            cardNo = DBConn().scalar(u"Select CardNo From Cards Where IDCardNo=?"_s, {code}).toString();
        }))
        return;
    if (cardNo.isEmpty()) {
        m_card->clear();
        info(u"此卡不存在"_s);
        return;
    }
    // The text is set before query() because the change signal empties the panel; the other way
    // round the fresh values would be wiped.
    m_card->setText(cardNo);
    query();
}
