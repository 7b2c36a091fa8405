/*
 * Runs the login handshake over one TCP socket, driven by timers and signals instead of blocking
 * waits. start() opens the connection, onCheckTick() polls until the socket is up and then sends
 * the request, and onReadyRead() decodes the reply and reports it through answered(). A running
 * m_check marks a handshake under way, so it also decides whether incoming data is taken or
 * dropped. The keepalive begins only when startKeepalive() is called.
 */
#include "ConnectionClient.h"

#include "LoginSupport.h"
#include "core/data/Workstation.h"

#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QSettings clientSettings()
{
    return QSettings(u"Quarnel"_s, u"Quarnel"_s);
}
const QString kClients = u"clients"_s;
}

ConnectionClient::ConnectionClient(const QString &alphabet, QObject *parent)
    : QObject(parent), m_alphabet(alphabet), m_key(Handshake::newKey())
{
    // the names the tests look the parts up by
    m_socket = new QTcpSocket(this);
    m_socket->setObjectName(u"Winsock1"_s);
    m_socket->setReadBufferSize(MaxReadBuffer);
    m_check = new QTimer(this);
    m_check->setObjectName(u"TimerCheck"_s);
    m_check->setInterval(50);
    m_keepalive = new QTimer(this);
    m_keepalive->setObjectName(u"TimerCom"_s);
    m_keepalive->setInterval(30000);
    connect(m_check, &QTimer::timeout, this, &ConnectionClient::onCheckTick);
    connect(m_keepalive, &QTimer::timeout, this, &ConnectionClient::onKeepaliveTick);
    connect(m_socket, &QTcpSocket::readyRead, this, &ConnectionClient::onReadyRead);
}

// The port comes as a double, so a number outside the 16-bit range can be refused before start()
// takes it as a quint16.
QString ConnectionClient::addressProblem(const QString &host, double port)
{
    if (host.isEmpty())
        return u"The host name is empty."_s;
    if (port < 1 || port > 65535)
        return u"Invalid port number: %1"_s.arg(port);
    return QString();
}

void ConnectionClient::start(const QString &host, quint16 port)
{
    // connectToHost() needs an unconnected socket, so an earlier connection is dropped first.
    closeSocket();
    m_socket->connectToHost(host, port);
    m_ticks = 0;
    m_requestSent = false;
    m_keepalive->stop();
    m_check->start();
}

bool ConnectionClient::send(const QString &text, bool report)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(text);
    if (m_socket->write(bytes) == bytes.size()) {
        m_socket->flush();
        return true;
    }
    if (report)
        Q_EMIT sendFailed(m_socket->errorString());
    return false;
}

void ConnectionClient::startKeepalive()
{
    m_keepalive->start();
}

void ConnectionClient::closeSocket()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

void ConnectionClient::abort()
{
    m_socket->abort();
    m_check->stop();
    m_keepalive->stop();
}

void ConnectionClient::onCheckTick()
{
    ++m_ticks;
    // The shown number rises every 8 ticks, that is 8 * 50 = 400 ms. It passes 10 at tick 88, so
    // each phase gives up after about 4.4 seconds.
    const int n = m_ticks / 8;
    if (m_requestSent) {
        Q_EMIT statusChanged(u"正在请求进入系统......(%1)"_s.arg(n));
        if (n > 10) {
            m_check->stop();
            Q_EMIT statusChanged(u"未能与服务器连接上，请重新检查后再连接"_s);
        }
        return;
    }
    Q_EMIT statusChanged(u"正在连接到服务器......(%1)"_s.arg(n));
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (n > 10) {
            Q_EMIT statusChanged(u"未能连接到服务器,请检查服务器设置与网络连接。"_s);
            m_check->stop();
        }
        return;
    }
    const Handshake::Codec codec(m_alphabet, m_key);
    const QString request = Handshake::buildRequest(codec, Handshake::requestText(GetPCName(), AppVersionText()));
    // If the send fails, m_requestSent stays false and the next tick tries again. On success the
    // ticks restart, giving the reply its own full wait.
    if (send(request, true)) {
        m_requestSent = true;
        m_ticks = 0;
    }
}

// Failures are not reported from here; the timer stops itself at the first tick that finds the
// socket no longer connected.
void ConnectionClient::onKeepaliveTick()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        send(Handshake::Keepalive, false);
    else
        m_keepalive->stop();
}

void ConnectionClient::onReadyRead()
{
    // replies are taken only while a handshake is under way; anything else the server sends is
    // read and dropped, so that it cannot pile up in memory while the socket stays open
    if (!m_check->isActive()) {
        m_socket->skip(m_socket->bytesAvailable());
        return;
    }
    // Ends the timeout count and, with it, the taking of further replies until start() is called
    // again.
    m_check->stop();
    Answer a;
    QStringDecoder dec("GBK");
    const QString data = dec.decode(m_socket->readAll());
    const QString text = data.isEmpty() ? QString() : Handshake::Codec(m_alphabet, m_key).decode(data);
    const QStringList f = text.startsWith(Handshake::Tag) ? text.split(Handshake::FieldSep) : QStringList();
    // Field 0 is the tag, 1 the status and 2 the message. Three fields are enough for a refusal,
    // but status 1 or 2 needs all eight: status 3 with three fields is Refused, while status 1
    // with five stays Unreadable.
    if (f.size() >= 3) {
        a.reply.status = f.at(1);
        a.reply.message = f.at(2);
        if (a.reply.status != u"1"_s && a.reply.status != u"2"_s) {
            a.kind = Answer::Refused;
        } else if (f.size() >= 8) {
            a.kind = a.reply.status == u"2"_s ? Answer::Stop : Answer::Go;
            a.reply = Handshake::Reply{f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7)};
        }
    }
    Q_EMIT answered(a);
}

QVariant ConnectionClient::setting(const QString &key, const QVariant &fallback)
{
    QSettings s = clientSettings();
    s.beginGroup(kClients);
    return s.value(key, fallback);
}

void ConnectionClient::saveSetting(const QString &key, const QVariant &value)
{
    QSettings s = clientSettings();
    s.beginGroup(kClients);
    s.setValue(key, value);
}
