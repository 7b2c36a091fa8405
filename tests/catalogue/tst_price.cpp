#include "main/TestMain.h"
#include "catalogue/CatalogueWindows.h"
#include "catalogue/PriorityPanel.h"
#include "catalogue/frmSet_Price.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QInputMethodEvent>
#include <QtTest>
#include <QApplication>
#include <QScrollBar>
#include <freexl.h>

using namespace Qt::StringLiterals;

// The service item window through its widgets: typed cells, tree clicks, the search box, panels.
class TstPrice : public QObject, public WindowTest<frmSet_Price> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newRowFieldRulesAndStamp();
    void emptiedSortNumberWritesNullAtOnce();
    void nameRefreshesMnemonicAndOpeningFillsIt();
    void treeNestsAndFilters();
    void departmentGroupingAndClasses();
    void mnemonicSearch();
    void deleteAsksWithCodeAndName();
    void deleteOfAnItemHeldElsewhereSaysWhatHoldsIt();
    void codeChangeIsCarriedIntoWhatHoldsTheItem();
    void priorityPanel();
    void listPanels();
    void exportWritesXls();
    void printPreviewByGrouping();
    void registeredForTheMenu();
    void typingIntoClickedFrozenCell_data();
    void typingIntoClickedFrozenCell();
    void refusedNewRowKeepsWorking();
    void placeKeptThroughSortAndRefresh_data();
    void placeKeptThroughSortAndRefresh();
    void itemOfAnExistingCodeRefusedAndTakenBack_data();
    void itemOfAnExistingCodeRefusedAndTakenBack();
    void nameTypedOnTheNewRowOfAList_data();
    void nameTypedOnTheNewRowOfAList();
    void keyboardBringsColumnOutFromUnderFrozen();
    void pricesInViewOnA1366Screen();
    void numbersBeyondTheirColumn_data();
    void numbersBeyondTheirColumn();

private:
    void item(const QString &id, const QString &name, const QVariant &type = QVariant(),
              const QString &dept = QString(), const QString &help = QString(), int tc = 0);
    int rowOf(const QString &id);
    void clickCell(int row, const QString &caption);
    void typeInto(int row, const QString &caption, const QString &text);
    void chooseIn(int row, const QString &caption, const QString &entry);
    QStringList shownIds();
    void clickNode(const QString &key);
    QVariant field(const QString &id, const QString &field);
};

void TstPrice::initTestCase()
{
    registerCatalogueWindows();
}

void TstPrice::init()
{
    WindowTest::init(u"008"_s);
    windowSize = {1200, 700};
}

void TstPrice::cleanup()
{
    WindowTest::cleanup();
}


void TstPrice::item(const QString &id, const QString &name, const QVariant &type, const QString &dept,
                    const QString &help, int tc)
{
    DBConn().exec("insert into Prices (PriceID,PriceName,PriceType,Depart_Name,HelpTxt,TcEnable) values (?,?,?,?,?,?)",
                  {id, name, type, dept.isNull() ? QVariant() : QVariant(dept), help.isNull() ? QVariant() : QVariant(help), tc});
}

QVariant TstPrice::field(const QString &id, const QString &f)
{
    return DBConn().scalar(u"select %1 from Prices where PriceID=?"_s.arg(f), {id});
}

int TstPrice::rowOf(const QString &id)
{
    return WindowTest::rowOf(w->grid(), u"项目代码"_s, id);
}

void TstPrice::clickCell(int row, const QString &caption)
{
    GridDriver::clickCell(w->grid(), row, caption);
}

void TstPrice::typeInto(int row, const QString &caption, const QString &text)
{
    QVERIFY2(GridDriver::typeInto(w->grid(), row, caption, text), qPrintable(caption));
}

void TstPrice::chooseIn(int row, const QString &caption, const QString &entry)
{
    QVERIFY2(GridDriver::chooseIn(w->grid(), row, caption, entry), qPrintable(entry));
}

QStringList TstPrice::shownIds()
{
    QStringList ids;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        ids << w->grid()->textAt(r, "项目代码");
    return ids;
}

void TstPrice::clickNode(const QString &key)
{
    for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            w->tree()->setCurrentItem(*it);
            emit w->tree()->itemClicked(*it, 0);
            return;
        }
    QFAIL(qPrintable("no node " + key));
}

void TstPrice::newRowFieldRulesAndStamp()
{
    const WorkSpan span;
    open();
    DataGrid *g = w->grid();
    QCOMPARE(w->counterLabel()->text(), QString("记录: 0/0"));
    // the new-row line: a name before the code is refused
    typeInto(0, "项目名称", "足疗");
    QCOMPARE(Messages::lastText(), QString("项目代码不能为空！"));
    QCOMPARE(Messages::shown().last().title, QString("设置项目"));
    QCOMPARE(DBConn().scalar("select count(*) from Prices").toInt(), 0);
    typeInto(0, "项目代码", "T01");
    typeInto(0, "项目名称", "足疗");
    typeInto(0, "标准价", "80");
    for (const char *c : {"会员价", "团体价", "套票价"})
        QCOMPARE(g->text(c), QString("80.00"));   // money in two decimals, as typed once written
    // leaving the row writes it
    typeInto(1, "项目代码", "T02");
    const QDateTime stamp = QDateTime::fromString(field("T01", "ModiTime").toString(), "yyyy-MM-dd hh:mm:ss");
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(field("T01", "UserCode").toString(), QString("008"));
    QCOMPARE(field("T01", "CardPrice").toDouble(), 80.0);
    QCOMPARE(field("T01", "FeePrice").toDouble(), 80.0);
    QCOMPARE(field("T01", "WorkHour").toDouble(), 1.0);
    QCOMPARE(field("T01", "HelpTxt").toString(), QString("ZL"));
    QCOMPARE(field("T01", "XFP").toDouble(), 0.0);
    // a member price of 60 stays when the standard price comes after it
    const int r2 = rowOf("T02");
    typeInto(r2, "会员价", "60");
    QCOMPARE(g->text("团体价"), QString("0.00"));
    typeInto(r2, "标准价", "80");
    QCOMPARE(g->text("会员价"), QString("60.00"));
    QCOMPARE(g->text("团体价"), QString("0.00"));
    clickCell(rowOf("T01"), "项目名称");
    QCOMPARE(field("T02", "CardPrice").toDouble(), 60.0);
    QCOMPARE(field("T02", "Price").toDouble(), 80.0);
    QCOMPARE(field("T02", "GroupPrice").toDouble(), 0.0);
}

// A typed number its column cannot hold, or its domain does not take, is refused in its cell in the
// column's caption; the row's other cells are still taken and the row is written.
void TstPrice::numbersBeyondTheirColumn_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString money = u"的数值过大，请重输！"_s;
    QTest::newRow("price 1e308") << u"标准价"_s << u"1e308"_s << u"标准价"_s + money;
    QTest::newRow("price inf") << u"标准价"_s << u"inf"_s << u"标准价"_s + money;
    QTest::newRow("price 1e300") << u"标准价"_s << u"1e300"_s << u"标准价"_s + money;
    QTest::newRow("price past money") << u"标准价"_s << u"922337203685478"_s << u"标准价"_s + money;
    QTest::newRow("price letters") << u"标准价"_s << u"abc"_s << u"标准价应为数字，请重输！"_s;
    QTest::newRow("sort number past int") << u"排序号"_s << u"99999999999"_s << u"排序号的数值过大，请重输！"_s;
    QTest::newRow("minutes negative") << u"每钟分钟数"_s << u"-5"_s << u"每钟分钟数不能为负数，请重输！"_s;
    QTest::newRow("clocks zero") << u"默认钟数"_s << u"0"_s << u"默认钟数必须大于零，请重输！"_s;
    QTest::newRow("group price finer") << u"团体价"_s << u"0.00001"_s << u"团体价最多只能有2位小数，请重输！"_s;
    // prices to the fen, minutes whole, clocks to the hundredth and at most what a service takes by default
    QTest::newRow("price finer than a fen") << u"标准价"_s << u"0.001"_s << u"标准价最多只能有2位小数，请重输！"_s;
    QTest::newRow("minutes fraction") << u"每钟分钟数"_s << u"45.5"_s << u"每钟分钟数应为整数，请重输！"_s;
    QTest::newRow("clocks finer") << u"默认钟数"_s << u"0.001"_s << u"默认钟数最多只能有2位小数，请重输！"_s;
    QTest::newRow("clocks 1e9") << u"默认钟数"_s << u"1e9"_s << u"默认钟数不能大于10，请重输！"_s;
    QTest::newRow("clocks above 10") << u"默认钟数"_s << u"10.01"_s << u"默认钟数不能大于10，请重输！"_s;
    // a price, a tip or a commission is never below zero: refused before it is copied into the other prices
    QTest::newRow("price negative") << u"标准价"_s << u"-50"_s << u"标准价不能为负数，请重输！"_s;
    QTest::newRow("tip negative") << u"固定小费"_s << u"-50"_s << u"固定小费不能为负数，请重输！"_s;
    QTest::newRow("commission negative") << u"标准价提成"_s << u"-0.01"_s << u"标准价提成不能为负数，请重输！"_s;
}

void TstPrice::numbersBeyondTheirColumn()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    item(u"A1"_s, u"甲"_s);
    DBConn().exec("update Prices set SortNO=5, Price=80, CardPrice=70, GroupPrice=60, FeePrice=50, HourNum=45, WorkHour=1");
    open();
    typeInto(0, caption, typed);
    QCOMPARE(Messages::lastText(), message);
    // the other cells of the row are taken and written with it
    Messages::clear();
    typeInto(0, u"项目名称"_s, u"乙"_s);
    typeInto(0, u"会员价"_s, u"0.5"_s);
    w->grid()->writeRow();
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows(u"select PriceName, SortNO, Price, CardPrice, GroupPrice, HourNum, WorkHour, XFMoney, EmpSumPrice "
                          "from Prices"_s),
             QStringList{u"乙 5 80 0.5 60 45 1 0 0"_s});
}

void TstPrice::emptiedSortNumberWritesNullAtOnce()
{
    DBConn().exec("insert into PricesType (PriceType,PriceTypeName,Layer) values (1,'足疗','001')");
    item("A1", "甲", 1);
    DBConn().exec("update Prices set SortNO=5, Price=80, CardPrice=0, GroupPrice=0, FeePrice=0");
    open();
    typeInto(0, "排序号", "");
    QVERIFY(field("A1", "SortNO").isNull());
    QCOMPARE(field("A1", "UserCode").toString(), QString("008"));
    QVERIFY(!field("A1", "ModiTime").isNull());
    // no price copying at that edit
    QCOMPARE(field("A1", "CardPrice").toDouble(), 0.0);
    QCOMPARE(w->grid()->text("项目类别"), QString("足疗"));
    chooseIn(0, "项目类别", "");   // the empty entry
    QVERIFY(field("A1", "PriceType").isNull());
    QVERIFY(Messages::shown().isEmpty());
}

void TstPrice::nameRefreshesMnemonicAndOpeningFillsIt()
{
    item("A1", "足疗", QVariant(), QString(), QString());
    item("A2", "", QVariant(), QString(), QString());
    item("A3", "泰式", QVariant(), QString(), "OLD");
    open();
    QCOMPARE(field("A1", "HelpTxt").toString(), QString("ZL"));
    QVERIFY(field("A2", "HelpTxt").toString().isEmpty());
    typeInto(rowOf("A3"), "项目名称", "中药");
    QCOMPARE(w->grid()->text("助记码"), QString("ZY"));
    typeInto(rowOf("A3"), "项目名称", "");
    QCOMPARE(w->grid()->text("助记码"), QString());
}

void TstPrice::treeNestsAndFilters()
{
    DBConn().exec("insert into PricesType (PriceType,PriceTypeName,Layer,TNo) values "
                  "(1,'足疗','001',2),(2,'按摩','002',1),(3,'中式','001100',1),(4,'泰式','001100100',1),"
                  "(5,'孤儿','009100',1),(6,'孤儿之子','009100100',1)");
    item("P1", "一", 1);
    item("P2", "二", 3);
    item("P3", "三", 4);
    item("P4", "四", 2);
    item("P5", "五", QVariant());
    item("P6", "六", 0);
    item("P7", "七", 5);
    open();
    QTreeWidget *t = w->tree();
    QCOMPARE(t->topLevelItemCount(), 4);
    QCOMPARE(t->topLevelItem(0)->text(0), QString("【 所 有 类 别 】"));
    QCOMPARE(t->topLevelItem(1)->text(0), QString("(无 类 别)"));
    QCOMPARE(t->topLevelItem(2)->text(0), QString("按摩"));
    QCOMPARE(t->topLevelItem(3)->text(0), QString("足疗"));
    QCOMPARE(t->topLevelItem(3)->child(0)->text(0), QString("中式"));
    QCOMPARE(t->topLevelItem(3)->child(0)->child(0)->text(0), QString("泰式"));
    clickNode("Sort-1");
    QCOMPARE(shownIds(), (QStringList{"P1", "P2", "P3"}));
    clickNode("Sort-3");
    QCOMPARE(shownIds(), (QStringList{"P2", "P3"}));
    clickNode("Null");
    QCOMPARE(shownIds(), (QStringList{"P5", "P6"}));
    clickNode("ALL");
    QCOMPARE(shownIds().size(), 7);
    // the item the list was on (P5, the first of "no type") stays current among all items
    QCOMPARE(w->counterLabel()->text(), QString("记录: 5/7"));
    QCOMPARE(w->grid()->value("PriceID").toString(), QString("P5"));
    // the value list of "项目类别" shows names, a deleted type's id stays visible
    QCOMPARE(w->grid()->textAt(rowOf("P4"), "项目类别"), QString("按摩"));
    QCOMPARE(w->grid()->textAt(rowOf("P7"), "项目类别"), QString("孤儿"));
}

void TstPrice::departmentGroupingAndClasses()
{
    item("D1", "一", QVariant(), "足浴部", QString(), 1);
    item("D2", "二", QVariant(), "O'Brien 部", QString(), 0);
    item("D3", "三", QVariant(), "", QString(), 2);
    item("D4", "四", QVariant(), QString(), QString(), 0);
    open();
    // a department not in the list is typed in
    typeInto(rowOf("D4"), "部门", "新部门");
    clickCell(rowOf("D1"), "部门");
    QCOMPARE(field("D4", "Depart_Name").toString(), QString("新部门"));
    DBConn().exec("update Prices set Depart_Name=null where PriceID='D4'");
    w->groupingButton(1)->click();
    QCOMPARE(w->tree()->topLevelItem(1)->text(0), QString("(无 部 门)"));
    clickNode("Dept-O'Brien 部");
    QCOMPARE(shownIds(), QStringList{"D2"});
    clickNode("Null");
    QCOMPARE(shownIds(), (QStringList{"D3", "D4"}));
    // the class reloads the grid, the tree stays
    w->classBox()->setCurrentIndex(1);
    emit w->classBox()->activated(1);
    QCOMPARE(shownIds(), (QStringList{"D1", "D3"}));
    QCOMPARE(w->tree()->topLevelItem(0)->text(0), QString("【 所 有 类 别 】"));
    // a grouping change rebuilds it for the class: only TcEnable=1 departments
    w->groupingButton(1)->click();
    QCOMPARE(w->tree()->topLevelItem(0)->text(0), QString("【 技师上钟类 部门分组 】"));
    QCOMPARE(w->tree()->topLevelItemCount(), 3);
    w->classBox()->setCurrentIndex(2);
    emit w->classBox()->activated(2);
    QCOMPARE(shownIds(), (QStringList{"D2", "D4"}));
    clickNode("Dept-足浴部");
    QCOMPARE(shownIds(), QStringList{});
    QCOMPARE(w->counterLabel()->text(), QString("记录: 0/0"));
}

void TstPrice::mnemonicSearch()
{
    item("S1", "a", QVariant(), QString(), "ZYA");
    item("S2", "b", QVariant(), QString(), "AZY");
    item("S3", "c", QVariant(), QString(), "ZAY");
    item("S4", "d", QVariant(), QString(), "Z%Y");
    item("S5", "e", QVariant(), QString(), "Z_[Y");
    open();
    QTest::keyClicks(w->mnemonicBox(), "z y'\"");
    QCOMPARE(w->mnemonicBox()->text(), QString("ZY"));
    QCOMPARE(shownIds(), (QStringList{"S1", "S2"}));
    w->mnemonicBox()->setText("Z%");
    QCOMPARE(shownIds(), QStringList{"S4"});
    w->mnemonicBox()->setText("_[");
    QCOMPARE(shownIds(), QStringList{"S5"});
    // a tree click replaces the search condition, the box keeps its text
    clickNode("ALL");
    QCOMPARE(shownIds().size(), 5);
    QCOMPARE(w->mnemonicBox()->text(), QString("_["));
}

void TstPrice::deleteAsksWithCodeAndName()
{
    item("X1", "足疗");
    item("X2", "泰式");
    open();
    clickCell(0, "项目名称");
    Messages::script({Messages::AnsNo});
    QVERIFY(!w->grid()->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), QString("是否要删除 X1 足疗 ?"));
    Messages::script({Messages::AnsYes});
    QVERIFY(w->grid()->deleteCurrentRow());
    QCOMPARE(DBConn().scalar("select count(*) from Prices").toInt(), 1);
}

// a rest-fee rule (numbered `tno`) whose rest-fee item is `id`
static void restFeeRule(int tno, const QString &id)
{
    DBConn().exec("insert into Prices_XiuXiFei (Tno,PriceID,TimeOut,StartRecvTimeType,StartRecvTime,EndRecvTimeType,"
                  "EndRecvTime,StartOrderTimeType,StartOrderTime,EndOrderTimeType,EndOrderTime,StartMoneyTimeType,"
                  "StartMoneyTime,EndMoneyTimeType,EndMoneyTime,StartMoney,EndMoney) values "
                  "(?,?,0,0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,0)",
                  {tno, id});
}

void TstPrice::deleteOfAnItemHeldElsewhereSaysWhatHoldsIt()
{
    item("077", "足疗");
    item("078", "精选汗蒸门票");
    restFeeRule(3, "078");
    restFeeRule(1, "078");
    DBConn().exec("insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values (2,',077,',1,'078')");
    open();
    clickCell(rowOf("078"), "项目名称");
    Messages::script({Messages::AnsYes});
    QTest::keyClick(w->grid()->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), u"项目 078 精选汗蒸门票 正被下列设置使用，不能删除：\n"
                                   "设置休息费：排序号 1、3 的休息费项目\n"
                                   "设置减免项目套餐：序号 2 的附加项目\n"
                                   "请先在这些设置中改用其他项目或删除它们。"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Prices where PriceID='078'").toInt(), 1);
    QVERIFY(rowOf("078") >= 0);
    // an item nothing holds goes as before
    clickCell(rowOf("077"), "项目名称");
    Messages::script({Messages::AnsYes});
    QTest::keyClick(w->grid()->view(), Qt::Key_Delete);
    QCOMPARE(TestDb::rows("select PriceID from Prices"), QStringList{"078"});
}

void TstPrice::codeChangeIsCarriedIntoWhatHoldsTheItem()
{
    item("001", "足疗");
    item("078", "精选汗蒸门票");
    restFeeRule(1, "078");
    DBConn().exec("insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values (2,',078,',1,'078')");
    open();
    typeInto(rowOf("078"), "项目代码", "079");
    clickCell(rowOf("001"), "项目名称");   // leaving the row writes it
    QCOMPARE(TestDb::rows("select PriceID from Prices order by PriceID"), (QStringList{"001", "079"}));
    QCOMPARE(TestDb::rows("select PriceID from Prices_XiuXiFei union all select AddPriceID from Prices_FreePackSet"),
             (QStringList{"079", "079"}));
}

void TstPrice::priorityPanel()
{
    DBConn().exec("insert into JobKind (JobCode,JobName) values ('01','技师'),('02','按摩师'),('24','学徒'),"
                  "('00','零号'),('AB','字母'),('03','')");
    item("Q1", "足疗");
    DBConn().exec("update Prices set First_EmpList='/00/99/'");
    open();
    DataGrid *g = w->grid();
    clickCell(0, "优先排钟工种");
    g->pressCellButton(g->columnIndex("优先排钟工种"));
    PriorityPanel *p = w->priorityPanel();
    QVERIFY(p->isVisible());
    QVERIFY(!g->isEnabled());
    QVERIFY(!w->tree()->isEnabled());
    QCOMPARE(p->List1_0->count(), 3);   // 01, 02, 24
    QCOMPARE(p->List1_1->count(), 1);   // 00 is known, 99 is not
    QCOMPARE(p->List1_1->item(0)->text(), QString("00. 零号"));
    p->List1_0->setCurrentRow(1);
    QTest::mouseClick(p->Command3_0, Qt::LeftButton);
    p->List1_0->setCurrentRow(0);
    QTest::mouseClick(p->Command3_0, Qt::LeftButton);
    QTest::mouseClick(p->Command3_0, Qt::LeftButton);   // already listed
    QCOMPARE(p->List1_1->count(), 3);
    p->List1_1->setCurrentRow(0);
    QTest::mouseClick(p->Command3_1, Qt::LeftButton);
    QTest::mouseClick(p->Command1_0, Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(g->isEnabled());
    // written at once; the code without a job kind is kept
    QCOMPARE(field("Q1", "First_EmpList").toString(), QString("/02/01/99/"));
    QVERIFY(field("Q1", "UserCode").isNull());
    // cancel writes nothing
    g->pressCellButton(g->columnIndex("优先排钟工种"));
    p->List1_1->setCurrentRow(0);
    QTest::mouseClick(p->Command3_1, Qt::LeftButton);
    QTest::mouseClick(p->Command1_1, Qt::LeftButton);
    QCOMPARE(field("Q1", "First_EmpList").toString(), QString("/02/01/99/"));
}

void TstPrice::listPanels()
{
    DBConn().exec("insert into JobKind (JobCode,JobName) values ('01','技师'),('23','二三'),('24','学徒')");
    DBConn().exec("insert into Roles (RoleId,RoleName) values (1,'经理'),(2,'收银'),(3,'前台')");
    item("L1", "足疗");
    DBConn().exec("update Prices set RA08_FitEmpList='/24/01/', RoleList='/3/'");
    open();
    DataGrid *g = w->grid();
    PickListPanel *p = w->listPanel();
    clickCell(0, "适用技师工种");
    g->pressCellButton(g->columnIndex("适用技师工种"));
    QVERIFY(p->isVisible());
    QCOMPARE(p->list(0)->count(), 2);    // 01 and 23; 24 is beyond the list
    QCOMPARE(p->list(0)->item(0)->text(), QString("01  技师"));
    QCOMPARE(p->selectedCodes(0), QStringList{"01"});
    p->list(0)->clearSelection();
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(field("L1", "RA08_FitEmpList").toString(), QString("/24/"));
    // roles: ids in ascending order whatever the order of selection; "全选" keeps its tick
    clickCell(0, "允许操作的权限列表");
    g->pressCellButton(g->columnIndex("允许操作的权限列表"));
    QCOMPARE(p->listLabel(0)->text(), QString("允许操作的权限列表"));
    QCOMPARE(p->list(0)->accessibleName(), QString("允许操作的权限列表"));   // not the job-kind list's
    QCOMPARE(p->selectedCodes(0), QStringList{"3"});
    p->selectAllBox(0)->click();
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(field("L1", "RoleList").toString(), QString("/1/2/3/"));
    QVERIFY(field("L1", "UserCode").isNull());
    g->pressCellButton(g->columnIndex("允许操作的权限列表"));
    QVERIFY(p->selectAllBox(0)->isChecked());
    p->list(0)->item(0)->setSelected(false);
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    QCOMPARE(field("L1", "RoleList").toString(), QString("/1/2/3/"));
    QVERIFY(w->tree()->isEnabled());
}

void TstPrice::exportWritesXls()
{
    item("E1", "足疗");
    item("E2", "泰式");
    DBConn().exec("update Prices set Price=88 where PriceID='E2'");
    open();
    QTemporaryDir dir;
    const QString path = dir.filePath("items.xls");
    setFileDialogHook([&](const FileDialogRequest &) { return path; });
    // the fifth toolbar button, dispatched by its position
    w->toolBar()->actions().at(4)->trigger();
    setFileDialogHook({});
    QCOMPARE(Messages::lastText(), QString("导出成功至 ") + path);
    const void *h = nullptr;
    QCOMPARE(freexl_open(path.toLocal8Bit().constData(), &h), FREEXL_OK);
    QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    freexl_worksheet_dimensions(h, &rows, &cols);
    QCOMPARE(rows, 3u);
    QCOMPARE(int(cols), 36);
    auto cell = [&](unsigned r, unsigned short c) {
        FreeXL_CellValue v;
        freexl_get_cell_value(h, r, c, &v);
        if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
            return QString::fromUtf8(v.value.text_value);
        if (v.type == FREEXL_CELL_INT)
            return QString::number(v.value.int_value);
        if (v.type == FREEXL_CELL_DOUBLE)
            return QString::number(v.value.double_value);
        return QString();
    };
    QCOMPARE(cell(0, 0), QString("项目代码"));
    QCOMPARE(cell(0, 35), QString("修改日期"));
    QCOMPARE(cell(2, 0), QString("E2"));
    QCOMPARE(cell(2, 1), QString("泰式"));
    QCOMPARE(cell(2, 5), QString("88"));
    freexl_close(h);
}

void TstPrice::printPreviewByGrouping()
{
    item("R1", "足疗");
    open();
    QList<QPageLayout::Orientation> seen;
    QString text;
    setGridPreviewHook([&](const QList<PrintPage> &pages, const GridPrintSettings &s) {
        seen << s.orientation;
        text = pagesText(pages);
    });
    w->toolBar()->actions().at(3)->trigger();
    w->groupingButton(1)->click();
    w->toolBar()->actions().at(3)->trigger();
    setGridPreviewHook({});
    QCOMPARE(seen, (QList<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Portrait}));
    QVERIFY(text.contains("设置项目"));
    QVERIFY(text.contains(u"第 1 页 共 "_s));
    // a heading may take two lines in a wide table
    QVERIFY(text.remove(u'\n').contains("项目代码"));
}

void TstPrice::registeredForTheMenu()
{
    QWidget *opened = Windows::open("frmSet_Price");
    QVERIFY(qobject_cast<frmSet_Price *>(opened));
    QCOMPARE(opened->windowTitle(), QString("设置项目"));
    Windows::unloadAll();
}

// Keys typed on a clicked cell (no double-click, no F2), as an operator types: each key once, in the
// columns that stay in view as in the others.
void TstPrice::typingIntoClickedFrozenCell_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("code (frozen)") << "项目代码" << "T03" << "PriceID";
    QTest::newRow("name (frozen)") << "项目名称" << "abc" << "PriceName";
    QTest::newRow("department") << "部门" << "xyz" << "Depart_Name";
}

void TstPrice::typingIntoClickedFrozenCell()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    item("T01", "old");
    open();
    DataGrid *g = w->grid();
    QWidget *vp = g->viewOf(g->columnIndex(caption))->viewport();
    const int row = caption == "项目代码" ? g->rowCount() : 0;   // a new item on the new-row line
    GridDriver::clickCell(g, row, caption);
    GridDriver::keys(w, typed);
    GridDriver::key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    Q_UNUSED(vp);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QVERIFY(g->writeRow());
    const QString id = caption == "项目代码" ? typed : QString("T01");
    QCOMPARE(field == "PriceID" ? DBConn().scalar("select PriceID from Prices where PriceID=?", {typed}).toString()
                                : this->field(id, field).toString(),
             typed);
    if (caption == "项目名称")
        QCOMPARE(this->field(id, "HelpTxt").toString().toUpper(), QString("ABC"));
}

// A name being typed in the split list's second row, then a header click or 刷 新, then a key: the key goes
// into the name of the item the manager was on
void TstPrice::placeKeptThroughSortAndRefresh_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::newRow("header click") << false;
    QTest::newRow("刷 新") << true;
}

void TstPrice::placeKeptThroughSortAndRefresh()
{
    QFETCH(bool, refresh);
    item("001", "足浴");
    item("002", "按摩");
    item("003", "艾灸");
    item("004", "拔罐");
    open();
    DataGrid *g = w->grid();
    GridDriver::clickCell(g, 1, "项目名称");
    GridDriver::keys(w, "推拿");
    if (refresh)
        QTest::mouseClick(w->toolBar()->widgetForAction(w->toolBar()->actions().at(0)), Qt::LeftButton);
    else
        GridDriver::clickHeader(g, "项目名称");
    QCoreApplication::processEvents();
    QCOMPARE(g->value("项目代码").toString(), QString("002"));
    QCOMPARE(g->currentColumn(), g->columnIndex("项目名称"));
    GridDriver::keys(w, "9");
    // Tab goes on across the split to the next column of the same item, Shift+Tab back
    GridDriver::key(w, Qt::Key_Tab);
    QCOMPARE(g->value("项目代码").toString(), QString("002"));
    QCOMPARE(g->currentColumn(), g->columnIndex("项目名称") + 1);
    QVERIFY(g->view()->hasFocus() || g->view()->isAncestorOf(QApplication::focusWidget()));
    GridDriver::key(w, Qt::Key_Backtab);
    QCOMPARE(g->currentColumn(), g->columnIndex("项目名称"));
    QCOMPARE(g->value("项目代码").toString(), QString("002"));
    QVERIFY(g->writeRow());
    QCOMPARE(TestDb::rows("select PriceID, PriceName from Prices order by PriceID"),
             (QStringList{"001 足浴", "002 9", "003 艾灸", "004 拔罐"}));
}

// A name typed on the new-row line before any code: one refusal when the edit ends, nothing kept, and
// the grid goes on taking keys.
void TstPrice::refusedNewRowKeepsWorking()
{
    open();
    DataGrid *g = w->grid();
    GridDriver::clickCell(g, 0, "项目名称");
    GridDriver::keys(w, "ab");
    QVERIFY(Messages::shown().isEmpty());   // nothing is decided while the operator types
    GridDriver::key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), QString("项目代码不能为空！"));
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(DBConn().scalar("select count(*) from Prices").toInt(), 0);
    GridDriver::clickCell(g, 0, "项目代码");
    GridDriver::keys(w, "T09");
    GridDriver::key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(g->writeRow());
    QCOMPARE(DBConn().scalar("select count(*) from Prices where PriceID='T09'").toInt(), 1);
}

void TstPrice::itemOfAnExistingCodeRefusedAndTakenBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");
    const QString same = u"已有项目代码为 A01 的项目“足浴”，"_s;
    const QString advice = u"项目代码不能重复，请输入其他项目代码！"_s;
    QTest::newRow("a copy") << u"A01"_s << same + advice;
    const auto alike = [&](const QString &typed) {
        return same + u"与输入的“%1”相同（项目代码不区分大小写和全半角，末尾的空格不计），"_s.arg(typed) + advice;
    };
    QTest::newRow("other case") << u"a01"_s << alike(u"a01"_s);
    QTest::newRow("full width") << u"Ａ０１"_s << alike(u"Ａ０１"_s);
    // blanks at either end are no part of a typed code
    QTest::newRow("trailing blank") << u"A01 "_s << same + advice;
    QTest::newRow("leading blank") << u" A01"_s << same + advice;
    QTest::newRow("ideographic blanks") << u"\u3000A01\u3000"_s << same + advice;
}

// An item added or changed to a code another item holds is refused in the manager's words when its row is
// left, the row stays; Escape takes it back, in the frozen code column too
void TstPrice::itemOfAnExistingCodeRefusedAndTakenBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, words);
    item(u"A01"_s, u"足浴"_s);
    item(u"A02"_s, u"按摩"_s);
    open();
    DataGrid *g = w->grid();
    typeInto(2, u"项目代码"_s, typed);
    typeInto(2, u"项目名称"_s, u"足浴二"_s);
    clickCell(0, u"项目名称"_s);
    QCOMPARE(Messages::lastText(), words);
    QCOMPARE(g->currentRow(), 2);
    QCOMPARE(DBConn().scalar("select count(*) from Prices").toInt(), 2);
    QTest::keyClick(g->viewOf(0), Qt::Key_Escape);
    QCOMPARE(g->rowCount(), 2);
    Messages::clear();
    clickCell(0, u"项目名称"_s);
    QVERIFY(Messages::shown().isEmpty());

    typeInto(1, u"项目代码"_s, typed);
    clickCell(0, u"项目名称"_s);
    QCOMPARE(Messages::lastText(), words);
    QCOMPARE(g->currentRow(), 1);
    QTest::keyClick(g->viewOf(0), Qt::Key_Escape);
    QCOMPARE(g->textAt(1, u"项目代码"_s), u"A02"_s);
    Messages::clear();
    clickCell(0, u"项目名称"_s);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(TestDb::rows("select PriceID, PriceName from Prices order by PriceID"),
             (QStringList{u"A01 足浴"_s, u"A02 按摩"_s}));
}

// A name typed straight into the clicked name cell of the new-row line under other items: the rule
// runs when the edit ends, as with F2
void TstPrice::nameTypedOnTheNewRowOfAList_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("keys") << 0;
    QTest::newRow("input method, committed at once") << 1;
    QTest::newRow("input method, composed first") << 2;
}

void TstPrice::nameTypedOnTheNewRowOfAList()
{
    QFETCH(int, way);
    item("T01", "old");
    open();
    DataGrid *g = w->grid();
    GridDriver::clickCell(g, g->rowCount(), "项目名称");
    if (way == 0) {
        GridDriver::keys(w, "ab");
    } else {
        QWidget *target = w->focusWidget();
        if (way == 2) {
            QInputMethodEvent composing(u"zu"_s, {});
            QCoreApplication::sendEvent(target, &composing);
            target = w->focusWidget();
        }
        QInputMethodEvent commit;
        commit.setCommitString(u"足疗"_s);
        QCoreApplication::sendEvent(target, &commit);
    }
    GridDriver::key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Messages::lastText(), QString("项目代码不能为空！"));
    QCOMPARE(DBConn().scalar("select count(*) from Prices").toInt(), 1);
}

// Moving right with the keyboard: the current column never sits under the frozen columns.
void TstPrice::keyboardBringsColumnOutFromUnderFrozen()
{
    item("T01", "a");
    open();
    w->resize(700, 500);
    DataGrid *g = w->grid();
    GridDriver::clickCell(g, 0, "项目名称");
    QWidget *frozen = g->viewOf(0);
    for (int c = 2; c < g->columnCount(); ++c) {
        GridDriver::key(w, Qt::Key_Right);
        if (g->view()->isColumnHidden(g->currentColumn()) || g->currentColumn() < 2)
            continue;
        const QRect r = g->cellRect(0, g->currentColumn());
        QVERIFY2(r.left() >= frozen->width() - 1, qPrintable(g->column(g->currentColumn()).caption));
    }
}

// Columns take their captions' and contents' widths: on a 1366-pixel screen the prices are in view
// without scrolling sideways, and the current row is marked as a whole.
void TstPrice::pricesInViewOnA1366Screen()
{
    item("T01", "足疗按摩");
    open();
    w->resize(1366, 700);
    QCoreApplication::processEvents();
    DataGrid *g = w->grid();
    for (const char *c : {"标准价", "会员价", "团体价", "套票价"}) {
        const QRect r = g->cellRect(0, g->columnIndex(c));
        QVERIFY2(r.right() <= g->view()->viewport()->width(), c);
        QVERIFY2(r.width() >= g->view()->fontMetrics().horizontalAdvance(QString::fromUtf8(c)), c);
    }
}

QB_TEST_MAIN(TstPrice)
#include "tst_price.moc"
