#include "main/TestMain.h"
#include "LoginFixture.h"
#include "core/ui/Windows.h"
#include "login/LoginWindows.h"
#include "login/OwnPwd.h"
#include "login/frmOwnPwd.h"

#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QPointer>

class TstLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void autologinWritesLogsRow();
    void checkLogin_data();
    void checkLogin();
    void threeFailuresEndTheProgram();
    void ownPasswordReplacesInitial();
    void replies_data();
    void replies();
    void databaseMissing();
    void connectTimeout();
    void replyTimeoutAndLateReply();
    void keepalive();
    void commandLine_data();
    void commandLine();
    void checkConnectMessages_data();
    void checkConnectMessages();
    void settingsSavedAtLogin();
    void closeBeforeLogin();
    void loginStaysLoadedUntilExit();
    void floodingPeerKeepsBufferBounded();

private:
    QTemporaryDir m_settings;
};

void TstLogin::initTestCase()
{
    isolateLoginTests(m_settings);
}

void TstLogin::init()
{
    Messages::clear();
    frmLogin::resetProgramEnded();
    QSettings(QStringLiteral("Quarnel"), QStringLiteral("Quarnel")).clear();
}

void TstLogin::autologinWritesLogsRow()
{
    LoginFixture f;
    frmLogin login(f.url() + QStringLiteral(" autologin='ab1/abc'"));
    login.show();
    QTRY_VERIFY(login.LogOK);
    QVERIFY(!login.isVisible());
    QCOMPARE(loginUser(), QStringLiteral("ab1"));
    QCOMPARE(g().LoginUserName.toString(), QStringLiteral("张三"));
    QCOMPARE(g().LoginRoleID, QStringLiteral("1"));
    QCOMPARE(login.ServerName.toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(login.ServerPort, QString::number(f.server->port()));
    QVERIFY(login.windowTitle() == QStringLiteral("用户登录    程序版本：8.1.114"));
    QVERIFY(Messages::shown().isEmpty());

    // the request named this workstation and program
    const Handshake::Request r = f.server->requests().value(0);
    QCOMPARE(r.module, QStringLiteral("HouTai"));
    QCOMPARE(r.title, QStringLiteral("后台"));
    QCOMPARE(r.version, QStringLiteral("8.1.114"));
    QVERIFY(r.key == login.handshakeKey());

    Recordset logs = DBConn().query(QStringLiteral("select * from Logs"));
    QCOMPARE(logs.recordCount(), 1);
    QCOMPARE(logs.text(QStringLiteral("UserCode")), QStringLiteral("ab1"));
    QCOMPARE(logs.text(QStringLiteral("Operate")), QStringLiteral("后台"));
    QCOMPARE(logs.text(QStringLiteral("AppVersion")), QStringLiteral("8.1.114"));
    QCOMPARE(logs.text(QStringLiteral("CmptName")), r.computerName);
    QVERIFY(!r.computerName.isEmpty());
    QVERIFY(logs.isNull(QStringLiteral("LogOutTime")));
    QVERIFY(QDateTime::fromString(logs.text(QStringLiteral("LoginTime")), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());

    login.Logout();
    QVERIFY(frmLogin::programEnded());
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs where LogOutTime is not null")), 1);
}

void TstLogin::checkLogin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");   // "caption" for the window's caption
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << "ab1" << "abc" << "" << "" << true;
    QTest::newRow("code in other case") << "AB1" << "abc" << "" << "" << true;
    QTest::newRow("password with blanks") << "ab1" << "  abc " << "" << "" << true;
    QTest::newRow("wrong password") << "ab1" << "abd" << "ab1密码错误, 请重新输入!" << "caption" << false;
    QTest::newRow("password case counts") << "ab1" << "ABC" << "ab1密码错误, 请重新输入!" << "caption" << false;
    QTest::newRow("no such code") << "zz9" << "abc" << "无此工号, 请重新输入!" << "Login" << false;
    QTest::newRow("leading blank in code") << " ab1" << "abc" << "无此工号, 请重新输入!" << "Login" << false;
    QTest::newRow("off duty") << "003" << "abc" << "无此工号, 请重新输入!" << "Login" << false;
    QTest::newRow("injection in code") << "x' or '1'='1" << "abc" << "工号不存在" << "caption" << false;
    QTest::newRow("double quote in password") << "ab1" << "a\"c" << "工号不存在" << "caption" << false;
    QTest::newRow("role without back office") << "002" << "x" << "你无权限进入本系统" << "caption" << false;
    QTest::newRow("role missing") << "004" << "abc" << "你无权限进入本系统" << "caption" << false;
}

void TstLogin::checkLogin()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, ok);
    LoginFixture f;
    frmLogin login(f.url());
    QVERIFY(connected(login));
    typeLogin(login, code, password);
    QCOMPARE(login.LogOK, ok);
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs")), ok ? 1 : 0);
    QCOMPARE(login.isVisible(), !ok);
    if (ok) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(loginUser(), code);
        return;
    }
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, title == QLatin1String("caption") ? login.windowTitle() : title);
    QVERIFY(!frmLogin::programEnded());
    // nothing was changed by the attempt
    QCOMPARE(f.count(QStringLiteral("select count(*) from Users where Availability=1")), 3);
    if (code == QLatin1String("002"))
        QCOMPARE(loginUser(), QStringLiteral("002"));
}

void TstLogin::threeFailuresEndTheProgram()
{
    LoginFixture f;
    frmLogin login(f.url());
    QVERIFY(connected(login));
    typeLogin(login, QStringLiteral("ab1"), QStringLiteral("bad"));
    typeLogin(login, QStringLiteral("x'"), QStringLiteral("bad"));
    // a database error shows its box and is not counted
    DBConn().exec(QStringLiteral("alter table Users rename to Users_away"));
    typeLogin(login, QStringLiteral("ab1"), QStringLiteral("abc"));
    QVERIFY(Messages::lastText().startsWith(QStringLiteral("登录时出现错误！原因：\n")));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(!frmLogin::programEnded());
    DBConn().exec(QStringLiteral("alter table Users_away rename to Users"));
    typeLogin(login, QStringLiteral("002"), QStringLiteral("x"));
    QVERIFY(frmLogin::programEnded());
    QCOMPARE(Messages::lastText(), QStringLiteral("工号或密码输错三次, 你无权使用本系统!"));
    QCOMPARE(Messages::shown().last().title, QStringLiteral("Login"));
    QVERIFY(!login.LogOK);
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs")), 0);
}

void TstLogin::ownPasswordReplacesInitial()
{
    LoginFixture f;
    registerLoginWindows();
    frmLogin login(f.url());
    QVERIFY(connected(login));

    QStringList opened;
    Windows::setInterceptor([&](const QString &cls, Windows::Mode) {
        opened << cls;
        return true;
    });
    QTest::mouseClick(button(&login, "CmdPassWord"), Qt::LeftButton);
    Windows::setInterceptor({});
    QCOMPARE(opened, QStringList{QStringLiteral("frmOwnPwd")});

    struct Case {
        QString code, old, pwd, repeat, message;
    };
    const QList<Case> cases = {
        {"003", "abc", "n1", "n1", "该用户工号不存在"},
        {"ab1", "abd", "n1", "n1", "ab1原密码错误, 请重新输入!"},
        {"ab1", "abc", "n1", "n2", "ab1新密码重复校对错误, 请重新输入!"},
        {"ab1", "abc", " n1", " n1", "本组密码加密/还原错误, 不能采用，请重新输入!"},
        {"ab1", "abc", "密码", "密码", "本组密码加密/还原错误, 不能采用，请重新输入!"},
        {"ab1", "abc", "*New9", "*New9", "ab1密码修改成功！你必须使用新的自设密码!"},
        // the initial password no longer serves as the old one
        {"ab1", "abc", "x", "x", "ab1原密码错误, 请重新输入!"},
    };
    for (const Case &c : cases) {
        Messages::clear();
        frmOwnPwd w;
        box(&w, "Text1_0")->setText(c.code);
        box(&w, "Text1_1")->setText(c.old);
        box(&w, "Text1_2")->setText(c.pwd);
        box(&w, "Text1_3")->setText(c.repeat);
        QTest::mouseClick(button(&w, "cmdOK"), Qt::LeftButton);
        QCOMPARE(Messages::lastText(), c.message);
        if (c.message.startsWith(QStringLiteral("本组")))
            QVERIFY(box(&w, "Text1_2")->text().isEmpty() && box(&w, "Text1_3")->text().isEmpty());
    }
    QCOMPARE(DBConn().scalar(QStringLiteral("select OwnerPwd from Users where UserCode='ab1'")).toString(),
             EncodeOwnPwd(QStringLiteral("*New9")));
    QVERIFY(EncodeOwnPwd(QStringLiteral("*New9")).startsWith(u'\''));

    Messages::clear();
    typeLogin(login, QStringLiteral("ab1"), QStringLiteral("abc"));
    QCOMPARE(Messages::lastText(), QStringLiteral("ab1密码错误, 请重新输入!"));
    typeLogin(login, QStringLiteral("ab1"), QStringLiteral("*New9"));
    QVERIFY(login.LogOK);

    // empty new password boxes clear the own password: the initial one is valid again
    frmOwnPwd w;
    QCOMPARE(box(&w, "Text1_0")->text(), QStringLiteral("ab1"));
    box(&w, "Text1_1")->setText(QStringLiteral("*New9"));
    QTest::mouseClick(button(&w, "cmdOK"), Qt::LeftButton);
    QCOMPARE(DBConn().scalar(QStringLiteral("select OwnerPwd from Users where UserCode='ab1'")).toString(), QString());
}

void TstLogin::replies_data()
{
    QTest::addColumn<QString>("decoded");   // the reply before scrambling; "<odd>" an odd-length text
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");   // an information box, or none
    QTest::addColumn<bool>("open");
    QTest::newRow("go on") << "Brenta///1//////x///DB///cat///u///p" << "请输入工号及密码进入系统" << "" << true;
    QTest::newRow("go on with a message") << "Brenta///1///早上好///x///DB///cat///u///p" << "请输入工号及密码进入系统" << "早上好" << true;
    QTest::newRow("stop") << "Brenta///2///停止服务///x///DB///cat///u///p" << "" << "停止服务" << false;
    QTest::newRow("refusal") << "Brenta///0///站点未授权" << "站点未授权" << "" << false;
    QTest::newRow("seven fields") << "Brenta///1//////x///DB///cat///u" << "" << "" << false;
    QTest::newRow("two fields") << "Brenta///1" << "" << "" << false;
    QTest::newRow("bad tag") << "Brent4///1//////x///DB///cat///u///p" << "" << "" << false;
    QTest::newRow("odd length") << "<odd>" << "" << "" << false;
}

void TstLogin::replies()
{
    QFETCH(QString, decoded);
    QFETCH(QString, status);
    QFETCH(QString, message);
    QFETCH(bool, open);
    LoginFixture f;
    const QString dbPath = f.db.path();
    f.server->setReplyOverride([&](const Handshake::Request &, const Handshake::Codec &c) {
        if (decoded == QLatin1String("<odd>"))
            return c.encode(QStringLiteral("Brenta///1//////x///") + dbPath + QStringLiteral("///c///u///p")) + u'Q';
        return c.encode(QString(decoded).replace(QLatin1String("///DB///"), QStringLiteral("///") + dbPath + QStringLiteral("///")));
    });
    Database::instance().close();
    frmLogin login(f.url() + QStringLiteral(" autologin='ab1/abc'"));
    // ticking "更改服务器" stops the automatic login
    login.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    login.show();
    QTRY_COMPARE(f.server->requests().size(), 1);
    QTest::qWait(100);
    QCOMPARE(login.statusText(), status);
    QCOMPARE(Messages::shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(Messages::shown().last().title, login.windowTitle());
        QCOMPARE(Messages::shown().last().icon, Messages::Information);
    }
    QCOMPARE(Database::instance().isOpen(), open);
    QCOMPARE(button(&login, "cmdOK")->isEnabled(), open);
    QCOMPARE(button(&login, "CmdPassWord")->isEnabled(), open);
    QCOMPARE(login.findChild<QTimer *>(QStringLiteral("TimerCom"))->isActive(), open);
    QCOMPARE(g().DBConnString.contains(QLatin1String("Initial Catalog=cat;")), open);
    QVERIFY(!login.LogOK);
    QCOMPARE(login.ServerName.isNull(), !open);
}

void TstLogin::databaseMissing()
{
    LoginFixture f;
    f.server->setReply(Handshake::Reply{QStringLiteral("1"), {}, {}, f.db.dir() + QStringLiteral("/gone.db"), {}, {}, {}});
    frmLogin login(f.url());
    login.show();
    QTRY_COMPARE(login.statusText(), QStringLiteral("连接数据库出错，请检查服务器设置后重新连接"));
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().startsWith(QStringLiteral("连接数据库时出错,原因：\n\n")));
    QCOMPARE(Messages::shown().last().title, QStringLiteral("Login"));
    QVERIFY(!button(&login, "cmdOK")->isEnabled());
    QVERIFY(!QFile::exists(f.db.dir() + QStringLiteral("/gone.db")));
}

void TstLogin::connectTimeout()
{
    quint16 port;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    frmLogin login(QStringLiteral("serverurl='127.0.0.1@%1'").arg(port));
    login.findChild<QTimer *>(QStringLiteral("TimerCheck"))->setInterval(2);
    QStringList texts;
    connect(&login, &frmLogin::statusChanged, this, [&](const QString &t) { texts << t; });
    login.show();
    QTRY_COMPARE(login.statusText(), QStringLiteral("未能连接到服务器,请检查服务器设置与网络连接。"));
    QVERIFY(!login.findChild<QTimer *>(QStringLiteral("TimerCheck"))->isActive());
    QCOMPARE(texts.first(), QStringLiteral("正在连接到服务器......(0)"));
    QVERIFY(texts.contains(QStringLiteral("正在连接到服务器......(10)")));
    QCOMPARE(texts.filter(QStringLiteral("正在连接到服务器")).size(), 88);
    QVERIFY(Messages::shown().isEmpty());
}

void TstLogin::replyTimeoutAndLateReply()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    frmLogin login(QStringLiteral("serverurl='127.0.0.1@%1'").arg(silent.serverPort()));
    login.findChild<QTimer *>(QStringLiteral("TimerCheck"))->setInterval(2);
    QStringList texts;
    connect(&login, &frmLogin::statusChanged, this, [&](const QString &t) { texts << t; });
    login.show();
    QTRY_VERIFY(silent.hasPendingConnections());
    QTcpSocket *peer = silent.nextPendingConnection();
    QTRY_COMPARE(login.statusText(), QStringLiteral("未能与服务器连接上，请重新检查后再连接"));
    QVERIFY(texts.contains(QStringLiteral("正在请求进入系统......(0)")));
    QCOMPARE(texts.filter(QStringLiteral("正在请求进入系统")).size(), 88);

    // the request arrived whole; a reply after the time-out is ignored
    QTRY_VERIFY(peer->bytesAvailable() > 0);
    Handshake::Request req;
    QVERIFY(Handshake::parseRequest(Handshake::defaultAlphabet(), QString::fromLatin1(peer->readAll()), &req));
    const Handshake::Codec codec(Handshake::defaultAlphabet(), req.key);
    peer->write(Handshake::buildReply(codec, Handshake::Reply{QStringLiteral("0"), QStringLiteral("late"), {}, {}, {}, {}, {}})
                    .toLatin1());
    peer->flush();
    QTest::qWait(100);
    QCOMPARE(login.statusText(), QStringLiteral("未能与服务器连接上，请重新检查后再连接"));
}

void TstLogin::keepalive()
{
    LoginFixture f;
    frmLogin login(f.url());
    auto *timerCom = login.findChild<QTimer *>(QStringLiteral("TimerCom"));
    QCOMPARE(timerCom->interval(), 30000);
    QCOMPARE(login.findChild<QTimer *>(QStringLiteral("TimerCheck"))->interval(), 50);
    timerCom->setInterval(20);
    QVERIFY(connected(login));
    QVERIFY(timerCom->isActive());
    QTRY_VERIFY(f.server->keepalives() >= 2);
    QCOMPARE(f.server->requests().size(), 1);
    f.server->closeClients();
    QTRY_VERIFY(!timerCom->isActive());
    const int sent = f.server->keepalives();
    QTest::qWait(100);
    QCOMPARE(f.server->keepalives(), sent);
}

void TstLogin::commandLine_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    // saved settings: server "saved.host", port 7000
    QTest::newRow("nothing") << "" << "" << "" << "saved.host" << "7000";
    QTest::newRow("autologin") << "autologin='Op1/pa/ss'" << "Op1" << "pa/ss" << "saved.host" << "7000";
    QTest::newRow("capitals") << "AUTOLOGIN='Op1/Pw'" << "Op1" << "Pw" << "saved.host" << "7000";
    QTest::newRow("no apostrophes") << "autologin=op/pw" << "" << "" << "saved.host" << "7000";
    QTest::newRow("no closing apostrophe") << "autologin='op/pw" << "" << "" << "saved.host" << "7000";
    QTest::newRow("no slash") << "autologin='oppw'" << "" << "" << "saved.host" << "7000";
    QTest::newRow("url without port") << "serverurl='Host.A'" << "" << "" << "Host.A" << "6000";
    QTest::newRow("url with port") << "x serverurl='h@6100@x' autologin='a/b'" << "a" << "b" << "h" << "6100@x";
    QTest::newRow("url without apostrophes") << "serverurl=h@1" << "" << "" << "saved.host" << "7000";
}

void TstLogin::commandLine()
{
    QFETCH(QString, cmd);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, server);
    QFETCH(QString, port);
    {
        QSettings s(QStringLiteral("Quarnel"), QStringLiteral("Quarnel"));
        s.setValue(QStringLiteral("clients/server_name"), QStringLiteral("saved.host"));
        s.setValue(QStringLiteral("clients/server_port"), 7000);
    }
    frmLogin login(cmd);
    QCOMPARE(box(&login, "Text1_0")->text(), code);
    QCOMPARE(box(&login, "Text1_1")->text(), password);
    QCOMPARE(box(&login, "TxtServer")->text(), server);
    QCOMPARE(box(&login, "TxtServerPort")->text(), port);
}

void TstLogin::checkConnectMessages_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty server") << "  " << "6000" << "服务器名不能为空！";
    QTest::newRow("empty port") << "h" << " " << "服务器端口不能为空！";
    QTest::newRow("port not a number") << "h" << "60a" << "服务器端口应为数字！";
}

void TstLogin::checkConnectMessages()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, message);
    frmLogin login(QString{});
    box(&login, "TxtServer")->setText(server);
    box(&login, "TxtServerPort")->setText(port);
    QVERIFY(box(&login, "TxtServer")->isReadOnly());
    QTest::mouseClick(button(&login, "CMconnect"), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, QStringLiteral("连接"));
    QVERIFY(login.findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(!box(&login, "TxtServer")->isReadOnly());
    QVERIFY(!login.findChild<QTimer *>(QStringLiteral("TimerCheck"))->isActive());
}

void TstLogin::settingsSavedAtLogin()
{
    LoginFixture f;
    // with no settings the port box shows 6000 and nothing starts
    {
        frmLogin idle(QString{});
        QCOMPARE(box(&idle, "TxtServerPort")->text(), QStringLiteral("6000"));
        QCOMPARE(box(&idle, "TxtServer")->text(), QString());
        idle.show();
        QTest::qWait(50);
        QVERIFY(f.server->requests().isEmpty());
    }
    // the command line's server is not saved
    {
        frmLogin login(f.url() + QStringLiteral(" autologin='ab1/abc'"));
        login.show();
        QTRY_VERIFY(login.LogOK);
        QVERIFY(!QSettings(QStringLiteral("Quarnel"), QStringLiteral("Quarnel")).contains(QStringLiteral("clients/server_name")));
    }
    // the boxes' server is saved at login, the port as a number
    frmLogin login(QString{});
    box(&login, "TxtServer")->setText(QStringLiteral("127.0.0.1"));
    box(&login, "TxtServerPort")->setText(QStringLiteral(" %1 ").arg(f.server->port()));
    QTest::mouseClick(button(&login, "CMconnect"), Qt::LeftButton);
    QCOMPARE(box(&login, "TxtServerPort")->text(), QString::number(f.server->port()));
    QTRY_COMPARE(login.statusText(), QStringLiteral("请输入工号及密码进入系统"));
    typeLogin(login, QStringLiteral("ab1"), QStringLiteral("abc"));
    QVERIFY(login.LogOK);
    QSettings s(QStringLiteral("Quarnel"), QStringLiteral("Quarnel"));
    QCOMPARE(s.value(QStringLiteral("clients/server_name")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.value(QStringLiteral("clients/server_port")).toString(), QString::number(f.server->port()));
}

void TstLogin::closeBeforeLogin()
{
    LoginFixture f;
    frmLogin login(f.url());
    QVERIFY(connected(login));
    QTest::mouseClick(button(&login, "cmdCancel"), Qt::LeftButton);
    QVERIFY(!login.LogOK);
    QVERIFY(!login.isVisible());
    QVERIFY(!frmLogin::programEnded());
    login.close();
    QVERIFY(frmLogin::programEnded());
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs")), 0);
}

// Through the window registry as the program starts: the login window hides itself and stays loaded
// with its socket and keepalive; the exit finds it and writes the logout time.
void TstLogin::loginStaysLoadedUntilExit()
{
    LoginFixture f;
    const QString args = f.url() + QStringLiteral(" autologin='ab1/abc'");
    Windows::registerWindow(QStringLiteral("frmLogin"), [args] { return new frmLogin(args); });
    QVERIFY(runLogin());
    auto *login = qobject_cast<frmLogin *>(Windows::instance(QStringLiteral("frmLogin")));
    QVERIFY(login);
    QVERIFY(login->LogOK);
    QVERIFY(!login->isVisible());
    QTest::qWait(1500);
    QCOMPARE(f.server->connections(), 1);
    QVERIFY(login->findChild<QTimer *>(QStringLiteral("TimerCom"))->isActive());
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs where LogOutTime is null")), 1);

    unloadLogin();
    QVERIFY(frmLogin::programEnded());
    QVERIFY(!Windows::instance(QStringLiteral("frmLogin")));
    QCOMPARE(f.count(QStringLiteral("select count(*) from Logs where UserCode='ab1' and LogOutTime is not null")), 1);
    QTRY_COMPARE(f.server->connections(), 0);
    registerLoginWindows();
}

// A peer that answers the handshake and then floods the socket: the logged-in window reads and drops
// what it does not wait for, so its socket never holds more than a reply's room.
void TstLogin::floodingPeerKeepsBufferBounded()
{
    LoginFixture f;
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> conn;
    QString wire;
    qint64 sent = 0;
    const QByteArray junk(256 * 1024, 'j');
    QTimer flood;
    flood.setInterval(1);
    connect(&flood, &QTimer::timeout, &peer, [&] {
        if (conn && conn->bytesToWrite() < 1024 * 1024)
            sent += conn->write(junk);
    });
    connect(&peer, &QTcpServer::newConnection, &peer, [&] {
        conn = peer.nextPendingConnection();
        connect(conn, &QTcpSocket::readyRead, conn, [&] {
            wire += QString::fromLatin1(conn->readAll());
            Handshake::Request req;
            if (flood.isActive() || !Handshake::parseRequest(Handshake::defaultAlphabet(), wire, &req))
                return;
            const Handshake::Codec codec(Handshake::defaultAlphabet(), req.key);
            conn->write(Handshake::buildReply(codec, f.cfg.reply).toLatin1());
            QTimer::singleShot(300, conn, [&] { flood.start(); });
        });
    });
    frmLogin login(QStringLiteral("serverurl='127.0.0.1@%1' autologin='ab1/abc'").arg(peer.serverPort()));
    login.show();
    QTRY_VERIFY(login.LogOK);
    auto *sock = login.findChild<QTcpSocket *>(QStringLiteral("Winsock1"));
    QVERIFY(sock);
    qint64 most = 0;
    QVERIFY(QTest::qWaitFor([&] {
        most = qMax(most, sock->bytesAvailable());
        return sent > 64 * 1024 * 1024;
    }, 20000));
    flood.stop();
    QVERIFY2(most <= frmLogin::MaxReadBuffer, qPrintable(QString::number(most)));
    QCOMPARE(sock->state(), QAbstractSocket::ConnectedState);
}

QB_TEST_MAIN(TstLogin)
#include "tst_login.moc"
