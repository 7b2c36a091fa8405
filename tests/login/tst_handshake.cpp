#include "main/TestMain.h"
#include "ConnServer.h"
#include "core/data/PrivateProfile.h"
#include "login/Handshake.h"
#include "login/OwnPwd.h"
#include "support/NeverEnds.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Handshake;

// how long a wait on a socket may take (it ends as soon as its condition holds)
static const int kWait = NeverEnds::ms();

class TstHandshake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void chineseTakesFourCharacters();
    void decodeRefuses_data();
    void decodeRefuses();
    void keyBytesInRange();
    void alphabetSetting_data();
    void alphabetSetting();
    void requestOverTheSocket();
    void requestInPiecesAndKeepalives();
    void serverConfig();
    void serverRefusesNonGbkReply();
    void serverRefusesConfigItCannotRead_data();
    void serverRefusesConfigItCannotRead();
    void serverBoundsConnections();
    void serverSoakKeepsLittle();
    void serverSurvivesFlood();
    void privateProfileRead();
    void privateProfileWrite();
    void privateProfileKeepsGbk();
    void ownPwd_data();
    void ownPwd();
    void ownPwdShiftRange();
    void ownPwdShiftSettings();
};

// resident memory of this process in bytes
static qint64 residentBytes()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

static Codec sampleCodec()
{
    return Codec(defaultAlphabet(), Key{1, 36, 7, 12, 35, 2, 18, 29, 5, 33});
}

void TstHandshake::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "///ConnectServer///PC-01///HouTai///后台///8.1.114";
    QTest::newRow("one char") << "x";
    QTest::newRow("quotes and slashes") << "a'b\"c///d";
    QTest::newRow("longer than the key") << QString(300, u'z');
    QTest::newRow("chinese") << "连接数据库，请稍候";
}

void TstHandshake::roundTrip()
{
    QFETCH(QString, text);
    const Codec c = sampleCodec();
    const QString enc = c.encode(text);
    QVERIFY(!enc.isEmpty());
    QCOMPARE(enc.size() % 2, 0);
    for (QChar ch : enc)
        QVERIFY(defaultAlphabet().contains(ch));
    QCOMPARE(c.decode(enc), text);
    // another key gives another text
    QVERIFY(Codec(defaultAlphabet(), Key{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}).encode(text) != enc);
}

void TstHandshake::chineseTakesFourCharacters()
{
    const Codec c = sampleCodec();
    QCOMPARE(c.encode(u"后台"_s).size(), 8);
    QCOMPARE(c.encode(u"a后"_s).size(), 6);
}

void TstHandshake::decodeRefuses_data()
{
    QTest::addColumn<QString>("text");
    const QString a = defaultAlphabet();
    const QString good = sampleCodec().encode(u"abc"_s);
    QTest::newRow("empty") << QString();
    QTest::newRow("odd length") << good + a.at(0);
    QTest::newRow("outside the alphabet") << good.left(4) + u"a"_s + good.mid(5);
    QTest::newRow("pair above 255") << QString(a.at(35)) + a.at(35);
    QTest::newRow("pair 256") << QString(a.at(4)) + a.at(7);   // 36*7+4
}

void TstHandshake::decodeRefuses()
{
    QFETCH(QString, text);
    QCOMPARE(sampleCodec().decode(text), QString());
}

void TstHandshake::keyBytesInRange()
{
    for (int round = 0; round < 20; ++round) {
        const Key k = newKey();
        for (quint8 b : k)
            QVERIFY(b >= 1 && b <= 36);
        const QString text = Codec(defaultAlphabet(), k).keyText();
        QCOMPARE(text.size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(text.at(i), defaultAlphabet().at(k[size_t(i)] - 1));
    }
}

void TstHandshake::alphabetSetting_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    const QString other = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    QTest::newRow("none") << QString() << defaultAlphabet();
    QTest::newRow("valid") << other << other;
    QTest::newRow("repeated character") << QString(other).replace(u'Z', u'A') << defaultAlphabet();
    QTest::newRow("lower case") << other.toLower() << defaultAlphabet();
    QTest::newRow("too short") << other.left(35) << defaultAlphabet();
}

void TstHandshake::alphabetSetting()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    if (!written.isNull())
        QVERIFY(PrivateProfile::writeString(IniSection, IniAlphabetKey, written, ini));
    QCOMPARE(Handshake::alphabetSetting(ini), read);
    QVERIFY(isValidAlphabet(defaultAlphabet()));
}

// a client that speaks the program's side by hand
static QString answerFor(quint16 port, const QByteArray &send, const Codec &codec)
{
    QTcpSocket s;
    s.connectToHost(u"127.0.0.1"_s, port);
    if (!s.waitForConnected(kWait))
        return u"<no connection>"_s;
    s.write(send);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        got += s.readAll();
        const QString d = codec.decode(QString::fromLatin1(got));
        if (d.count(FieldSep) >= 7)
            return d;
        s.waitForReadyRead(20);
    }
    return u"<no answer>"_s;
}

void TstHandshake::requestOverTheSocket()
{
    ConnServerConfig cfg;
    cfg.port = 0;
    cfg.reply = Reply{u"1"_s, u"欢迎"_s, u"x"_s, u"/data/shop.db"_s,
                      u"cat"_s, u"sa"_s, u"p;w'd"_s};
    ConnServer server(cfg);
    QVERIFY(server.listen());
    const Codec codec(defaultAlphabet(), newKey());
    const QString request = buildRequest(codec, requestText(u"PC-01"_s, u"8.1.114"_s));
    // the request's form: tag in plain, even middle, ten key characters
    QVERIFY(request.startsWith(u"Brenta"_s));
    QCOMPARE((request.size() - 16) % 2, 0);
    QCOMPARE(request.right(10), codec.keyText());
    QCOMPARE(codec.decode(request.mid(6, request.size() - 16)),
             u"///ConnectServer///PC-01///HouTai///后台///8.1.114"_s);

    const QString reply = answerFor(server.port(), request.toLatin1(), codec);
    QCOMPARE(reply, u"Brenta///1///欢迎///x////data/shop.db///cat///sa///p;w'd"_s);
    QCOMPARE(server.requests().size(), 1);
    const Request r = server.requests().first();
    QCOMPARE(r.computerName, u"PC-01"_s);
    QCOMPARE(r.module, u"HouTai"_s);
    QCOMPARE(r.title, u"后台"_s);
    QCOMPARE(r.version, u"8.1.114"_s);
    QVERIFY(r.key == codec.key());
}

void TstHandshake::requestInPiecesAndKeepalives()
{
    ConnServerConfig cfg;
    cfg.port = 0;
    ConnServer server(cfg);
    QVERIFY(server.listen());
    const Codec codec(defaultAlphabet(), newKey());
    const QByteArray request = buildRequest(codec, requestText(u"PC"_s, u"8.1.114"_s)).toLatin1();

    QTcpSocket s;
    s.connectToHost(u"127.0.0.1"_s, server.port());
    QVERIFY(s.waitForConnected(kWait));
    s.write("KelsoTestConnect");
    s.flush();
    QTRY_COMPARE_WITH_TIMEOUT(server.keepalives(), 1, kWait);
    s.write(request.left(11));
    s.flush();
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 0);
    s.write(request.mid(11));
    s.flush();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, kWait);
    s.write("KelsoTestConnectKelsoTestConnect");
    s.flush();
    QTRY_COMPARE_WITH_TIMEOUT(server.keepalives(), 3, kWait);
    QCOMPARE(server.requests().size(), 1);
    // junk is dropped; a later request is still answered
    s.write("hello");
    s.write(request);
    s.flush();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, kWait);
}

void TstHandshake::serverConfig()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"connserver.ini"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[server]\naddress=127.0.0.1\nport=6123\n[reply]\nstatus=1\ndatasource=demo.db\nuser=\"sa\"\n");
    f.close();
    ConnServerConfig cfg;
    QString error;
    QVERIFY(ConnServerConfig::load(file, &cfg, &error));
    QCOMPARE(cfg.port, 6123);
    QCOMPARE(cfg.reply.status, u"1"_s);
    QCOMPARE(cfg.reply.dataSource, dir.filePath(u"demo.db"_s));
    QCOMPARE(cfg.reply.user, u"sa"_s);
    QCOMPARE(cfg.reply.password, QString());
    QVERIFY(!ConnServerConfig::load(dir.filePath(u"missing.ini"_s), &cfg, &error));
}

void TstHandshake::serverRefusesNonGbkReply()
{
    // the handshake is GBK: a path it cannot carry was answered with nothing while the log said "answered"
    QTemporaryDir dir;
    const QString file = dir.filePath(u"connserver.ini"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(u"[server]\naddress=127.0.0.1\nport=0\n[reply]\ndatasource=/srv/店\U0001F600/shop.db\n"_s.toUtf8());
    f.close();
    ConnServerConfig cfg;
    QString error;
    QVERIFY(!ConnServerConfig::load(file, &cfg, &error));
    QVERIFY2(error.startsWith(u"the data source path holds characters that GBK (code page 936) cannot carry: "_s)
                 && error.contains(u"/srv/店\U0001F600/shop.db"_s),
             qPrintable(error));

    ConnServerConfig direct;
    direct.port = 0;
    direct.reply.dataSource = u"/srv/\uD55C\uAE00.db"_s;   // Hangul
    ConnServer server(direct);
    QVERIFY(!server.listen(&error));
    QVERIFY(error.contains(u"GBK"_s));
    // a password is refused without being shown
    direct.reply.dataSource = u"/srv/店.db"_s;
    direct.reply.password = u"p\U0001F600w"_s;
    QVERIFY(!direct.check(&error));
    QVERIFY(error.startsWith(u"the password holds"_s) && !error.contains(direct.reply.password));
    direct.reply.password = u"pw"_s;
    QVERIFY(direct.check(&error));
}

void TstHandshake::serverRefusesConfigItCannotRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("refused");   // %1: the config, %2: sys.ini; empty: it listens
    const QByteArray text = "[server]\r\naddress=127.0.0.1\r\nport=0\r\n[reply]\r\ndatasource=shop.db\r\n";
    const QByteArray reply = "[reply]\nstatus=1\ndatasource=shop.db\n", server = "[server]\naddress=127.0.0.1\nport=0\n";
    const QString config = u"connserver: cannot read config file %1: "_s;
    const QString unnamed = u"connserver: config file %1 does not name "_s;
    QTest::newRow("a readable config") << u"text"_s << text << QStringList() << QString();
    QTest::newRow("a NUL byte") << u"nul"_s << text << QStringList() << config + u"不是设置文件（含有非文本的数据）"_s;
    QTest::newRow("a config its owner may not read")
        << u"unreadable"_s << text << QStringList() << config + u"文件不可读"_s;
    QTest::newRow("a pipe") << u"pipe"_s << text << QStringList() << config + u"已有同名的设备或管道，不是普通文件"_s;
    QTest::newRow("a folder") << u"folder"_s << text << QStringList() << config + u"已有同名的文件夹"_s;
    QTest::newRow("a sparse file of 40 GB")
        << u"large"_s << text << QStringList() << config + u"文件太大（超过 4 MB），不是设置文件"_s;
    QTest::newRow("a sys.ini it cannot read")
        << u"sysini"_s << text << QStringList() << u"connserver: cannot read settings file %2: 已有同名的文件夹"_s;
    // before, these listened on 127.0.0.1:6000 and sent stations a reply naming no database
    QTest::newRow("an empty config") << u"text"_s << QByteArray() << QStringList()
                                     << unnamed + u"[server] address, [server] port, [reply] datasource"_s;
    QTest::newRow("no [server] section") << u"text"_s << reply << QStringList()
                                         << unnamed + u"[server] address, [server] port"_s;
    QTest::newRow("no [reply] section") << u"text"_s << server << QStringList()
                                        << unnamed + u"[reply] datasource"_s;
    QTest::newRow("no data source") << u"text"_s << server + "[reply]\nstatus=1\ndatasource=\n" << QStringList()
                                    << unnamed + u"[reply] datasource"_s;
    QTest::newRow("the keys under another section")
        << u"text"_s << QByteArray("[Server1]\naddress=127.0.0.1\nport=0\ndatasource=shop.db\n") << QStringList()
        << unnamed + u"[server] address, [server] port, [reply] datasource"_s;
    // before, a name that is no address listened on 127.0.0.1, and a port past 65535 on another port
    QTest::newRow("a host name for the address")
        << u"text"_s << "[server]\naddress=backoffice-01\nport=0\n" + reply << QStringList()
        << u"connserver: bad address: backoffice-01 (an IP address, such as 127.0.0.1)"_s;
    QTest::newRow("a port past 65535 on the command line")
        << u"text"_s << text << QStringList{u"--port"_s, u"65536"_s} << u"connserver: bad port: 65536 (0 to 65535)"_s;
    QTest::newRow("the address on the command line")
        << u"text"_s << text << QStringList{u"--address"_s, u"localhost"_s}
        << u"connserver: bad address: localhost (an IP address, such as 127.0.0.1)"_s;
}

// The connection server never starts on defaults it was not given: a config (or a sys.ini) that is there
// but cannot be read, or that does not name where to listen and the database, is refused with the reason
// on standard error and status 1, and nothing listens.
void TstHandshake::serverRefusesConfigItCannotRead()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, args);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString config = dir.filePath(u"connserver.ini"_s), sysIni = dir.filePath(u"sys.ini"_s);
    const QByteArray at = QFile::encodeName(config);
    QFile f(config);
    if (what == u"pipe"_s)
        QVERIFY(::mkfifo(at.constData(), 0666) == 0);
    else if (what == u"folder"_s)
        QVERIFY(QDir().mkdir(config));
    else
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(what == u"nul"_s ? text + '\0' : text) >= text.size());
    f.close();
    if (what == u"large"_s)
        QVERIFY(f.resize(40LL << 30));
    if (what == u"sysini"_s)
        QVERIFY(QDir().mkdir(sysIni));
    // root reads a file whatever its mode: the server then runs as nobody, whose file it is
    const bool asNobody = what == u"unreadable"_s && ::geteuid() == 0;
    if (what == u"unreadable"_s)
        QVERIFY((!asNobody || ::chown(at.constData(), 65534, 65534) == 0) && ::chmod(at.constData(), 0) == 0);
    QProcess server;
    if (asNobody)
        server.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(77);
        });
    server.start(QStringLiteral(CONNSERVER_EXE), QStringList{config, u"--sysini"_s, sysIni} + args);
    QVERIFY(server.waitForStarted(NeverEnds::ms()));
    if (refused.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), kWait);
        QVERIFY(server.readLine().startsWith("connserver listening on 127.0.0.1:"));
        server.kill();
        server.waitForFinished();
        return;
    }
    const bool ended = server.waitForFinished(kWait);
    const QString out = QString::fromUtf8(server.readAllStandardOutput());
    if (!ended) {
        server.kill();
        server.waitForFinished();
        QFAIL(qPrintable(u"it did not end: "_s + out));
    }
    if (asNobody && server.exitCode() == 77)
        QSKIP("the server cannot run as nobody here");
    QCOMPARE(out, QString());
    QCOMPARE(QString::fromUtf8(server.readAllStandardError()).trimmed(),
             QString(refused).replace(u"%1"_s, config).replace(u"%2"_s, sysIni));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 1);
}

void TstHandshake::serverBoundsConnections()
{
    ConnServerConfig cfg;
    cfg.port = 0;
    cfg.maxConnections = 20;
    cfg.idleTimeoutMs = std::numeric_limits<int>::max();   // never, within the test: a handshake answered at
                                                           // all is answered past the idle peers
    ConnServer server(cfg);
    QVERIFY(server.listen());
    // 300 idle peers: before, every one stayed open and real handshakes waited behind them
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int k = 0; k < 300; ++k) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(u"127.0.0.1"_s, server.port());
        if (k % 25 == 24)   // in bursts the listen queue takes
            QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(server.connections() > 0, kWait);
    QTest::qWait(100);
    QVERIFY2(server.connections() <= 20, qPrintable(QString::number(server.connections())));

    const Codec codec(defaultAlphabet(), newKey());
    const QByteArray request = buildRequest(codec, requestText(u"PC"_s, u"8.1.114"_s)).toLatin1();
    QCOMPARE(answerFor(server.port(), request, codec).left(9), u"Brenta///"_s);
    QVERIFY2(server.connections() <= 20, qPrintable(QString::number(server.connections())));

    // idle connections are closed once the timeout has passed
    ConnServerConfig quick;
    quick.port = 0;
    quick.idleTimeoutMs = 400;
    ConnServer closing(quick);
    QVERIFY(closing.listen());
    std::vector<std::unique_ptr<QTcpSocket>> quiet;
    for (int k = 0; k < 30; ++k) {
        quiet.push_back(std::make_unique<QTcpSocket>());
        quiet.back()->connectToHost(u"127.0.0.1"_s, closing.port());
    }
    QTRY_VERIFY_WITH_TIMEOUT(closing.connections() > 0, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(closing.connections(), 0, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(quiet.begin(), quiet.end(), [](const auto &s) {
                                 return s->state() == QAbstractSocket::UnconnectedState;
                             }) == 30,
                             kWait);
}

void TstHandshake::serverSoakKeepsLittle()
{
    ConnServerConfig cfg;
    cfg.port = 0;
    cfg.history = 50;
    cfg.reply.dataSource = u"/data/shop.db"_s;
    ConnServer server(cfg);
    QVERIFY(server.listen());
    const Codec codec(defaultAlphabet(), newKey());
    const QByteArray request =
        buildRequest(codec, requestText(QString(60, u'P'), u"8.1.114"_s)).toLatin1();
    QTcpSocket c;
    c.connectToHost(u"127.0.0.1"_s, server.port());
    QVERIFY(c.waitForConnected(kWait));
    const qint64 before = residentBytes();
    // a request sent as each answer comes, each answer read whole
    constexpr int kRequests = 500;
    int sent = 1;
    QByteArray got;
    connect(&c, &QTcpSocket::readyRead, &c, [&] {
        got += c.readAll();
        if (codec.decode(QString::fromLatin1(got)).count(FieldSep) < 7)
            return;
        got.clear();
        if (sent < kRequests) {
            ++sent;
            c.write(request);
        }
    });
    c.write(request);
    QTRY_COMPARE_WITH_TIMEOUT(server.answered(), qint64(kRequests), kWait);
    const qint64 grown = residentBytes() - before;
    qInfo("soak: %lld requests, resident memory grew by %lld KB", server.answered(), grown / 1024);
    QCOMPARE(server.requests().size(), 50);
    QCOMPARE(server.rawRequests().size(), 50);
    QCOMPARE(server.requests().last().computerName, QString(60, u'P'));
    QVERIFY(grown < 16 * 1024 * 1024);
}

void TstHandshake::serverSurvivesFlood()
{
    // a peer that sends a tag and then 32 MB without ever forming a request
    ConnServerConfig cfg;
    cfg.port = 0;
    ConnServer server(cfg);
    QVERIFY(server.listen());
    QTcpSocket flood;
    flood.connectToHost(u"127.0.0.1"_s, server.port());
    QVERIFY(flood.waitForConnected(kWait));
    const qint64 before = residentBytes();
    const QByteArray chunk = "Brenta" + QByteArray(1024 * 1024, 'A');
    for (int k = 0; k < 32; ++k) {
        flood.write(chunk);
        while (flood.bytesToWrite() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QTest::qWait(200);
    const qint64 grown = residentBytes() - before;
    qInfo("flood: 32 MB sent, resident memory grew by %lld KB", grown / 1024);
    QVERIFY(grown < 16 * 1024 * 1024);
    const Codec codec(defaultAlphabet(), newKey());
    const QByteArray request = buildRequest(codec, requestText(u"PC"_s, u"8.1.114"_s)).toLatin1();
    QCOMPARE(answerFor(server.port(), request, codec).left(9), u"Brenta///"_s);
}

void TstHandshake::privateProfileRead()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; comment\r\n[One]\r\n  Key A = value one  \r\nQuoted=\"  padded \"\r\n[提成项目列表]\r\n提成项目列表=足浴,按摩\r\n"
            "[two]\r\nkey a=other\r\n");
    f.close();
    using PrivateProfile::getString;
    QCOMPARE(getString(u"one"_s, u"KEY A"_s, u"d"_s, ini), u"value one"_s);
    QCOMPARE(getString(u"One"_s, u"Quoted"_s, QString(), ini), u"  padded "_s);
    QCOMPARE(getString(u"TWO"_s, u"key a"_s, QString(), ini), u"other"_s);
    QCOMPARE(getString(u"提成项目列表"_s, u"提成项目列表"_s, QString(), ini), u"足浴,按摩"_s);
    QCOMPARE(getString(u"One"_s, u"missing"_s, u"dflt"_s, ini), u"dflt"_s);
    QCOMPARE(getString(u"None"_s, u"Key A"_s, u"dflt"_s, ini), u"dflt"_s);
    QCOMPARE(getString(u"One"_s, u"k"_s, u"dflt"_s, dir.filePath(u"no.ini"_s)),
             u"dflt"_s);
}

void TstHandshake::privateProfileWrite()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    using namespace PrivateProfile;
    QVERIFY(writeString(u"A"_s, u"k1"_s, u"1"_s, ini));
    QVERIFY(writeString(u"B"_s, u"k1"_s, u"b"_s, ini));
    QVERIFY(writeString(u"a"_s, u"k2"_s, u"2"_s, ini));
    QVERIFY(writeString(u"A"_s, u"K1"_s, u"one"_s, ini));
    QVERIFY(writeString(u"美容TC"_s, u"M0.TC"_s, QString(), ini));
    QCOMPARE(getString(u"A"_s, u"k1"_s, {}, ini), u"one"_s);
    QCOMPARE(getString(u"A"_s, u"k2"_s, {}, ini), u"2"_s);
    QCOMPARE(getString(u"B"_s, u"k1"_s, {}, ini), u"b"_s);
    QCOMPARE(getString(u"美容TC"_s, u"M0.TC"_s, u"x"_s, ini), QString());
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), u"[A]\r\nk1=one\r\nk2=2\r\n[B]\r\nk1=b\r\n[美容TC]\r\nM0.TC=\r\n"_s);
}

void TstHandshake::privateProfileKeepsGbk()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QStringEncoder gbk("GBK");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(gbk.encode(u"[提成项目列表]\r\n提成项目列表=足浴\r\n"_s));
    f.close();
    QCOMPARE(PrivateProfile::getString(u"提成项目列表"_s, u"提成项目列表"_s, {}, ini),
             u"足浴"_s);
    QVERIFY(PrivateProfile::writeString(u"提成项目列表"_s, u"提成项目列表"_s, u"按摩"_s, ini));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringEncoder gbk2("GBK");
    QCOMPARE(f.readAll(), gbk2.encode(u"[提成项目列表]\r\n提成项目列表=按摩\r\n"_s));
}

void TstHandshake::ownPwd_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<bool>("passes");
    // shifts 3, 5, 2, then 4
    QTest::newRow("letters and digits") << "abc123" << "^]a-.\x2f" << true;
    QTest::newRow("apostrophe in the stored form") << "*Z" << "'U" << true;
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("blank around") << " ab " << "^]" << false;
    QTest::newRow("chinese") << "密a" << QString() << false;
}

void TstHandshake::ownPwd()
{
    QFETCH(QString, password);
    QFETCH(QString, encoded);
    QFETCH(bool, passes);
    const OwnPwdShifts s;
    if (!encoded.isNull())
        QCOMPARE(EncodeOwnPwd(password, s), encoded);
    QCOMPARE(DecodeOwnPwd(EncodeOwnPwd(password, s), s) == password, passes);
}

void TstHandshake::ownPwdShiftRange()
{
    // every printable character comes back under every accepted shift, and none is stored as code 0 (it
    // would end the text on its way to the database); one step past either end spoils one
    const auto roundTrips = [](int shift) {
        const OwnPwdShifts s{shift, shift, shift, shift};
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            // in the middle, so that a shift to a blank is not trimmed off the stored form's ends
            const QString pwd = u"a"_s + QChar(c) + QChar(c) + QChar(c) + u"a"_s;
            const QString stored = EncodeOwnPwd(pwd, s);
            if (stored.contains(QChar(0)) || DecodeOwnPwd(stored, s) != pwd)
                return false;
        }
        return true;
    };
    for (int shift = OwnPwdShifts::MinShift; shift <= OwnPwdShifts::MaxShift; ++shift)
        QVERIFY2(roundTrips(shift), qPrintable(QString::number(shift)));
    QVERIFY(!roundTrips(OwnPwdShifts::MinShift - 1));
    QVERIFY(!roundTrips(OwnPwdShifts::MaxShift + 1));
}

void TstHandshake::ownPwdShiftSettings()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"OwnPwdShift1"_s, u"300"_s, ini));
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"OwnPwdShift2"_s, u"7"_s, ini));
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"OwnPwdShiftRest"_s, u"x"_s, ini));
    QStringList refused;
    const OwnPwdShifts s = OwnPwdShifts::fromSettings(ini, &refused);
    QCOMPARE(refused.size(), 2);
    QVERIFY2(refused.at(0).contains(u"OwnPwdShift1=300"_s), qPrintable(refused.at(0)));
    QVERIFY2(refused.at(1).contains(u"OwnPwdShiftRest=x"_s), qPrintable(refused.at(1)));
    QCOMPARE(s.first, OwnPwdShifts().first);
    QCOMPARE(s.second, 7);
    QCOMPARE(s.rest, OwnPwdShifts().rest);
    QCOMPARE(DecodeOwnPwd(EncodeOwnPwd(u"Abc123xyz"_s, s), s), u"Abc123xyz"_s);
}

QB_TEST_MAIN(TstHandshake)
#include "tst_handshake.moc"

using namespace Qt::StringLiterals;
