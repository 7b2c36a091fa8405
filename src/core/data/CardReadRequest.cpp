/*
 * Carries a card-read request through one row of Request_Affirm. post() replaces the workstation's
 * rows, keeps the new row's id and starts the timer; each tick then reads the row by that id. An
 * answer goes to the handler first and to the signal second, and only then does a re-arm request
 * clear it from the row.
 */
#include "core/data/CardReadRequest.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ClockText.h"
#include "core/data/Workstation.h"
#include "core/data/Globals.h"

#include <QPointer>

using namespace Qt::StringLiterals;

CardReadRequest::CardReadRequest(const QString &requestType, Mode mode, QObject *parent)
    : QObject(parent), m_type(requestType), m_mode(mode)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CardReadRequest::tick);
}

QString CardReadRequest::timeText() const
{
    return ClockText(m_serverClock);
}

void CardReadRequest::post()
{
    // Polling stops before the mailbox is touched, so a post that throws leaves no timer running.
    m_timer.stop();
    Database &db = DBConn();
    const QString name = GetPCName();
    const QString time = timeText();
    Transaction tx;   // the old request goes and the new one comes together
    db.exec(u"Delete From Request_Affirm Where Computer_Name=?"_s, {name});
    Recordset rs = db.queryEditable(u"Select * From Request_Affirm Where ID=0"_s,
                                    u"Request_Affirm"_s, u"ID"_s);
    rs.addNew();
    rs.setValue(u"RequestType"_s, m_type);
    rs.setValue(u"SendTime"_s, time);
    rs.setValue(u"Computer_Name"_s, name);
    rs.update();
    tx.commit();
    m_id = rs.value(u"ID"_s).toInt();
    g().SqlText = u"Select * From Request_Affirm Where ID=%1"_s.arg(m_id);
    m_failureTold = false;
    m_timer.start();
}

void CardReadRequest::stop() { m_timer.stop(); }

void CardReadRequest::tick()
{
    if (!m_id || m_handling)
        return;
    Recordset rs;
    try {
        rs = DBConn().query(u"Select * From Request_Affirm Where ID=?"_s, {m_id});
    } catch (const DbError &) {
        return;   // the next tick tries again
    }
    if (rs.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QVariant when = rs.value(u"ReturnTime"_s);
    const QString code = rs.value(u"ReturnValue"_s).toString();
    if (when.isNull() || code.isEmpty())
        return;
    // Stopped before the handler runs, so a handler that calls post() again keeps the timer it has
    // just started.
    if (m_mode == OneShot)
        m_timer.stop();
    QPointer<CardReadRequest> alive(this);   // the handler may close the window
    m_handling = true;
    if (m_handler)
        m_handler(code);
    // The object is gone here if the handler destroyed it, so no member may be touched, not even
    // m_handling.
    if (!alive)
        return;
    m_handling = false;
    Q_EMIT answered(code);
    // A slot of answered may destroy the object as well, so the guard is asked again before any
    // member is read.
    if (alive && m_mode == Rearm) {
        try {
            // only the answer that was read: one written since stays for the next tick
            DBConn().exec(u"Update Request_Affirm Set SendTime=?,ReturnTime=NULL,ReturnValue=NULL"
                          " Where id=? and ReturnTime=? and ReturnValue=?"_s,
                          {timeText(), m_id, when, rs.value(u"ReturnValue"_s)});
        } catch (const DbError &e) {
            // an answer that cannot be cleared would be handled again at every tick: reading stops
            m_timer.stop();
            if (m_failure && !m_failureTold) {
                m_failureTold = true;
                m_failure(e.text());
            }
        }
    }
}
