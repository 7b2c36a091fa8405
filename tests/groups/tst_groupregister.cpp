#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/ui/DataGrid.h"
#include "groups/ClockPricePanel.h"
#include "groups/frmGroup_Guest.h"
#include "groups/frmGroup_PriceTemplate.h"
#include "support/WorkSpan.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace GridDriver;

// The group register and the group price templates.
class TstGroupRegister : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void groupDeleteLooksForBookingsByName();
    void groupEditIsStamped();
    void templateItemsAndClockPrices();
    void templateDeleteGuardAndUnsavedTemplate();
};

void TstGroupRegister::init()
{
    WindowTest::init(u"op5"_s);
    windowSize = {1000, 640};
}

void TstGroupRegister::groupDeleteLooksForBookingsByName()
{
    DBConn().exec("insert into Group_Guest (GroupCode, GroupName) values ('01','华东团'),('02','西南团')");
    DBConn().exec("insert into Group_Booking (BookingNo, GroupCode, GroupName) values ('000001','','华东团')");
    auto *win = open<frmGroup_Guest>();
    DataGrid *grid = win->grid();
    QCOMPARE(grid->rowCount(), 2);

    grid->setCurrentRow(rowOf(grid, u"团体名称"_s, u"华东团"_s));
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, QString("是否要删除该记录？"));

    Messages::clear();
    Messages::script({Messages::AnsYes});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().last().text, QString("该团体已有预订记录，不可以删除！"));
    QCOMPARE(Messages::shown().last().title, QString("登记团体信息"));
    QCOMPARE(DBConn().scalar("select count(*) from Group_Guest").toInt(), 2);

    grid->setCurrentRow(rowOf(grid, u"团体名称"_s, u"西南团"_s));
    Messages::script({Messages::AnsYes});
    QVERIFY(grid->deleteCurrentRow());
    QCOMPARE(TestDb::rows("select GroupName from Group_Guest"), QStringList{"华东团"});
}

void TstGroupRegister::groupEditIsStamped()
{
    const WorkSpan span;
    DBConn().exec("insert into Group_Guest (GroupCode, GroupName) values ('01','华东团')");
    auto *win = open<frmGroup_Guest>();
    DataGrid *grid = win->grid();
    QVERIFY(typeInto(grid, 0, u"联系人"_s, u"O'Brien"_s));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select Contact, UserCode from Group_Guest"), QStringList{"O'Brien op5"});
    const QDateTime stamped = DBConn().scalar("select ModiTime from Group_Guest").toDateTime();
    QCOMPARE(span.misses(stamped), QString());

    // a new row typed in the grid is stored as typed
    QVERIFY(typeInto(grid, grid->rowCount(), u"团体编号"_s, u"02"_s));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select count(*) from Group_Guest where GroupCode='02' and UserCode='op5'").toInt(), 1);
}

void TstGroupRegister::templateItemsAndClockPrices()
{
    DBConn().exec("insert into Prices (PriceID, PriceName, TcEnable) values ('P01','足浴',1),('P02','推拿',1),"
                  "('P03','茶水',0),('P04','果盘',NULL)");
    auto *win = open<frmGroup_PriceTemplate>();
    DataGrid *templates = win->templates();
    DataGrid *items = win->items();
    QVERIFY(typeInto(templates, 0, u"模板名称"_s, u"标准"_s));
    QVERIFY(templates->writeRow());
    const int templateId = DBConn().scalar("select TemplateID from Group_PriceTemplate").toInt();
    QCOMPARE(templates->value(u"模板编号"_s).toInt(), templateId);
    items->reloadDetails();

    const QStringList offeredItems = offered(items, u"项目名称"_s);
    QVERIFY(offeredItems.contains(u"足浴"_s) && offeredItems.contains(u"推拿"_s));
    QVERIFY(!offeredItems.contains(u"茶水"_s) && !offeredItems.contains(u"果盘"_s));

    QVERIFY(chooseIn(items, 0, u"项目名称"_s, u"足浴"_s));
    QVERIFY(typeInto(items, 0, u"客人结帐价"_s, u"100"_s));
    QVERIFY(items->writeRow());
    QCOMPARE(TestDb::rows("select TemplateID, PriceID, Guest_Price from Group_PriceTemplate_Price"),
             QStringList{QString("%1 P01 100").arg(templateId)});

    // the clock-count panel: a price before 钟数 is dropped silently
    ClockPricePanel *panel = win->clockPanel();
    clickCellButton(items, 0, u"明细定义"_s);
    QVERIFY(panel->isOpen());
    QCOMPARE(panel->label()->text(), QString("按钟数设置上钟价格 ------ 足浴"));
    QVERIFY(!items->isEnabled());
    DataGrid *clock = panel->grid();
    typeInto(clock, 0, u"客人结帐价"_s, u"190"_s);
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(typeInto(clock, 0, u"钟数"_s, u"2"_s));
    QVERIFY(typeInto(clock, 0, u"客人结帐价"_s, u"190"_s));
    panel->closeButton()->click();
    QVERIFY(!panel->isOpen());
    QVERIFY(items->isEnabled());
    QCOMPARE(TestDb::rows("select TemplateID, PriceID, ItemNum, Guest_Price from Group_PriceTemplate_MultiPrice"),
             QStringList{QString("%1 P01 2 190").arg(templateId)});

    // the clock-count rows follow the item row to its new item
    QVERIFY(chooseIn(items, 0, u"项目名称"_s, u"推拿"_s));
    QVERIFY(items->writeRow());
    QCOMPARE(TestDb::rows("select PriceID from Group_PriceTemplate_MultiPrice"), QStringList{"P02"});

    // deleting the item row takes them with it, without a question
    items->setCurrentRow(0);
    QVERIFY(items->deleteCurrentRow());
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar("select count(*) from Group_PriceTemplate_Price").toInt(), 0);
    QCOMPARE(DBConn().scalar("select count(*) from Group_PriceTemplate_MultiPrice").toInt(), 0);
}

void TstGroupRegister::templateDeleteGuardAndUnsavedTemplate()
{
    DBConn().exec("insert into Prices (PriceID, PriceName, TcEnable) values ('P01','足浴',1)");
    DBConn().exec("insert into Group_PriceTemplate (TemplateName) values ('标准')");
    DBConn().exec("insert into Group_PriceTemplate_Price (TemplateID, PriceID) "
                  "select TemplateID, 'P01' from Group_PriceTemplate");
    auto *win = open<frmGroup_PriceTemplate>();
    DataGrid *templates = win->templates();
    QCOMPARE(win->items()->rowCount(), 1);

    Messages::script({Messages::AnsYes});
    QVERIFY(!templates->deleteCurrentRow());
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().first().text, QString("是否要删除该模板定义？"));
    QCOMPARE(Messages::shown().last().text, QString("该模板已定义优惠项目价格，请删除优惠项目价格后再删除模板！"));
    QCOMPARE(DBConn().scalar("select count(*) from Group_PriceTemplate").toInt(), 1);

    // on the new-row line of the templates the items take nothing
    clickCell(templates, templates->rowCount(), u"模板名称"_s);
    QCOMPARE(win->items()->rowCount(), 0);
    QVERIFY(!win->items()->allowAdd());
    QVERIFY(!win->items()->allowDelete());
}

QB_TEST_MAIN(TstGroupRegister)
#include "tst_groupregister.moc"
