#include "main/TestMain.h"
#include "SurchargeFixture.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "surcharges/SurchargesWindows.h"
#include "surcharges/frmSet_HouseType_LeastMoney.h"
#include "surcharges/frmSet_PriceLeast.h"
#include "surcharges/frmSet_PriceXiuXiFei.h"

#include "core/ui/DataGrid.h"
#include "core/ui/PickListPanel.h"
#include <tuple>
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

// The rest-fee window with its four panels, and the two minimum-charge windows.
class TstRestFees : public QObject, public WindowTest<frmSet_PriceXiuXiFei> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void createsTableWhenMissing();
    void itemListsOfferByTcEnable();
    void newRowDefaultsAndDeleteAsks();
    void conditionPanel();
    void afterPanel();
    void afterPanelKeepsAnItemItCannotShow();
    void countedItemsAndRule();
    void leastMoneyColumnsAddedOneByOne();
    void leastMoneyItemPanelWritesItsColumn();
    void roomLeastMoneyDefaultsAndDeleteQuestion();
    void menuWindowsRegistered();

private:
    void rule();
};

void TstRestFees::initTestCase()
{
    registerSurchargesWindows();
}

void TstRestFees::init()
{
    WindowTest::init(u"008"_s);
    windowSize = {1100, 700};
    Fixture::items();
}

void TstRestFees::cleanup()
{
    WindowTest::cleanup();
}

// one stored rule with the defaults of a new row
void TstRestFees::rule()
{
    DBConn().exec("insert into Prices_XiuXiFei (Tno,PriceID,TimeOut,StartRecvTimeType,StartRecvTime,EndRecvTimeType,"
                  "EndRecvTime,StartOrderTimeType,StartOrderTime,EndOrderTimeType,EndOrderTime,StartMoneyTimeType,"
                  "StartMoneyTime,EndMoneyTimeType,EndMoneyTime,StartMoney,EndMoney,UserCode,ModiTime) values "
                  "(1,'01',0,0,'1900-01-01 00:00:00',0,'1900-01-01 00:00:00',0,'1900-01-01 00:00:00',0,'1900-01-01 00:00:00',0,'1900-01-01 00:00:00',0,'1900-01-01 00:00:00',0,0,"
                  "'001','2026-01-01 10:00:00')");
}

void TstRestFees::createsTableWhenMissing()
{
    DBConn().exec("drop table Prices_XiuXiFei");
    DBConn().forgetSchemaCache();
    QVERIFY(!DBConn().tableExists("Prices_XiuXiFei"));
    open();
    QVERIFY(DBConn().tableExists("Prices_XiuXiFei"));
    for (const char *c : {"ID", "Tno", "PriceID", "TimeOut", "EndMoney", "AfterPriceID", "ModiTime", "Include_PriceList", "MoneyType"})
        QVERIFY2(DBConn().columnExists("Prices_XiuXiFei", c), c);
    QVERIFY(Messages::shown().isEmpty());
    // a second opening changes nothing and says nothing
    rule();
    open();
    QCOMPARE(w->grid()->rowCount(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstRestFees::itemListsOfferByTcEnable()
{
    open();
    QCOMPARE(offered(w->grid(), u"休息费项目"_s), (QStringList{"01 足浴", "03 桑拿", "04 "}));   // a nameless item is offered here
    QStringList after;
    for (int i = 0; i < w->afterItemList()->count(); ++i)
        after << w->afterItemList()->itemText(i);
    QCOMPARE(after, (QStringList{"无项目", "足浴", "桑拿", ""}));
}

void TstRestFees::newRowDefaultsAndDeleteAsks()
{
    open();
    DataGrid *grid = w->grid();
    QVERIFY(GridDriver::typeInto(grid, 0, u"排序号"_s, "5"));
    QCOMPARE(TestDb::rows("select count(*) from Prices_XiuXiFei"), QStringList{"0"});   // no item yet
    QVERIFY(GridDriver::chooseIn(grid, 0, u"休息费项目"_s, "01 足浴"));
    QCOMPARE(TestDb::rows("select Tno,PriceID,TimeOut,StartRecvTimeType,EndMoneyTime,StartMoney,EndMoney,MoneyType,UserCode "
                          "from Prices_XiuXiFei"),
             QStringList{"5 01 0 0 1900-01-01 00:00:00 0 0 null 008"});
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"是否要删除该项？"_s);
    QCOMPARE(TestDb::rows("select count(*) from Prices_XiuXiFei"), QStringList{"1"});
}

void TstRestFees::conditionPanel()
{
    rule();
    DBConn().exec("update Prices_XiuXiFei set EndOrderTimeType=5");
    open();
    DataGrid *grid = w->grid();
    GridDriver::clickCellButton(grid, 0, u"时间及金额规则"_s);
    QVERIFY(w->conditionPanel()->isVisible());
    QVERIFY(!grid->isEnabled());
    QCOMPARE(w->timeOutBox()->text(), u"0"_s);
    QCOMPARE(w->dayList(1, 1)->currentText(), u"上日"_s);   // a code above 2
    QCOMPARE(w->timePicker(0, 0)->time(), QTime(0, 0));
    QVERIFY(w->byAmount()->isChecked());
    QCOMPARE(w->rangeLabel()->text(), u"金额范围"_s);
    w->byClock()->click();
    QCOMPARE(w->rangeLabel()->text(), u"钟数范围"_s);
    w->timeOutBox()->setText("12abc");
    w->dayList(0, 1)->setCurrentIndex(2);
    w->timePicker(0, 1)->setTime(QTime(23, 30, 5));
    w->rangeBox(0)->setText("100");
    w->rangeBox(1)->setText("300");
    w->conditionOk()->click();
    QVERIFY(!w->conditionPanel()->isVisible());
    QVERIFY(grid->isEnabled());
    QCOMPARE(TestDb::rows("select TimeOut,EndRecvTimeType,EndRecvTime,EndOrderTimeType,MoneyType,StartMoney,EndMoney,UserCode "
                          "from Prices_XiuXiFei"),
             QStringList{"12 2 1900-01-01 23:30:05 0 1 100 300 008"});
    // cancel writes nothing
    GridDriver::clickCellButton(grid, 0, u"时间及金额规则"_s);
    QCOMPARE(w->rangeLabel()->text(), u"钟数范围"_s);
    w->timeOutBox()->setText("99");
    w->conditionCancel()->click();
    QCOMPARE(TestDb::rows("select TimeOut from Prices_XiuXiFei"), QStringList{"12"});
    // minutes or an amount their column or domain does not take (a fraction of a minute, a negative, a
    // fraction of a fen, an upper end below the lower): refused in the box's name, the panel open, nothing
    // stored as another number
    const QString range[2] = {u"100"_s, u"300"_s};
    for (const auto &[box, text, told] : {std::tuple{w->timeOutBox(), "99999999999999999999", "逗留(下钟至买单)超过的数值过大，请重输！"},
                                         {w->timeOutBox(), "0.001", "逗留(下钟至买单)超过应为整数，请重输！"},
                                         {w->timeOutBox(), "-50", "逗留(下钟至买单)超过不能为负数，请重输！"},
                                         {w->rangeBox(0), "0.00001", "范围下限最多只能有2位小数，请重输！"},
                                         {w->rangeBox(0), "0.001", "范围下限最多只能有2位小数，请重输！"},
                                         {w->rangeBox(1), "-50", "范围上限不能为负数，请重输！"},
                                         {w->rangeBox(1), "50", "范围上限不能小于范围下限，请重输！"}}) {
        GridDriver::clickCellButton(grid, 0, u"时间及金额规则"_s);
        QCOMPARE(w->rangeBox(0)->text(), range[0]);
        QCOMPARE(w->rangeBox(1)->text(), range[1]);
        box->setText(QString::fromUtf8(text));
        Messages::clear();
        w->conditionOk()->click();
        QCOMPARE(Messages::lastText(), QString::fromUtf8(told));
        QVERIFY(w->conditionPanel()->isVisible());
        QCOMPARE(TestDb::rows("select TimeOut, StartMoney, EndMoney from Prices_XiuXiFei"), QStringList{"12 100 300"});
        w->conditionCancel()->click();
    }
    // an upper end left empty is no upper end: stored as 0, as the empty box gives it
    GridDriver::clickCellButton(grid, 0, u"时间及金额规则"_s);
    w->rangeBox(1)->clear();
    w->conditionOk()->click();
    QVERIFY(!w->conditionPanel()->isVisible());
    QCOMPARE(TestDb::rows("select StartMoney, EndMoney from Prices_XiuXiFei"), QStringList{"100 0"});
    // a range of one amount is a range
    GridDriver::clickCellButton(grid, 0, u"时间及金额规则"_s);
    w->rangeBox(1)->setText("100.50");
    w->rangeBox(0)->setText("100.5");
    w->conditionOk()->click();
    QCOMPARE(TestDb::rows("select StartMoney, EndMoney from Prices_XiuXiFei"), QStringList{"100.5 100.5"});
}

void TstRestFees::afterPanel()
{
    rule();
    open();
    DataGrid *grid = w->grid();
    GridDriver::clickCellButton(grid, 0, u"休息费生效后超时规则"_s);
    QVERIFY(w->afterPanel()->isVisible());
    QVERIFY(!w->afterFromFee()->isChecked());
    QVERIFY(!w->afterFixed()->isChecked());
    QVERIFY(!w->afterTime()->isEnabled());
    QCOMPARE(w->afterMinuteBox()->text(), u"0"_s);
    QCOMPARE(w->afterItemList()->currentText(), u"无项目"_s);
    w->afterOk()->click();
    QCOMPARE(TestDb::rows("select AfterTimeType,AfterTimeSet,AfterMinute,AfterPriceID,UserCode from Prices_XiuXiFei"),
             QStringList{"null 1900-01-01 00:00:00 0 null 008"});
    GridDriver::clickCellButton(grid, 0, u"休息费生效后超时规则"_s);
    w->afterFixed()->click();
    QVERIFY(w->afterTime()->isEnabled());
    w->afterTime()->setTime(QTime(2, 0));
    w->afterMinuteBox()->setText("30");
    w->afterItemList()->setCurrentIndex(2);
    w->afterOk()->click();
    QCOMPARE(TestDb::rows("select AfterTimeType,AfterTimeSet,AfterMinute,AfterPriceID from Prices_XiuXiFei"),
             QStringList{"1 1900-01-01 02:00:00 30 03"});
    // minutes are whole and not below zero: refused in the box's words, never cut to another number
    for (const auto &[text, told] : {std::pair{"0.001", "每 分钟收取应为整数，请重输！"}, {"-50", "每 分钟收取不能为负数，请重输！"}}) {
        GridDriver::clickCellButton(grid, 0, u"休息费生效后超时规则"_s);
        w->afterMinuteBox()->setText(QString::fromUtf8(text));
        Messages::clear();
        w->afterOk()->click();
        QCOMPARE(Messages::lastText(), QString::fromUtf8(told));
        QVERIFY(w->afterPanel()->isVisible());
        QCOMPARE(TestDb::rows("select AfterMinute from Prices_XiuXiFei"), QStringList{"30"});
        w->afterCancel()->click();
    }
    GridDriver::clickCellButton(grid, 0, u"休息费生效后超时规则"_s);
    QVERIFY(w->afterFixed()->isChecked());
    QCOMPARE(w->afterItemList()->currentText(), u"桑拿"_s);
    w->afterFromFee()->click();
    QVERIFY(!w->afterTime()->isEnabled());
    w->afterOk()->click();
    QCOMPARE(TestDb::rows("select AfterTimeType,AfterTimeSet from Prices_XiuXiFei"), QStringList{"0 1900-01-01 02:00:00"});
}

void TstRestFees::afterPanelKeepsAnItemItCannotShow()
{
    rule();
    DBConn().exec("update Prices_XiuXiFei set AfterPriceID='02', AfterMinute=10");   // 02 is a commission item
    open();
    DataGrid *grid = w->grid();
    // the list shows another item first, then opens on the rule whose item it does not offer
    GridDriver::clickCellButton(grid, 0, u"休息费生效后超时规则"_s);
    QCOMPARE(w->afterItemList()->currentIndex(), -1);
    w->afterMinuteBox()->setText("15");
    w->afterOk()->click();
    QCOMPARE(TestDb::rows("select AfterMinute,AfterPriceID from Prices_XiuXiFei"), QStringList{"15 02"});
}

void TstRestFees::countedItemsAndRule()
{
    rule();
    open();
    DataGrid *grid = w->grid();
    GridDriver::clickCellButton(grid, 0, u"计算有效金额的项目列表"_s);
    PickListPanel *cp = w->countedItemsPanel();
    QVERIFY(cp->isVisible());
    QCOMPARE(cp->list(0)->count(), 4);   // every item, whatever its flag
    QCOMPARE(cp->list(0)->item(1)->text(), u"02  按摩"_s);
    cp->selectAllBox(0)->click();
    QCOMPARE(ticked(cp->list(0)).size(), 4);
    cp->selectAllBox(0)->click();
    tick(cp->list(0), {"01", "03"});
    cp->okButton()->click();
    QCOMPARE(TestDb::rows("select Include_PriceList,UserCode from Prices_XiuXiFei"), QStringList{",01,03, 008"});
    GridDriver::clickCellButton(grid, 0, u"项目减免规则"_s);
    tick(w->itemRulePanel()->list(1), {"02"});
    w->itemRulePanel()->okButton()->click();
    QCOMPARE(TestDb::rows("select PriceRule from Prices_XiuXiFei"), QStringList{"/02/"});
}

void TstRestFees::leastMoneyColumnsAddedOneByOne()
{
    DBConn().exec("drop table Prices_LeastMoney");
    DBConn().exec("create table Prices_LeastMoney (ID integer primary key autoincrement, Tno int, PriceID varchar(8), "
                  "HandTypeList varchar(512), UserCode varchar(12), ModiTime datetime)");
    DBConn().forgetSchemaCache();
    frmSet_PriceLeast least;
    QVERIFY(DBConn().columnExists("Prices_LeastMoney", "Include_PriceList"));
    QVERIFY(DBConn().columnExists("Prices_LeastMoney", "NotInclude_PriceList"));
    QCOMPARE(least.counterLabel()->text(), u"0/0"_s);
}

void TstRestFees::leastMoneyItemPanelWritesItsColumn()
{
    DBConn().exec("insert into Prices_LeastMoney (PriceID,Include_PriceList) values ('01',',01,')");
    frmSet_PriceLeast least;
    least.resize(1000, 600);
    QVERIFY(expose(&least));
    DataGrid *grid = least.grid();
    QCOMPARE(grid->textAt(0, u"计算最低消费金额的项目列表"_s), u"/足浴"_s);
    GridDriver::clickCellButton(grid, 0, u"不计算最低消费金额的项目列表"_s);
    PickListPanel *p = least.itemPanel();
    QCOMPARE(p->listLabel(0)->text(), u"不计算最低消费金额的项目列表"_s);
    QCOMPARE(p->list(0)->item(0)->text(), u"01   足浴"_s);
    tick(p->list(0), {"01", "02"});
    p->okButton()->click();
    QCOMPARE(TestDb::rows("select Include_PriceList,NotInclude_PriceList,UserCode from Prices_LeastMoney"),
             QStringList{",01, ,01,02, 008"});
    QCOMPARE(grid->textAt(0, u"不计算最低消费金额的项目列表"_s), u"/足浴/按摩"_s);
}

void TstRestFees::roomLeastMoneyDefaultsAndDeleteQuestion()
{
    DBConn().exec("insert into HouseTypes (HouseType,TypeName) values ('R1','大包')");
    frmSet_HouseType_LeastMoney room;
    room.resize(1100, 600);
    QVERIFY(expose(&room));
    DataGrid *grid = room.grid();
    QVERIFY(GridDriver::chooseIn(grid, 0, u"房间类别"_s, "大包"));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select HouseType,HandMoneyType,HouseMoneyType,UserCode from HouseType_LeastMoney"),
             QStringList{"R1 0 0 008"});
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"是否要删除该项？"_s);
    QCOMPARE(TestDb::rows("select count(*) from HouseType_LeastMoney"), QStringList{"1"});
}

void TstRestFees::menuWindowsRegistered()
{
    for (const char *c : {"frmSet_PriceLeast", "frmSet_PriceService", "frmSet_PriceService_List",
                          "frmSet_HouseType_LeastMoney", "frmSet_PriceStay_OverTime", "frmSet_PriceXiuXiFei"})
        QVERIFY2(Windows::isRegistered(c), c);
}

QB_TEST_MAIN(TstRestFees)
#include "tst_restfees.moc"
