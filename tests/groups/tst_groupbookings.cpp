#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "groups/GroupBookings.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_Booking.h"
#include "groups/frmGroup_Booking_Add.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace GridDriver;

// The group bookings list and the booking editor.
class TstGroupBookings : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerGroupWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void numbering_data();
    void numbering();
    void headerChecks_data();
    void headerChecks();
    void newBookingSavesHeader();
    void templateCopy();
    void listFiltersAndRemove();
};

void TstGroupBookings::init()
{
    WindowTest::init(u"op5"_s);
    windowSize = {1100, 760};
}

void TstGroupBookings::numbering_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QStringList{} << "000001";
    QTest::newRow("41") << QStringList{"000009", "000041", "000040"} << "000042";
    QTest::newRow("past six digits") << QStringList{"999999", "1000000"} << "1000001";
}

void TstGroupBookings::numbering()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, next);
    for (const QString &n : numbers)
        DBConn().exec("insert into Group_Booking (BookingNo) values (?)", {n});
    QCOMPARE(GroupBookings::nextBookingNo(), next);
    GroupBookings::Header h;
    h.groupName = u"华东团"_s;
    h.guestNum = u"3"_s;
    h.guideNum = u"0"_s;
    QCOMPARE(GroupBookings::save(QString(), h), next);
    QCOMPARE(DBConn().scalar("select count(*) from Group_Booking where BookingNo=?", {next}).toInt(), 1);
}

void TstGroupBookings::headerChecks_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("guests");
    QTest::addColumn<QString>("guides");
    QTest::addColumn<QString>("clocks");
    QTest::addColumn<QString>("message");
    QTest::newRow("no group") << "" << "3" << "1" << "" << "团体名不能为空";
    QTest::newRow("guests letters") << "A" << "abc" << "1" << "" << "预到客人数应为数字";
    QTest::newRow("guests zero") << "A" << "0" << "1" << "" << "预到客人数应大于零";
    QTest::newRow("guides letters") << "A" << "3" << "x" << "" << "领队人数应为数字";
    QTest::newRow("clocks letters") << "A" << "3" << "1" << "两" << "预约上钟数应为数字";
    QTest::newRow("guides zero") << "A" << "3" << "0" << "" << "";
    // what the count columns hold, checked before the save's question
    QTest::newRow("guests a fraction") << "A" << "1.5" << "1" << "" << "预到客人数应为整数，请重输！";
    QTest::newRow("guests past their column") << "A" << "99999999999999999999" << "1" << "" << "预到客人数的数值过大，请重输！";
    QTest::newRow("guides negative") << "A" << "3" << "-1" << "" << "领队人数不能为负数，请重输！";
    QTest::newRow("clocks negative") << "A" << "3" << "1" << "-2" << "预约上钟数不能为负数，请重输！";
}

void TstGroupBookings::headerChecks()
{
    QFETCH(QString, group);
    QFETCH(QString, guests);
    QFETCH(QString, guides);
    QFETCH(QString, clocks);
    QFETCH(QString, message);
    GroupBookings::Header h;
    h.groupName = group;
    h.guestNum = guests;
    h.guideNum = guides;
    h.szNum = clocks;
    const Check c = GroupBookings::checkHeader(h);
    QCOMPARE(c ? c->message : QString(), message);
}

void TstGroupBookings::newBookingSavesHeader()
{
    const WorkSpan span;
    DBConn().exec("insert into Group_Guest (GroupCode, GroupName) values ('01','华东团')");
    g().FormParam = QString();
    auto *win = open<frmGroup_Booking_Add>();
    QCOMPARE(win->arrival()->dateTime().time().second(), 0);
    QCOMPARE(span.misses(win->arrival()->dateTime(), 3 * 3600, 60), QString());   // three hours on, to the minute
    QVERIFY(!win->templateButton()->isEnabled());
    QVERIFY(!win->clearAllBox()->isEnabled());

    auto *group = win->findChild<QComboBox *>();
    group->setCurrentText(u"O'华东团"_s);
    auto box = [win](const QString &name) {
        for (auto *e : win->findChildren<QLineEdit *>())
            if (e->accessibleName() == name)
                return e;
        return static_cast<QLineEdit *>(nullptr);
    };
    box(u"预到客人数"_s)->setText(u"12"_s);
    box(u"领队人数"_s)->setText(u"0"_s);
    box(u"一个钟指导价格"_s)->setText(u"12元"_s);
    Messages::script({Messages::AnsYes});
    win->saveButton()->click();
    QCOMPARE(Messages::shown().last().text, QString("保存成功"));
    QCOMPARE(win->bookingNo(), QString("000001"));
    QCOMPARE(g().FormParam.toString(), QString("000001"));
    QCOMPARE(TestDb::rows("select GroupName, Booking_GuestNum, GuideNum, Hint_Money_One, Hint_Money_Two, UserCode "
                          "from Group_Booking"),
             QStringList{"O'华东团 12 0 12 0 op5"});
    QVERIFY(win->templateButton()->isEnabled());
    QVERIFY(win->clearAllBox()->isEnabled());

    // a second save changes the same booking
    box(u"联系人"_s)->setText(u"王"_s);
    Messages::script({Messages::AnsYes});
    win->saveButton()->click();
    QCOMPARE(TestDb::rows("select BookingNo, GuideName from Group_Booking"), QStringList{"000001 王"});
}

void TstGroupBookings::templateCopy()
{
    DBConn().exec("insert into Prices (PriceID, PriceName, TcEnable) values ('P01','足浴',1),('P02','推拿',1)");
    DBConn().exec("insert into Group_PriceTemplate (TemplateName) values ('标准'),('标准')");
    DBConn().exec("insert into Group_PriceTemplate_Price (TemplateID, PriceID, PriceGroup, Guide_Price, Guest_Price) "
                  "select min(TemplateID), 'P01', 'G', 80, NULL from Group_PriceTemplate");
    DBConn().exec("insert into Group_PriceTemplate_Price (TemplateID, PriceID, Guide_Price, Guest_Price) "
                  "select max(TemplateID), 'P02', 1, 1 from Group_PriceTemplate");
    DBConn().exec("insert into Group_PriceTemplate_MultiPrice (TemplateID, PriceID, ItemNum, Guide_Price, Guest_Price) "
                  "select min(TemplateID), 'P01', 2, 150, 190 from Group_PriceTemplate");
    DBConn().exec("insert into Group_Booking (BookingNo, GroupName) values ('000003','A'),('000004','B')");
    DBConn().exec("insert into Group_Booking_Price (BookingNo, PriceID) values ('000004','P02')");

    g().FormParam = u"000004"_s;
    auto *win = open<frmGroup_Booking_Add>();
    QCOMPARE(win->items()->rowCount(), 1);
    win->templateBox()->setCurrentText(u"标准"_s);
    win->templateButton()->click();
    QCOMPARE(Messages::shown().last().text, QString("按模板新增时，消费价格项目设置记录必须零"));

    g().FormParam = u"000003"_s;
    win = open<frmGroup_Booking_Add>();
    win->templateBox()->setCurrentIndex(win->templateBox()->findText(u"标准"_s));
    Messages::clear();
    Messages::script({Messages::AnsYes});
    win->templateButton()->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, QString("是否要按模板新增？"));
    QCOMPARE(TestDb::rows("select PriceGroup, PriceID, Guide_Price, COALESCE(Guest_Price, -1) from Group_Booking_Price "
                          "where BookingNo='000003'"),
             QStringList{"G P01 80 -1"});
    QCOMPARE(TestDb::rows("select PriceID, ItemNum, Guest_Price from Group_Booking_MultiPrice where BookingNo='000003'"),
             QStringList{"P01 2 190"});
    QCOMPARE(win->items()->rowCount(), 1);

    // changing the item of the row takes its clock-count rows along; deleting it takes them away
    QVERIFY(chooseIn(win->items(), 0, u"项目名称"_s, u"推拿"_s));
    QVERIFY(win->items()->writeRow());
    QCOMPARE(TestDb::rows("select PriceID from Group_Booking_MultiPrice"), QStringList{"P02"});
    Messages::clear();
    QVERIFY(win->items()->deleteCurrentRow());
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar("select count(*) from Group_Booking_MultiPrice").toInt(), 0);

    // a template without items
    DBConn().exec("insert into Group_PriceTemplate (TemplateName) values ('空')");
    win = open<frmGroup_Booking_Add>();
    win->templateBox()->addItem(u"空"_s);
    win->templateBox()->setCurrentText(u"空"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    win->templateButton()->click();
    QCOMPARE(Messages::shown().last().text, QString("未找到该模板的项目定义！"));
}

void TstGroupBookings::listFiltersAndRemove()
{
    const QDateTime now = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    const QString f = ServerTime::kFormat;
    DBConn().exec("insert into Group_Booking (BookingNo, GroupName, ModiTime) values ('000001','A',?),('000002','B',?),"
                  "('000003','A',?)",
                  {now.addDays(-5).toString(f), now.toString(f), now.addSecs(-3600).toString(f)});
    DBConn().exec("insert into Group_Booking_HandCode (BookingNo, HandCode) values ('000002','A01')");
    DBConn().exec("insert into Orders (BookingNo) values ('000003')");
    DBConn().exec("insert into Group_Guest (GroupName) values ('A'),('B'),('')");
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls + u':' + g().FormParam.toString();
        return true;
    });
    auto *win = open<frmGroup_Booking>();
    DataGrid *grid = win->grid();
    QCOMPARE(grid->rowCount(), 2);
    win->toolButton(u"Edit"_s)->click();
    win->toolButton(u"Add"_s)->click();
    QCOMPARE(opened, (QStringList{"frmGroup_Booking_Add:000003", "frmGroup_Booking_Add:"}));
    QCOMPARE(grid->textAt(0, u"预约号"_s), QString("000003"));
    win->modiTimeBox()->setChecked(false);
    win->toolButton(u"Query"_s)->click();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(win->groupBox()->count(), 3);
    win->groupBox()->setCurrentIndex(win->groupBox()->findText(u"A"_s));
    win->reload();
    QCOMPARE(grid->rowCount(), 2);

    const struct {
        const char *no;
        const char *message;
    } refused[] = {{"000003", "该团体已有结帐单，不可以删除！"}, {"000002", "该团体预约记录已登记手牌，请将登记手牌删除后再执行该操作！"}};
    win->groupBox()->setCurrentIndex(0);
    win->reload();
    for (const auto &r : refused) {
        grid->setCurrentRow(rowOf(grid, u"预约号"_s, QString::fromUtf8(r.no)));
        Messages::clear();
        Messages::script({Messages::AnsYes});
        win->remove();
        QCOMPARE(Messages::shown().last().text, QString::fromUtf8(r.message));
    }
    DBConn().exec("insert into Group_Booking_Price (BookingNo, PriceID) values ('000001','P01')");
    DBConn().exec("insert into Group_Booking_MultiPrice (BookingNo, PriceID, ItemNum) values ('000001','P01',2)");
    grid->setCurrentRow(rowOf(grid, u"预约号"_s, u"000001"_s));
    Messages::script({Messages::AnsYes});
    win->remove();
    QCOMPARE(TestDb::rows("select BookingNo from Group_Booking order by BookingNo"), (QStringList{"000002", "000003"}));
    QCOMPARE(DBConn().scalar("select count(*) from Group_Booking_Price").toInt(), 0);
    QCOMPARE(DBConn().scalar("select count(*) from Group_Booking_MultiPrice").toInt(), 0);
    QCOMPARE(grid->rowCount(), 2);
}

QB_TEST_MAIN(TstGroupBookings)
#include "tst_groupbookings.moc"
