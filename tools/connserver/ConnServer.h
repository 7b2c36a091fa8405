#pragma once
#include "login/Handshake.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>
#include "core/data/Literals.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

// What the server listens on and answers, read from its config file:
//   [server]  address=127.0.0.1  port=6000
//             max_connections=64  idle_timeout=30 (seconds)  history=100 (requests kept for a look)
//   [reply]   status=1  message=  info=  datasource=<SQLite file or SQL Server host>
//             database=  user=  password=
// The address, the port and the data source must be named; the rest have the defaults shown.
struct ConnServerConfig {
    QString address = u"127.0.0.1"_s;
    int port = 6000;
    Handshake::Reply reply{u"1"_s, {}, {}, {}, {}, {}, {}};
    QString alphabet = Handshake::defaultAlphabet();
    int maxConnections = 64;      // at the cap a new connection takes the place of the longest idle one
    int idleTimeoutMs = 30000;    // a connection that sends nothing for this long is closed
    int history = 100;            // the last requests kept for requests() / rawRequests()

    static bool load(const QString &file, ConnServerConfig *out, QString *error);
    // false with *error set when the server cannot answer with this config (the reply must be
    // written in GBK, the limits must be positive, the address an IP address and the port 0 to 65535)
    bool check(QString *error) const;
    // a port number 0 to 65535 (0: a free one)
    static bool parsePort(const QString &text, int *port);
};

// Answers each handshake request with the configured reply, scrambled under the request's key;
// keepalives are taken and ignored.
class ConnServer : public QObject {
    Q_OBJECT
public:
    explicit ConnServer(const ConnServerConfig &config, QObject *parent = nullptr);
    ~ConnServer() override;

    bool listen(QString *error = nullptr);   // port 0 picks a free port; refuses a config that fails check()
    quint16 port() const;
    void closeClients();                    // drops every open connection

    void setReply(const Handshake::Reply &reply) { m_config.reply = reply; }
    // Tests: the exact text sent for a request (replaces the configured reply); an empty answer
    // sends nothing.
    void setReplyOverride(std::function<QString(const Handshake::Request &, const Handshake::Codec &)> f)
    {
        m_override = std::move(f);
    }

    // the last requests answered (at most the config's history), oldest first
    QList<Handshake::Request> requests() const { return m_requests; }
    QStringList rawRequests() const { return m_raw; }
    qint64 answered() const { return m_answered; }
    int keepalives() const { return m_keepalives; }
    int connections() const { return int(m_clients.size()); }

Q_SIGNALS:
    void requestAnswered();
    void keepaliveReceived();

private:
    struct Client {
        QString buffer;
        qint64 lastActive = 0;   // m_clock milliseconds
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *s);
    void drop(QTcpSocket *s);
    void closeIdle();

    ConnServerConfig m_config;
    QTcpServer *m_server = nullptr;
    QTimer *m_idleTimer = nullptr;
    QElapsedTimer m_clock;
    QHash<QTcpSocket *, Client> m_clients;
    std::function<QString(const Handshake::Request &, const Handshake::Codec &)> m_override;
    QList<Handshake::Request> m_requests;
    QStringList m_raw;
    qint64 m_answered = 0;
    int m_keepalives = 0;
};
