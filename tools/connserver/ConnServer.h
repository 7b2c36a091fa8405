#pragma once
#include "login/Handshake.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;

// What the server listens on and answers, read from its config file:
//   [server]  address=127.0.0.1  port=6000
//   [reply]   status=1  message=  info=  datasource=<SQLite file or SQL Server host>
//             database=  user=  password=
struct ConnServerConfig {
    QString address = QStringLiteral("127.0.0.1");
    int port = 6000;
    Handshake::Reply reply{QStringLiteral("1"), {}, {}, {}, {}, {}, {}};
    QString alphabet = Handshake::defaultAlphabet();

    static bool load(const QString &file, ConnServerConfig *out, QString *error);
};

// Answers each handshake request with the configured reply, scrambled under the request's key;
// keepalives are taken and ignored.
class ConnServer : public QObject {
    Q_OBJECT
public:
    explicit ConnServer(const ConnServerConfig &config, QObject *parent = nullptr);
    ~ConnServer() override;

    bool listen(QString *error = nullptr);   // port 0 picks a free port
    quint16 port() const;
    void closeClients();                    // drops every open connection

    void setReply(const Handshake::Reply &reply) { m_config.reply = reply; }
    // Tests: the exact text sent for a request (replaces the configured reply); an empty answer
    // sends nothing.
    void setReplyOverride(std::function<QString(const Handshake::Request &, const Handshake::Codec &)> f)
    {
        m_override = std::move(f);
    }

    QList<Handshake::Request> requests() const { return m_requests; }
    QStringList rawRequests() const { return m_raw; }
    int keepalives() const { return m_keepalives; }
    int openConnections() const { return int(m_buffers.size()); }

Q_SIGNALS:
    void requestAnswered();
    void keepaliveReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *s);

    ConnServerConfig m_config;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QString> m_buffers;
    std::function<QString(const Handshake::Request &, const Handshake::Codec &)> m_override;
    QList<Handshake::Request> m_requests;
    QStringList m_raw;
    int m_keepalives = 0;
};
