#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/frmMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using MenuTable::Kind;

// The menu bar, the rights applied to it, and the exit question.
class TstMainMenu : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tableShape();
    void rights_data();
    void rights();
    void unreadableRightsLeaveOnlyExit();
    void cardSharingNeedsWorkstation();
    void cardSharingMenuFollowsOwnId_data();
    void cardSharingMenuFollowsOwnId();
    void itemsOpenWithTheirArguments();
    void secondInstanceIsKept();
    void exitQuestion_data();
    void exitQuestion();
    void backgroundChoice_data();
    void backgroundChoice();

private:
    struct Opened {
        QString cls;
        Windows::Mode mode;
        QVariant formParam;
        short penalty;
        QVariant reportKind;
    };
    QList<Opened> m_opened;
    void grant(const QString &user, const QString &top, const QString &item)
    {
        DBConn().exec(u"insert into RolesControl (usercode,MainMenu,NSubItem) values (?,?,?)"_s, {user, top, item});
    }
};

void TstMainMenu::init()
{
    WindowTest::init(u"001"_s);
    m_opened.clear();
    intercept([this](const QString &cls, Windows::Mode mode) {
        m_opened.append({cls, mode, g().FormParam, g().PenaltyMode, g().ReportKind});
        return true;
    });
}

void TstMainMenu::cleanup()
{
    WindowTest::cleanup();
}

void TstMainMenu::tableShape()
{
    const auto &all = MenuTable::entries();
    QStringList captions;
    int tops = 0, items = 0, seps = 0, modal = 0;
    for (const auto &e : all) {
        if (e.kind == Kind::Separator) {
            ++seps;
            continue;
        }
        captions << e.caption;
        tops += e.kind == Kind::Top || e.kind == Kind::Command;
        items += e.kind == Kind::Item;
        modal += e.how == MenuTable::Open::Modal;
    }
    QCOMPARE(captions.size(), 133);
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), 133);
    QCOMPARE(tops, 13);
    QCOMPARE(items, 120);
    QCOMPARE(seps, 49);
    QCOMPARE(modal, 11);
    QVERIFY(captions.contains(u"关于本系统(&A) "_s));
    QVERIFY(captions.contains(u"人事日报..."_s));
    const QList<int> counts{24, 9, 10, 4, 5, 18, 5, 24, 3, 4};
    int governed = 0;
    const QStringList tops10 = MenuTable::governedTopMenus();
    for (int i = 0; i < tops10.size(); ++i) {
        QCOMPARE(MenuTable::itemCaptions(tops10[i]).size(), counts[i]);
        governed += counts[i];
    }
    QCOMPARE(governed, 106);
}

// rows: "user|top|item" separated by ';'. expected: top menus shown, and items disabled among them.
void TstMainMenu::rights_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("workstation");
    QTest::addColumn<QStringList>("shownTops");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    const QStringList opItems{u"操作员表维护"_s, u"权限表维护"_s, u"后台管理员权限设置"_s, u"用户登录信息"_s};
    QTest::newRow("empty table: bootstrap") << QString() << 0 << QStringList{u"操作员管理"_s} << opItems
                                            << QStringList{};
    QTest::newRow("only the editor right")
        << u"001|操作员管理|后台管理员权限设置"_s << 0 << QStringList{u"操作员管理"_s}
        << QStringList{u"后台管理员权限设置"_s}
        << QStringList{u"操作员表维护"_s, u"权限表维护"_s, u"用户登录信息"_s};
    QTest::newRow("item under another top menu")
        << u"001|查询统计|贵宾卡类型设置;001|贵宾卡管理|登记发行贵宾卡;002|x|后台管理员权限设置"_s << 0
        << QStringList{u"查询统计"_s, u"贵宾卡管理"_s}
        << QStringList{u"贵宾卡类型设置"_s, u"登记发行贵宾卡"_s}
        << QStringList{u"结帐单明细表"_s, u"查询贵宾卡基本信息"_s};
    QTest::newRow("caption off by one character")
        << u"001|员工管理|人事日报..;002|x|后台管理员权限设置"_s << 0 << QStringList{u"员工管理"_s}
        << QStringList{} << QStringList{u"人事日报..."_s, u"员工考勤登记"_s};
    QTest::newRow("case and trailing blanks as the database compares")
        << u"001 |价目及基础参数设置 |设置房间 ;002|x|后台管理员权限设置"_s << 0
        << QStringList{u"价目及基础参数设置"_s} << QStringList{u"设置房间"_s} << QStringList{u"设置手牌"_s};
    QTest::newRow("removed operator's editor row keeps bootstrap off")
        << u"009|操作员管理|后台管理员权限设置;001|技师管理|技师小费查询"_s << 0
        << QStringList{u"技师管理"_s} << QStringList{u"技师小费查询"_s} << QStringList{u"登记技师基本信息"_s};
    QTest::newRow("card sharing without workstation id")
        << u"001|贵宾卡共享|远程贵宾卡类型;002|x|后台管理员权限设置"_s << 0 << QStringList{} << QStringList{}
        << QStringList{};
    QTest::newRow("card sharing with workstation id")
        << u"001|贵宾卡共享|远程贵宾卡类型;002|x|后台管理员权限设置"_s << 7 << QStringList{u"贵宾卡共享"_s}
        << QStringList{u"远程贵宾卡类型"_s} << QStringList{u"本地贵宾卡共享权限"_s};
    QTest::newRow("coupon rows never show the menu")
        << u"001|优惠券管理|登记发行优惠券;002|x|后台管理员权限设置"_s << 0 << QStringList{}
        << QStringList{u"登记发行优惠券"_s} << QStringList{u"优惠券类型设置"_s};
    QTest::newRow("other operator's rows do not count")
        << u"002|查询统计|结帐单明细表;002|操作员管理|后台管理员权限设置"_s << 0 << QStringList{}
        << QStringList{} << QStringList{};
}

void TstMainMenu::rights()
{
    QFETCH(QString, rows);
    QFETCH(int, workstation);
    QFETCH(QStringList, shownTops);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    for (const QString &row : rows.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u'|');
        grant(f[0], f[1], f[2]);
    }
    if (workstation)
        DBConn().exec(u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (?)"_s, {workstation});

    frmMain w;
    w.load();
    QStringList shown;
    for (const auto &e : MenuTable::entries())
        if ((e.kind == Kind::Top) && w.action(e.caption)->isVisible())
            shown << e.caption;
    QCOMPARE(shown, shownTops);
    QVERIFY(w.action(u"退出(&X)"_s)->isVisible());
    QVERIFY(w.action(u"退出(&X)"_s)->isEnabled());
    for (const QString &c : enabled)
        QVERIFY2(w.action(c)->isEnabled() && w.action(c)->isVisible(), qPrintable(c));
    for (const QString &c : disabled)
        QVERIFY2(!w.action(c)->isEnabled() && w.action(c)->isVisible(), qPrintable(c));
    QVERIFY(!w.action(u"帮助"_s)->isVisible());
    QVERIFY(!w.action(u"员工考勤及统计"_s)->isVisible());
    QVERIFY(Messages::shown().isEmpty());
}

void TstMainMenu::unreadableRightsLeaveOnlyExit()
{
    DBConn().exec(u"drop table RolesControl"_s);
    frmMain w;
    w.load();
    for (const auto &e : MenuTable::entries())
        if (e.kind == Kind::Top)
            QVERIFY2(!w.action(e.caption)->isVisible(), qPrintable(e.caption));
    QVERIFY(w.action(u"退出(&X)"_s)->isVisible());
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().contains(u"RolesControl"_s));
    QVERIFY(Messages::lastText().startsWith(u"无法读取操作员的菜单权限"_s));
}

void TstMainMenu::cardSharingNeedsWorkstation()
{
    // a workstation id but no rows of the menu: hidden all the same
    DBConn().exec(u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (3)"_s);
    grant(u"001"_s, u"查询统计"_s, u"结帐单明细表"_s);
    frmMain w;
    w.load();
    QVERIFY(!w.action(u"贵宾卡共享"_s)->isVisible());
    QVERIFY(w.action(u"查询统计"_s)->isVisible());
}

void TstMainMenu::cardSharingMenuFollowsOwnId_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no row") << QString() << false;
    QTest::newRow("zero") << u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (0)"_s << false;
    QTest::newRow("null") << u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (null)"_s << false;
    QTest::newRow("no table") << u"drop table CardShare_Client_Workstation_OwnSet"_s << false;
    QTest::newRow("site 2") << u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (2)"_s << true;
}

void TstMainMenu::cardSharingMenuFollowsOwnId()
{
    QFETCH(QString, setup);
    QFETCH(bool, shown);
    const QStringList items = MenuTable::itemCaptions(u"贵宾卡共享"_s);
    QCOMPARE(items.size(), 5);
    for (const QString &item : items)
        grant(u"001"_s, u"贵宾卡共享"_s, item);
    if (!setup.isEmpty())
        DBConn().exec(setup);
    frmMain w;
    w.load();
    QCOMPARE(w.action(u"贵宾卡共享"_s)->isVisible(), shown);
    if (shown)   // hidden, the menu's items cannot be reached at all
        for (const QString &item : items)
            QVERIFY2(w.action(item)->isVisible() && w.action(item)->isEnabled(), qPrintable(item));
}

void TstMainMenu::itemsOpenWithTheirArguments()
{
    frmMain w;   // not loaded: every shown item is enabled
    g().FormParam = u"before"_s;
    w.choose(u"设置消费项目"_s);
    w.choose(u"登记发行贵宾卡"_s);
    w.choose(u"员工离职登记"_s);
    w.choose(u"结帐情况分项目统计表"_s);
    w.choose(u"贵宾卡类型设置"_s);
    w.choose(u"技师罚款登记"_s);
    w.choose(u"考勤规则"_s);           // hidden menu, no action
    w.choose(u"关于本系统(&A) "_s);     // hidden menu
    w.choose(u"登记发行优惠券"_s);      // hidden menu
    QCOMPARE(m_opened.size(), 6);
    QCOMPARE(m_opened[0].cls, u"frmSet_Price"_s);
    QCOMPARE(m_opened[0].mode, Windows::NonModal);
    QCOMPARE(m_opened[0].formParam.toString(), u"before"_s);
    QCOMPARE(m_opened[1].cls, u"frmCard"_s);
    QCOMPARE(m_opened[1].mode, Windows::ClosedFirst);
    QCOMPARE(m_opened[1].formParam.toString(), u"Edit"_s);
    QCOMPARE(m_opened[2].cls, u"A_Employee"_s);
    QCOMPARE(m_opened[2].formParam.toString(), u"Remove"_s);
    QCOMPARE(m_opened[3].reportKind.toString(), u"RepSold"_s);
    QCOMPARE(m_opened[4].cls, u"frmCard_Type"_s);
    QCOMPARE(m_opened[4].mode, Windows::Modal);
    QCOMPARE(g().PenaltyMode, short(0));
    QCOMPARE(Windows::openLog().last(), u"frmEMP_Penalty"_s);
}

void TstMainMenu::secondInstanceIsKept()
{
    Windows::setInterceptor({});
    Windows::registerWindow(u"frmEMP_Penalty"_s, [] {
        auto *w = new QWidget;
        w->setWindowTitle(g().PenaltyMode ? u"技师奖励登记"_s : u"技师罚款登记"_s);
        return w;
    });
    frmMain w;
    w.choose(u"技师罚款登记"_s);
    w.choose(u"技师奖励登记"_s);
    QWidget *penalty = Windows::instance(u"frmEMP_Penalty"_s);
    QVERIFY(penalty);
    QCOMPARE(penalty->windowTitle(), u"技师罚款登记"_s);
    QWidget *reward = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->windowTitle() == u"技师奖励登记"_s && t->isVisible())
            reward = t;
    QVERIFY(reward && reward != penalty);
    w.choose(u"技师奖励登记"_s);   // brought to the front, not a third window
    int rewards = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        rewards += t->windowTitle() == u"技师奖励登记"_s;
    QCOMPARE(rewards, 1);
    QPointer<QWidget> guard(reward);
    reward->close();
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kLongWait);
    w.choose(u"技师奖励登记"_s);   // loads again as the reward window
    int shownRewards = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        shownRewards += t->windowTitle() == u"技师奖励登记"_s && t->isVisible();
    QCOMPARE(shownRewards, 1);
    Windows::unloadAll();
}

void TstMainMenu::exitQuestion_data()
{
    QTest::addColumn<bool>("viaCommand");
    QTest::addColumn<bool>("yes");
    QTest::newRow("close box, No") << false << false;
    QTest::newRow("close box, Yes") << false << true;
    QTest::newRow("exit command, No") << true << false;
    QTest::newRow("exit command, Yes") << true << true;
}

void TstMainMenu::exitQuestion()
{
    QFETCH(bool, viaCommand);
    QFETCH(bool, yes);
    auto *w = new frmMain;
    int exits = 0;
    w->setExitHandler([&] { ++exits; });
    w->show();
    QWidget other;
    other.show();
    Messages::script({yes ? Messages::AnsYes : Messages::AnsNo});
    if (viaCommand)
        w->choose(u"退出(&X)"_s);
    else
        w->close();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown()[0].text, u"是否退出系统"_s);
    QCOMPARE(Messages::shown()[0].title, u"退出系统"_s);
    QCOMPARE(Messages::shown()[0].icon, Messages::Question);
    QCOMPARE(exits, yes ? 1 : 0);
    QCOMPARE(w->isVisible(), !yes);
    QVERIFY(other.isVisible());
    delete w;
}

void TstMainMenu::backgroundChoice_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<QString>("file");
    QTest::newRow("800 px at 15") << 12000.0 << u"/bmp/800.bmp"_s;
    QTest::newRow("1024 px at 15") << 15360.0 << u"/bmp/1024.bmp"_s;
    QTest::newRow("1280 px at 15") << 19200.0 << u"/bmp/1024.bmp"_s;
    QTest::newRow("1920 px at 15") << 28800.0 << u"/bmp/1024.bmp"_s;
    QTest::newRow("800 px at 12") << 9600.0 << u"/bmp/1024.bmp"_s;
    QTest::newRow("1000 px at 12") << 12000.0 << u"/bmp/800.bmp"_s;
    QTest::newRow("9000 twips") << 9000.0 << u"/bmp/800.bmp"_s;
}

void TstMainMenu::backgroundChoice()
{
    QFETCH(double, twips);
    QFETCH(QString, file);
    QCOMPARE(frmMain::backgroundFile(twips), file);
}

QB_TEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
