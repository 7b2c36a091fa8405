// connserver: answers the back-office program's connection-server handshake from a config file.
//   connserver CONFIG [--sysini FILE] [--address ADDR] [--port N]
// The handshake alphabet is read from sys.ini (section "Login", key "HandshakeAlphabet"), by
// default the one beside this program. Port 0 picks a free port; the port is printed. A config, or a
// sys.ini, that is there but cannot be read, or a config that does not name the address, the port and
// the data source, stops it with the reason and status 1: it never serves defaults it was not given.
// --address and --port replace what the config names.
#include "ConnServer.h"

#include "core/data/PrivateProfile.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sysIni = PrivateProfile::sysIniPath();
    QString address, port, config;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--sysini"_s && i + 1 < args.size())
            sysIni = args.at(++i);
        else if (a == u"--address"_s && i + 1 < args.size())
            address = args.at(++i);
        else if (a == u"--port"_s && i + 1 < args.size())
            port = args.at(++i);
        else if (config.isEmpty() && !a.startsWith(u"--"_s))
            config = a;
        else {
            std::fprintf(stderr, "usage: connserver CONFIG [--sysini FILE] [--address ADDR] [--port N]\n");
            return 2;
        }
    }
    if (config.isEmpty()) {
        std::fprintf(stderr, "usage: connserver CONFIG [--sysini FILE] [--address ADDR] [--port N]\n");
        return 2;
    }
    ConnServerConfig cfg;
    QString error;
    if (!ConnServerConfig::load(config, &cfg, &error)) {
        std::fprintf(stderr, "connserver: %s\n", qPrintable(error));
        return 1;
    }
    if (!address.isEmpty())
        cfg.address = address;
    if (!port.isEmpty() && !ConnServerConfig::parsePort(port, &cfg.port)) {
        std::fprintf(stderr, "connserver: bad port: %s (0 to 65535)\n", qPrintable(port));
        return 1;
    }
    // a sys.ini that is there but cannot be read names no alphabet: the default may not be the stations'
    if (const PrivateProfile::Snapshot settings(sysIni); !settings.reason().isEmpty()) {
        std::fprintf(stderr, "connserver: cannot read settings file %s: %s\n", qPrintable(sysIni),
                     qPrintable(settings.reason()));
        return 1;
    }
    cfg.alphabet = Handshake::alphabetSetting(sysIni);

    if (!cfg.check(&error)) {
        std::fprintf(stderr, "connserver: %s\n", qPrintable(error));
        return 1;
    }
    ConnServer server(cfg);
    if (!server.listen(&error)) {
        std::fprintf(stderr, "connserver: cannot listen on %s:%d: %s\n", qPrintable(cfg.address), cfg.port,
                     qPrintable(error));
        return 1;
    }
    std::printf("connserver listening on %s:%u\n", qPrintable(cfg.address), unsigned(server.port()));
    std::fflush(stdout);
    QObject::connect(&server, &ConnServer::requestAnswered, [&server] {
        if (server.requests().isEmpty()) {
            std::printf("answered\n");
            std::fflush(stdout);
            return;
        }
        const Handshake::Request r = server.requests().constLast();
        std::printf("answered %s (%s %s %s)\n", qPrintable(r.computerName), qPrintable(r.module),
                    qPrintable(r.title), qPrintable(r.version));
        std::fflush(stdout);
    });
    return app.exec();
}
