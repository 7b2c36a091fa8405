/*
 * Exercises the room settings windows by clicking and typing in their grids, then compares the
 * cells, the recorded messages and the stored rows. init() logs in op1 and seeds two room types,
 * two job kinds, three items and two room statuses, which the tests refer to by row position and
 * by ID. Answers to message boxes and to the colour dialog are scripted before the click that
 * raises them. Edited grid rows are mostly saved by moving to another row, so many clicks on a
 * neighbouring row are there to trigger a write.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "rooms/ColorChoice.h"
#include "rooms/RoomsWindows.h"
#include "rooms/frmSet_HouseOtherStatus.h"
#include "rooms/frmSet_HouseType_Auto.h"
#include "rooms/frmSet_Place.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The automatic-order window, the other room statuses and the places through their widgets.
class TstRoomSettings : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuOpensTheWindows();
    void intervalLoadInsertsSetting();
    void intervalSave_data();
    void intervalSave();
    void autoRowsNumberedByIdentity();
    void autoValueLists();
    void autoDeleteAsksTwiceAndDeletesItsRow();
    void statusDeleteRefusedWhenInUse();
    void statusDeleteFreeTypeAndNo();
    void statusButtonsOnNewRowDoNothing();
    void statusColour();
    void statusMinutesEmptiedStoresNull();
    void statusMinutes_data();
    void statusMinutes();
    void placesCounterAndStamp();

private:
    // Hides the base class's open() so that a plain name is enough and the window opens non-modal,
    // letting the test go on driving it.
    template <class W> W *open(const char *name) { return WindowTest::open<W>(QString::fromLatin1(name), Windows::NonModal); }
    // Reads the stored interval with the window's own key constants, so test and window cannot
    // drift apart on the key. The text is empty if there is no such row.
    static QString setting()
    {
        return DBConn().scalar("select Item_Value from System_Setup where Main_Item=? and Sub_Item=?",
                               {frmSet_HouseType_Auto::MainItem, frmSet_HouseType_Auto::SubItem}).toString();
    }
};

void TstRoomSettings::initTestCase()
{
    registerRoomsWindows();
}

void TstRoomSettings::init()
{
    // This operator code is what the stamp checks expect in UserCode and in the operator columns
    // of the grids.
    WindowTest::init(u"op1"_s);
    auto &c = DBConn();
    c.exec("insert into HouseTypes (HouseType, TypeName) values ('01','豪华房'),('02','普通房')");
    c.exec("insert into JobKind (JobCode, JobName) values ('1','男技师'),('2','女技师')");
    // The three TcEnable values 1, 0 and null cover the filter of the item lists: 001 alone is
    // offered, see autoValueLists().
    c.exec("insert into Prices (PriceID, PriceName, TcEnable) values ('001','足浴',1),('002','茶水',0),('003','推拿',null)");
    // The tests address these rows as ID 1 and 2. The colours are numbers with red in the lowest
    // byte: 255 is red, 65280 is green.
    c.exec("insert into House_OtherStatus_Type (SortCode, StatusType, DefaultTime, ShowColor) values "
           "('01','打扫',30,255),('02','维修',60,65280)");
}

void TstRoomSettings::cleanup()
{
    // The scripts capture local variables of a test by reference, so one left installed would
    // point at dead variables in the next test.
    ColorChoice::setScript({});
    WindowTest::cleanup();
}

void TstRoomSettings::menuOpensTheWindows()
{
    const QList<QPair<const char *, const char *>> windows = {
        {"frmSet_HouseType_Auto", "定义房间的自动开单项目"},
        {"frmSet_HouseOtherStatus", "设置房间其它状态"},
        {"frmSet_Place", "设置其它地点信息"},
        {"frmSet_HandKeys", "设置手牌"},
        {"frmSet_HandKeyType", "设置手牌类型"},
    };
    // The windows are opened one after the other without closing the previous one; the name is
    // passed to QVERIFY2 to tell which one failed to open.
    for (const auto &[name, caption] : windows) {
        QWidget *w = Windows::open(name);
        QVERIFY2(w, name);
        QCOMPARE(w->windowTitle(), QString::fromUtf8(caption));
    }
}

void TstRoomSettings::intervalLoadInsertsSetting()
{
    auto *w = open<frmSet_HouseType_Auto>("frmSet_HouseType_Auto");
    // No setting is seeded, so the 0 in the box comes from the window, which also inserts the
    // missing row on opening, together with its remark.
    QCOMPARE(w->intervalBox()->text(), QString("0"));
    QCOMPARE(TestDb::rows("select Item_Value, Item_Remark from System_Setup where Main_Item='分房间类型刷卡自动开单'"),
             QStringList{"0 若小于1秒或大于60秒，则表示取消自动开单功能"});
}

void TstRoomSettings::intervalSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Values are limited to 0 to 100, and a limited value is put back in the box: 150 becomes 100,
    // -5 becomes 0.
    QTest::newRow("150") << "150" << false << "100" << "100";
    QTest::newRow("-5") << "-5" << true << "0" << "0";
    // Fractions are kept; the value is not rounded to whole seconds.
    QTest::newRow("2.5") << "2.5" << false << "2.5" << "2.5";
    QTest::newRow("60") << "60" << true << "60" << "60";
    // The leading number is stored, 15 here, but the box keeps the text as typed because the value
    // was within the limits.
    QTest::newRow("trailing text") << "15秒" << false << "15" << "15秒";
    // Text without a number is stored as 0 and is neither refused nor replaced in the box.
    QTest::newRow("no number") << "abc" << false << "0" << "abc";
}

void TstRoomSettings::intervalSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    auto *w = open<frmSet_HouseType_Auto>("frmSet_HouseType_Auto");
    w->intervalBox()->setText(typed);
    // Return in the box has to save just as the button does; the data rows use both ways.
    if (enter)
        QTest::keyClick(w->intervalBox(), Qt::Key_Return);
    else
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(setting(), stored);
    QCOMPARE(w->intervalBox()->text(), shown);
    // Exactly one message, so Return must not save twice, and a limited value gives no extra
    // warning.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, QString("保存成功！"));
    QCOMPARE(Messages::shown().first().title, QString("提示"));
    QCOMPARE(Messages::shown().first().icon, Messages::Information);
}

void TstRoomSettings::autoRowsNumberedByIdentity()
{
    // an identity gap: the next row takes the number the database gives, whatever Max(ID) is
    DBConn().exec("insert into HouseType_Auto (HouseType, JobCode) values ('01','1'),('02','2')");
    // Max(ID) is now 1, so a number worked out from it would be 2, which the database has already
    // given out once.
    DBConn().exec("delete from HouseType_Auto where ID=2");
    auto *w = open<frmSet_HouseType_Auto>("frmSet_HouseType_Auto");
    DataGrid *grid = w->grid();
    QCOMPARE(grid->rowCount(), 1);
    // One row is stored, so row 1 is the new-row line.
    QVERIFY(chooseIn(grid, 1, "房间类别", "普通房"));
    // Operator and time are set as soon as the row is edited, before it is written.
    QCOMPARE(grid->value("操作员").toString(), QString("op1"));
    QVERIFY(!grid->value("操作时间").isNull());
    // Leaving the new row writes it; without this click the ID query below would find nothing.
    clickCell(grid, 0, "房间类别");
    QCOMPARE(grid->rowCount(), 2);
    const int id = DBConn().scalar("select ID from HouseType_Auto where HouseType='02'").toInt();
    // The number given by the database shows up in the grid without a requery.
    QCOMPARE(grid->textAt(1, "序号"), QString::number(id));
    // two rows for one room type and job kind are both kept
    QVERIFY(chooseIn(grid, 2, "房间类别", "豪华房"));
    // Room type 01 with job kind 1 is the same pair as in row 0.
    QVERIFY(chooseIn(grid, 2, "允许技师类别", "男技师"));
    clickCell(grid, 0, "房间类别");
    QCOMPARE(DBConn().scalar("select count(*) from HouseType_Auto where HouseType='01' and JobCode='1'").toInt(), 2);
    // an edit of an old row stamps it too
    QVERIFY(chooseIn(grid, 0, "首钟项目", "足浴"));
    // Moves off row 0 to write the edit.
    clickCell(grid, 1, "房间类别");
    // The row was inserted without a UserCode, so op1 can only come from this edit.
    QCOMPARE(TestDb::rows("select PriceId0, UserCode from HouseType_Auto where ID=1"), QStringList{"001 op1"});
}

void TstRoomSettings::autoValueLists()
{
    // Item 001 is in the lists and 002 is not, as its TcEnable is 0.
    DBConn().exec("insert into HouseType_Auto (HouseType, JobCode, PriceId0, PriceId1) values ('01','2','001','002')");
    auto *w = open<frmSet_HouseType_Auto>("frmSet_HouseType_Auto");
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(0, "房间类别"), QString("豪华房"));
    QCOMPARE(grid->textAt(0, "允许技师类别"), QString("女技师"));
    QCOMPARE(grid->textAt(0, "首钟项目"), QString("足浴"));
    // A stored code that the list does not offer is shown as the bare code, so the setting stays
    // visible.
    QCOMPARE(grid->textAt(0, "加钟项目"), QString("002"));   // no commission: not in the list
    QStringList offered;
    for (const GridValueItem &i : grid->column("加钟项目").valueItems)
        offered << i.text;
    // 003 is missing as well: a null TcEnable counts as not enabled.
    QCOMPARE(offered, QStringList{"足浴"});
}

void TstRoomSettings::autoDeleteAsksTwiceAndDeletesItsRow()
{
    DBConn().exec("insert into HouseType_Auto (HouseType, JobCode) values ('01','1'),('02','2')");
    auto *w = open<frmSet_HouseType_Auto>("frmSet_HouseType_Auto");
    DataGrid *grid = w->grid();
    // No to the second question keeps the row
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    // The scripted answers are used up in order, one for each question.
    clickCellButton(grid, 1, "删除");
    QCOMPARE(Messages::shown().size(), 2);
    // The question names the row by ID, room type name and job kind name, which lets the user
    // check that the right row is meant.
    QCOMPARE(Messages::shown().at(0).text, QString("是否要删除:2-普通房-女技师 项？"));
    QCOMPARE(Messages::shown().at(1).text, QString("请再次确认，是否要立即删除:2-普通房-女技师 项？"));
    QCOMPARE(DBConn().scalar("select count(*) from HouseType_Auto").toInt(), 2);
    // Empties the message log before the second round, where both questions are answered with Yes.
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    clickCellButton(grid, 1, "删除");
    QCOMPARE(TestDb::rows("select ID from HouseType_Auto"), QStringList{"1"});
    // The grid drops the row at once. Row 1 is therefore the new-row line in the click below.
    QCOMPARE(grid->rowCount(), 1);
    // the new-row line has no number yet: nothing is asked
    Messages::clear();
    clickCellButton(grid, 1, "删除");
    QVERIFY(Messages::shown().isEmpty());
}

void TstRoomSettings::statusDeleteRefusedWhenInUse()
{
    // Puts status type 1 (打扫, row 0) in use.
    DBConn().exec("insert into House_OtherStatus (TypeID) values (1)");
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    Messages::script({Messages::AnsYes});
    clickCellButton(w->grid(), 0, "删除");
    // The question comes first and the refusal after the Yes, so the use is checked once the user
    // has confirmed; the refusal itself needs no scripted answer.
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().last().text, QString("该状态记录当前正在使用中，不允许删除！"));
    QCOMPARE(Messages::shown().last().title, QString("设置房间其它状态"));
    QCOMPARE(DBConn().scalar("select count(*) from House_OtherStatus_Type").toInt(), 2);
    // The refused row must also stay in the grid, not just in the table.
    QCOMPARE(w->grid()->rowCount(), 2);
}

void TstRoomSettings::statusDeleteFreeTypeAndNo()
{
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    // the question defaults to No
    clickCellButton(w->grid(), 1, "删除");
    // No answer was scripted, so the default applies and both types are kept.
    QCOMPARE(Messages::lastText(), QString("是否要删除该记录"));
    QCOMPARE(DBConn().scalar("select count(*) from House_OtherStatus_Type").toInt(), 2);
    // The same click with a Yes deletes the type, as no House_OtherStatus row refers to it.
    Messages::script({Messages::AnsYes});
    clickCellButton(w->grid(), 1, "删除");
    QCOMPARE(TestDb::rows("select StatusType from House_OtherStatus_Type"), QStringList{"打扫"});
    QCOMPARE(w->grid()->rowCount(), 1);
}

void TstRoomSettings::statusButtonsOnNewRowDoNothing()
{
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    bool dialog = false;
    // The script notes that it was called and would answer with a colour, so a dialog opened on
    // the new-row line cannot go unnoticed.
    ColorChoice::setScript([&](int) {
        dialog = true;
        return std::optional<int>(5);
    });
    // Row 2 is the new-row line after the two seeded types.
    clickCellButton(w->grid(), 2, "状态颜色");
    clickCellButton(w->grid(), 2, "删除");
    QVERIFY(!dialog);
    QVERIFY(Messages::shown().isEmpty());
}

void TstRoomSettings::statusColour()
{
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    DataGrid *grid = w->grid();
    // Reads the background the model hands to the view, so the checks cover the colour on screen
    // and not just the number in the cell.
    const auto bg = [&](int row) {
        return grid->model()->index(row, grid->columnIndex("状态颜色")).data(Qt::BackgroundRole).value<QColor>();
    };
    // 255 has its low byte set and gives red; 65280 is 0x00FF00 and gives green.
    QCOMPARE(bg(0), QColor(255, 0, 0));
    QCOMPARE(bg(1), QColor(0, 255, 0));
    QList<int> starts;
    // Empty stands for a cancelled dialog. The script reads this variable at call time, so
    // assigning to it sets the answer for the next click.
    std::optional<int> answer;
    ColorChoice::setScript([&](int start) {
        starts << start;
        return answer;
    });
    // cancel, or the same colour: nothing changes
    clickCellButton(grid, 0, "状态颜色");
    // The colour the type already has.
    answer = 255;
    clickCellButton(grid, 0, "状态颜色");
    // The dialog was opened both times and started from the stored colour.
    QCOMPARE(starts, QList<int>({255, 255}));
    // Still no operator: neither a cancel nor an unchanged colour may mark the row as edited.
    QVERIFY(grid->value("操作员").isNull());
    // The high byte is blue, so 0xFF0000 has to be painted as QColor(0, 0, 255).
    answer = 0xFF0000;
    clickCellButton(grid, 0, "状态颜色");
    QCOMPARE(grid->text("状态颜色"), QString::number(0xFF0000));
    QCOMPARE(grid->value("操作员").toString(), QString("op1"));
    QCOMPARE(bg(0), QColor(0, 0, 255));
    // The new colour was so far seen in the grid; leaving the row writes it to the table.
    clickCell(grid, 1, "名称");
    QCOMPARE(DBConn().scalar("select ShowColor from House_OtherStatus_Type where ID=1").toInt(), 0xFF0000);
    // an edit of a type without colour stores black
    DBConn().exec("update House_OtherStatus_Type set ShowColor=null where ID=2");
    // The colour was cleared directly in the database, so the grid has to load its rows again to
    // see the null.
    grid->requery();
    QVERIFY(typeInto(grid, 1, "名称", "检修"));
    clickCell(grid, 0, "名称");
    // The name alone was edited, yet ShowColor went from null to 0 and the row was stamped.
    QCOMPARE(TestDb::rows("select StatusType, ShowColor, UserCode from House_OtherStatus_Type where ID=2"),
             QStringList{"检修 0 op1"});
}

void TstRoomSettings::statusMinutesEmptiedStoresNull()
{
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    DataGrid *grid = w->grid();
    // Neither writeRow() nor a move to another row follows: emptying the cell has to save by
    // itself.
    QVERIFY(typeInto(grid, 0, "默认结束时间(分钟)", ""));
    // written at once
    QCOMPARE(TestDb::rows("select DefaultTime, UserCode from House_OtherStatus_Type where ID=1"), QStringList{"null op1"});
    // The write at once must stamp the time too, not just the operator.
    QVERIFY(!DBConn().scalar("select ModiTime from House_OtherStatus_Type where ID=1").isNull());
    QCOMPARE(grid->textAt(0, "默认结束时间(分钟)"), QString());
}

// a status's default end is whole minutes, none below zero; a refused one leaves the row as it was
void TstRoomSettings::statusMinutes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    QTest::newRow("30") << "30" << "";
    // Zero is the lowest value accepted.
    QTest::newRow("0") << "0" << "";
    // Negative and fractional values are refused with different messages, so the text shows which
    // check stopped the input.
    QTest::newRow("-50") << "-50" << "默认结束时间(分钟)不能为负数，请重输！";
    QTest::newRow("2.5") << "2.5" << "默认结束时间(分钟)应为整数，请重输！";
}

void TstRoomSettings::statusMinutes()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    auto *w = open<frmSet_HouseOtherStatus>("frmSet_HouseOtherStatus");
    DataGrid *grid = w->grid();
    // Remembers the stored minutes, so a refused value can be compared with what was there before.
    const QStringList before = TestDb::rows("select DefaultTime from House_OtherStatus_Type where ID=1");
    QVERIFY(typeInto(grid, 0, "默认结束时间(分钟)", typed));
    // Tries to save in both cases: an accepted value reaches the table here, and a refused one
    // must not get there even now.
    grid->writeRow();
    const QStringList stored = TestDb::rows("select DefaultTime from House_OtherStatus_Type where ID=1");
    if (refusal.isEmpty()) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(stored, QStringList{typed});
    } else {
        // The message alone is not enough; the table must also still hold the earlier minutes.
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(stored, before);
    }
}

void TstRoomSettings::placesCounterAndStamp()
{
    auto *w = open<frmSet_Place>("frmSet_Place");
    DataGrid *grid = w->grid();
    // Position and total are both 0 while there are no places.
    QCOMPARE(w->counterLabel()->text(), QString("0/0"));
    // two places with one computer name and controller are both kept
    for (int i = 0; i < 2; ++i) {
        // In each pass row i is the new-row line; starting the second place leaves the first one,
        // which saves it.
        QVERIFY(typeInto(grid, i, "计算机名", "PC1"));
        QVERIFY(typeInto(grid, i, "控制器号", "3"));
        // The operator is filled in while the row is being edited, before it is saved.
        QCOMPARE(grid->value("修改人").toString(), QString("op1"));
    }
    // No further row follows the second place, so it has to be written explicitly.
    grid->writeRow();
    QCOMPARE(TestDb::rows("select ComputerName, ControlCode, UserCode from Place_Set"), QStringList({"PC1 3 op1", "PC1 3 op1"}));
    QVERIFY(!DBConn().scalar("select ModiTime from Place_Set").isNull());
    clickCell(grid, 0, "计算机名");
    // The first of two rows is current after the click, so the counter follows the selection as
    // well as the number of rows.
    QCOMPARE(w->counterLabel()->text(), QString("1/2"));
}

QB_TEST_MAIN(TstRoomSettings)
#include "tst_roomsettings.moc"
