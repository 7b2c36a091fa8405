/*
 * Checks how hand tags enter and leave a group booking: typed into the grid, read from cards,
 * removed one by one or all together. Each test opens booking 000003 and compares the grid and the
 * messages with what Group_Booking_HandCode then holds. Card reading is simulated by writing the
 * answer into the window's request row and ticking the request by hand. Answers to questions are
 * scripted before the action that asks them, because the question comes up during the call.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "groups/ClockPricePanel.h"
#include "groups/frmGroup_Booking_Add.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace GridDriver;

// The hand tags of a group booking: typed, read from cards, taken back.
class TstBookingTags : public QObject, public WindowTest<frmGroup_Booking_Add> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void removeOneTag();
    void typedTags();
    void tagsFromCards();
    void clearAll();

private:
    // The booking number travels in a global, so it has to be set before open().
    frmGroup_Booking_Add *openBooking(const QString &no)
    {
        g().FormParam = no;
        return open();
    }
    // Reads the table and not the grid, so it shows what was really stored. The order is fixed for
    // direct comparison.
    static QStringList tagsOf(const QString &no)
    {
        return TestDb::rows("select HandCode from Group_Booking_HandCode where BookingNo=? order by HandCode", {no});
    }
    // The request id is read afresh on each call, so this also works after the window has posted
    // another request. Calling tick() picks up the answer without waiting for a timer.
    void answerCard(frmGroup_Booking_Add *win, const QString &cardNo)
    {
        DBConn().exec("update Request_Affirm set ReturnTime='2025-01-01 10:00:00', ReturnValue=? where ID=?",
                      {cardNo, win->cardRequest()->requestId()});
        win->cardRequest()->tick();
    }
};

void TstBookingTags::init()
{
    WindowTest::init(u"op5"_s);
    windowSize = {1100, 760};
    // The second booking shows that actions on 000003 leave other bookings alone.
    DBConn().exec("insert into Group_Booking (BookingNo, GroupName, Booking_GuestNum, GuideNum) values ('000002','A',5,1),('000003','B',5,1)");
    // One tag for each case: A01 is in use, A02 is settled because it has a RecvTime, and A03 is
    // free to remove. B05 belongs to the other booking.
    DBConn().exec("insert into Group_Booking_HandCode (BookingNo, HandCode, Used, RecvTime) values "
                  "('000003','A01',1,NULL),('000003','A02',0,'2025-01-01 10:00:00'),('000003','A03',0,NULL),"
                  "('000002','B05',0,NULL)");
    // Card C5 leads to B05 and card C3 to A03. A01 and A02 have no HandKeys row.
    DBConn().exec("insert into HandKeys (HandCode, CardNo) values ('B05','C5'),('A03','C3')");
}

void TstBookingTags::removeOneTag()
{
    auto *win = openBooking(u"000003"_s);
    DataGrid *tags = win->tags();
    QCOMPARE(tags->rowCount(), 3);
    const struct {
        const char *tag;
        const char *message;
    } refused[] = {{"A01", "该手牌号已使用,不可以删除!"}, {"A02", "该手牌号已结帐,不可以删除!"}};
    // Messages are cleared in each round, so the count of 1 belongs to the tag just tried.
    for (const auto &r : refused) {
        Messages::clear();
        clickCellButton(tags, rowOf(tags, u"手牌号"_s, QString::fromUtf8(r.tag)), u"删除"_s);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown().first().text, QString::fromUtf8(r.message));
        QCOMPARE(Messages::shown().first().title, QString("登记团体预约信息"));
    }
    Messages::clear();
    Messages::script({Messages::AnsYes});
    clickCellButton(tags, rowOf(tags, u"手牌号"_s, u"A03"_s), u"删除"_s);
    QCOMPARE(Messages::shown().first().text, QString("是否要取消该手牌号的发行?"));
    // The tag has left the table as well as the grid.
    QCOMPARE(tagsOf(u"000003"_s), (QStringList{"A01", "A02"}));
    QCOMPARE(tags->rowCount(), 2);
    QVERIFY(!tags->deleteCurrentRow());   // the grid's own delete is off
}

void TstBookingTags::typedTags()
{
    auto *win = openBooking(u"000003"_s);
    DataGrid *tags = win->tags();
    // a tag in use cannot be retyped; an emptied stored tag keeps its number
    typeInto(tags, rowOf(tags, u"手牌号"_s, u"A01"_s), u"手牌号"_s, u"A09"_s);
    QCOMPARE(Messages::shown().last().text, QString("该手牌号已使用,不可以删除!"));
    typeInto(tags, rowOf(tags, u"手牌号"_s, u"A03"_s), u"手牌号"_s, QString());
    QVERIFY(tags->writeRow());
    // Writing the row succeeds, yet the stored A03 is neither deleted nor blanked.
    QCOMPARE(tagsOf(u"000003"_s), (QStringList{"A01", "A02", "A03"}));

    // a duplicate in this booking is refused, one of another booking is taken
    Messages::clear();
    // The row index equal to rowCount() is the new line below the last tag.
    typeInto(tags, tags->rowCount(), u"手牌号"_s, u"A03"_s);
    QCOMPARE(Messages::shown().last().text, QString("不可重复录入相同的手牌号!"));
    QVERIFY(typeInto(tags, tags->rowCount(), u"手牌号"_s, u"B05"_s));
    QVERIFY(tags->writeRow());
    // B05 is now in both bookings, since the duplicate check covers the current one alone.
    QCOMPARE(tagsOf(u"000003"_s), (QStringList{"A01", "A02", "A03", "B05"}));

    // with the check switched on, a tag missing from HandKeys is refused
    DBConn().exec("update System_Setup set Item_Value='是' where Sub_Item='开单前是否要检测手牌号是否合法'");
    Messages::clear();
    // Z'9 is missing from HandKeys, and its quote also tests the lookup. The window was open
    // before the setting changed, so the setting is read when the tag is typed.
    typeInto(tags, tags->rowCount(), u"手牌号"_s, u"Z'9"_s);
    QCOMPARE(Messages::shown().last().text, QString("该手牌号不存在!"));
    DBConn().exec("update System_Setup set Item_Value='否' where Sub_Item='开单前是否要检测手牌号是否合法'");
    // With the check off again the same tag is accepted and stored, quote included.
    QVERIFY(typeInto(tags, tags->rowCount(), u"手牌号"_s, u"Z'9"_s));
    QVERIFY(tags->writeRow());
    QCOMPARE(tagsOf(u"000003"_s).last(), QString("Z'9"));
}

void TstBookingTags::tagsFromCards()
{
    auto *win = openBooking(u"000003"_s);
    QVERIFY(win->cardRequest()->isPolling());
    const int firstId = win->cardRequest()->requestId();
    // No HandKeys row has this card number, so it leads to no tag.
    answerCard(win, u"NOPE"_s);
    QCOMPARE(Messages::shown().last().text, QString("非法手牌号"));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    // C3 is the card of A03, which this booking already holds.
    answerCard(win, u"C3"_s);
    QCOMPARE(Messages::shown().last().text, QString("该手牌号已发，不可以重复使用！"));

    // while the clock-count panel is open a card still adds its tag (issued elsewhere too)
    DBConn().exec("insert into Prices (PriceID, PriceName) values ('P01','足浴')");
    DBConn().exec("insert into Group_Booking_Price (BookingNo, PriceID) values ('000003','P01')");
    // The item was added behind the window's back, so the booking is opened again to load it.
    win->close();
    win = openBooking(u"000003"_s);
    clickCellButton(win->items(), 0, u"明细定义"_s);
    QVERIFY(win->clockPanel()->isOpen());
    answerCard(win, u"C5"_s);
    QCOMPARE(tagsOf(u"000003"_s), (QStringList{"A01", "A02", "A03", "B05"}));
    // The tag just added becomes the current row, at the end of the grid.
    QCOMPARE(win->tags()->currentRow(), win->tags()->rowCount() - 1);
    win->clockPanel()->finish();

    // another request of this workstation ends the poll silently; the next Save posts a new one
    const int id = win->cardRequest()->requestId();
    // The reopened window posted a request of its own.
    QVERIFY(id != firstId);
    CardReadRequest other(u"其它"_s, CardReadRequest::OneShot);
    // The newer request takes the place of the window's. Its next tick finds that out and stops
    // polling without a message.
    other.post();
    Messages::clear();
    win->cardRequest()->tick();
    QVERIFY(!win->cardRequest()->isPolling());
    QVERIFY(Messages::shown().isEmpty());
    other.stop();
    Messages::script({Messages::AnsYes});
    win->saveButton()->click();
    QCOMPARE(Messages::shown().last().text, QString("保存成功"));
    QVERIFY(win->cardRequest()->isPolling());
    // The number is higher than before, so Save posted a new request and did not resume the old
    // one.
    QVERIFY(win->cardRequest()->requestId() > id);
}

void TstBookingTags::clearAll()
{
    auto *win = openBooking(u"000003"_s);
    Messages::script({Messages::AnsYes});
    win->clearAllBox()->setChecked(true);
    // The box unchecks itself and so works like a button, ready to be used again.
    QVERIFY(!win->clearAllBox()->isChecked());
    QCOMPARE(Messages::shown().last().text, QString("已有已结帐的手牌，操作无效！"));
    // One settled tag, A02, blocks the whole operation, and none of the three is removed.
    QCOMPARE(tagsOf(u"000003"_s).size(), 3);

    // With no settled tag left the operation goes through. A01 is still marked as used, which
    // prevents its removal by the row button but not here.
    DBConn().exec("update Group_Booking_HandCode set RecvTime=NULL");
    Messages::clear();
    Messages::script({Messages::AnsYes});
    win->clearAllBox()->setChecked(true);
    QCOMPARE(Messages::shown().last().text, QString("操作完成！"));
    QVERIFY(tagsOf(u"000003"_s).isEmpty());
    // The clearing is limited to the open booking.
    QCOMPARE(tagsOf(u"000002"_s), QStringList{"B05"});
    QCOMPARE(win->tags()->rowCount(), 0);
}

QB_TEST_MAIN(TstBookingTags)
#include "tst_bookingtags.moc"
