#include "main/TestMain.h"
#include "SurchargeFixture.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "surcharges/SurchargesWindows.h"
#include "surcharges/frmSet_PriceService.h"
#include "surcharges/frmSet_PriceService_List.h"

#include "core/ui/AmountRulePanel.h"
#include "core/ui/DataGrid.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <tuple>

using namespace Qt::StringLiterals;

// The service-charge window and its per-item rate window through their grids.
class TstServiceCharges : public QObject, public WindowTest<frmSet_PriceService> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rate_data();
    void rate();
    void newRowDefaults();
    void ruleWithRatesIsNotDeleted();
    void ratesWindowOpensOnTheRule();
    void ratesWindowRowsCarryTheRule();
    void handTypesAndRule();
    void columnsAddedOneByOne();
    void amountRule();
};

void TstServiceCharges::initTestCase()
{
    registerSurchargesWindows();
}

void TstServiceCharges::init()
{
    WindowTest::init(u"008"_s);
    windowSize = {1100, 600};
    g().FormParam = QVariant();
    Fixture::items();
}

void TstServiceCharges::cleanup()
{
    WindowTest::cleanup();
}

void TstServiceCharges::rate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    QTest::newRow("0.15") << "0.15" << "";
    QTest::newRow("20") << "20" << "";
    QTest::newRow("-0.01") << "-0.01" << "计算比率必须大于零！";
    QTest::newRow("-5") << "-5" << "计算比率必须大于零！";
    // a rule of no charge, in the same words, and a rate finer than the percent or the fen it counts in
    QTest::newRow("0") << "0" << "计算比率必须大于零！";
    QTest::newRow("0.00") << "0.00" << "计算比率必须大于零！";
    QTest::newRow("emptied") << "" << "计算比率必须大于零！";
    QTest::newRow("no number") << "abc" << "计算比率应为数字，请重输！";
    QTest::newRow("0.001") << "0.001" << "计算比率最多只能有2位小数，请重输！";
}

void TstServiceCharges::rate()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate,RecvType) values ('01',0.1,0)");
    open();
    DataGrid *grid = w->grid();
    QVERIFY(GridDriver::typeInto(grid, 0, u"计算比率"_s, typed));
    grid->writeRow();
    if (!refusal.isEmpty()) {
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(Messages::shown().last().title, u"设置服务费及其它附加费用"_s);
        QCOMPARE(TestDb::rows("select Rate,UserCode from Prices_ServiceSet"), QStringList{"0.1 null"});
    } else {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(TestDb::rows("select Rate,UserCode from Prices_ServiceSet"), QStringList{typed + " 008"});
    }
}

void TstServiceCharges::newRowDefaults()
{
    open();
    DataGrid *grid = w->grid();
    QVERIFY(GridDriver::typeInto(grid, 0, u"序号"_s, "3"));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select Tno,Rate,RecvType,Calcu_Mode,SourceID,UserCode from Prices_ServiceSet"),
             QStringList{"3 0 0 null null 008"});
    QCOMPARE(w->statusBar()->findChildren<QLabel *>().isEmpty(), false);
}

void TstServiceCharges::ruleWithRatesIsNotDeleted()
{
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate) values ('01',0.1)");
    const QVariant id = DBConn().scalar("select ID from Prices_ServiceSet");
    DBConn().exec("insert into Prices_ServiceSet (SourceID,PriceID,Rate) values (?,'02',0.2)", {id});
    open();
    QCOMPARE(w->grid()->rowCount(), 1);   // detail rows are not shown here
    Messages::script({Messages::AnsYes});
    QVERIFY(!w->grid()->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"已有项目明细定义,请删除后再执行此操作！"_s);
    QCOMPARE(TestDb::rows("select count(*) from Prices_ServiceSet"), QStringList{"2"});
    DBConn().exec("delete from Prices_ServiceSet where SourceID is not null");
    Messages::script({Messages::AnsYes});
    QVERIFY(w->grid()->deleteCurrentRow());
    QCOMPARE(TestDb::rows("select count(*) from Prices_ServiceSet"), QStringList{"0"});
}

void TstServiceCharges::ratesWindowOpensOnTheRule()
{
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate) values ('01',0.1),('03',0.3)");
    open();
    w->grid()->setCurrentRow(1);
    const QVariant id = w->grid()->value("ID");
    QString opened;
    QVariant param;
    Windows::setInterceptor([&](const QString &cls, Windows::Mode mode) {
        opened = cls;
        param = g().FormParam;
        return mode == Windows::Modal;
    });
    GridDriver::clickCellButton(w->grid(), 1, u"特定项目计算比率"_s);
    QCOMPARE(opened, u"frmSet_PriceService_List"_s);
    QCOMPARE(param.toLongLong(), id.toLongLong());
}

void TstServiceCharges::ratesWindowRowsCarryTheRule()
{
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate) values ('01',0.1),('03',0.3)");
    const QVariant rule = DBConn().scalar("select max(ID) from Prices_ServiceSet");
    DBConn().exec("insert into Prices_ServiceSet (SourceID,PriceID,Rate) values (?,'02',0.5)", {rule});
    DBConn().exec("insert into Prices_ServiceSet (SourceID,PriceID,Rate) values (999,'02',0.7)");
    g().FormParam = rule.toDouble();
    frmSet_PriceService_List list;
    QVERIFY(expose(&list));
    DataGrid *grid = list.grid();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->textAt(0, u"特定项目名称"_s), u"02 按摩"_s);
    QVERIFY(GridDriver::chooseIn(grid, 1, u"特定项目名称"_s, "03 桑拿"));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select PriceID,Rate,UserCode from Prices_ServiceSet where SourceID=? order by ID", {rule}),
             (QStringList{"02 0.5 null", "03 0 008"}));
    QVERIFY(GridDriver::typeInto(grid, 1, u"计算比率"_s, "-1"));
    QCOMPARE(Messages::lastText(), u"计算比率必须大于零！"_s);
    QCOMPARE(Messages::shown().last().title, u"设置服务费及其它附加费用  特定项目计算比率定义"_s);
}

void TstServiceCharges::handTypesAndRule()
{
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate,HandTypeList) values ('01',0.1,',B,')");
    open();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, u"适用手牌类型"_s), u"/女宾"_s);
    GridDriver::clickCellButton(grid, 0, u"适用手牌类型"_s);
    QCOMPARE(ticked(w->handTypePanel()->list(0)), QStringList{"B"});
    tick(w->handTypePanel()->list(0), {"A", "B"});
    w->handTypePanel()->okButton()->click();
    QCOMPARE(TestDb::rows("select HandTypeList from Prices_ServiceSet"), QStringList{",A,B,"});
    QCOMPARE(grid->textAt(0, u"适用手牌类型"_s), u"/男宾/女宾"_s);
    GridDriver::clickCellButton(grid, 0, u"减免规则定义"_s);
    tick(w->itemRulePanel()->list(0), {"01", "02"});
    tick(w->itemRulePanel()->list(1), {"03"});
    w->itemRulePanel()->okButton()->click();
    QCOMPARE(TestDb::rows("select PriceRule from Prices_ServiceSet"), QStringList{",01,02,/03/"});
}

void TstServiceCharges::columnsAddedOneByOne()
{
    // a table from before the window's columns, with one of them already there
    DBConn().exec("drop table Prices_ServiceSet");
    DBConn().exec("create table Prices_ServiceSet (ID integer primary key autoincrement, SourceID int, PriceID varchar(8), "
                  "Rate real, Calcu_Mode smallint, RecvType smallint, HandTypeList varchar(512), PriceRule varchar(512), "
                  "MoneyRule varchar(512), UserCode varchar(12), ModiTime datetime)");
    DBConn().forgetSchemaCache();
    open();
    for (const char *c : {"Tno", "MoneyRule", "MoneyRule_MinMoney", "MoneyRule_MaxMoney"})
        QVERIFY2(DBConn().columnExists("Prices_ServiceSet", c), c);
    QVERIFY(Messages::shown().isEmpty());
}

void TstServiceCharges::amountRule()
{
    DBConn().exec("insert into Prices_ServiceSet (PriceID,Rate) values ('01',0.1)");
    open();
    GridDriver::clickCellButton(w->grid(), 0, u"金额规则"_s);
    AmountRulePanel *p = w->amountPanel();
    QVERIFY(p->isVisible());
    QVERIFY(!p->baseBox());
    p->lowerBox()->setText("100");
    p->upperBox()->setText("");
    p->okButton()->click();
    QCOMPARE(Messages::lastText(), u"金额范围不能为空"_s);
    QVERIFY(p->isVisible());
    // an upper end below the lower, a negative or a fraction of a fen: refused, the panel open
    for (const auto &[lower, upper, told] : {std::tuple{"100", " 50 ", "金额范围的上限不能小于下限，请重输！"},
                                           {"-50", "50", "金额范围不能为负数，请重输！"},
                                           {"100", "200.001", "金额范围最多只能有2位小数，请重输！"}}) {
        p->lowerBox()->setText(QString::fromUtf8(lower));
        p->upperBox()->setText(QString::fromUtf8(upper));
        p->okButton()->click();
        QCOMPARE(Messages::lastText(), QString::fromUtf8(told));
        QVERIFY(p->isVisible());
    }
    p->lowerBox()->setText("100");
    p->upperBox()->setText(" 150 ");
    tick(p->list(0), {"03"});
    p->okButton()->click();
    QVERIFY(!p->isVisible());
    QCOMPARE(TestDb::rows("select MoneyRule,MoneyRule_MinMoney,MoneyRule_MaxMoney,UserCode from Prices_ServiceSet"),
             QStringList{",03, 100 150 008"});
}

QB_TEST_MAIN(TstServiceCharges)
#include "tst_servicecharges.moc"
