#include "main/TestMain.h"
#include "SurchargeFixture.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "surcharges/SurchargesWindows.h"
#include "surcharges/frmSet_PriceStay_OverTime.h"

#include "core/ui/DataGrid.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The stay, temporary-leave and overnight charge window through its grid and panels.
class TstStayOverTime : public QObject, public WindowTest<frmSet_PriceStay_OverTime> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void intervalBounds_data();
    void intervalBounds();
    void firstEditFillsDefaults();
    void refusedEditOfStoredRowIsNotStamped();
    void kindListHasNoRestFee();
    void panelsWriteListsAndRule();
    void unwrittenRowOpensNoPanel();
    void deleteAsks();
};

void TstStayOverTime::initTestCase()
{
    registerSurchargesWindows();
}

void TstStayOverTime::init()
{
    WindowTest::init(u"008"_s);
    windowSize = {1000, 600};
    Fixture::items();
}

void TstStayOverTime::cleanup()
{
    WindowTest::cleanup();
}

void TstStayOverTime::intervalBounds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString big = u"计费小时间隔不能大于99或小于0。请重新输入！"_s;
    const QString small = u"计费小时间隔不能在0至0.5之间。请重新输入！"_s;
    QTest::newRow("0") << "0" << "";
    QTest::newRow("0.5") << "0.5" << "";
    QTest::newRow("1") << "1" << "";
    QTest::newRow("99") << "99" << "";
    QTest::newRow("99.5") << "99.5" << "";
    QTest::newRow("-0.5") << "-0.5" << big;
    QTest::newRow("100") << "100" << big;
    QTest::newRow("0.2") << "0.2" << small;
    QTest::newRow("0.49") << "0.49" << small;
}

void TstStayOverTime::intervalBounds()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    open();
    DataGrid *grid = w->grid();
    if (message.isEmpty())
        QVERIFY(GridDriver::chooseIn(grid, 0, u"收费项目"_s, "01 足浴"));   // no row is written without its item
    QVERIFY(GridDriver::typeInto(grid, 0, u"隔 n 小时计费一次"_s, typed));
    QCoreApplication::processEvents();
    if (message.isEmpty()) {
        QVERIFY(Messages::shown().isEmpty());
        QVERIFY(grid->writeRow());
        QCOMPARE(TestDb::rows("select MaxNum from Prices_Stay_OverTime"), QStringList{typed});
    } else {
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown().first().text, message);
        QCOMPARE(Messages::shown().first().title, u"设置逗留或离开超时的附加费用"_s);
        QCOMPARE(Messages::shown().first().icon, Messages::Information);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(TestDb::rows("select count(*) from Prices_Stay_OverTime"), QStringList{"0"});
    }
}

void TstStayOverTime::firstEditFillsDefaults()
{
    open();
    DataGrid *grid = w->grid();
    // a new line given its hours and no item: refused as it is left, in the column's words
    QVERIFY(GridDriver::typeInto(grid, 0, u"超时小时数"_s, "3"));
    QVERIFY(!grid->writeRow());
    QCOMPARE(Messages::lastText(), u"收费项目不能为空，请输入收费项目！"_s);
    QCOMPARE(TestDb::rows("select count(*) from Prices_Stay_OverTime"), QStringList{"0"});
    QVERIFY(grid->takeBackRow());
    QVERIFY(GridDriver::chooseIn(grid, 0, u"收费项目"_s, "01 足浴"));
    QCOMPARE(offered(grid, u"收费项目"_s), (QStringList{"01 足浴", "02 按摩", "03 桑拿"}));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select PriceID,StayType,OverTime_Hours,MaxNum,UserCode from Prices_Stay_OverTime"),
             QStringList{"01 0 12 0 008"});
    QVERIFY(!TestDb::rows("select ModiTime from Prices_Stay_OverTime where PriceID='01'").first().startsWith("null"));
    // a length of time is never negative
    Messages::clear();
    GridDriver::typeInto(grid, 0, u"超时小时数"_s, "-3");
    QCOMPARE(Messages::lastText(), u"超时小时数不能为负数，请重输！"_s);
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select OverTime_Hours from Prices_Stay_OverTime"), QStringList{"12"});
}

void TstStayOverTime::refusedEditOfStoredRowIsNotStamped()
{
    DBConn().exec("insert into Prices_Stay_OverTime (PriceID,StayType,OverTime_Hours,MaxNum,UserCode,ModiTime) "
                  "values ('01',0,12,0.3,'001','2026-01-01 10:00:00')");
    open();
    DataGrid *grid = w->grid();
    QVERIFY(GridDriver::typeInto(grid, 0, u"超时小时数"_s, "5"));
    QCOMPARE(Messages::lastText(), u"计费小时间隔不能在0至0.5之间。请重新输入！"_s);
    grid->writeRow();
    QCOMPARE(grid->textAt(0, u"操作员"_s), u"001"_s);
    QCOMPARE(TestDb::rows("select OverTime_Hours,UserCode,ModiTime from Prices_Stay_OverTime"),
             QStringList{"12 001 2026-01-01 10:00:00"});
}

void TstStayOverTime::kindListHasNoRestFee()
{
    open();
    const GridColumn &kind = w->grid()->column(u"类别"_s);
    QStringList texts;
    for (const GridValueItem &it : kind.valueItems)
        texts << QString::number(it.value.toInt()) + it.text;
    QCOMPARE(texts, (QStringList{"0逗留", "1临时离开", "2过夜费"}));
}

void TstStayOverTime::panelsWriteListsAndRule()
{
    DBConn().exec("insert into Prices_Stay_OverTime (PriceID,HandTypeList,PriceRule) values ('01','',',01,/03/')");
    open();
    DataGrid *grid = w->grid();
    // hand-tag types: names listed, ticked codes stored as a code list and shown by name
    GridDriver::clickCellButton(grid, 0, u"适用手牌类型"_s);
    PickListPanel *hp = w->handTypePanel();
    QVERIFY(hp->isVisible());
    QVERIFY(!grid->isEnabled());
    QCOMPARE(hp->list(0)->item(0)->text(), u"男宾"_s);
    tick(hp->list(0), {"A", "C"});
    hp->okButton()->click();
    QVERIFY(!hp->isVisible());
    QVERIFY(grid->isEnabled());
    QCOMPARE(TestDb::rows("select HandTypeList,UserCode from Prices_Stay_OverTime"), QStringList{",A,C, 008"});
    QCOMPARE(grid->textAt(0, u"适用手牌类型"_s), u"/男宾/贵宾"_s);

    // the item rule: read back by table, written comma part then slash part
    GridDriver::clickCellButton(grid, 0, u"减免规则定义"_s);
    PickListPanel *rp = w->itemRulePanel();
    QVERIFY(rp->isVisible());
    QCOMPARE(rp->list(0)->item(0)->text(), u"01  足浴"_s);
    QCOMPARE(ticked(rp->list(0)), QStringList{"01"});
    QCOMPARE(ticked(rp->list(1)), QStringList{"03"});
    tick(rp->list(0), {"01", "02"});
    tick(rp->list(1), {"03"});
    rp->okButton()->click();
    QCOMPARE(TestDb::rows("select PriceRule from Prices_Stay_OverTime"), QStringList{",01,02,/03/"});
    GridDriver::clickCellButton(grid, 0, u"减免规则定义"_s);
    tick(rp->list(0), {});
    tick(rp->list(1), {"02", "03"});
    rp->okButton()->click();
    QCOMPARE(TestDb::rows("select PriceRule from Prices_Stay_OverTime"), QStringList{"/02/03/"});
    // cancel writes nothing; nothing ticked stores an empty text
    GridDriver::clickCellButton(grid, 0, u"适用手牌类型"_s);
    tick(hp->list(0), {});
    hp->cancelButton()->click();
    QCOMPARE(TestDb::rows("select HandTypeList from Prices_Stay_OverTime"), QStringList{",A,C,"});
    GridDriver::clickCellButton(grid, 0, u"适用手牌类型"_s);
    tick(hp->list(0), {});
    hp->okButton()->click();
    QCOMPARE(TestDb::rows("select HandTypeList is null, HandTypeList from Prices_Stay_OverTime"), QStringList{"0 "});
}

void TstStayOverTime::unwrittenRowOpensNoPanel()
{
    open();
    DataGrid *grid = w->grid();
    QVERIFY(GridDriver::typeInto(grid, 0, u"超时小时数"_s, "3"));
    grid->pressCellButton(grid->columnIndex(u"适用手牌类型"_s));
    grid->pressCellButton(grid->columnIndex(u"减免规则定义"_s));
    QVERIFY(!w->handTypePanel()->isVisible());
    QVERIFY(!w->itemRulePanel()->isVisible());
}

void TstStayOverTime::deleteAsks()
{
    DBConn().exec("insert into Prices_Stay_OverTime (PriceID) values ('01')");
    open();
    Messages::script({Messages::AnsNo});
    QVERIFY(!w->grid()->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"是否要删除该项？"_s);
    Messages::script({Messages::AnsYes});
    QVERIFY(w->grid()->deleteCurrentRow());
    QCOMPARE(TestDb::rows("select count(*) from Prices_Stay_OverTime"), QStringList{"0"});
}

QB_TEST_MAIN(TstStayOverTime)
#include "tst_stayovertime.moc"
