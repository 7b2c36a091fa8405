#include "main/TestMain.h"
#include "catalogue/CatalogueBaseWindows.h"
#include "catalogue/frmMulti_Time.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <tuple>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace GridDriver;

// The time-band window: bands, the item list, band prices and the band panel.
class TstBaseCodesTimes : public QObject, public WindowTest<frmMulti_Time> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void itemListAtLoad();
    void weekDays_data();
    void weekDays();
    void panelShowsStoredBand();
    void deleteBandWithPrices();
    void priceRules();
    void emptiedDateIsNull();

private:
    frmMulti_Time *open() { return WindowTest::open<frmMulti_Time>(u"frmMulti_Time"_s); }
};

void TstBaseCodesTimes::initTestCase()
{
    registerCatalogueBaseWindows();
}

void TstBaseCodesTimes::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into Prices (PriceID, PriceName, Price, MTPriceEnable) values "
           "('01','足浴',88,1),('02','按摩',null,1),('03','茶水',5,0)");
    c.exec("insert into Multi_Times (ID, Tno, StartTime, EndTime, WeekDay) values (1,1,'10:00:00','14:00:00',',7,'),"
           "(2,2,'22:00:00','02:00:00','')");
    c.exec("insert into MultiTime_Prices (Multi_Time_ID, PriceID, ItemNum, ItemPrice) values (1,'01',1,60),(1,'01',2,110)");
}

void TstBaseCodesTimes::cleanup()
{
    WindowTest::cleanup();
}


void TstBaseCodesTimes::itemListAtLoad()
{
    frmMulti_Time *w = open();
    QVERIFY(w);
    QTreeWidget *items = w->itemList();
    QCOMPARE(items->topLevelItemCount(), 2);
    QCOMPARE(items->topLevelItem(0)->text(0), QString("(01)足浴 -- 88"));
    QCOMPARE(items->topLevelItem(1)->text(0), QString("(02)按摩 -- 0"));
    QCOMPARE(items->topLevelItem(0)->data(0, frmMulti_Time::ImageRole).toInt(), 2);
    QCOMPARE(items->topLevelItem(1)->data(0, frmMulti_Time::ImageRole).toInt(), 1);
    // the second entry is selected at load
    QCOMPARE(w->selectedItemId(), QString("02"));
    QCOMPARE(w->bandGrid()->rowCount(), 2);
    // clicking the first item shows its prices in the current band
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->topLevelItem(0)).center());
    QCOMPARE(w->selectedItemId(), QString("01"));
    QCOMPARE(w->priceGrid()->rowCount(), 2);
    QCOMPARE(w->priceGrid()->caption(), QString("(01)足浴 -- 88  ,7, 10:00:00--14:00:00 价格表"));
}

void TstBaseCodesTimes::weekDays_data()
{
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Monday and Wednesday") << QList<int>{1, 3} << ",1,3,";
    QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5, 6, 7} << ",1,2,3,4,5,6,7,";
    QTest::newRow("none") << QList<int>{} << "";
}

void TstBaseCodesTimes::weekDays()
{
    QFETCH(QList<int>, days);
    QFETCH(QString, stored);
    frmMulti_Time *w = open();
    DataGrid *bands = w->bandGrid();
    clickCellButton(bands, 0, "明细定义");
    QVERIFY(w->bandPanel()->isVisible());
    QVERIFY(!bands->isEnabled());
    QVERIFY(!w->itemList()->isEnabled());
    QListWidget *list = w->weekDays();
    QCOMPARE(list->item(6)->text(), QString("  星期日"));
    for (int n = 0; n < 7; ++n)
        list->item(n)->setCheckState(days.contains(n + 1) ? Qt::Checked : Qt::Unchecked);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QVERIFY(!w->bandPanel()->isVisible());
    QVERIFY(bands->isEnabled());
    QCOMPARE(TestDb::rows("select WeekDay is null, WeekDay from Multi_Times where ID=1"), QStringList{"0 " + stored});
}

void TstBaseCodesTimes::panelShowsStoredBand()
{
    DBConn().exec("update Multi_Times set StartDate='2026-05-01', BG='夜场' where ID=1");
    frmMulti_Time *w = open();
    clickCellButton(w->bandGrid(), 0, "明细定义");
    QVERIFY(w->dateBox(0)->isChecked());
    QVERIFY(w->datePicker(0)->isEnabled());
    QCOMPARE(w->datePicker(0)->date(), QDate(2026, 5, 1));
    QVERIFY(!w->dateBox(1)->isChecked());
    QVERIFY(!w->datePicker(1)->isEnabled());
    QCOMPARE(w->startTime()->time(), QTime(10, 0));
    // only Sunday is ticked for ",7,"
    for (int n = 0; n < 7; ++n)
        QCOMPARE(w->weekDays()->item(n)->checkState(), n == 6 ? Qt::Checked : Qt::Unchecked);
    // ticking the end date enables its picker; cancel writes nothing
    QTest::mouseClick(w->dateBox(1), Qt::LeftButton);
    QVERIFY(w->datePicker(1)->isEnabled());
    w->remark()->setText("改");
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select BG, EndDate is null from Multi_Times where ID=1"), QStringList{"夜场 1"});
    // saving an unticked start date stores Null; a band past midnight is kept as entered
    clickCellButton(w->bandGrid(), 1, "明细定义");
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select StartDate is null, StartTime, EndTime from Multi_Times where ID=2"),
             QStringList{"1 22:00:00 02:00:00"});
}

void TstBaseCodesTimes::deleteBandWithPrices()
{
    frmMulti_Time *w = open();
    DataGrid *bands = w->bandGrid();
    clickCell(bands, 0, "排序号");
    Messages::script({Messages::AnsNo});
    QTest::keyClick(bands->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), QString("该规则已有明细定义，删除此规则会将明细定义一起删除。是否继续？"));
    QCOMPARE(DBConn().scalar("select count(*) from Multi_Times").toInt(), 2);
    QCOMPARE(DBConn().scalar("select count(*) from MultiTime_Prices").toInt(), 2);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(bands->view(), Qt::Key_Delete);
    QCOMPARE(TestDb::rows("select ID from Multi_Times"), QStringList{"2"});
    QCOMPARE(DBConn().scalar("select count(*) from MultiTime_Prices").toInt(), 0);
    QCOMPARE(bands->rowCount(), 1);
    // a band without prices goes without a question
    Messages::clear();
    clickCell(bands, 0, "排序号");
    QTest::keyClick(bands->view(), Qt::Key_Delete);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar("select count(*) from Multi_Times").toInt(), 0);
}

void TstBaseCodesTimes::priceRules()
{
    DBConn().exec("update Prices set MTPriceEnable=0 where PriceID='02'");
    frmMulti_Time *w = open();
    DataGrid *prices = w->priceGrid();
    // one item only: nothing selected, and the price grid refuses edits
    QCOMPARE(w->selectedItemId(), QString());
    QVERIFY(typeInto(prices, 0, "钟数", "1"));
    QCOMPARE(Messages::lastText(), QString("必须先选定项目！"));
    QCOMPARE(DBConn().scalar("select count(*) from MultiTime_Prices").toInt(), 2);
    QTreeWidget *items = w->itemList();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->topLevelItem(0)).center());
    // a new price row takes the band, the item and price 0, stamped
    QVERIFY(typeInto(prices, 2, "钟数", "3"));
    QVERIFY(prices->writeRow());
    QCOMPARE(TestDb::rows("select Multi_Time_ID, PriceID, ItemPrice, UserCode from MultiTime_Prices where ItemNum=3"),
             QStringList{"1 01 0 007"});
    // a band price without its clock count is not stored
    QVERIFY(typeInto(prices, 3, "价格", " 5 "));
    QVERIFY(!prices->writeRow());
    QCOMPARE(Messages::lastText(), QString("钟数不能为空，请输入钟数！"));
    QCOMPARE(DBConn().scalar("select count(*) from MultiTime_Prices where ItemNum is null").toInt(), 0);
    QVERIFY(prices->takeBackRow());
    // emptied minutes are Null
    DBConn().exec("update MultiTime_Prices set TimeLen=50 where ItemNum=1");
    w->close();
    w = open();
    prices = w->priceGrid();
    QTest::mouseClick(w->itemList()->viewport(), Qt::LeftButton, {},
                      w->itemList()->visualItemRect(w->itemList()->topLevelItem(0)).center());
    QVERIFY(typeInto(prices, 0, "实际时间  (分钟)", ""));
    QCOMPARE(TestDb::rows("select TimeLen is null from MultiTime_Prices where ItemNum=1"), QStringList{"1"});
    // a band price of no clocks or no minutes, or of a fraction finer than a clock counts, is refused
    for (const auto &[column, typed, told] : {std::tuple{"钟数", "0", "钟数必须大于零，请重输！"},
                                             {"钟数", "0.001", "钟数最多只能有2位小数，请重输！"},
                                             {"实际时间  (分钟)", "0", "实际时间  (分钟)必须大于零，请重输！"}}) {
        Messages::clear();
        typeInto(prices, 0, column, typed);
        QCOMPARE(Messages::lastText(), QString::fromUtf8(told));
        prices->writeRow();
        QCOMPARE(TestDb::rows("select count(*) from MultiTime_Prices where ItemNum=1 and TimeLen is null"), QStringList{"1"});
    }
    // deleting a price asks first
    Messages::script({Messages::AnsNo});
    clickCell(prices, 0, "钟数");
    QTest::keyClick(prices->view(), Qt::Key_Delete);
    QCOMPARE(Messages::lastText(), QString("你真的要删除钟数为：1；价格为：60.00；时间为：  之记录吗？"));
    QCOMPARE(Messages::shown().last().title, QString("提示窗"));
    QCOMPARE(DBConn().scalar("select count(*) from MultiTime_Prices").toInt(), 3);
    // a band not yet written takes no prices
    clickCell(w->bandGrid(), 2, "排序号");
    QVERIFY(!prices->allowAdd());
}

void TstBaseCodesTimes::emptiedDateIsNull()
{
    DBConn().exec("update Multi_Times set StartDate='2026-05-01', StartTime=null where ID=1");
    frmMulti_Time *w = open();
    QVERIFY(typeInto(w->bandGrid(), 0, "开始日期", ""));
    QCOMPARE(TestDb::rows("select StartDate is null, StartTime from Multi_Times where ID=1"), QStringList{"1 00:00:00"});
    // any other edit fills an empty start time
    QVERIFY(typeInto(w->bandGrid(), 0, "备注", "早场"));
    QVERIFY(w->bandGrid()->writeRow());
    QCOMPARE(TestDb::rows("select StartTime, BG from Multi_Times where ID=1"), QStringList{"00:00:00 早场"});
}

QB_TEST_MAIN(TstBaseCodesTimes)
#include "tst_basecodes_times.moc"
