#include "main/TestMain.h"
#include "catalogue/CatalogueBaseWindows.h"
#include "catalogue/frmSet_EmpJobKind.h"
#include "catalogue/frmSet_Payment.h"
#include "catalogue/frmSet_PriceType.h"
#include "catalogue/frmSet_Price_Method.h"
#include "catalogue/frmSet_Price_MethodType.h"
#include "catalogue/frmSet_WorkSele.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace GridDriver;

// Payment methods, job kinds, clock kinds, preparation methods and item classes, through their grids.
class TstBaseCodes : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cashRowOnlyIntoEmptyTable();
    void roleListStoredAtOnce();
    void paymentCellRules();
    void paymentRefusedWriteReported();
    void paymentRefusedCodeKeepsTheLine();
    void paymentKindEmptiedByKeys_data();
    void paymentKindEmptiedByKeys();
    void clockKindsBuiltIn();
    void jobKindTipAndStamp();
    void deletesAskFirst_data();
    void deletesAskFirst();
    void methodRules();
    void methodClassGuards();
    void itemClassGuards();
};

void TstBaseCodes::initTestCase()
{
    registerCatalogueBaseWindows();
}

void TstBaseCodes::init()
{
    WindowTest::init(u"007"_s);
}

void TstBaseCodes::cleanup()
{
    WindowTest::cleanup();
}

void TstBaseCodes::cashRowOnlyIntoEmptyTable()
{
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    QVERIFY(w);
    QCOMPARE(TestDb::rows("select PayMentCode, PayMentName from PayMents"), QStringList{"A 现金"});
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->textAt(0, "名称"), QString("现金"));
    Windows::unloadAll();
    // a table with rows gets no cash row, whether or not one is "A"
    DBConn().exec("delete from PayMents");
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName) values ('B','银行卡')");
    w = open<frmSet_Payment>("frmSet_Payment");
    QCOMPARE(TestDb::rows("select PayMentCode from PayMents"), QStringList{"B"});
}

void TstBaseCodes::roleListStoredAtOnce()
{
    DBConn().exec("insert into Roles (RoleId, RoleName) values (1,'经理'),(2,'收银'),(3,'前台')");
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    DataGrid *grid = w->grid();
    const QString roles = "允许结帐的权限列表";
    clickCellButton(grid, 0, roles);
    PickListPanel *pick = w->rolePicker();
    QVERIFY(pick->isVisible());
    QVERIFY(!grid->isEnabled());
    QListWidget *list = pick->list(0);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QString("3  前台"));
    list->item(2)->setSelected(true);
    list->item(0)->setSelected(true);
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select RoleList from PayMents where PayMentCode='A'").toString(), QString(",1,3,"));
    QCOMPARE(grid->textAt(0, roles), QString("经理/前台"));
    QVERIFY(grid->isEnabled());
    QVERIFY(!pick->isVisible());
    // an id no longer in Roles is kept but not named
    DBConn().exec("delete from Roles where RoleId=1");
    w->fillRoleListNames();
    QCOMPARE(grid->textAt(0, roles), QString("前台"));
    // cancel keeps the list; confirming nothing stores the empty text
    clickCellButton(grid, 0, roles);
    QCOMPARE(pick->list(0)->selectedItems().size(), 1);
    pick->list(0)->clearSelection();
    QTest::mouseClick(pick->cancelButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select RoleList from PayMents").toString(), QString(",1,3,"));
    clickCellButton(grid, 0, roles);
    pick->list(0)->clearSelection();
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select RoleList is null, RoleList from PayMents"), QStringList{"0 "});
    QCOMPARE(grid->textAt(0, roles), QString());
}

void TstBaseCodes::paymentCellRules()
{
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName, PayMentType, ExchangeRate) values ('B','美元',0,7.1)");
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    DataGrid *grid = w->grid();
    // a rate at or below zero would make every payment in the currency nothing or negative takings:
    // refused in the box's name, nothing stored
    for (const char *rate : {"-50", "0"}) {
        Messages::clear();
        typeInto(grid, 0, "兑换率", rate);
        QCOMPARE(Messages::lastText(), QString("兑换率必须大于零，请重输！"));
        QCOMPARE(TestDb::rows("select ExchangeRate, UserCode from PayMents"), QStringList{"7.1 null"});
        QCOMPARE(grid->textAt(0, "兑换率"), QString("7.10"));
    }
    Messages::clear();
    // an emptied rate becomes 1, written at once with the stamp
    QVERIFY(typeInto(grid, 0, "兑换率", ""));
    QCOMPARE(TestDb::rows("select ExchangeRate, UserCode, ModiTime is not null from PayMents"), QStringList{"1 007 1"});
    // choosing 抵扣项 stores 1
    QVERIFY(chooseIn(grid, 0, "类别", "抵扣项"));
    QCOMPARE(DBConn().scalar("select PayMentType from PayMents").toInt(), 1);
    QCOMPARE(grid->textAt(0, "类别"), QString("抵扣项"));
    // the kind may be emptied: the drop-down offers an empty entry, which stores Null, stamped
    DBConn().exec("update PayMents set UserCode='x'");
    grid->requery();
    QVERIFY(chooseIn(grid, 0, "类别", ""));
    QCOMPARE(TestDb::rows("select PayMentType, UserCode from PayMents"), QStringList{"null 007"});
    QCOMPARE(grid->textAt(0, "类别"), QString());
    // a new row with a code only: the rate is filled with 1
    DBConn().exec("update PayMents set ExchangeRate=null");
    grid->requery();
    QVERIFY(typeInto(grid, 0, "名称", "美金"));
    QCOMPARE(TestDb::rows("select PayMentName, ExchangeRate from PayMents"), QStringList{"美金 1"});
}

void TstBaseCodes::paymentKindEmptiedByKeys_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::newRow("Home: the empty entry") << QList<QKeyCombination>{Qt::Key_Home};
    QTest::newRow("Delete") << QList<QKeyCombination>{Qt::Key_Delete};
    QTest::newRow("Backspace") << QList<QKeyCombination>{Qt::Key_Backspace};
    QTest::newRow("Ctrl+A, Backspace") << QList<QKeyCombination>{Qt::ControlModifier | Qt::Key_A, Qt::Key_Backspace};
}

void TstBaseCodes::paymentKindEmptiedByKeys()
{
    QFETCH(QList<QKeyCombination>, keys);
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName, PayMentType, ExchangeRate) values ('B','美元',1,7.1)");
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, "类别"), QString("抵扣项"));
    clickCell(grid, 0, "类别");
    GridDriver::key(w, Qt::Key_F2);
    for (QKeyCombination k : keys)
        QTest::keyClick(w->focusWidget(), k.key(), k.keyboardModifiers());
    GridDriver::key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    // written at once, with the row still current and nothing else done
    QCOMPARE(TestDb::rows("select PayMentType, UserCode from PayMents"), QStringList{"null 007"});
    QCOMPARE(grid->textAt(0, "类别"), QString());
    QVERIFY(!grid->recordset().hasDirtyRows());
}

void TstBaseCodes::paymentRefusedWriteReported()
{
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName) values ('A','现金'),('B','银行卡')");
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    DataGrid *grid = w->grid();
    QVERIFY(typeInto(grid, 1, "代码", "A"));
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().icon, Messages::Critical);
    // the row stays pending as typed, to be corrected or taken back
    QCOMPARE(grid->textAt(1, "代码"), QString("A"));
    QCOMPARE(TestDb::rows("select PayMentCode from PayMents order by PayMentCode"), QStringList({"A", "B"}));
    GridDriver::key(w, Qt::Key_Escape);
    QCOMPARE(grid->textAt(1, "代码"), QString("B"));
    QVERIFY(!grid->recordset().hasDirtyRows());
}

// A code refused on the new-record line of the grid that writes each change at once: what the manager
// types next goes into that line (the name after Tab), never into another row; the row refused again in
// the same words is told again only as the manager leaves it
void TstBaseCodes::paymentRefusedCodeKeepsTheLine()
{
    auto *w = open<frmSet_Payment>("frmSet_Payment");
    DataGrid *grid = w->grid();
    clickCell(grid, 1, "代码");
    GridDriver::keys(w, "A");
    GridDriver::key(w, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), QString("已有代码为 A 的付款方式“现金”，代码不能重复，请输入其他代码！"));
    GridDriver::keys(w, "测试付款");
    GridDriver::key(w, Qt::Key_Return);
    QTRY_COMPARE(grid->textAt(1, "名称"), QString("测试付款"));
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);   // refused again in the same words: told once
    Messages::clear();
    clickCell(grid, 0, "名称");
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->textAt(1, "名称"), QString("测试付款"));
    QCOMPARE(TestDb::rows("select PayMentCode, PayMentName from PayMents"), QStringList{"A 现金"});
    GridDriver::key(w, Qt::Key_Escape);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(TestDb::rows("select PayMentCode, PayMentName from PayMents"), QStringList{"A 现金"});
}

void TstBaseCodes::clockKindsBuiltIn()
{
    auto *w = open<frmSet_WorkSele>("frmSet_WorkSele");
    QCOMPARE(TestDb::rows("select TimeType, TimeName from TimeKind order by TimeType"),
             QStringList({"1 排钟", "2 点钟", "3 自点", "4 CALL钟"}));
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(w->grid()->textAt(3, "名称"), QString("CALL钟"));
    Windows::unloadAll();
    // a deleted built-in comes back, a renamed one keeps its name, other numbers are left alone
    DBConn().exec("delete from TimeKind where TimeType=2");
    DBConn().exec("update TimeKind set TimeName='轮钟' where TimeType=1");
    DBConn().exec("insert into TimeKind (TimeType, TimeName) values (5,'加钟')");
    w = open<frmSet_WorkSele>("frmSet_WorkSele");
    QCOMPARE(TestDb::rows("select TimeType, TimeName from TimeKind order by TimeType"),
             QStringList({"1 轮钟", "2 点钟", "3 自点", "4 CALL钟", "5 加钟"}));
    QCOMPARE(w->grid()->rowCount(), 5);
    // an edit is stamped and written at once
    QVERIFY(typeInto(w->grid(), 4, "名称", "加点"));
    QCOMPARE(TestDb::rows("select TimeName, UserCode from TimeKind where TimeType=5"), QStringList{"加点 007"});
}

void TstBaseCodes::jobKindTipAndStamp()
{
    DBConn().exec("insert into JobKind (JobCode, JobName, DefaultXiaoFei) values ('01','足疗',20)");
    auto *w = open<frmSet_EmpJobKind>("frmSet_EmpJobKind");
    QCOMPARE(w->counterLabel()->text(), QString("1/1"));
    QVERIFY(typeInto(w->grid(), 0, "默认小费", ""));
    QCOMPARE(TestDb::rows("select DefaultXiaoFei is null, UserCode from JobKind"), QStringList{"1 007"});
    // a tip below zero is refused, nothing stored
    typeInto(w->grid(), 0, "默认小费", "-50");
    QCOMPARE(Messages::lastText(), QString("默认小费不能为负数，请重输！"));
    QCOMPARE(TestDb::rows("select DefaultXiaoFei is null from JobKind"), QStringList{"1"});
    g().LoginUserCode = u"008"_s;
    QVERIFY(typeInto(w->grid(), 0, "默认小费", "30"));
    QCOMPARE(TestDb::rows("select DefaultXiaoFei, UserCode from JobKind"), QStringList{"30 008"});
}

void TstBaseCodes::deletesAskFirst_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("question");
    QTest::newRow("payment") << "frmSet_Payment" << "insert into PayMents (PayMentCode) values ('B')"
                             << "select count(*) from PayMents" << "是否要删除该记录?";
    QTest::newRow("job kind") << "frmSet_EmpJobKind" << "insert into JobKind (JobCode) values ('01')"
                              << "select count(*) from JobKind" << "是否要删除该记录?";
    QTest::newRow("clock kind") << "frmSet_WorkSele" << "" << "select count(*) from TimeKind" << "是否要删除该记录?";
    QTest::newRow("method class") << "frmSet_Price_MethodType"
                                  << "insert into Prices_MethodType (TypeCode, TypeName) values ('01','煎')"
                                  << "select count(*) from Prices_MethodType" << "是否要删除该记录?";
    QTest::newRow("item class") << "frmSet_PriceType" << "insert into Price_SetType (TypeCode, TypeName) values ('01','足浴')"
                                << "select count(*) from Price_SetType" << "是否要删除该主类？";
}

void TstBaseCodes::deletesAskFirst()
{
    QFETCH(QString, window);
    QFETCH(QString, setup);
    QFETCH(QString, count);
    QFETCH(QString, question);
    if (!setup.isEmpty())
        DBConn().exec(setup);
    QWidget *w = Windows::open(window, Windows::NewNonModal);
    QVERIFY(w);
    DataGrid *grid = w->findChild<DataGrid *>();
    const int before = DBConn().scalar(count).toInt();
    QVERIFY(before > 0);
    clickCell(grid, 0, grid->column(0).caption);
    Messages::script({Messages::AnsNo});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), question);
    QCOMPARE(DBConn().scalar(count).toInt(), before);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar(count).toInt(), before - 1);
}

void TstBaseCodes::methodRules()
{
    auto &c = DBConn();
    c.exec("insert into Prices_MethodType (TypeCode, TypeName) values ('01','煎'),('02','炒')");
    c.exec("insert into Prices_Method (TypeCode, MethodName, HelpTxt) values ('01','炖鸡',null),('01','煎蛋','XX')");
    auto *w = open<frmSet_Price_Method>("frmSet_Price_Method");
    // a missing mnemonic code is filled from the name, a present one kept
    QCOMPARE(TestDb::rows("select MethodName, HelpTxt from Prices_Method order by ID"), QStringList({"炖鸡 DJ", "煎蛋 XX"}));
    DataGrid *methods = w->methodGrid();
    QCOMPARE(methods->caption(), QString("做法定义（煎)"));
    QCOMPARE(methods->rowCount(), 2);
    QCOMPARE(methods->textAt(0, "做法类别"), QString("煎"));
    // the second class: a new method needs its name first, then falls into the current class
    clickCell(w->classGrid(), 1, "做法类别");
    QCOMPARE(methods->caption(), QString("做法定义（炒)"));
    QCOMPARE(methods->rowCount(), 0);
    QVERIFY(typeInto(methods, 0, "助记码", "AB"));
    QCOMPARE(Messages::lastText(), QString("做法名称不能为空!"));
    QVERIFY(typeInto(methods, 0, "做法名称", "炒蛋"));
    QCOMPARE(methods->text("助记码"), QString("CD"));
    QVERIFY(methods->writeRow());
    QCOMPARE(TestDb::rows("select TypeCode, HelpTxt, UserCode from Prices_Method where MethodName='炒蛋'"),
             QStringList{"02 CD 007"});
}

void TstBaseCodes::methodClassGuards()
{
    auto &c = DBConn();
    c.exec("insert into Prices_MethodType (TypeCode, TypeName) values ('01','煎'),('02','炒')");
    c.exec("insert into Prices_Method (TypeCode, MethodName) values ('01','煎蛋')");
    auto *w = open<frmSet_Price_MethodType>("frmSet_Price_MethodType");
    DataGrid *grid = w->grid();
    // the code of a class in use cannot be edited, nor the class deleted
    clickCell(grid, 0, "代码");
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 0).center());
    QCOMPARE(Messages::lastText(), QString("该类别已被使用，不可以修改代码！"));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), QString("该类别已被使用，不可以删除！"));
    QCOMPARE(DBConn().scalar("select count(*) from Prices_MethodType").toInt(), 2);
    // its name can change
    QVERIFY(typeInto(grid, 0, "名称", "油煎"));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select TypeName, UserCode from Prices_MethodType where TypeCode='01'"), QStringList{"油煎 007"});
    // a new row needs its code first
    Messages::clear();
    QVERIFY(typeInto(grid, 2, "名称", "蒸"));
    QCOMPARE(Messages::lastText(), QString("代码不可以为空!"));
    // a class with its code and no name: refused naming the column, nothing stored, the line taken back
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    Messages::clear();
    QVERIFY(typeInto(grid, grid->rowCount(), "代码", "03"));
    QVERIFY(!grid->writeRow());
    QCOMPARE(Messages::lastText(), QString("名称不能为空，请输入名称！"));
    QCOMPARE(DBConn().scalar("select count(*) from Prices_MethodType").toInt(), 2);
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(!grid->recordset().hasDirtyRows());
}

void TstBaseCodes::itemClassGuards()
{
    auto &c = DBConn();
    c.exec("insert into Price_SetType (TypeCode, TypeName) values ('1','足浴'),('2','按摩')");
    c.exec("insert into Price_SetType (TypeCode, TypeName, ParentCode) values ('11','5','1')");
    c.exec("insert into Prices (PriceID, PriceName, PriceType) values ('101','泡脚',5)");
    auto *w = open<frmSet_PriceType>("frmSet_PriceType");
    DataGrid *main = w->mainGrid();
    DataGrid *sub = w->subGrid();
    QCOMPARE(sub->caption(), QString("足浴  所包含的子类设置"));
    QCOMPARE(sub->rowCount(), 1);
    // a main class with sub-classes keeps its code and is not deleted
    QVERIFY(typeInto(main, 0, "主类代码", "9"));
    QCOMPARE(Messages::lastText(), QString("该主类已设有子类，不可以更改代码！"));
    Messages::script({Messages::AnsYes});
    QTest::keyClick(main->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), QString("该主类已设有子类，请先将所包含的子类删除后再操作！"));
    QCOMPARE(DBConn().scalar("select count(*) from Price_SetType").toInt(), 3);
    // a renamed sub-class writes no name into the item-type ids of Prices
    QVERIFY(typeInto(sub, 0, "子类名称", "7"));
    QVERIFY(sub->writeRow());
    QCOMPARE(TestDb::rows("select PriceType from Prices"), QStringList{"5"});
    // a new sub-class needs its code, then takes the main class as its parent
    Messages::clear();
    QVERIFY(typeInto(sub, 1, "子类名称", "姜汁"));
    QCOMPARE(Messages::lastText(), QString("子类代码不可以为空!"));
    QVERIFY(typeInto(sub, 1, "子类代码", "12"));
    QVERIFY(sub->writeRow());
    QCOMPARE(TestDb::rows("select ParentCode from Price_SetType where TypeCode='12'"), QStringList{"1"});
    // the second main class has none
    clickCell(main, 1, "主类名称");
    QCOMPARE(sub->caption(), QString("按摩  所包含的子类设置"));
    QCOMPARE(sub->rowCount(), 0);
}

QB_TEST_MAIN(TstBaseCodes)
#include "tst_basecodes.moc"
