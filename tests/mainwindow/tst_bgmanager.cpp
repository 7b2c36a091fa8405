#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "mainwindow/frmBgManagerRolse.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>
#include <QtWidgets>

using namespace Qt::StringLiterals;

// The menu-rights editor: the operator list, ticks read from the rows, writes and the own-right guard.
class TstBgManager : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void operatorList();
    void ticksFollowRows();
    void tickUntickTick();
    void duplicateRowsCollapse();
    void ownEditorRightIsGuarded_data();
    void ownEditorRightIsGuarded();
    void groupTickBox();

private:
    int rows(const QString &user, const QString &item, const QString &top = QString())
    {
        if (top.isNull())
            return DBConn().scalar(u"select count(*) from RolesControl where usercode=? and NSubItem=?"_s, {user, item}).toInt();
        return DBConn()
            .scalar(u"select count(*) from RolesControl where usercode=? and NSubItem=? and MainMenu=?"_s, {user, item, top})
            .toInt();
    }
    void grant(const QString &user, const QString &top, const QString &item)
    {
        DBConn().exec(u"insert into RolesControl (usercode,MainMenu,NSubItem) values (?,?,?)"_s, {user, top, item});
    }
    static QListWidgetItem *item(frmBgManagerRolse &w, int group, const QString &caption)
    {
        const auto found = w.list(group)->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void select(frmBgManagerRolse &w, int node)
    {
        QTreeWidgetItem *n = w.tree()->topLevelItem(node);
        w.tree()->setCurrentItem(n);
        emit w.tree()->itemClicked(n, 0);
    }
};

void TstBgManager::init()
{
    WindowTest::init(u"001"_s);
    auto &c = DBConn();
    c.exec(u"insert into Roles (RoleId,RoleName,HouTai) values (1,'经理',1),(2,'收银',0),(3,'主管',NULL)"_s);
    c.exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability) values "
           "('002','李四',1,0),('001','张三',1,1),('003',NULL,1,1),('004','王五',2,1),('005','赵六',3,1)"_s);
}

void TstBgManager::cleanup()
{
    WindowTest::cleanup();
}

void TstBgManager::operatorList()
{
    frmBgManagerRolse w;
    QStringList texts;
    for (int i = 0; i < w.tree()->topLevelItemCount(); ++i)
        texts << w.tree()->topLevelItem(i)->text(0);
    QCOMPARE(texts, (QStringList{u"001 -- 张三(经理)"_s, u"002 -- 李四(经理)"_s, u"003 -- (经理)"_s}));
    int captions = 0;
    for (int i = 0; i < frmBgManagerRolse::GroupCount; ++i)
        captions += w.list(i)->count();
    QCOMPARE(captions, 106);
    QCOMPARE(w.groupCaption(9), u"贵宾卡共享"_s);
    QCOMPARE(w.list(2)->item(8)->text(), u"人事日报..."_s);
}

void TstBgManager::ticksFollowRows()
{
    for (const char16_t *c : {u"本地贵宾卡共享权限", u"远程贵宾卡类型", u"查询本地操作记录", u"查询远程操作记录", u"工作站对帐单统计表"})
        grant(u"002"_s, u"贵宾卡共享"_s, QString::fromUtf16(c));
    grant(u"002"_s, u"查询统计"_s, u"贵宾卡类型设置"_s);   // a card item under another top menu
    frmBgManagerRolse w;
    select(w, 1);
    QCOMPARE(w.selectedCode(), u"002"_s);
    QCOMPARE(w.heading(), u"002 -- 李四(经理)"_s);
    QVERIFY(w.groupCheck(9)->isChecked());
    QVERIFY(!w.groupCheck(5)->isChecked());
    QCOMPARE(item(w, 5, u"贵宾卡类型设置"_s)->checkState(), Qt::Checked);
    QCOMPARE(item(w, 5, u"登记发行贵宾卡"_s)->checkState(), Qt::Unchecked);
    // unticking removes the row under the other menu; ticking again writes it under its own
    item(w, 5, u"贵宾卡类型设置"_s)->setCheckState(Qt::Unchecked);
    QCOMPARE(rows(u"002"_s, u"贵宾卡类型设置"_s), 0);
    item(w, 5, u"贵宾卡类型设置"_s)->setCheckState(Qt::Checked);
    QCOMPARE(rows(u"002"_s, u"贵宾卡类型设置"_s, u"贵宾卡管理"_s), 1);
    QCOMPARE(rows(u"002"_s, u"贵宾卡类型设置"_s), 1);
    // an operator without rows: nothing ticked
    select(w, 2);
    for (int i = 0; i < frmBgManagerRolse::GroupCount; ++i) {
        QVERIFY(!w.groupCheck(i)->isChecked());
        for (int k = 0; k < w.list(i)->count(); ++k)
            QCOMPARE(w.list(i)->item(k)->checkState(), Qt::Unchecked);
    }
}

void TstBgManager::tickUntickTick()
{
    frmBgManagerRolse w;
    // before any operator is selected nothing is written
    item(w, 0, u"结帐单明细表"_s)->setCheckState(Qt::Checked);
    QCOMPARE(DBConn().scalar(u"select count(*) from RolesControl"_s).toInt(), 0);
    select(w, 1);
    QListWidgetItem *it = item(w, 0, u"结帐单明细表"_s);
    it->setCheckState(Qt::Checked);
    it->setCheckState(Qt::Unchecked);
    it->setCheckState(Qt::Checked);
    QCOMPARE(rows(u"002"_s, u"结帐单明细表"_s, u"查询统计"_s), 1);
    QCOMPARE(DBConn().scalar(u"select count(*) from RolesControl"_s).toInt(), 1);
}

void TstBgManager::duplicateRowsCollapse()
{
    grant(u"002"_s, u"团体管理"_s, u"团体预约登记"_s);
    grant(u"002"_s, u"团体管理"_s, u"团体预约登记"_s);
    frmBgManagerRolse w;
    select(w, 1);
    QListWidgetItem *it = item(w, 4, u"团体预约登记"_s);
    QCOMPARE(it->checkState(), Qt::Checked);
    it->setCheckState(Qt::Unchecked);
    QCOMPARE(rows(u"002"_s, u"团体预约登记"_s), 0);
    it->setCheckState(Qt::Checked);
    QCOMPARE(rows(u"002"_s, u"团体预约登记"_s), 1);
}

void TstBgManager::ownEditorRightIsGuarded_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("byActivation");
    QTest::addColumn<bool>("refused");
    QTest::newRow("self, clicked") << u"001"_s << 0 << false << true;
    QTest::newRow("self, activated") << u"001"_s << 0 << true << true;
    QTest::newRow("self, code typed with a trailing blank") << u"001 "_s << 0 << false << true;
    QTest::newRow("another operator") << u"001"_s << 1 << false << false;
}

void TstBgManager::ownEditorRightIsGuarded()
{
    QFETCH(QString, login);
    QFETCH(int, node);
    QFETCH(bool, byActivation);
    QFETCH(bool, refused);
    g().LoginUserCode = login;
    const QString code = node == 0 ? u"001"_s : u"002"_s;
    grant(code, u"操作员管理"_s, u"后台管理员权限设置"_s);
    frmBgManagerRolse w;
    if (byActivation) {
        QEvent ev(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &ev);
    } else {
        select(w, node);
    }
    QCOMPARE(w.selectedCode(), code);
    QListWidgetItem *it = item(w, 7, u"后台管理员权限设置"_s);
    QCOMPARE(it->checkState(), Qt::Checked);
    it->setCheckState(Qt::Unchecked);
    if (refused) {
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown()[0].text, u"不允许为自己禁用“后台管理的权限设置”"_s);
        QCOMPARE(Messages::shown()[0].title, u"设置后台管理员权限"_s);
        QCOMPARE(Messages::shown()[0].icon, Messages::Information);
        QCOMPARE(it->checkState(), Qt::Checked);
        QCOMPARE(rows(code, u"后台管理员权限设置"_s), 1);
    } else {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(rows(code, u"后台管理员权限设置"_s), 0);
    }
}

void TstBgManager::groupTickBox()
{
    for (const char16_t *c : {u"操作员表维护", u"权限表维护", u"后台管理员权限设置", u"用户登录信息"})
        grant(u"001"_s, u"操作员管理"_s, QString::fromUtf16(c));
    frmBgManagerRolse w;
    select(w, 0);
    QVERIFY(w.groupCheck(7)->isChecked());
    w.groupCheck(7)->click();   // untick the group for the logged-in operator
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(DBConn().scalar(u"select count(*) from RolesControl where usercode='001'"_s).toInt(), 1);
    QCOMPARE(rows(u"001"_s, u"后台管理员权限设置"_s), 1);
    QCOMPARE(item(w, 7, u"后台管理员权限设置"_s)->checkState(), Qt::Checked);
    // a granted group writes one row per item
    w.groupCheck(3)->click();
    QCOMPARE(DBConn().scalar(u"select count(*) from RolesControl where usercode='001' and MainMenu='员工薪资管理'"_s).toInt(), 4);
}

QB_TEST_MAIN(TstBgManager)
#include "tst_bgmanager.moc"
