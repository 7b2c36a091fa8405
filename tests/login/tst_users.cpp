#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "login/frmRoles.h"
#include "login/frmUsers.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The operators and roles windows through their widgets.
class TstUsers : public QObject, public WindowTest<frmUsers> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void gridShowsOperators();
    void guard_data();
    void guard();
    void noLevelsAllowEverything();
    void saveChecks_data();
    void saveChecks();
    void addWritesRow();
    void changeOwnCode();
    void changeOnlyCaseIsTaken();
    void deleteAndClear();
    void cardRead();
    void rolesWriteAtOnce();
    void editKeepsOnDuty_data();
    void editKeepsOnDuty();

private:
    void open(const QString &login);
    void press(const QString &key);
    QLineEdit *box(int i) { return w->findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(i)); }
    QComboBox *combo(int i) { return w->findChild<QComboBox *>(QStringLiteral("Combo1_%1").arg(i)); }
    void selectRow(const QString &code);
    void savePanel() { QTest::mouseClick(w->editPanel()->okButton(), Qt::LeftButton); }
};

static const QString kLow = QStringLiteral("你的权限级别比该角色的权限低，不允许操作！");
static const QString kSame = QStringLiteral("你的权限级别与该角色的相同，但由于你的级别不是最高级，所以不允许操作相同权限级别的角色！");

void TstUsers::init()
{
    WindowTest::init(QString());   // each test logs in by open()
    DBConn().exec(QStringLiteral("insert into Roles (RoleId,RoleName,RoleLevel,HouTai) values "
                                 "(1,'经理',3,1),(2,'主管',2,1),(3,'组长',2,1),(4,'员工',null,1)"));
    DBConn().exec(QStringLiteral(
        "insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd,CardNo,Depart_Name) values "
        "('boss','老板',1,1,'b','',null,'总部'),('sup','主管甲',2,-1,'s','x9','C100',''),"
        "('sup2','主管乙',3,0,'s2',null,'',''),('c1','员工甲',4,1,'c','','','')"));
    DBConn().exec(QStringLiteral("insert into S_Depart (Kind,Code,Name) values ('1','01','前厅'),('1','','无码')"));
}

void TstUsers::cleanup()
{
    WindowTest::cleanup();
}

void TstUsers::open(const QString &login)
{
    g().LoginUserCode = login;
    WindowTest::open();
}

void TstUsers::press(const QString &key)
{
    QTest::mouseClick(w->toolButton(key), Qt::LeftButton);
}

void TstUsers::selectRow(const QString &code)
{
    const int r = rowOf(u"工号"_s, code);
    if (r < 0)
        QFAIL("no such row");
    w->grid()->setCurrentRow(r);
}

void TstUsers::gridShowsOperators()
{
    open(QStringLiteral("boss"));
    QCOMPARE(w->windowTitle(), QStringLiteral("用户表维护"));
    QCOMPARE(w->grid()->caption(), QStringLiteral("用户信息"));
    QCOMPARE(w->grid()->rowCount(), 4);
    selectRow(QStringLiteral("sup"));
    QCOMPARE(w->grid()->text(QStringLiteral("角色")), QStringLiteral("主管"));
    QCOMPARE(w->grid()->text(QStringLiteral("是否在岗")), QStringLiteral("是"));
    QCOMPARE(w->grid()->text(QStringLiteral("自设密码")), QStringLiteral("有"));
    QCOMPARE(w->counterLabel()->text(), QStringLiteral("2/4"));
    selectRow(QStringLiteral("sup2"));
    QCOMPARE(w->grid()->text(QStringLiteral("是否在岗")), QStringLiteral("否"));
    QCOMPARE(w->grid()->text(QStringLiteral("自设密码")), QString());
    QCOMPARE(combo(0)->count(), 4);
    QCOMPARE(combo(1)->count(), 1);   // departments with a code
    QVERIFY(!w->grid()->allowChange());
}

void TstUsers::guard_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("message");   // empty: allowed
    QTest::newRow("higher acts on lower") << "boss" << 2 << "";
    QTest::newRow("top level acts on its own level") << "boss" << 1 << "";
    QTest::newRow("lower on higher") << "sup" << 1 << kLow;
    QTest::newRow("same level below top") << "sup" << 3 << kSame;
    QTest::newRow("no level on no level") << "c1" << 4 << kSame;
    QTest::newRow("no level on a level") << "c1" << 2 << kLow;
    QTest::newRow("code in other case") << "SUP" << 1 << kLow;
    QTest::newRow("no operator row counts 0") << "ghost" << 4 << kSame;
}

void TstUsers::guard()
{
    QFETCH(QString, login);
    QFETCH(int, target);
    QFETCH(QString, message);
    open(login);
    QCOMPARE(w->CheckRoleLevel(target), message.isEmpty());
    QCOMPARE(Messages::lastText(), message);
    if (!message.isEmpty())
        QCOMPARE(Messages::shown().last().title, QStringLiteral("用户表维护"));
}

void TstUsers::noLevelsAllowEverything()
{
    DBConn().exec(QStringLiteral("update Roles set RoleLevel=null"));
    open(QStringLiteral("c1"));
    for (int role : {1, 2, 3, 4})
        QVERIFY(w->CheckRoleLevel(role));
    QVERIFY(Messages::shown().isEmpty());
}

void TstUsers::saveChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << "  " << "n" << "" << 1 << "工号不能为空！";
    QTest::newRow("blank inside, before length") << "a bcdefg" << "n" << "" << 1 << "工号只能为数字或英文！";
    QTest::newRow("chinese") << "甲1" << "n" << "" << 1 << "工号只能为数字或英文！";
    QTest::newRow("apostrophe") << "a'1" << "n" << "" << 1 << "工号只能为数字或英文！";
    QTest::newRow("seven characters") << "abcdefg" << "n" << "" << 1 << "工号长度不能超过6位！";
    QTest::newRow("empty name") << "n1" << "" << "" << 1 << "姓名不能为空！";
    QTest::newRow("code taken, other case") << "SUP" << "n" << "" << 1 << "该工号已存在";
    QTest::newRow("card taken") << "n1" << "n" << "C100" << 1 << "该卡号已被 sup 使用，不可重复使用！";
    QTest::newRow("card with apostrophe is a value") << "n1" << "n" << "x' or '1'='1" << 0 << kLow;
    QTest::newRow("guard on the chosen role") << "n1" << "n" << "" << 2 << kSame;
}

void TstUsers::saveChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, card);
    QFETCH(int, role);
    QFETCH(QString, message);
    open(QStringLiteral("sup"));
    press(QStringLiteral("Add"));
    QVERIFY(w->editPanel()->isVisible());
    QVERIFY(!w->toolBar()->isEnabled());
    QCOMPARE(box(3)->text(), QStringLiteral("无"));
    QCOMPARE(combo(2)->currentText(), QStringLiteral("是"));
    box(0)->setText(code);
    box(1)->setFocus();   // leaving the code box fills an empty name with the code; the name is typed after
    box(1)->setText(name);
    box(4)->setText(card);
    combo(0)->setCurrentIndex(role);
    savePanel();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QVERIFY(w->editPanel()->isVisible());
    QCOMPARE(DBConn().scalar(QStringLiteral("select count(*) from Users")).toInt(), 4);
}

void TstUsers::addWritesRow()
{
    open(QStringLiteral("boss"));
    press(QStringLiteral("Add"));
    box(0)->setText(QStringLiteral("n1"));
    box(1)->setText(QStringLiteral("新人 "));
    box(2)->setText(QStringLiteral(" p1"));
    box(4)->setText(QStringLiteral("C200"));
    combo(0)->setCurrentIndex(1);
    combo(1)->setCurrentText(QStringLiteral("前厅"));
    combo(2)->setCurrentIndex(0);
    savePanel();
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(!w->editPanel()->isVisible());
    QVERIFY(w->toolBar()->isEnabled());
    Recordset r = DBConn().query(QStringLiteral("select * from Users where UserCode='n1'"));
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text(QStringLiteral("ChineseName")), QStringLiteral("新人 "));
    QCOMPARE(r.value(QStringLiteral("RoleID")).toInt(), 2);
    QCOMPARE(r.value(QStringLiteral("Availability")).toInt(), 0);
    QCOMPARE(r.text(QStringLiteral("PassWord")), QStringLiteral(" p1"));
    QCOMPARE(r.text(QStringLiteral("CardNo")), QStringLiteral("C200"));
    QCOMPARE(r.text(QStringLiteral("Depart_Name")), QStringLiteral("前厅"));
    QVERIFY(r.isNull(QStringLiteral("OwnerPwd")));
    QCOMPARE(w->grid()->rowCount(), 5);
    QCOMPARE(w->grid()->text(QStringLiteral("工号")), QStringLiteral("n1"));

    // saving the operator with the card it already holds passes
    press(QStringLiteral("Edit"));
    QCOMPARE(box(4)->text(), QStringLiteral("C200"));
    QCOMPARE(combo(0)->currentText(), QStringLiteral("主管"));
    QCOMPARE(combo(2)->currentText(), QStringLiteral("否"));
    savePanel();
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(!w->editPanel()->isVisible());
}

void TstUsers::changeOwnCode()
{
    // typed in another case than stored: still the own row
    open(QStringLiteral("SUP"));
    selectRow(QStringLiteral("sup"));
    press(QStringLiteral("Edit"));
    QVERIFY(Messages::shown().isEmpty());   // no guard for the own row
    QCOMPARE(box(0)->text(), QStringLiteral("sup"));
    QCOMPARE(box(3)->text(), QStringLiteral("有"));
    box(0)->setText(QStringLiteral("sup9"));
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    savePanel();
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, QStringLiteral("是否要更改自已的工号"));
    QCOMPARE(Messages::shown().at(1).text, QStringLiteral("是否要更改该操作员的工号"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select count(*) from Users where UserCode='sup'")).toInt(), 1);
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    savePanel();
    QCOMPARE(Messages::shown().size(), 2);
    QVERIFY(!w->editPanel()->isVisible());
    QCOMPARE(DBConn().scalar(QStringLiteral("select OwnerPwd from Users where UserCode='sup9'")).toString(),
             QStringLiteral("x9"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select count(*) from Users where UserCode='sup'")).toInt(), 0);

    // the login keeps the old code, which has no row now: the own level counts 0
    Messages::clear();
    selectRow(QStringLiteral("sup2"));
    press(QStringLiteral("Edit"));
    QCOMPARE(Messages::lastText(), kLow);
    QVERIFY(!w->editPanel()->isVisible());
}

void TstUsers::changeOnlyCaseIsTaken()
{
    open(QStringLiteral("boss"));
    selectRow(QStringLiteral("sup"));
    press(QStringLiteral("Edit"));
    box(0)->setText(QStringLiteral("SUP"));
    savePanel();
    QCOMPARE(Messages::lastText(), QStringLiteral("该工号已存在"));
}

void TstUsers::deleteAndClear()
{
    open(QStringLiteral("Boss"));
    selectRow(QStringLiteral("boss"));
    press(QStringLiteral("Delete"));
    QCOMPARE(Messages::lastText(), QStringLiteral("不允许删除自己的工号"));

    selectRow(QStringLiteral("sup"));
    press(QStringLiteral("ClearPwd"));
    QCOMPARE(Messages::lastText(), QStringLiteral("是否要删除该操作员的自设密码？"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select OwnerPwd from Users where UserCode='sup'")).toString(), QStringLiteral("x9"));
    Messages::script({Messages::AnsYes});
    press(QStringLiteral("ClearPwd"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select OwnerPwd from Users where UserCode='sup'")).toString(), QString());
    QCOMPARE(w->grid()->text(QStringLiteral("自设密码")), QString());

    press(QStringLiteral("Delete"));   // No is preselected
    QCOMPARE(Messages::lastText(), QStringLiteral("是否要删除该工号？"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select count(*) from Users")).toInt(), 4);
    Messages::script({Messages::AnsYes});
    press(QStringLiteral("Delete"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select count(*) from Users where UserCode='sup'")).toInt(), 0);
    QCOMPARE(w->grid()->rowCount(), 3);
}

void TstUsers::cardRead()
{
    open(QStringLiteral("boss"));
    press(QStringLiteral("Add"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QWidget *cardPanel = w->findChild<QWidget *>(QStringLiteral("Picture1"));
    QVERIFY(cardPanel->isVisible());
    QVERIFY(!w->editPanel()->isEnabled());
    Recordset req = DBConn().query(QStringLiteral("select * from Request_Affirm"));
    QCOMPARE(req.recordCount(), 1);
    QCOMPARE(req.text(QStringLiteral("RequestType")), QStringLiteral("操作员发卡"));
    // the card-reader station answers
    DBConn().exec(QStringLiteral("update Request_Affirm set ReturnTime='2026-01-01 10:00:00', ReturnValue='K778'"));
    QTRY_COMPARE(box(4)->text(), QStringLiteral("K778"));
    QVERIFY(!cardPanel->isVisible());
    QVERIFY(w->editPanel()->isEnabled());

    // cancelled while waiting
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(cardPanel->isVisible());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Label2")), Qt::LeftButton);
    QVERIFY(!cardPanel->isVisible());
    QVERIFY(w->editPanel()->isEnabled());
    QCOMPARE(box(4)->text(), QStringLiteral("K778"));
}

static void typeInto(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    const int c = grid->columnIndex(caption);
    const QRect r = grid->cellRect(row, c);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    QLineEdit *ed = nullptr;
    for (QLineEdit *e : grid->view()->findChildren<QLineEdit *>())
        if (e->isVisible())
            ed = e;
    QVERIFY(ed);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    ed->insert(text);
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void TstUsers::rolesWriteAtOnce()
{
    frmRoles roles;
    roles.show();
    DataGrid *grid = roles.grid();
    QCOMPARE(roles.windowTitle(), QStringLiteral("角色管理"));
    QCOMPARE(grid->rowCount(), 4);
    grid->setCurrentRow(1);
    QCOMPARE(grid->text(QStringLiteral("角色名称")), QStringLiteral("主管"));

    typeInto(grid, 1, QStringLiteral("权限级别"), QString());
    QVERIFY(DBConn().scalar(QStringLiteral("select RoleLevel from Roles where RoleId=2")).isNull());
    typeInto(grid, 1, QStringLiteral("权限级别"), QStringLiteral("5"));
    QCOMPARE(DBConn().scalar(QStringLiteral("select RoleLevel from Roles where RoleId=2")).toInt(), 5);

    const int flag = grid->columnIndex(QStringLiteral("收银"));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(1, flag).center());
    QCOMPARE(DBConn().scalar(QStringLiteral("select ShouYin from Roles where RoleId=2")).toInt(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstUsers::editKeepsOnDuty_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("on duty") << "c1" << "是" << 1;
    QTest::newRow("on duty as -1") << "sup" << "是" << 1;
    QTest::newRow("off duty") << "sup2" << "否" << 0;
}

// 修 改 then 保 存 without a change, the row picked by a click: the on-duty choice shows the row's value
void TstUsers::editKeepsOnDuty()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    open(QStringLiteral("boss"));
    const int row = rowOf(u"工号"_s, code);
    GridDriver::clickCell(w->grid(), row, QStringLiteral("中文名"));
    QCOMPARE(w->grid()->text(QStringLiteral("是否在岗")), shown);
    press(QStringLiteral("Edit"));
    QVERIFY(w->editPanel()->isVisible());
    QCOMPARE(combo(2)->currentText(), shown);
    savePanel();
    QVERIFY2(!w->editPanel()->isVisible(), qPrintable(Messages::lastText()));
    QCOMPARE(DBConn().scalar(QStringLiteral("select Availability from Users where UserCode=?"), {code}).toInt(), stored);
}

QB_TEST_MAIN(TstUsers)
#include "tst_users.moc"
