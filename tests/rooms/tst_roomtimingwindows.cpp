#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "rooms/RoomTiming.h"
#include "rooms/RoomsWindows.h"
#include "rooms/frmSet_HTSet.h"
#include "rooms/frmSet_HouseType_Time.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <QRadioButton>
#include <QTimeEdit>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The timed charging window and the rounding window through their widgets.
class TstRoomTimingWindows : public QObject, public WindowTest<frmSet_HouseType_Time> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rulesStoredAndListed();
    void ruleChecksKeepThePanel_data();
    void ruleChecksKeepThePanel();
    void ruleEditedInPlaceAndDeleted();
    void timedItem();
    void roundingDefaultsOnFirstOpen();
    void roundingChecks_data();
    void roundingChecks();
    void roundingSaves();

private:
    frmSet_HouseType_Time *openTiming()
    {
        return open<frmSet_HouseType_Time>(u"frmSet_HouseType_Time"_s, Windows::NonModal);
    }
    void fillRule(frmSet_HouseType_Time *w, const QList<int> &days, const char *start, const char *end,
                  bool otherFirst, const QString &price, const QString &half, bool nextDay);
    QStringList rules(const QString &type);
};

void TstRoomTimingWindows::initTestCase()
{
    registerRoomsWindows();
}

void TstRoomTimingWindows::init()
{
    WindowTest::init(QString());   // no operator logged in
    auto &c = DBConn();
    c.exec("insert into HouseTypes (HouseType, TypeName) values ('01','豪华房'),('02','普通房')");
    c.exec("insert into Prices (PriceID, PriceName, TcEnable) values "
           "('101','包房计时',0),('102','按摩',1),('103','茶室计时',null)");
}

void TstRoomTimingWindows::cleanup()
{
    WindowTest::cleanup();
}

QStringList TstRoomTimingWindows::rules(const QString &type)
{
    QStringList out;
    Recordset r = DBConn().query("select Item_Value from System_Setup where Main_Item=? and Sub_Item=? order by ID",
                                 {RoomTiming::RuleMain, type});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out << r.text("Item_Value");
    return out;
}

void TstRoomTimingWindows::fillRule(frmSet_HouseType_Time *w, const QList<int> &days, const char *start,
                                    const char *end, bool otherFirst, const QString &price, const QString &half,
                                    bool nextDay)
{
    QListWidget *list = w->dayList();
    for (int d : days)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(d - 1)).center());
    w->startTime()->setTime(QTime::fromString(QLatin1String(start), "HH:mm:ss"));
    w->endTime()->setTime(QTime::fromString(QLatin1String(end), "HH:mm:ss"));
    QTest::mouseClick(otherFirst ? w->otherRulesFirst() : w->thisRuleFirst(), Qt::LeftButton);
    w->priceBox()->clear();
    QTest::keyClicks(w->priceBox(), price);
    w->halfPriceBox()->clear();
    QTest::keyClicks(w->halfPriceBox(), half);
    if (w->nextDay()->isChecked() != nextDay)
        QTest::mouseClick(w->nextDay(), Qt::LeftButton);
}

void TstRoomTimingWindows::rulesStoredAndListed()
{
    auto *w = openTiming();
    QVERIFY(w);
    DataGrid *house = w->houseGrid();
    DataGrid *ruleGrid = w->ruleGrid();
    QCOMPARE(house->rowCount(), 2);
    QCOMPARE(ruleGrid->rowCount(), 0);
    // the new-row line opens a reset panel
    clickCellButton(ruleGrid, 0, "分时间段计费规则");
    QVERIFY(w->rulePanel()->isVisible());
    QVERIFY(!house->isEnabled() && !ruleGrid->isEnabled());
    QVERIFY(w->thisRuleFirst()->isChecked());
    QCOMPARE(w->startTime()->time(), QTime(0, 0));
    QVERIFY(w->priceBox()->text().isEmpty());
    fillRule(w, {2, 3, 4, 5, 6}, "10:00:00", "18:00:00", false, "60", "35", false);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->rulePanel()->isVisible());
    QVERIFY(house->isEnabled());
    QCOMPARE(rules("01"), QStringList{"/,2,3,4,5,6,/10:00:00/18:00:00/0/60/35/"});
    QCOMPARE(ruleGrid->rowCount(), 1);
    QCOMPARE(ruleGrid->textAt(0, "分时间段计费规则"),
             QString("周1,周2,周3,周4,周5/时间段:10:00:00至18:00:00/以本规则优先计算/一个钟价：60.00/半个钟价：35.00"));

    // a second rule from the new-row line
    clickCellButton(ruleGrid, 1, "分时间段计费规则");
    QVERIFY(w->dayList()->selectedItems().isEmpty());
    fillRule(w, {1, 7}, "20:00:00", "02:00:00", true, "80", "", true);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(rules("01").value(1), QString("/,1,7,/20:00:00/02:00:00/1/80/Null//为次日"));
    QCOMPARE(ruleGrid->textAt(1, "分时间段计费规则"),
             QString("周日,周6/时间段:20:00:00至02:00:00/以其它规则优先计算/一个钟价：80.00"));

    // another room type has its own rules
    clickCell(house, 1, "房间类型代码");
    QCOMPARE(ruleGrid->rowCount(), 0);
    clickCellButton(ruleGrid, 0, "分时间段计费规则");
    fillRule(w, {}, "08:00:00", "09:00:00", false, "12.5", "", false);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(rules("02"), QStringList{"/Null/08:00:00/09:00:00/0/12.5/Null/"});
    QCOMPARE(ruleGrid->textAt(0, "分时间段计费规则"), QString("/时间段:08:00:00至09:00:00/以本规则优先计算/一个钟价：12.50"));
    QCOMPARE(rules("01").size(), 2);
}

void TstRoomTimingWindows::ruleChecksKeepThePanel_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("nextDay");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("price empty") << "" << "" << "12:00:00" << false << "一个钟价不能为空！" << "一个钟价:";
    QTest::newRow("price text") << "abc" << "" << "12:00:00" << false << "一个钟价必须为数字！" << "一个钟价:";
    QTest::newRow("price 0") << "0" << "" << "12:00:00" << false << "一个钟价必须大于零" << "一个钟价:";
    QTest::newRow("half text") << "60" << "x" << "12:00:00" << false << "半个钟价必须为数字！" << "半个钟价:";
    QTest::newRow("half negative") << "60" << "-1" << "12:00:00" << false << "半个钟价必须大于零！" << "半个钟价:";
    QTest::newRow("equal times, next day") << "60" << "" << "10:00:00" << true << "开始时间与结束时间不能相同"
                                           << "结束时间:";
}

void TstRoomTimingWindows::ruleChecksKeepThePanel()
{
    QFETCH(QString, price);
    QFETCH(QString, half);
    QFETCH(QString, end);
    QFETCH(bool, nextDay);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto *w = openTiming();
    w->activateWindow();
    clickCellButton(w->ruleGrid(), 0, "分时间段计费规则");
    fillRule(w, {2}, "10:00:00", end.toLatin1().constData(), false, price, half, nextDay);
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, QString("按房间类型定义计时的计费项目"));
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QVERIFY(w->rulePanel()->isVisible());
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->accessibleName(), focus);
    QVERIFY(rules("01").isEmpty());
    // the panel can always be left
    QTest::mouseClick(w->rulePanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!w->rulePanel()->isVisible());
    QVERIFY(w->houseGrid()->isEnabled());
    QVERIFY(rules("01").isEmpty());
}

void TstRoomTimingWindows::ruleEditedInPlaceAndDeleted()
{
    auto &c = DBConn();
    c.exec("insert into System_Setup (Main_Item, Sub_Item, Item_Value) values (?,?,?),(?,?,?)",
           {RoomTiming::RuleMain, "01", "/,1,7,/20:00:00/02:00:00/1/80/Null//为次日",
            RoomTiming::RuleMain, "01", "/,2,/09:00:00/10:00:00/0/50/25/"});
    const int firstId = c.scalar("select min(ID) from System_Setup").toInt();
    auto *w = openTiming();
    DataGrid *ruleGrid = w->ruleGrid();
    QCOMPARE(ruleGrid->rowCount(), 2);
    clickCellButton(ruleGrid, 0, "分时间段计费规则");
    // the stored rule is read into the panel
    QCOMPARE(w->dayList()->selectedItems().size(), 2);
    QVERIFY(w->dayList()->item(0)->isSelected() && w->dayList()->item(6)->isSelected());
    QCOMPARE(w->startTime()->time(), QTime(20, 0));
    QCOMPARE(w->endTime()->time(), QTime(2, 0));
    QVERIFY(w->otherRulesFirst()->isChecked());
    QCOMPARE(w->priceBox()->text(), QString("80"));
    QVERIFY(w->halfPriceBox()->text().isEmpty());
    QVERIFY(w->nextDay()->isChecked());
    QTest::keyClicks(w->halfPriceBox(), "40");
    QTest::mouseClick(w->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(c.scalar("select Item_Value from System_Setup where ID=?", {firstId}).toString(),
             QString("/,1,7,/20:00:00/02:00:00/1/80/40//为次日"));
    QCOMPARE(rules("01").size(), 2);
    // the Delete key removes a rule at once, without a question
    clickCell(ruleGrid, 1, "分时间段计费规则");
    QTest::keyClick(ruleGrid->view(), Qt::Key_Delete);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(rules("01"), QStringList{"/,1,7,/20:00:00/02:00:00/1/80/40//为次日"});
    // rules are not typed into
    QVERIFY(!(ruleGrid->model()->flags(ruleGrid->model()->index(0, ruleGrid->columnIndex("分时间段计费规则")))
              & Qt::ItemIsEditable));
}

void TstRoomTimingWindows::timedItem()
{
    auto &c = DBConn();
    c.exec("insert into System_Setup (Main_Item, Sub_Item, Item_Value) values (?,?,?)",
           {RoomTiming::TimedItemMain, "02", "102"});
    auto *w = openTiming();
    DataGrid *house = w->houseGrid();
    // an item that is not offered shows its id
    QCOMPARE(house->textAt(1, "计时项目"), QString("102"));
    QCOMPARE(house->textAt(0, "计时项目"), QString(""));
    QStringList offered;
    for (int i = 0; i < w->itemList()->count(); ++i)
        offered << w->itemList()->itemText(i);
    QCOMPARE(offered, QStringList({"(无)", "包房计时", "茶室计时"}));
    clickCellButton(house, 0, "计时项目");
    QVERIFY(w->itemPanel()->isVisible());
    QCOMPARE(w->itemList()->currentText(), QString("(无)"));
    w->itemList()->setCurrentIndex(2);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QVERIFY(!w->itemPanel()->isVisible());
    QCOMPARE(RoomTiming::timedItem("01"), QString("103"));
    QCOMPARE(house->textAt(0, "计时项目"), QString("茶室计时"));
    // changing it replaces the one row
    clickCellButton(house, 0, "计时项目");
    QCOMPARE(w->itemList()->currentText(), QString("茶室计时"));
    w->itemList()->setCurrentIndex(1);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(c.scalar("select count(*) from System_Setup where Main_Item=? and Sub_Item='01'",
                      {RoomTiming::TimedItemMain}).toInt(), 1);
    QCOMPARE(house->textAt(0, "计时项目"), QString("包房计时"));
    // "(无)" removes it; the room type's rules stay
    c.exec("insert into System_Setup (Main_Item, Sub_Item, Item_Value) values (?,'01','/Null/01:00:00/02:00:00/0/1/Null/')",
           {RoomTiming::RuleMain});
    clickCellButton(house, 0, "计时项目");
    w->itemList()->setCurrentIndex(0);
    QTest::mouseClick(w->itemPanel()->okButton(), Qt::LeftButton);
    QCOMPARE(c.scalar("select count(*) from System_Setup where Main_Item=? and Sub_Item='01'",
                      {RoomTiming::TimedItemMain}).toInt(), 0);
    QCOMPARE(house->textAt(0, "计时项目"), QString(""));
    QCOMPARE(rules("01").size(), 1);
    // Cancel writes nothing
    clickCellButton(house, 1, "计时项目");
    w->itemList()->setCurrentIndex(1);
    QTest::mouseClick(w->itemPanel()->cancelButton(), Qt::LeftButton);
    QCOMPARE(RoomTiming::timedItem("02"), QString("102"));
}

void TstRoomTimingWindows::roundingDefaultsOnFirstOpen()
{
    auto *w = qobject_cast<frmSet_HTSet *>(Windows::open("frmSet_HTSet"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("设置计时规则"));
    Recordset r = DBConn().query("select Sub_Item, Item_Value, Item_Remark from System_Setup where Main_Item='房间计时规则' "
                                 "order by ID");
    QStringList rows;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        rows << r.text("Sub_Item") + "=" + r.text("Item_Value") + ":" + r.text("Item_Remark");
    QCOMPARE(rows, QStringList({"当余数大于设置数时按半个钟计算=15:", "当余数大于设置数时按1个钟计算=45:",
                                "最小计算单位=0:", "计时的计算单位=0:0:小时  1:分钟"}));
    QCOMPARE(w->box(0)->text(), QString("15"));
    QCOMPARE(w->box(1)->text(), QString("45"));
    QCOMPARE(w->box(2)->text(), QString("0"));
    QVERIFY(w->byHour()->isChecked());
    QVERIFY(w->box(0)->isEnabled());
}

void TstRoomTimingWindows::roundingChecks_data()
{
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("message");
    QTest::newRow("half text") << "a" << "45" << "0" << "项目1的值必须要为数字";
    QTest::newRow("half 0") << "0" << "45" << "0" << "项目1的值必须要大于零";
    QTest::newRow("half -1") << "-1" << "45" << "0" << "项目1的值必须要大于零";
    QTest::newRow("whole text") << "15" << "" << "0" << "项目2的值必须要为数字";
    QTest::newRow("whole 0") << "15" << "0" << "0" << "项目2的值必须要大于零";
    QTest::newRow("50 and 40") << "50" << "40" << "0" << "项目2的值不能小于项目1的值";
    QTest::newRow("negative unit") << "15" << "45" << "-1" << "项目3的值不能小于零";
}

void TstRoomTimingWindows::roundingChecks()
{
    QFETCH(QString, half);
    QFETCH(QString, whole);
    QFETCH(QString, unit);
    QFETCH(QString, message);
    auto *w = qobject_cast<frmSet_HTSet *>(Windows::open("frmSet_HTSet"));
    w->box(0)->setText(half);
    w->box(1)->setText(whole);
    w->box(2)->setText(unit);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, QString("设置计时规则"));
    QCOMPARE(DBConn().scalar("select Item_Value from System_Setup where Sub_Item='当余数大于设置数时按半个钟计算'").toString(),
             QString("15"));
    QCOMPARE(DBConn().scalar("select Item_Value from System_Setup where Sub_Item='最小计算单位'").toString(), QString("0"));
}

void TstRoomTimingWindows::roundingSaves()
{
    DBConn().exec("insert into System_Setup (Main_Item, Sub_Item, Item_Value) values ('房间计时规则','计时的计算单位','2')");
    auto *w = qobject_cast<frmSet_HTSet *>(Windows::open("frmSet_HTSet"));
    // a unit other than 0 reads as minutes: the boxes are disabled, yet still checked and saved
    QVERIFY(w->byMinute()->isChecked());
    QVERIFY(!w->box(0)->isEnabled() && !w->box(2)->isEnabled());
    w->box(0)->setText("0.5");
    w->box(1)->setText(" 30 ");
    w->box(2)->setText("2x");
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), QString("保存成功!"));
    auto value = [](const char *sub) {
        return DBConn().scalar("select Item_Value from System_Setup where Main_Item='房间计时规则' and Sub_Item=?",
                               {QString::fromUtf8(sub)}).toString();
    };
    QCOMPARE(value("当余数大于设置数时按半个钟计算"), QString("0.5"));
    QCOMPARE(value("当余数大于设置数时按1个钟计算"), QString("30"));
    QCOMPARE(value("最小计算单位"), QString("2"));
    QCOMPARE(value("计时的计算单位"), QString("1"));
    QCOMPARE(DBConn().scalar("select count(*) from System_Setup where Sub_Item='计时的计算单位'").toInt(), 1);
    // by the hour again: boxes enabled; equal thresholds pass; a unit that is no number is saved as 0
    QTest::mouseClick(w->byHour(), Qt::LeftButton);
    QVERIFY(w->box(0)->isEnabled());
    w->box(0)->setText("30");
    w->box(2)->setText("abc");
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), QString("保存成功!"));
    QCOMPARE(value("当余数大于设置数时按半个钟计算"), QString("30"));
    QCOMPARE(value("最小计算单位"), QString("0"));
    QCOMPARE(value("计时的计算单位"), QString("0"));
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Windows::instance("frmSet_HTSet"), kLongWait);
}

QB_TEST_MAIN(TstRoomTimingWindows)
#include "tst_roomtimingwindows.moc"
