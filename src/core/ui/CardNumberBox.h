#pragma once
#include "core/data/CardHolder.h"

#include <QLineEdit>

class CardReadRequest;

// The card-number box of the person editors: typed, or read at the card reader while it has the
// focus (a re-arming request with the workstation's clock; losing the focus stops it). Each card
// read goes through the register's holder check, titled `title`:
//   nobody holds it              -> the box takes it
//   a person in service holds it -> "该卡已发给 <code> 号<word>", the box unchanged
//   a person who left holds it   -> "工号:<code>已离职，是否将卡号发给该工号？"; Yes takes the card from
//                                   that row at once and the box takes it
class CardNumberBox : public QLineEdit {
    Q_OBJECT
public:
    CardNumberBox(const QString &requestType, const CardHolder::Register &holders, const QString &title,
                  QWidget *parent = nullptr);
    CardReadRequest *request() const { return m_request; }
    const CardHolder::Register &holders() const { return m_holders; }

    // the holder check of a card read at the reader
    void takeRead(const QString &card);
    // "清": two questions with No as default; true (and the box empty) after two Yes
    bool askClear();
    // the refusal of saving a typed card held by another person in service; empty when it may be saved
    // (a database failure is shown and refuses too)
    QString saveRefusal(int exceptId);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void failed(const QString &fixed, const QString &text);
    CardReadRequest *m_request;
    CardHolder::Register m_holders;
    QString m_title;
    bool m_failureShown = false;   // a failing mailbox is told once, not at every focus
};
