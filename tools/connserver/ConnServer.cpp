#include "ConnServer.h"

#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// a request is a few hundred characters; anything far longer is not one
constexpr qsizetype MaxPending = 64 * 1024;

// whether a text survives the trip through code page 936 unchanged
bool fitsGbk(const QString &text)
{
    return TextUtil::unencodable(text).isEmpty();
}
}

bool ConnServerConfig::check(QString *error) const
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const struct { const char *name; const QString &value; } texts[] = {
        {"data source path", reply.dataSource}, {"database", reply.database}, {"user", reply.user},
        {"password", reply.password},           {"message", reply.message},   {"info", reply.info},
        {"status", reply.status},
    };
    for (const auto &t : texts)
        if (!fitsGbk(t.value))
            // the password itself is never shown
            return refuse(u"the %1 holds characters that GBK (code page 936) cannot carry%2; "
                                         "the handshake could not send it"_s
                              .arg(QLatin1String(t.name),
                                   &t.value == &reply.password ? QString() : u": "_s + t.value));
    if (maxConnections < 1 || idleTimeoutMs < 1 || history < 0)
        return refuse(u"max_connections and idle_timeout must be positive, history not negative"_s);
    // it listens on what it was given or not at all: a host name or a slip is no address to fall back from
    if (QHostAddress addr; !addr.setAddress(address))
        return refuse(u"bad address: %1 (an IP address, such as 127.0.0.1)"_s.arg(address));
    if (port < 0 || port > 65535)
        return refuse(u"bad port: %1 (0 to 65535)"_s.arg(port));
    return true;
}

bool ConnServerConfig::parsePort(const QString &text, int *port)
{
    bool ok = false;
    const int p = text.trimmed().toInt(&ok);
    if (!ok || p < 0 || p > 65535)
        return false;
    *port = p;
    return true;
}

bool ConnServerConfig::load(const QString &file, ConnServerConfig *out, QString *error)
{
    // read once, whole: a config that is there but gives no settings (a NUL byte, no permission, a pipe,
    // a folder, too large) is refused, never served as the defaults
    const PrivateProfile::Snapshot config(file);
    if (!config.exists() || !config.reason().isEmpty()) {
        if (error)
            *error = config.exists() ? u"cannot read config file %1: %2"_s.arg(file, config.reason())
                                     : u"config file not found: "_s + file;
        return false;
    }
    auto get = [&](const char *section, const char *key, const QString &def) {
        return config.getString(QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    // what it listens on and the database it names are never defaults: an empty config (a crash can
    // leave one) or one without its sections would answer every station with nothing to open
    QStringList unnamed;
    for (const auto &[section, key] : {std::pair{"server", "address"}, {"server", "port"}, {"reply", "datasource"}})
        if (get(section, key, QString()).isEmpty())
            unnamed << u"[%1] %2"_s.arg(QLatin1String(section), QLatin1String(key));
    if (!unnamed.isEmpty()) {
        if (error)
            *error = u"config file %1 does not name %2"_s.arg(file, unnamed.join(u", "_s));
        return false;
    }
    out->address = get("server", "address", QString());
    if (!parsePort(get("server", "port", QString()), &out->port)) {
        if (error)
            *error = u"bad port in "_s + file;
        return false;
    }
    auto number = [&](const char *key, double def, double scale, int *to) {
        bool good = false;
        const double v = get("server", key, QString::number(def)).toDouble(&good);
        if (!good || v * scale > 1e9) {
            if (error)
                *error = u"bad %1 in %2"_s.arg(QLatin1String(key), file);
            return false;
        }
        *to = int(v * scale);
        return true;
    };
    if (!number("max_connections", out->maxConnections, 1, &out->maxConnections)
        || !number("idle_timeout", out->idleTimeoutMs / 1000.0, 1000, &out->idleTimeoutMs)
        || !number("history", out->history, 1, &out->history))
        return false;
    Handshake::Reply &r = out->reply;
    r.status = get("reply", "status", u"1"_s);
    r.message = get("reply", "message", QString());
    r.info = get("reply", "info", QString());
    r.dataSource = get("reply", "datasource", QString());
    r.database = get("reply", "database", QString());
    r.user = get("reply", "user", QString());
    r.password = get("reply", "password", QString());
    // a relative SQLite path is taken from the config file's folder
    if (r.dataSource.endsWith(u".db"_s, Qt::CaseInsensitive)
        || r.dataSource.endsWith(u".sqlite"_s, Qt::CaseInsensitive)) {
        const QFileInfo db(QFileInfo(file).dir(), r.dataSource);
        r.dataSource = db.absoluteFilePath();
    }
    return out->check(error);
}

ConnServer::ConnServer(const ConnServerConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_server(new QTcpServer(this)), m_idleTimer(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ConnServer::onNewConnection);
    connect(m_idleTimer, &QTimer::timeout, this, &ConnServer::closeIdle);
    m_clock.start();
}

ConnServer::~ConnServer() = default;

bool ConnServer::listen(QString *error)
{
    if (!m_config.check(error))
        return false;
    if (m_server->listen(QHostAddress(m_config.address), quint16(m_config.port))) {
        m_idleTimer->start(qBound(20, m_config.idleTimeoutMs / 4, 1000));
        return true;
    }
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
    const auto sockets = m_clients.keys();
    for (QTcpSocket *s : sockets)
        s->disconnectFromHost();
}

void ConnServer::drop(QTcpSocket *s)
{
    if (m_clients.remove(s) == 0)
        return;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void ConnServer::closeIdle()
{
    const qint64 now = m_clock.elapsed();
    QList<QTcpSocket *> idle;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        if (now - it->lastActive >= m_config.idleTimeoutMs)
            idle << it.key();
    for (QTcpSocket *s : idle)
        drop(s);
}

void ConnServer::onNewConnection()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        // at the cap the connection idle longest makes room: idle peers cannot lock out real ones
        while (m_clients.size() >= m_config.maxConnections) {
            auto oldest = m_clients.cbegin();
            for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
                if (it->lastActive < oldest->lastActive)
                    oldest = it;
            drop(oldest.key());
        }
        m_clients.insert(s, Client{QString(), m_clock.elapsed()});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_clients.remove(s);
            s->deleteLater();
        });
    }
}

void ConnServer::onReadyRead(QTcpSocket *s)
{
    const auto found = m_clients.find(s);
    if (found == m_clients.end())
        return;
    found->lastActive = m_clock.elapsed();
    QString &buf = found->buffer;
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
    // only the last few are kept: a long-running server must not grow with every request
    m_raw << buf;
    buf.clear();
    m_requests << req;
    ++m_answered;
    while (m_requests.size() > m_config.history) {
        m_requests.removeFirst();
        m_raw.removeFirst();
    }
    const Handshake::Codec codec(m_config.alphabet, req.key);
    const QString answer = m_override ? m_override(req, codec) : Handshake::buildReply(codec, m_config.reply);
    if (!answer.isEmpty()) {
        QStringEncoder enc("GBK");
        s->write(enc.encode(answer));
        s->flush();
    }
    Q_EMIT requestAnswered();
}
