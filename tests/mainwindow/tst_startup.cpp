#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/Settings.h"
#include "login/LoginFixture.h"
#include "support/WindowTest.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/frmMain.h"

#include "core/ui/Windows.h"

#include <QAction>
#include <QMenuBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// The order of the start and the end of the program.
class TstStartup : public QObject, public WindowTest<frmMain> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { WindowTest::init(u"001"_s); }
    void cleanup() { WindowTest::cleanup(); }
    void order_data();
    void order();
    void loginToConfirmedExit();

private:
    QTemporaryDir m_settings;
};

void TstStartup::initTestCase()
{
    isolateLoginTests(m_settings);
}

void TstStartup::order_data()
{
    QTest::addColumn<bool>("loginOk");
    QTest::addColumn<bool>("upgradeOk");
    QTest::addColumn<QString>("steps");
    QTest::newRow("login cancelled") << false << true << u"login"_s;
    QTest::newRow("upgrade stops") << true << false << u"login upgrade"_s;
    QTest::newRow("full start") << true << true << u"login upgrade settings(hidden,rights) shown"_s;
}

void TstStartup::order()
{
    QFETCH(bool, loginOk);
    QFETCH(bool, upgradeOk);
    QFETCH(QString, steps);
    QStringList log;
    StartupSteps s;
    s.login = [&] { log << u"login"_s; return loginOk; };
    s.upgradeSchema = [&] { log << u"upgrade"_s; return upgradeOk; };
    s.loadSysParams = [&] {
        // the main window exists, hidden, with its rights applied (empty rights: query menu hidden)
        auto *w = qobject_cast<frmMain *>(g().MainForm.data());
        const bool hidden = w && !w->isVisible();
        const bool rights = w && !w->action(u"查询统计"_s)->isVisible();
        log << u"settings(%1,%2)"_s.arg(hidden ? u"hidden"_s : u"visible"_s, rights ? u"rights"_s : u"no rights"_s);
    };
    s.exitProgram = [] {};
    std::unique_ptr<frmMain> w(RunStartup(s));
    if (w && w->isVisible())
        log << u"shown"_s;
    QCOMPARE(log.join(u' '), steps);
    QCOMPARE(bool(w), loginOk && upgradeOk);
    if (w)
        QVERIFY(w->windowState() & Qt::WindowMaximized);
}

void TstStartup::loginToConfirmedExit()
{
    LoginFixture fx(*db);
    std::unique_ptr<frmLogin> login;
    StartupSteps s;
    s.login = [&] {
        login = std::make_unique<frmLogin>(fx.url() + u" autologin='ab1/abc'"_s);
        QTimer::singleShot(5000, login.get(), &QWidget::hide);   // never hang the test
        Windows::runModal(login.get());
        return login->LogOK;
    };
    s.upgradeSchema = [] { return SchemaUpgrade::UpgradeSchema() == SchemaUpgrade::Result::Completed; };
    s.loadSysParams = [] { LoadSysParams(); };
    s.exitProgram = [&] { login->Logout(); };
    std::unique_ptr<frmMain> w(RunStartup(s));
    QVERIFY(w);
    QCOMPARE(g().LoginUserCode.toString(), u"ab1"_s);
    // an empty RolesControl: the operators menu and the exit command
    QStringList shown;
    for (QAction *a : w->menuBar()->actions())
        if (a->isVisible())
            shown << a->text();
    QCOMPARE(shown, (QStringList{u"操作员管理"_s, u"退出(&X)"_s}));
    for (const QString &c : {u"操作员表维护"_s, u"权限表维护"_s, u"后台管理员权限设置"_s, u"用户登录信息"_s})
        QVERIFY(w->action(c)->isEnabled());
    QCOMPARE(fx.count(u"select count(*) from Logs where UserCode='ab1' and LogOutTime is null"_s), 1);

    Messages::script({Messages::AnsNo});
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(fx.count(u"select count(*) from Logs where LogOutTime is null"_s), 1);

    Messages::script({Messages::AnsYes});
    w->action(u"退出(&X)"_s)->trigger();
    QCOMPARE(Messages::lastText(), u"是否退出系统"_s);
    QCOMPARE(fx.count(u"select count(*) from Logs where UserCode='ab1' and LogOutTime is not null"_s), 1);
    QVERIFY(LoginService::programEnded());
}

QB_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
