#include "ConnServer.h"

#include "core/data/PrivateProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// a request is a few hundred characters; anything far longer is not one
constexpr qsizetype MaxPending = 64 * 1024;
}

bool ConnServerConfig::load(const QString &file, ConnServerConfig *out, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("config file not found: ") + file;
        return false;
    }
    auto get = [&](const char *section, const char *key, const QString &def) {
        return PrivateProfile::getString(QString::fromLatin1(section), QString::fromLatin1(key), def, file);
    };
    out->address = get("server", "address", out->address);
    bool ok = false;
    const int port = get("server", "port", QString::number(out->port)).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        if (error)
            *error = QStringLiteral("bad port in ") + file;
        return false;
    }
    out->port = port;
    Handshake::Reply &r = out->reply;
    r.status = get("reply", "status", QStringLiteral("1"));
    r.message = get("reply", "message", QString());
    r.info = get("reply", "info", QString());
    r.dataSource = get("reply", "datasource", QString());
    r.database = get("reply", "database", QString());
    r.user = get("reply", "user", QString());
    r.password = get("reply", "password", QString());
    // a relative SQLite path is taken from the config file's folder
    if (r.dataSource.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
        || r.dataSource.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive)) {
        const QFileInfo db(QFileInfo(file).dir(), r.dataSource);
        r.dataSource = db.absoluteFilePath();
    }
    return true;
}

ConnServer::ConnServer(const ConnServerConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ConnServer::onNewConnection);
}

ConnServer::~ConnServer() = default;

bool ConnServer::listen(QString *error)
{
    QHostAddress addr;
    if (!addr.setAddress(m_config.address))
        addr = QHostAddress::LocalHost;
    if (m_server->listen(addr, quint16(m_config.port)))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 ConnServer::port() const
{
    return m_server->serverPort();
}

void ConnServer::closeClients()
{
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *s : sockets)
        s->disconnectFromHost();
}

void ConnServer::onNewConnection()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        m_buffers.insert(s, QString());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

void ConnServer::onReadyRead(QTcpSocket *s)
{
    QString &buf = m_buffers[s];
    QStringDecoder dec("GBK");
    buf += dec.decode(s->readAll());
    // keepalives are plain words that no scrambled text can hold (it has no lower-case letters)
    const int before = int(buf.size());
    buf.remove(Handshake::Keepalive);
    for (int n = (before - int(buf.size())) / int(Handshake::Keepalive.size()); n > 0; --n) {
        ++m_keepalives;
        Q_EMIT keepaliveReceived();
    }
    // what stands before a tag is not a request
    const qsizetype tag = buf.indexOf(Handshake::Tag);
    if (tag > 0)
        buf.remove(0, tag);
    else if (tag < 0 && !Handshake::Tag.startsWith(buf))
        buf.clear();
    if (buf.size() > MaxPending)
        buf.clear();
    Handshake::Request req;
    if (!Handshake::parseRequest(m_config.alphabet, buf, &req))
        return;   // not whole yet
    m_raw << buf;
    buf.clear();
    m_requests << req;
    const Handshake::Codec codec(m_config.alphabet, req.key);
    const QString answer = m_override ? m_override(req, codec) : Handshake::buildReply(codec, m_config.reply);
    if (!answer.isEmpty()) {
        QStringEncoder enc("GBK");
        s->write(enc.encode(answer));
        s->flush();
    }
    Q_EMIT requestAnswered();
}
