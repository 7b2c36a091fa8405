#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include "core/data/Literals.h"

// The card-read request over the mailbox table Request_Affirm. post() deletes this workstation's
// rows, adds a pending row of the request type and polls it every 500 ms; when the card-reader
// station has filled in ReturnTime and a non-empty ReturnValue, the answer goes to the window's
// handler. One-shot requests stop at the first answer; re-arm requests clear the answer and wait
// for the next card, whatever the handler decided; the re-arm clears only the answer that was read,
// so one written meanwhile is read at the next tick, and no tick handles an answer while the
// handler of the previous one still runs. A row that vanished ends the polling silently;
// rows are never deleted on closing (the next post of the workstation removes them).
//
//   m_card = new CardReadRequest(u"操作员发卡"_s, CardReadRequest::OneShot, this);
//   m_card->onAnswer([this](const QString &code) { cardBox->setText(code); ... });
//   m_card->post();   ...   m_card->stop();
class CardReadRequest : public QObject {
    Q_OBJECT
public:
    enum Mode { OneShot, Rearm };
    static constexpr int IntervalMs = 500;

    CardReadRequest(const QString &requestType, Mode mode, QObject *parent = nullptr);

    void onAnswer(std::function<void(const QString &code)> f) { m_handler = std::move(f); }
    // a re-arm the mailbox refused, with the database's text (the reading stops): told once per post
    void onFailure(std::function<void(const QString &text)> f) { m_failure = std::move(f); }
    // the clock of SendTime: the server's (default) or the workstation's
    void setServerClock(bool on) { m_serverClock = on; }

    // posts a new request and starts polling; throws DbError when the mailbox cannot be written
    void post();
    void stop();
    bool isPolling() const { return m_timer.isActive(); }
    int requestId() const { return m_id; }
    QString requestType() const { return m_type; }
    // one poll (the timer's tick)
    void tick();

Q_SIGNALS:
    void answered(const QString &code);

private:
    QString timeText() const;
    QString m_type;
    Mode m_mode;
    bool m_serverClock = true;
    int m_id = 0;
    QTimer m_timer;
    std::function<void(const QString &)> m_handler;
    std::function<void(const QString &)> m_failure;
    bool m_handling = false;        // an answer's handler runs (it may show a message)
    bool m_failureTold = false;
};
