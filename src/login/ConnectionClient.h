#pragma once
#include "Handshake.h"

#include <QObject>
#include <QVariant>

class QTcpSocket;
class QTimer;

// The station's side of the connection server: connects, sends the request once the socket is up,
// waits for the reply (about ten seconds each), then keeps the connection alive every 30 seconds
// while the program runs. No widgets: the window shows what it reports.
class ConnectionClient : public QObject {
    Q_OBJECT
public:
    // a reply is a few hundred bytes: the socket never holds more than this
    static constexpr qint64 MaxReadBuffer = 64 * 1024;

    // what a reply during the handshake says
    struct Answer {
        enum Kind {
            Unreadable,   // not a reply of this server, or too few fields
            Refused,      // status neither 1 nor 2: reply.message goes to the status bar
            Stop,         // status 2: the message is shown, nothing is opened
            Go            // status 1: open the database the reply names
        } kind = Unreadable;
        Handshake::Reply reply;
    };

    explicit ConnectionClient(const QString &alphabet, QObject *parent = nullptr);

    const Handshake::Key &key() const { return m_key; }
    // why host and port cannot be used ("" when they can), in the socket library's words
    static QString addressProblem(const QString &host, double port);

    // drops any connection, connects and starts the handshake
    void start(const QString &host, quint16 port);
    // GBK bytes on the socket; false when not connected or not all written (reported through
    // sendFailed when `report`)
    bool send(const QString &text, bool report);
    void startKeepalive();
    // the socket closed (the timers run on and find it closed)
    void closeSocket();
    // the socket closed and the timers stopped
    void abort();

    // the saved server of this station (per-user settings, group "clients")
    static QVariant setting(const QString &key, const QVariant &fallback);
    static void saveSetting(const QString &key, const QVariant &value);

Q_SIGNALS:
    void statusChanged(const QString &text);
    void sendFailed(const QString &reason);
    void answered(const ConnectionClient::Answer &answer);

private:
    void onCheckTick();
    void onKeepaliveTick();
    void onReadyRead();
    QString m_alphabet;
    Handshake::Key m_key{};
    QTcpSocket *m_socket;
    QTimer *m_check;
    QTimer *m_keepalive;
    bool m_requestSent = false;
    quint16 m_ticks = 0;
};
