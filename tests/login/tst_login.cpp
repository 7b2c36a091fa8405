#include "main/TestMain.h"
#include "LoginFixture.h"
#include "support/WindowTest.h"
#include "core/ui/Windows.h"
#include "login/ConnectionClient.h"
#include "login/LoginWindows.h"
#include "login/OwnPwd.h"
#include "login/frmOwnPwd.h"

#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QPointer>

class TstLogin : public QObject, public WindowTest<frmLogin> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void autologinWritesLogsRow();
    void checkLogin_data();
    void checkLogin();
    void serviceVerdicts_data();
    void serviceVerdicts();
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
    WindowTest::init();
    LoginService::resetProgramEnded();
    QSettings(u"Quarnel"_s, u"Quarnel"_s).clear();
}

void TstLogin::autologinWritesLogsRow()
{
    LoginFixture f(*db);
    frmLogin &login = *create(f.url() + u" autologin='ab1/abc'"_s);
    login.show();
    QTRY_VERIFY_WITH_TIMEOUT(login.LogOK, kLongWait);
    QVERIFY(!login.isVisible());
    QCOMPARE(loginUser(), u"ab1"_s);
    QCOMPARE(g().LoginUserName.toString(), u"张三"_s);
    QCOMPARE(g().LoginRoleID, u"1"_s);
    QCOMPARE(login.ServerName.toString(), u"127.0.0.1"_s);
    QCOMPARE(login.ServerPort, QString::number(f.server->port()));
    QVERIFY(login.windowTitle() == u"用户登录    程序版本：8.1.114"_s);
    QVERIFY(Messages::shown().isEmpty());

    // the request named this workstation and program
    const Handshake::Request r = f.server->requests().value(0);
    QCOMPARE(r.module, u"HouTai"_s);
    QCOMPARE(r.title, u"后台"_s);
    QCOMPARE(r.version, u"8.1.114"_s);
    QVERIFY(r.key == login.handshakeKey());

    Recordset logs = DBConn().query(u"select * from Logs"_s);
    QCOMPARE(logs.recordCount(), 1);
    QCOMPARE(logs.text(u"UserCode"_s), u"ab1"_s);
    QCOMPARE(logs.text(u"Operate"_s), u"后台"_s);
    QCOMPARE(logs.text(u"AppVersion"_s), u"8.1.114"_s);
    QCOMPARE(logs.text(u"CmptName"_s), r.computerName);
    QVERIFY(!r.computerName.isEmpty());
    QVERIFY(logs.isNull(u"LogOutTime"_s));
    QVERIFY(QDateTime::fromString(logs.text(u"LoginTime"_s), u"yyyy-MM-dd hh:mm:ss"_s).isValid());

    login.Logout();
    QVERIFY(LoginService::programEnded());
    QCOMPARE(f.count(u"select count(*) from Logs where LogOutTime is not null"_s), 1);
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
    QTest::newRow("injection in code") << "x' or '1'='1" << "abc" << "无此工号, 请重新输入!" << "Login" << false;
    QTest::newRow("double quote in password") << "005" << "a\"c" << "" << "" << true;
    QTest::newRow("double quote not stored") << "ab1" << "a\"c" << "ab1密码错误, 请重新输入!" << "caption" << false;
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
    LoginFixture f(*db);
    frmLogin &login = *create(f.url());
    QVERIFY(showUntil(&login, [&] { return handshakeDone(login); }));
    typeLogin(login, code, password);
    QCOMPARE(login.LogOK, ok);
    QCOMPARE(f.count(u"select count(*) from Logs"_s), ok ? 1 : 0);
    QCOMPARE(login.isVisible(), !ok);
    if (ok) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(loginUser(), code);
        return;
    }
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, title == u"caption"_s ? login.windowTitle() : title);
    QVERIFY(!LoginService::programEnded());
    // nothing was changed by the attempt
    QCOMPARE(f.count(u"select count(*) from Users where Availability=1"_s), 4);
    if (code == u"002"_s)
        QCOMPARE(loginUser(), u"002"_s);
}

// the checks without a window: which refusal, and the box the window puts the cursor in
void TstLogin::serviceVerdicts_data()
{
    using V = LoginService::Verdict;
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focus");
    QTest::newRow("passes") << "ab1" << "abc" << int(V::Passed) << "";
    QTest::newRow("apostrophe") << "a'b" << "abc" << int(V::NoSuchCode) << LoginService::CodeBox;
    QTest::newRow("no such code") << "zz9" << "abc" << int(V::NoSuchCode) << LoginService::CodeBox;
    QTest::newRow("wrong password") << "ab1" << "abd" << int(V::WrongPassword) << LoginService::PasswordBox;
    QTest::newRow("no right") << "002" << "x" << int(V::NoRight) << "";
}

void TstLogin::serviceVerdicts()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(QString, focus);
    LoginFixture f(*db);
    const LoginService::Verdict v = LoginService::check(code, password);
    QCOMPARE(int(v.kind), kind);
    QCOMPARE(v.refusal.has_value(), kind != int(LoginService::Verdict::Passed));
    QCOMPARE(v.refusal ? v.refusal->focus : QString(), focus);
    QVERIFY(Messages::shown().isEmpty());
}

void TstLogin::threeFailuresEndTheProgram()
{
    LoginFixture f(*db);
    frmLogin &login = *create(f.url());
    QVERIFY(showUntil(&login, [&] { return handshakeDone(login); }));
    typeLogin(login, u"ab1"_s, u"bad"_s);
    typeLogin(login, u"x'"_s, u"bad"_s);
    // a database error shows its box and is not counted
    DBConn().exec(u"alter table Users rename to Users_away"_s);
    typeLogin(login, u"ab1"_s, u"abc"_s);
    QVERIFY(Messages::lastText().startsWith(u"登录时出现错误！原因：\n"_s));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(!LoginService::programEnded());
    DBConn().exec(u"alter table Users_away rename to Users"_s);
    typeLogin(login, u"002"_s, u"x"_s);
    QVERIFY(LoginService::programEnded());
    QCOMPARE(Messages::lastText(), u"工号或密码输错三次, 你无权使用本系统!"_s);
    QCOMPARE(Messages::shown().last().title, u"Login"_s);
    QVERIFY(!login.LogOK);
    QCOMPARE(f.count(u"select count(*) from Logs"_s), 0);
}

void TstLogin::ownPasswordReplacesInitial()
{
    LoginFixture f(*db);
    registerLoginWindows();
    frmLogin &login = *create(f.url());
    QVERIFY(showUntil(&login, [&] { return handshakeDone(login); }));

    QStringList opened;
    Windows::setInterceptor([&](const QString &cls, Windows::Mode) {
        opened << cls;
        return true;
    });
    QTest::mouseClick(button(&login, "CmdPassWord"), Qt::LeftButton);
    Windows::setInterceptor({});
    QCOMPARE(opened, QStringList{u"frmOwnPwd"_s});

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
        if (c.message.startsWith(u"本组"_s))
            QVERIFY(box(&w, "Text1_2")->text().isEmpty() && box(&w, "Text1_3")->text().isEmpty());
    }
    QCOMPARE(DBConn().scalar(u"select OwnerPwd from Users where UserCode='ab1'"_s).toString(),
             EncodeOwnPwd(u"*New9"_s));
    QVERIFY(EncodeOwnPwd(u"*New9"_s).startsWith(u'\''));

    Messages::clear();
    typeLogin(login, u"ab1"_s, u"abc"_s);
    QCOMPARE(Messages::lastText(), u"ab1密码错误, 请重新输入!"_s);
    typeLogin(login, u"ab1"_s, u"*New9"_s);
    QVERIFY(login.LogOK);

    // empty new password boxes clear the own password: the initial one is valid again
    frmOwnPwd w;
    QCOMPARE(box(&w, "Text1_0")->text(), u"ab1"_s);
    box(&w, "Text1_1")->setText(u"*New9"_s);
    QTest::mouseClick(button(&w, "cmdOK"), Qt::LeftButton);
    QCOMPARE(DBConn().scalar(u"select OwnerPwd from Users where UserCode='ab1'"_s).toString(), QString());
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
    LoginFixture f(*db);
    const QString dbPath = f.db.path();
    f.server->setReplyOverride([&](const Handshake::Request &, const Handshake::Codec &c) {
        if (decoded == u"<odd>"_s)
            return c.encode(u"Brenta///1//////x///"_s + dbPath + u"///c///u///p"_s) + u'Q';
        return c.encode(QString(decoded).replace(u"///DB///"_s, u"///"_s + dbPath + u"///"_s));
    });
    Database::instance().close();
    frmLogin &login = *create(f.url() + u" autologin='ab1/abc'"_s);
    // ticking "更改服务器" stops the automatic login
    login.findChild<QCheckBox *>(u"Check1"_s)->setChecked(true);
    // the window has taken the reply when the client's answer has passed it
    bool replied = false;
    auto *client = login.findChild<ConnectionClient *>();
    QVERIFY(client);
    connect(client, &ConnectionClient::answered, this, [&] { replied = true; });
    login.show();
    QTRY_VERIFY_WITH_TIMEOUT(replied, kLongWait);
    QCOMPARE(f.server->requests().size(), 1);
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
    QCOMPARE(login.findChild<QTimer *>(u"TimerCom"_s)->isActive(), open);
    QCOMPARE(g().DBConnString.contains(u"Initial Catalog=cat;"_s), open);
    QVERIFY(!login.LogOK);
    QCOMPARE(login.ServerName.isNull(), !open);
}

void TstLogin::databaseMissing()
{
    LoginFixture f(*db);
    f.server->setReply(Handshake::Reply{u"1"_s, {}, {}, f.db.dir() + u"/gone.db"_s, {}, {}, {}});
    frmLogin &login = *create(f.url());
    login.show();
    QTRY_COMPARE_WITH_TIMEOUT(login.statusText(), u"连接数据库出错，请检查服务器设置后重新连接"_s, kLongWait);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().startsWith(u"连接数据库时出错,原因：\n\n"_s));
    QCOMPARE(Messages::shown().last().title, u"Login"_s);
    QVERIFY(!button(&login, "cmdOK")->isEnabled());
    QVERIFY(!QFile::exists(f.db.dir() + u"/gone.db"_s));
}

void TstLogin::connectTimeout()
{
    quint16 port;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    frmLogin &login = *create(u"serverurl='127.0.0.1@%1'"_s.arg(port));
    login.findChild<QTimer *>(u"TimerCheck"_s)->setInterval(2);
    QStringList texts;
    connect(&login, &frmLogin::statusChanged, this, [&](const QString &t) { texts << t; });
    login.show();
    QTRY_COMPARE_WITH_TIMEOUT(login.statusText(), u"未能连接到服务器,请检查服务器设置与网络连接。"_s, kLongWait);
    QVERIFY(!login.findChild<QTimer *>(u"TimerCheck"_s)->isActive());
    QCOMPARE(texts.first(), u"正在连接到服务器......(0)"_s);
    QVERIFY(texts.contains(u"正在连接到服务器......(10)"_s));
    QCOMPARE(texts.filter(u"正在连接到服务器"_s).size(), 88);
    QVERIFY(Messages::shown().isEmpty());
}

void TstLogin::replyTimeoutAndLateReply()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    frmLogin &login = *create(u"serverurl='127.0.0.1@%1'"_s.arg(silent.serverPort()));
    login.findChild<QTimer *>(u"TimerCheck"_s)->setInterval(2);
    QStringList texts;
    connect(&login, &frmLogin::statusChanged, this, [&](const QString &t) { texts << t; });
    login.show();
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kLongWait);
    QTcpSocket *peer = silent.nextPendingConnection();
    QTRY_COMPARE_WITH_TIMEOUT(login.statusText(), u"未能与服务器连接上，请重新检查后再连接"_s, kLongWait);
    QVERIFY(texts.contains(u"正在请求进入系统......(0)"_s));
    QCOMPARE(texts.filter(u"正在请求进入系统"_s).size(), 88);

    // the request arrived whole; a reply after the time-out is ignored
    QTRY_VERIFY_WITH_TIMEOUT(peer->bytesAvailable() > 0, kLongWait);
    Handshake::Request req;
    QVERIFY(Handshake::parseRequest(Handshake::defaultAlphabet(), QString::fromLatin1(peer->readAll()), &req));
    const Handshake::Codec codec(Handshake::defaultAlphabet(), req.key);
    peer->write(Handshake::buildReply(codec, Handshake::Reply{u"0"_s, u"late"_s, {}, {}, {}, {}, {}})
                    .toLatin1());
    peer->flush();
    QTest::qWait(100);
    QCOMPARE(login.statusText(), u"未能与服务器连接上，请重新检查后再连接"_s);
}

void TstLogin::keepalive()
{
    LoginFixture f(*db);
    frmLogin &login = *create(f.url());
    auto *timerCom = login.findChild<QTimer *>(u"TimerCom"_s);
    QCOMPARE(timerCom->interval(), 30000);
    QCOMPARE(login.findChild<QTimer *>(u"TimerCheck"_s)->interval(), 50);
    timerCom->setInterval(20);
    QVERIFY(showUntil(&login, [&] { return handshakeDone(login); }));
    QVERIFY(timerCom->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(f.server->keepalives() >= 2, kLongWait);
    QCOMPARE(f.server->requests().size(), 1);
    f.server->closeClients();
    QTRY_VERIFY_WITH_TIMEOUT(!timerCom->isActive(), kLongWait);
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
        QSettings s(u"Quarnel"_s, u"Quarnel"_s);
        s.setValue(u"clients/server_name"_s, u"saved.host"_s);
        s.setValue(u"clients/server_port"_s, 7000);
    }
    frmLogin &login = *create(cmd);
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
    frmLogin &login = *create(QString{});
    box(&login, "TxtServer")->setText(server);
    box(&login, "TxtServerPort")->setText(port);
    QVERIFY(box(&login, "TxtServer")->isReadOnly());
    QTest::mouseClick(button(&login, "CMconnect"), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, u"连接"_s);
    QVERIFY(login.findChild<QCheckBox *>(u"Check1"_s)->isChecked());
    QVERIFY(!box(&login, "TxtServer")->isReadOnly());
    QVERIFY(!login.findChild<QTimer *>(u"TimerCheck"_s)->isActive());
}

void TstLogin::settingsSavedAtLogin()
{
    LoginFixture f(*db);
    // with no settings the port box shows 6000 and nothing starts
    {
        frmLogin idle(QString{});
        QCOMPARE(box(&idle, "TxtServerPort")->text(), u"6000"_s);
        QCOMPARE(box(&idle, "TxtServer")->text(), QString());
        idle.show();
        QTest::qWait(50);
        QVERIFY(f.server->requests().isEmpty());
    }
    // the command line's server is not saved
    {
        frmLogin login(f.url() + u" autologin='ab1/abc'"_s);
        login.show();
        QTRY_VERIFY_WITH_TIMEOUT(login.LogOK, kLongWait);
        QVERIFY(!QSettings(u"Quarnel"_s, u"Quarnel"_s).contains(u"clients/server_name"_s));
    }
    // the boxes' server is saved at login, the port as a number
    frmLogin &login = *create(QString{});
    box(&login, "TxtServer")->setText(u"127.0.0.1"_s);
    box(&login, "TxtServerPort")->setText(u" %1 "_s.arg(f.server->port()));
    QTest::mouseClick(button(&login, "CMconnect"), Qt::LeftButton);
    QCOMPARE(box(&login, "TxtServerPort")->text(), QString::number(f.server->port()));
    QTRY_COMPARE_WITH_TIMEOUT(login.statusText(), u"请输入工号及密码进入系统"_s, kLongWait);
    typeLogin(login, u"ab1"_s, u"abc"_s);
    QVERIFY(login.LogOK);
    QSettings s(u"Quarnel"_s, u"Quarnel"_s);
    QCOMPARE(s.value(u"clients/server_name"_s).toString(), u"127.0.0.1"_s);
    QCOMPARE(s.value(u"clients/server_port"_s).toString(), QString::number(f.server->port()));
}

void TstLogin::closeBeforeLogin()
{
    LoginFixture f(*db);
    frmLogin &login = *create(f.url());
    QVERIFY(showUntil(&login, [&] { return handshakeDone(login); }));
    QTest::mouseClick(button(&login, "cmdCancel"), Qt::LeftButton);
    QVERIFY(!login.LogOK);
    QVERIFY(!login.isVisible());
    QVERIFY(!LoginService::programEnded());
    login.close();
    QVERIFY(LoginService::programEnded());
    QCOMPARE(f.count(u"select count(*) from Logs"_s), 0);
}

// Through the window registry as the program starts: the login window hides itself and stays loaded
// with its socket and keepalive; the exit finds it and writes the logout time.
void TstLogin::loginStaysLoadedUntilExit()
{
    LoginFixture f(*db);
    const QString args = f.url() + u" autologin='ab1/abc'"_s;
    Windows::registerWindow(u"frmLogin"_s, [args] { return new frmLogin(args); });
    QVERIFY(runLogin());
    auto *login = qobject_cast<frmLogin *>(Windows::instance(u"frmLogin"_s));
    QVERIFY(login);
    QVERIFY(login->LogOK);
    QVERIFY(!login->isVisible());
    QTest::qWait(1500);
    QCOMPARE(f.server->connections(), 1);
    QVERIFY(login->findChild<QTimer *>(u"TimerCom"_s)->isActive());
    QCOMPARE(f.count(u"select count(*) from Logs where LogOutTime is null"_s), 1);

    unloadLogin();
    QVERIFY(LoginService::programEnded());
    QVERIFY(!Windows::instance(u"frmLogin"_s));
    QCOMPARE(f.count(u"select count(*) from Logs where UserCode='ab1' and LogOutTime is not null"_s), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.server->connections(), 0, kLongWait);
    registerLoginWindows();
}

// A peer that answers the handshake and then floods the socket: the logged-in window reads and drops
// what it does not wait for, so its socket never holds more than a reply's room.
void TstLogin::floodingPeerKeepsBufferBounded()
{
    LoginFixture f(*db);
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
    frmLogin &login = *create(u"serverurl='127.0.0.1@%1' autologin='ab1/abc'"_s.arg(peer.serverPort()));
    login.show();
    QTRY_VERIFY_WITH_TIMEOUT(login.LogOK, kLongWait);
    auto *sock = login.findChild<QTcpSocket *>(u"Winsock1"_s);
    QVERIFY(sock);
    qint64 most = 0;
    // 64 MB through one event loop
    QVERIFY(QTest::qWaitFor([&] {
        most = qMax(most, sock->bytesAvailable());
        return sent > 64 * 1024 * 1024;
    }, NeverEnds::ms()));
    flood.stop();
    QVERIFY2(most <= ConnectionClient::MaxReadBuffer, qPrintable(QString::number(most)));
    QCOMPARE(sock->state(), QAbstractSocket::ConnectedState);
}

QB_TEST_MAIN(TstLogin)
#include "tst_login.moc"

using namespace Qt::StringLiterals;
