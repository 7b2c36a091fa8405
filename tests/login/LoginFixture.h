#pragma once
// A test database with operators and roles, and a connection server that names it.
#include "ConnServer.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "login/LoginService.h"
#include "login/frmLogin.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "core/data/Literals.h"

struct LoginFixture {
    std::unique_ptr<TestDb> own;
    TestDb &db;
    ConnServerConfig cfg;
    std::unique_ptr<ConnServer> server;

    // on a database of its own, or on the window test's fresh one
    LoginFixture() : own(std::make_unique<TestDb>()), db(*own) { setUp(); }
    explicit LoginFixture(TestDb &shared) : db(shared) { setUp(); }
    void setUp()
    {
        DBConn().exec(u"insert into Roles (RoleId,RoleName,HouTai) values (1,'经理',1),(2,'收银',0)"_s);
        DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd) values "
            "('ab1','张三',1,1,'abc',null),('002','李四',2,1,'x',''),('003','王五',1,0,'abc',''),"
            "('004','赵六',9,1,'abc',''),('005','钱七',1,1,'a\"c',null)"_s);
        cfg.port = 0;
        cfg.reply = Handshake::Reply{u"1"_s, {}, {}, db.path(), {}, {}, {}};
        server = std::make_unique<ConnServer>(cfg);
        if (!server->listen())
            qFatal("connserver does not listen");
    }
    QString url() const { return u"serverurl='127.0.0.1@%1'"_s.arg(server->port()); }
    int count(const QString &sql) { return DBConn().scalar(sql).toInt(); }
};

inline QLineEdit *box(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }
inline QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

// the status once the handshake has opened the database
inline bool handshakeDone(const frmLogin &login)
{
    return login.statusText() == u"请输入工号及密码进入系统"_s;
}

inline void typeLogin(frmLogin &login, const QString &code, const QString &password)
{
    box(&login, "Text1_0")->setText(code);
    box(&login, "Text1_1")->setText(password);
    QTest::mouseClick(button(&login, "cmdOK"), Qt::LeftButton);
}

// per-user settings and the program end are kept away from the machine
inline void isolateLoginTests(QTemporaryDir &settingsDir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    Messages::setScripted(true);
    LoginService::setProgramEnd([] {});
}
