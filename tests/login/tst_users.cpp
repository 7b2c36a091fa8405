#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/report/ExportGrid.h"
#include "login/frmRoles.h"
#include "login/frmUsers.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
    void passwordsNeverShown();
    void guard_data();
    void guard();
    void noLevelsAllowEverything();
    void saveChecks_data();
    void saveChecks();
    void addWritesRow();
    void changeOwnCode();
    void changeOnlyCaseIsTaken();
    void takenInTheOrderAnotherStationMade();
    void deleteAndClear();
    void cardRead();
    void rolesWriteAtOnce();
    void roleOperatorsHoldStays();
    void heldRoleCodeToldOnce_data();
    void heldRoleCodeToldOnce();
    void editKeepsOnDuty_data();
    void editKeepsOnDuty();

private:
    void open(const QString &login);
    void press(const QString &key);
    QLineEdit *box(int i) { return w->findChild<QLineEdit *>(u"Text1_%1"_s.arg(i)); }
    QComboBox *combo(int i) { return w->findChild<QComboBox *>(u"Combo1_%1"_s.arg(i)); }
    void selectRow(const QString &code);
    void savePanel() { QTest::mouseClick(w->editPanel()->okButton(), Qt::LeftButton); }
};

static const QString kLow = u"你的权限级别比该角色的权限低，不允许操作！"_s;
static const QString kSame = u"你的权限级别与该角色的相同，但由于你的级别不是最高级，所以不允许操作相同权限级别的角色！"_s;

void TstUsers::init()
{
    WindowTest::init(QString());   // each test logs in by open()
    DBConn().exec(u"insert into Roles (RoleId,RoleName,RoleLevel,HouTai) values "
                                 "(1,'经理',3,1),(2,'主管',2,1),(3,'组长',2,1),(4,'员工',null,1)"_s);
    DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd,CardNo,Depart_Name) values "
        "('boss','老板',1,1,'b','',null,'总部'),('sup','主管甲',2,-1,'s','x9','C100',''),"
        "('sup2','主管乙',3,0,'s2',null,'',''),('c1','员工甲',4,1,'c','','','')"_s);
    DBConn().exec(u"insert into S_Depart (Kind,Code,Name) values ('1','01','前厅'),('1','','无码')"_s);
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
    open(u"boss"_s);
    QCOMPARE(w->windowTitle(), u"用户表维护"_s);
    QCOMPARE(w->grid()->caption(), u"用户信息"_s);
    QCOMPARE(w->grid()->rowCount(), 4);
    selectRow(u"sup"_s);
    QCOMPARE(w->grid()->text(u"角色"_s), u"主管"_s);
    QCOMPARE(w->grid()->text(u"是否在岗"_s), u"是"_s);
    QCOMPARE(w->grid()->text(u"自设密码"_s), u"有"_s);
    QCOMPARE(w->counterLabel()->text(), u"2/4"_s);
    selectRow(u"sup2"_s);
    QCOMPARE(w->grid()->text(u"是否在岗"_s), u"否"_s);
    QCOMPARE(w->grid()->text(u"自设密码"_s), QString());
    QCOMPARE(combo(0)->count(), 4);
    QCOMPARE(combo(1)->count(), 1);   // departments with a code
    QVERIFY(!w->grid()->allowChange());
}

void TstUsers::passwordsNeverShown()
{
    open(u"boss"_s);
    selectRow(u"sup"_s);
    QCOMPARE(w->grid()->text(u"初始密码"_s), u"******"_s);
    const QModelIndex cell = w->grid()->view()->currentIndex().siblingAtColumn(w->grid()->columnIndex(u"初始密码"_s));
    QCOMPARE(cell.data(Qt::EditRole).toString(), u"******"_s);
    QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), u"初始密码 ******"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"users.txt"_s);
    QString error;
    QVERIFY(exportDelimited(w->grid()->view(), path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(u"主管甲"_s));
    QVERIFY(!text.contains(u"初始密码"_s));
    QVERIFY(!text.contains(u"******"_s));

    // the edit panel still sets the stored password, in a password box; its boxes take what their
    // columns hold
    press(u"Edit"_s);
    box(1)->setFocus();
    box(1)->selectAll();
    for (int k = 0; k < 20; ++k)
        QTest::sendKeyEvent(QTest::Click, box(1), Qt::Key_unknown, u"长"_s, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, box(1), Qt::Key_unknown, u"\U0001F600"_s, Qt::NoModifier);
    QCOMPARE(box(1)->text(), QString(15, QChar(0x957F)));   // ChineseName varchar(30)
    QCOMPARE(box(2)->echoMode(), QLineEdit::Password);
    QCOMPARE(box(2)->text(), u"s"_s);
    box(2)->setText(u"new\"pw"_s);
    savePanel();
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar(u"select PassWord from Users where UserCode='sup'"_s).toString(), u"new\"pw"_s);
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
        QCOMPARE(Messages::shown().last().title, u"用户表维护"_s);
}

void TstUsers::noLevelsAllowEverything()
{
    DBConn().exec(u"update Roles set RoleLevel=null"_s);
    open(u"c1"_s);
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
    open(u"sup"_s);
    press(u"Add"_s);
    QVERIFY(w->editPanel()->isVisible());
    QVERIFY(!w->toolBar()->isEnabled());
    QCOMPARE(box(3)->text(), u"无"_s);
    QCOMPARE(combo(2)->currentText(), u"是"_s);
    box(0)->setText(code);
    box(1)->setFocus();   // leaving the code box fills an empty name with the code; the name is typed after
    box(1)->setText(name);
    box(4)->setText(card);
    combo(0)->setCurrentIndex(role);
    savePanel();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QVERIFY(w->editPanel()->isVisible());
    QCOMPARE(DBConn().scalar(u"select count(*) from Users"_s).toInt(), 4);
}

void TstUsers::addWritesRow()
{
    open(u"boss"_s);
    press(u"Add"_s);
    box(0)->setText(u"n1"_s);
    box(1)->setText(u"新人 "_s);
    box(2)->setText(u" p1"_s);
    box(4)->setText(u"C200"_s);
    combo(0)->setCurrentIndex(1);
    combo(1)->setCurrentText(u"前厅"_s);
    combo(2)->setCurrentIndex(0);
    savePanel();
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(!w->editPanel()->isVisible());
    QVERIFY(w->toolBar()->isEnabled());
    Recordset r = DBConn().query(u"select * from Users where UserCode='n1'"_s);
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text(u"ChineseName"_s), u"新人 "_s);
    QCOMPARE(r.value(u"RoleID"_s).toInt(), 2);
    QCOMPARE(r.value(u"Availability"_s).toInt(), 0);
    QCOMPARE(r.text(u"PassWord"_s), u" p1"_s);
    QCOMPARE(r.text(u"CardNo"_s), u"C200"_s);
    QCOMPARE(r.text(u"Depart_Name"_s), u"前厅"_s);
    QVERIFY(r.isNull(u"OwnerPwd"_s));
    QCOMPARE(w->grid()->rowCount(), 5);
    QCOMPARE(w->grid()->text(u"工号"_s), u"n1"_s);

    // saving the operator with the card it already holds passes
    press(u"Edit"_s);
    QCOMPARE(box(4)->text(), u"C200"_s);
    QCOMPARE(combo(0)->currentText(), u"主管"_s);
    QCOMPARE(combo(2)->currentText(), u"否"_s);
    savePanel();
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(!w->editPanel()->isVisible());
}

void TstUsers::changeOwnCode()
{
    // typed in another case than stored: still the own row
    open(u"SUP"_s);
    selectRow(u"sup"_s);
    press(u"Edit"_s);
    QVERIFY(Messages::shown().isEmpty());   // no guard for the own row
    QCOMPARE(box(0)->text(), u"sup"_s);
    QCOMPARE(box(3)->text(), u"有"_s);
    box(0)->setText(u"sup9"_s);
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    savePanel();
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"是否要更改自已的工号"_s);
    QCOMPARE(Messages::shown().at(1).text, u"是否要更改该操作员的工号"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Users where UserCode='sup'"_s).toInt(), 1);
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    savePanel();
    QCOMPARE(Messages::shown().size(), 2);
    QVERIFY(!w->editPanel()->isVisible());
    QCOMPARE(DBConn().scalar(u"select OwnerPwd from Users where UserCode='sup9'"_s).toString(),
             u"x9"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Users where UserCode='sup'"_s).toInt(), 0);

    // the login keeps the old code, which has no row now: the own level counts 0
    Messages::clear();
    selectRow(u"sup2"_s);
    press(u"Edit"_s);
    QCOMPARE(Messages::lastText(), kLow);
    QVERIFY(!w->editPanel()->isVisible());
}

void TstUsers::changeOnlyCaseIsTaken()
{
    open(u"boss"_s);
    selectRow(u"sup"_s);
    press(u"Edit"_s);
    box(0)->setText(u"SUP"_s);
    savePanel();
    QCOMPARE(Messages::lastText(), u"该工号已存在"_s);
}

// The file's indexes were made in the older text order, where width counted; another station's start-up
// makes them again in today's, where a code differing only in width is the same code. The duplicate
// check reads in the file's order, so the operator reads the program's words, not SQLite's.
void TstUsers::takenInTheOrderAnotherStationMade()
{
    auto &c = DBConn();
    {
        const Database::EmbeddedOnly own;
        c.exec(u"PRAGMA user_version=0"_s);
        db->reopen();
        c.exec(u"REINDEX CNCI"_s);
    }
    c.exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability) values ('ＡＢ9','甲',4,1)"_s);
    db->reopen();
    QProcess other;
    other.start(QStringLiteral(DBSTART_EXE), {db->path()});
    QVERIFY2(other.waitForFinished(NeverEnds::ms()) && other.exitCode() == 0, other.readAllStandardError().constData());
    open(u"boss"_s);
    press(u"Add"_s);
    box(0)->setText(u"AB9"_s);
    box(1)->setText(u"乙"_s);
    combo(0)->setCurrentIndex(combo(0)->findText(u"主管"_s));
    savePanel();
    QCOMPARE(Messages::lastText(), u"该工号已存在"_s);
    QCOMPARE(c.scalar(u"select count(*) from Users where ChineseName='乙'"_s).toInt(), 0);
}

void TstUsers::deleteAndClear()
{
    open(u"Boss"_s);
    selectRow(u"boss"_s);
    press(u"Delete"_s);
    QCOMPARE(Messages::lastText(), u"不允许删除自己的工号"_s);

    selectRow(u"sup"_s);
    press(u"ClearPwd"_s);
    QCOMPARE(Messages::lastText(), u"是否要删除该操作员的自设密码？"_s);
    QCOMPARE(DBConn().scalar(u"select OwnerPwd from Users where UserCode='sup'"_s).toString(), u"x9"_s);
    Messages::script({Messages::AnsYes});
    press(u"ClearPwd"_s);
    QCOMPARE(DBConn().scalar(u"select OwnerPwd from Users where UserCode='sup'"_s).toString(), QString());
    QCOMPARE(w->grid()->text(u"自设密码"_s), QString());

    press(u"Delete"_s);   // No is preselected
    QCOMPARE(Messages::lastText(), u"是否要删除该工号？"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Users"_s).toInt(), 4);
    Messages::script({Messages::AnsYes});
    press(u"Delete"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Users where UserCode='sup'"_s).toInt(), 0);
    QCOMPARE(w->grid()->rowCount(), 3);
}

void TstUsers::cardRead()
{
    open(u"boss"_s);
    press(u"Add"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    QWidget *cardPanel = w->findChild<QWidget *>(u"Picture1"_s);
    QVERIFY(cardPanel->isVisible());
    QVERIFY(!w->editPanel()->isEnabled());
    Recordset req = DBConn().query(u"select * from Request_Affirm"_s);
    QCOMPARE(req.recordCount(), 1);
    QCOMPARE(req.text(u"RequestType"_s), u"操作员发卡"_s);
    // the card-reader station answers
    DBConn().exec(u"update Request_Affirm set ReturnTime='2026-01-01 10:00:00', ReturnValue='K778'"_s);
    QTRY_COMPARE_WITH_TIMEOUT(box(4)->text(), u"K778"_s, kLongWait);
    QVERIFY(!cardPanel->isVisible());
    QVERIFY(w->editPanel()->isEnabled());

    // cancelled while waiting
    QTest::mouseClick(w->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    QVERIFY(cardPanel->isVisible());
    QTest::mouseClick(w->findChild<QPushButton *>(u"Label2"_s), Qt::LeftButton);
    QVERIFY(!cardPanel->isVisible());
    QVERIFY(w->editPanel()->isEnabled());
    QCOMPARE(box(4)->text(), u"K778"_s);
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
    QCOMPARE(roles.windowTitle(), u"角色管理"_s);
    QCOMPARE(grid->rowCount(), 4);
    grid->setCurrentRow(1);
    QCOMPARE(grid->text(u"角色名称"_s), u"主管"_s);

    typeInto(grid, 1, u"权限级别"_s, QString());
    QVERIFY(DBConn().scalar(u"select RoleLevel from Roles where RoleId=2"_s).isNull());
    typeInto(grid, 1, u"权限级别"_s, u"5"_s);
    QCOMPARE(DBConn().scalar(u"select RoleLevel from Roles where RoleId=2"_s).toInt(), 5);

    const int flag = grid->columnIndex(u"收银"_s);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(1, flag).center());
    QCOMPARE(DBConn().scalar(u"select ShouYin from Roles where RoleId=2"_s).toInt(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

// A role operators hold is neither deleted nor given another code: refused in words naming them, the
// row stays; a role no operator holds is deleted without a question, as before
void TstUsers::roleOperatorsHoldStays()
{
    DBConn().exec(u"insert into Roles (RoleId,RoleName,RoleLevel,HouTai) values (5,'钟房',2,0),(6,'实习',2,0)"_s);
    DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID) values ('103','钟房甲',5),('108','钟房乙',5)"_s);
    frmRoles roles;
    roles.show();
    DataGrid *grid = roles.grid();
    const int held = rowOf(grid, u"角色代码"_s, u"5"_s);
    grid->setCurrentRow(held);
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"角色 5 钟房 正被下列设置使用，不能删除：\n操作员表维护：工号 103、108 的角色\n"
                                   "请先在这些设置中改用其他角色或删除它们。"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Roles where RoleId=5"_s).toInt(), 1);
    QCOMPARE(grid->rowCount(), 6);

    Messages::clear();
    typeInto(grid, held, u"角色代码"_s, u"9"_s);
    QCOMPARE(Messages::lastText(), u"角色 5 钟房 正被下列设置使用，不能修改角色代码：\n操作员表维护：工号 103、108 的角色\n"
                                   "请先在这些设置中改用其他角色或删除它们。"_s);
    QCOMPARE(grid->textAt(held, u"角色代码"_s), u"5"_s);
    QVERIFY(!grid->recordset().hasDirtyRows());
    QCOMPARE(TestDb::rows(u"select UserCode, RoleID from Users where RoleID=5 order by UserCode"_s),
             (QStringList{u"103 5"_s, u"108 5"_s}));

    Messages::clear();
    grid->setCurrentRow(rowOf(grid, u"角色代码"_s, u"6"_s));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar(u"select count(*) from Roles where RoleId=6"_s).toInt(), 0);
    QCOMPARE(grid->rowCount(), 5);
}

void TstUsers::heldRoleCodeToldOnce_data()
{
    QTest::addColumn<QString>("after");   // what the manager does after typing the code
    QTest::newRow("Tab") << u"tab"_s;
    QTest::newRow("Return") << u"return"_s;
    QTest::newRow("the name typed on") << u"name"_s;
    QTest::newRow("a click on another row") << u"click"_s;
}

// A code another role holds typed into the new line: every cell is written at once, and the row is refused
// each time; the manager is told once, and again only as the row is left, and Escape takes the line back
void TstUsers::heldRoleCodeToldOnce()
{
    QFETCH(QString, after);
    frmRoles roles;
    roles.show();
    QVERIFY(QTest::qWaitForWindowExposed(&roles, NeverEnds::ms()));
    DataGrid *grid = roles.grid();
    GridDriver::clickCell(grid, grid->rowCount(), u"角色代码"_s);
    Messages::clear();
    GridDriver::keys(&roles, u"2"_s);
    if (after == u"return"_s) {
        GridDriver::key(&roles, Qt::Key_Return);
    } else if (after == u"click"_s) {
        GridDriver::clickCell(grid, 0, u"角色名称"_s);
    } else {
        GridDriver::key(&roles, Qt::Key_Tab);
        if (after == u"name"_s) {
            GridDriver::keys(&roles, u"x"_s);
            GridDriver::key(&roles, Qt::Key_Return);
            GridDriver::clickCell(grid, 0, u"角色名称"_s);
        }
    }
    QCoreApplication::processEvents();   // the view commits a finished editor through a queued call
    // (the row left after the name: told again, as the manager is kept in it)
    QCOMPARE(Messages::shown().size(), after == u"name"_s ? 2 : 1);
    QCOMPARE(Messages::lastText(), u"已有角色代码为 2 的角色“主管”，角色代码不能重复，请输入其他角色代码！"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Roles"_s).toInt(), 4);
    GridDriver::key(&roles, Qt::Key_Escape);
    GridDriver::key(&roles, Qt::Key_Escape);
    QCOMPARE(grid->rowCount(), 4);
    QVERIFY(!grid->recordset().hasDirtyRows());
    // a code typed again is refused again in words
    Messages::clear();
    GridDriver::clickCell(grid, grid->rowCount(), u"角色代码"_s);
    GridDriver::keys(&roles, u"3"_s);
    GridDriver::key(&roles, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(Messages::lastText(), u"已有角色代码为 3 的角色“组长”，角色代码不能重复，请输入其他角色代码！"_s);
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
    open(u"boss"_s);
    const int row = rowOf(u"工号"_s, code);
    GridDriver::clickCell(w->grid(), row, u"中文名"_s);
    QCOMPARE(w->grid()->text(u"是否在岗"_s), shown);
    press(u"Edit"_s);
    QVERIFY(w->editPanel()->isVisible());
    QCOMPARE(combo(2)->currentText(), shown);
    savePanel();
    QVERIFY2(!w->editPanel()->isVisible(), qPrintable(Messages::lastText()));
    QCOMPARE(DBConn().scalar(u"select Availability from Users where UserCode=?"_s, {code}).toInt(), stored);
}

QB_TEST_MAIN(TstUsers)
#include "tst_users.moc"
