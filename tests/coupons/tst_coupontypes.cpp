#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/ui/DataGrid.h"
#include "core/ui/PickListPanel.h"
#include "coupons/frmCoupon_SellTemplate.h"
#include "coupons/frmCoupon_Type.h"

#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace GridDriver;

// Coupon types with their item rows, and the sale templates.
class TstCouponTypes : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void newTypeTakesDefaults();
    void itemRowsThroughThePicker();
    void storedListShowsNames();
    void deletingAType();
    void templateTypes();
    void templateTypeTexts();
    void templateWithoutTypes();
};

void TstCouponTypes::init()
{
    WindowTest::init(u"op7"_s);
    windowSize = {1000, 700};
    DBConn().exec("insert into Prices (PriceID, PriceName) values ('01','足浴'),('03','修脚'),('05','按摩')");
    DBConn().exec("insert into HouseTypes (HouseType, TypeName) values ('01','大厅'),('02','包房')");
}

void TstCouponTypes::newTypeTakesDefaults()
{
    auto *win = open<frmCoupon_Type>();
    DataGrid *grid = win->typeGrid();
    QCOMPARE(win->counterLabel()->text(), u"0/0"_s);
    // no type is written without its code
    QVERIFY(typeInto(grid, 0, "名称", "周末券"));
    QVERIFY(!grid->writeRow());
    QCOMPARE(Messages::lastText(), u"编号不能为空，请输入编号！"_s);
    QVERIFY(typeInto(grid, 0, "编号", "01"));
    QCOMPARE(grid->value("有效月数").toInt(), 12);
    QCOMPARE(grid->value("面值").toInt(), 0);
    QCOMPARE(grid->value("售价").toInt(), 0);
    QCOMPARE(grid->text("有效期标准"), u"以发行时间为准"_s);
    QCOMPARE(grid->value("操作员").toString(), u"op7"_s);
    QVERIFY(!grid->value("操作时间").isNull());
    QVERIFY(grid->writeRow());
    // a cleared month count comes back as 12
    QVERIFY(typeInto(grid, 0, "有效月数", "6"));
    QVERIFY(typeInto(grid, 0, "有效月数", ""));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select TypeCode, TypeName, ValidMonth, ValueMoney, SellPrice, ValidType, UserCode from CouponTypes"),
             QStringList{"01 周末券 12 0 0 0 op7"});
    // a value the column cannot hold is refused in its cell, in the program's words; nothing reaches the database
    Messages::clear();
    QVERIFY(typeInto(grid, 0, "面值", "abc"));
    QCOMPARE(Messages::lastText(), u"面值应为数字，请重输！"_s);
    QVERIFY(typeInto(grid, 0, "面值", "1e308"));
    QCOMPARE(Messages::lastText(), u"面值的数值过大，请重输！"_s);
    QCOMPARE(grid->value("面值").toInt(), 0);
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select ValueMoney from CouponTypes").toInt(), 0);
}

void TstCouponTypes::itemRowsThroughThePicker()
{
    auto *win = open<frmCoupon_Type>();
    DataGrid *types = win->typeGrid();
    DataGrid *details = win->detailGrid();
    QVERIFY(typeInto(types, 0, "编号", "01"));
    QVERIFY(typeInto(types, 0, "名称", "A"));
    // an unwritten type has no details and no new-row line
    QCOMPARE(details->rowCount(), 0);
    QVERIFY(!details->allowAdd());
    QVERIFY(!details->model()->hasNewRowLine() && !details->allowChange());
    QVERIFY(types->writeRow());
    clickCell(types, 0, "编号");
    QVERIFY(details->allowAdd());
    // a quantity typed on the new-row line is dropped silently
    Messages::clear();
    typeInto(details, 0, "数量", "3");
    QCOMPARE(details->rowCount(), 0);
    QVERIFY(Messages::shown().isEmpty());
    // the room-type button of the new-row line opens nothing
    clickCell(details, 0, "适用房间类型");
    details->pressCellButton(details->columnIndex("适用房间类型"));
    QVERIFY(!win->picker()->isVisible());
    details->pressCellButton(details->columnIndex("项目列表"));
    QVERIFY(win->picker()->isVisible());
    QVERIFY(!types->isEnabled() || !types->view()->isEnabled());
    QCOMPARE(win->picker()->list(0)->count(), 3);
    QCOMPARE(win->picker()->list(0)->item(0)->text(), u"01 \t足浴"_s);
    tick(win->picker()->list(0), {"05", "01"});
    QTest::mouseClick(win->picker()->okButton(), Qt::LeftButton);
    QVERIFY(!win->picker()->isVisible());
    const int typeId = DBConn().scalar("select TypeID from CouponTypes").toInt();
    QCOMPARE(TestDb::rows("select CouponType, ItemNum, PriceList, HouseTypeList, UserCode from CouponTypes_PriceList"),
             QStringList{u"%1 1 ,01,05, null op7"_s.arg(typeId)});
    QCOMPARE(details->text("项目列表"), u"/足浴/按摩"_s);
    // now the room types, with the row's own selected when it opens again
    details->pressCellButton(details->columnIndex("适用房间类型"));
    QVERIFY(win->picker()->isVisible());
    tick(win->picker()->list(0), {"02"});
    QTest::mouseClick(win->picker()->okButton(), Qt::LeftButton);
    QCOMPARE(details->text("适用房间类型"), u"/包房"_s);
    details->pressCellButton(details->columnIndex("适用房间类型"));
    QCOMPARE(ticked(win->picker()->list(0)), QStringList{"02"});
    // nothing picked stores an empty list
    tick(win->picker()->list(0), {});
    QTest::mouseClick(win->picker()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select HouseTypeList from CouponTypes_PriceList").toString(), QString());
    QCOMPARE(details->text("适用房间类型"), QString());
}

void TstCouponTypes::storedListShowsNames()
{
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName) values ('01', 'A')");
    DBConn().exec("insert into CouponTypes_PriceList (CouponType, PriceList, ItemNum, HouseTypeList) "
                  "select TypeID, ',01,99,', 1, ',02,' from CouponTypes");
    auto *win = open<frmCoupon_Type>();
    QCOMPARE(win->detailGrid()->rowCount(), 1);
    QCOMPARE(win->detailGrid()->textAt(0, "项目列表"), u"/足浴/"_s);
    QCOMPARE(win->detailGrid()->textAt(0, "适用房间类型"), u"/包房"_s);
    // a typed quantity on a written row is kept and stamped
    QVERIFY(typeInto(win->detailGrid(), 0, "数量", "4"));
    QVERIFY(win->detailGrid()->writeRow());
    QCOMPARE(TestDb::rows("select ItemNum, UserCode from CouponTypes_PriceList"), QStringList{"4 op7"});
}

void TstCouponTypes::deletingAType()
{
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName) values ('01', 'A'), ('02', 'B')");
    DBConn().exec("insert into CouponTypes_PriceList (CouponType, PriceList) select TypeID, ',01,' from CouponTypes");
    DBConn().exec("insert into Coupons (CouponNo, CouponType) select '0001', TypeID from CouponTypes where TypeCode='02'");
    auto *win = open<frmCoupon_Type>();
    DataGrid *grid = win->typeGrid();
    clickCell(grid, 1, "编号");
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"该类型已发行优惠券，不可以删除"_s);
    clickCell(grid, 0, "编号");
    Messages::clear();
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"是否确认删除此类型？"_s);
    QCOMPARE(Messages::shown().first().title, u"优惠券类型设置"_s);
    Messages::script({Messages::AnsYes});
    QVERIFY(grid->deleteCurrentRow());
    QCOMPARE(TestDb::rows("select TypeCode from CouponTypes"), QStringList{"02"});
    // its item rows stay
    QCOMPARE(DBConn().scalar("select count(*) from CouponTypes_PriceList").toInt(), 2);
    // an item row is deleted after its question
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QVERIFY(win->detailGrid()->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"是否要删除该项？"_s);
    QCOMPARE(DBConn().scalar("select count(*) from CouponTypes_PriceList").toInt(), 1);
}

void TstCouponTypes::templateTypes()
{
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName) values ('01', 'A'), ('00', 'X'), ('02', 'B')");
    DBConn().exec("delete from CouponTypes where TypeCode='00'");
    auto *win = open<frmCoupon_SellTemplate>();
    DataGrid *grid = win->grid();
    QVERIFY(typeInto(grid, 0, "模板名称", "套票"));
    QCOMPARE(TestDb::rows("select count(*) from Coupon_SellTemplate"), QStringList{"0"});   // not without its code
    QVERIFY(typeInto(grid, 0, "编号", "1"));
    // the new row is written at once with its defaults and stamp
    QCOMPARE(TestDb::rows("select TemplateName, SellMoney, SellCount, UserCode from Coupon_SellTemplate"),
             QStringList{"套票 0 0 op7"});
    grid->pressCellButton(grid->columnIndex("适用优惠券类型"));
    QVERIFY(win->picker()->isVisible());
    QCOMPARE(win->picker()->okButton()->text(), u"确 认"_s);
    QCOMPARE(win->picker()->list(0)->count(), 2);
    QCOMPARE(win->picker()->list(0)->item(1)->text(), u"B"_s);
    tick(win->picker()->list(0), {"3", "1"});
    QTest::mouseClick(win->picker()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select CouponTypeList from Coupon_SellTemplate").toString(), u"/1/3/"_s);
    QCOMPARE(grid->text("适用优惠券类型"), u"A/B"_s);
    grid->pressCellButton(grid->columnIndex("适用优惠券类型"));
    QCOMPARE(ticked(win->picker()->list(0)), (QStringList{"1", "3"}));
    tick(win->picker()->list(0), {});
    QTest::mouseClick(win->picker()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select CouponTypeList from Coupon_SellTemplate").toString(), QString());
    QCOMPARE(grid->text("适用优惠券类型"), QString());
    // deleted without a question
    Messages::clear();
    QVERIFY(grid->deleteCurrentRow());
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar("select count(*) from Coupon_SellTemplate").toInt(), 0);
}

void TstCouponTypes::templateTypeTexts()
{
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName) values ('01', 'A'), ('02', null), ('03', 'C')");
    DBConn().exec("insert into Coupon_SellTemplate (Tno, CouponTypeList) values "
                  "('1', '/9/1/3/'), ('2', '/1/9/3/'), ('3', '/2/'), ('4', null)");
    auto *win = open<frmCoupon_SellTemplate>();
    QCOMPARE(win->grid()->textAt(0, "适用优惠券类型"), u"A/C"_s);
    QCOMPARE(win->grid()->textAt(1, "适用优惠券类型"), u"A//C"_s);
    QCOMPARE(win->grid()->textAt(2, "适用优惠券类型"), u"2"_s);
    QCOMPARE(win->grid()->textAt(3, "适用优惠券类型"), QString());
}

void TstCouponTypes::templateWithoutTypes()
{
    auto *win = open<frmCoupon_SellTemplate>();
    DataGrid *grid = win->grid();
    // the button of an unwritten row does nothing
    clickCell(grid, 0, "适用优惠券类型");
    grid->pressCellButton(grid->columnIndex("适用优惠券类型"));
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(typeInto(grid, 0, "编号", "1"));
    grid->pressCellButton(grid->columnIndex("适用优惠券类型"));
    QCOMPARE(Messages::lastText(), u"没有设置优惠券类型"_s);
    QVERIFY(!win->picker()->isVisible());
}

QB_TEST_MAIN(TstCouponTypes)
#include "tst_coupontypes.moc"
