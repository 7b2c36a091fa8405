#include "core/ui/CardNumberBox.h"

#include "core/data/CardReadRequest.h"
#include "core/data/DbError.h"
#include "core/ui/Messages.h"

using namespace Qt::StringLiterals;

CardNumberBox::CardNumberBox(const QString &requestType, const CardHolder::Register &holders, const QString &title,
                             QWidget *parent)
    : QLineEdit(parent), m_request(new CardReadRequest(requestType, CardReadRequest::Rearm, this)),
      m_holders(holders), m_title(title)
{
    m_request->setServerClock(false);
    m_request->onAnswer([this](const QString &card) { takeRead(card); });
    m_request->onFailure([this](const QString &text) { failed(u"读卡请求出错"_s, text); });
}

void CardNumberBox::failed(const QString &fixed, const QString &text)
{
    if (m_failureShown)
        return;
    m_failureShown = true;
    Messages::error(window(), fixed, text, m_title);
}

void CardNumberBox::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    try {
        m_request->post();
        m_failureShown = false;
    } catch (const DbError &err) {
        failed(u"发出读卡请求出错"_s, err.text());
    }
}

void CardNumberBox::focusOutEvent(QFocusEvent *e)
{
    m_request->stop();
    QLineEdit::focusOutEvent(e);
}

void CardNumberBox::takeRead(const QString &card)
{
    CardHolder::Holder h;
    try {
        h = CardHolder::first(m_holders, card);
    } catch (const DbError &err) {
        Messages::error(window(), u"检查卡号出错"_s, err.text(), m_title);
        return;
    }
    if (h.found()) {
        if (h.inService) {
            Messages::info(window(), CardHolder::heldText(m_holders, h.code), m_title);
            return;
        }
        if (!Messages::question(window(), CardHolder::leftText(h.code), m_title))
            return;
        try {
            CardHolder::release(m_holders, h.id);
        } catch (const DbError &err) {
            Messages::error(window(), u"清除卡号出错"_s, err.text(), m_title);
            return;
        }
    }
    setText(card);
}

bool CardNumberBox::askClear()
{
    const QString &w = m_holders.word;
    if (!Messages::question(window(), u"是否清除当前"_s + w + u"的卡号？"_s, m_title, true))
        return false;
    if (!Messages::question(window(), u"请再次确认，是否要立即清除当前"_s + w + u"的卡号？"_s, m_title, true))
        return false;
    clear();
    return true;
}

QString CardNumberBox::saveRefusal(int exceptId)
{
    if (text().isEmpty())
        return {};
    try {
        const QString code = CardHolder::inServiceHolder(m_holders, text(), exceptId);
        return code.isEmpty() ? QString() : CardHolder::heldText(m_holders, code);
    } catch (const DbError &err) {
        return err.text();
    }
}
