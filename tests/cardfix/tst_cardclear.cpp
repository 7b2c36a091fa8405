/*
 * Checks the initialisation of a card, which moves its data and history to an archive number and
 * leaves the original number blank and unissued. The window is driven as a user would: enter a
 * number, press Return to load the panel, confirm, answer the question. Messages::script has to
 * supply that answer before the confirm click. The tests then read the tables directly, because a
 * success, a refusal and a failed statement differ mainly in which rows changed. Archive numbering
 * is also tested on its own, without a window.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cardfix/CardFixWindows.h"
#include "cardfix/CardInitialisation.h"
#include "cardfix/frmCard_Clear.h"
#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Card initialisation: the checks, the archive number and the one transaction.
class TstCardClear : public QObject, public WindowTest<frmCard_Clear> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardFixWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void initialiseWithHistory();
    void refusals_data();
    void refusals();
    void failingStatementChangesNothing();
    void archiveSuffixAfterTheNumber();
    void boxAndReader();

private:
    // setText only fills the box; the Return key is what starts the lookup that fills the panel
    // and enables the confirm button.
    void queryCard(const QString &cardNo)
    {
        w->cardBox()->setText(cardNo);
        QTest::keyClick(w->cardBox(), Qt::Key_Return);
    }
    void confirm() { QTest::mouseClick(w->confirmButton(), Qt::LeftButton); }
    static QStringList cardRows() { return TestDb::rows(u"select CardNo || '/' || coalesce(ClientName,'-') from Cards order by CardNo"_s); }
};

// The data sets traps around 8001. Archives 1 and 3 exist with a gap at 2, 80011-9 belongs to a
// different number, card 7000 refers to 8001 as its supplementary card, and an employee
// fingerprint has the same value as the card's. Money and gift money are 0, and the negative
// points must not prevent initialisation.
void TstCardClear::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡')");
    c.exec("insert into Cards (CardNo, IDCardNo, CardType, ClientName, Tele, RemainNum, GiftMoney, JiFen, ReplDay, PassWord,"
           " ValiNum, StartDay, EndDay) values ('8001','ABC123','01','李四','139',0,0,-5,'2025-01-01','pw',500,"
           " '2025-01-01','2026-01-01')");
    c.exec("insert into Cards (CardNo, ClientName, LostReason) values ('8001-1','李四','初始化'),('8001-3','李四','初始化'),"
           " ('80011-9','王',null)");
    c.exec("insert into Card_UseList (CardNo, SuppCardNo) values ('8001',null),('7000','8001'),('8002',null)");
    c.exec("insert into FingerInfo (ItemType, ItemValue) values ('Card','8001'),('Employee','8001')");
}

// The archive gets 8001-4, one above the highest suffix. It keeps the client name and gets the
// reason, the lost date and the operator, while amounts, password and IDCardNo are cleared.
// IDCardNo stays with 8001, so the physical card can still be recognised and issued again.
void TstCardClear::initialiseWithHistory()
{
    QVERIFY(open());
    QCOMPARE(w->windowTitle(), u"贵宾卡初始化 --- 操作员：007"_s);
    queryCard(u"8001"_s);
    QCOMPARE(w->panelValue(u"状态："_s), u"已发行"_s);
    QCOMPARE(w->panelValue(u"积分："_s), u"-5"_s);
    QCOMPARE(w->panelValue(u"有效期："_s), u"2025年01月01日 至 2026年01月01日"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"初始化成功！"_s);
    QVERIFY(w->cardBox()->text().isEmpty());
    QVERIFY(!w->confirmButton()->isEnabled());
    // printf with %g writes whole numbers without decimals, and coalesce turns NULL into a dash,
    // so a cleared column can be told from one left filled.
    QCOMPARE(TestDb::rows(u"select printf('%s/%g/%g/%g/%g/%s/%s/%s/%s/%s', LostReason, ValiNum, RemainNum, GiftMoney,"
                          " JiFen, ClientName, coalesce(IDCardNo,'-'), coalesce(BossCardNo,'-'), coalesce(PassWord,'-'),"
                          " UserCode) from Cards where CardNo='8001-4'"_s),
             QStringList{u"初始化/0/0/0/0/李四/-/-/-/007"_s});
    QVERIFY(!TestDb::rows(u"select LostDate from Cards where CardNo='8001-4'"_s).value(0).isEmpty());
    QCOMPARE(TestDb::rows(u"select printf('%s/%s/%s/%g/%s', coalesce(ClientName,'-'), coalesce(ReplDay,'-'),"
                          " coalesce(PassWord,'-'), JiFen, IDCardNo) from Cards where CardNo='8001'"_s),
             QStringList{u"-/-/-/0/ABC123"_s});
    // Both columns that can hold a card number are moved, CardNo in the first line and SuppCardNo
    // in the second; the line of 8002 stays as it was.
    QCOMPARE(TestDb::rows(u"select coalesce(CardNo,'') || '/' || coalesce(SuppCardNo,'') from Card_UseList order by ID"_s),
             (QStringList{u"8001-4/"_s, u"7000/8001-4"_s, u"8002/"_s}));
    QCOMPARE(TestDb::rows(u"select ItemType from FingerInfo"_s), QStringList{u"Employee"_s});
    queryCard(u"8001"_s);
    QCOMPARE(w->panelValue(u"状态："_s), u"未发行"_s);
}

// Each row changes one thing about a card that could otherwise be initialised, so the message
// shows which check refused it. Half a unit of balance is already enough.
void TstCardClear::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("main card") << u"insert into Cards (CardNo, BossCardNo) values ('9001','8001')"_s
                               << u"该卡已设为 9001 的主卡，请撤消主附卡关系后再操作"_s;
    QTest::newRow("balance") << u"update Cards set RemainNum=0.5 where CardNo='8001'"_s << u"该卡余额大于零，初始化无效！"_s;
    QTest::newRow("items") << u"insert into Card_Item_Prices (CardNo, PriceID, RemainNum) values ('8001','P1',1)"_s
                           << u"该卡还有（划卡\\赠送）项目未使用完，初始化无效！"_s;
    QTest::newRow("unissued") << u"update Cards set ReplDay=null where CardNo='8001'"_s << u"该卡未发行，初始化无效！"_s;
}

void TstCardClear::refusals()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    DBConn().exec(change);
    // Recorded after the change, because the main card case itself adds a row to Cards.
    const QStringList before = cardRows();
    QVERIFY(open());
    queryCard(u"8001"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(cardRows(), before);
    QCOMPARE(TestDb::rows(u"select count(*) from FingerInfo"_s), QStringList{u"2"_s});
}

// In SQLite, raise(abort) undoes only the statement that fired the trigger. Work done by earlier
// statements of the run disappears only if the whole transaction is rolled back, which the
// unchanged card list shows.
void TstCardClear::failingStatementChangesNothing()
{
    DBConn().exec("create trigger no_move before update on Card_UseList begin select raise(abort, 'ledger locked'); end");
    const QStringList before = cardRows();
    QVERIFY(open());
    queryCard(u"8001"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"未能完成操作，原因：ledger locked"_s);
    QCOMPARE(Messages::shown().constLast().icon, Messages::Critical);
    QCOMPARE(cardRows(), before);
    // Number and button stay as they were, so the user can try again.
    QCOMPARE(w->cardBox()->text(), u"8001"_s);
    QVERIFY(w->confirmButton()->isEnabled());
}

// Only a suffix directly after the full number and a dash counts. A-1 has A-1-1 and A-1-2 and gets
// 3, though A-2 looks similar; 80 gets 1 although 8001-1 and 801-2 begin with the same digits. A
// percent sign is part of the number like any other character.
void TstCardClear::archiveSuffixAfterTheNumber()
{
    DBConn().exec("insert into Cards (CardNo) values ('A-1'),('A-1-1'),('A-1-2'),('A-2'),('80'),('801-2')");
    QCOMPARE(CardInitialisation::archiveNumber(u"A-1"_s), u"A-1-3"_s);
    QCOMPARE(CardInitialisation::archiveNumber(u"80"_s), u"80-1"_s);
    QCOMPARE(CardInitialisation::archiveNumber(u"8001"_s), u"8001-4"_s);
    QCOMPARE(CardInitialisation::archiveNumber(u"50%"_s), u"50%-1"_s);
}

void TstCardClear::boxAndReader()
{
    // unpaid arrears (no receipt time, or the base day an empty text becomes) block the confirmation
    DBConn().exec("insert into Card_AC_QianKuan (CardNo, QianKuanMoney, RecvTime) values ('8001',0,'1900-01-01'),('8001',30,null),"
                  " ('8001',99,'2025-01-02')");
    // Two of the three debts are open, 0 and 30, which makes the 30 in the message; the 99 has a
    // real receipt date and is left out.
    QVERIFY(open());
    // Typed key by key so that the box can drop the dash, the quote and the blank, leaving 8001.
    QTest::keyClicks(w->cardBox(), u"80-0'1 "_s);
    QCOMPARE(w->cardBox()->text(), u"8001"_s);
    QTest::keyClick(w->cardBox(), Qt::Key_Return);
    QCOMPARE(Messages::lastText(), u"请注意该卡还有欠款30 元未缴清!"_s);
    QVERIFY(!w->confirmButton()->isEnabled());
    QCOMPARE(w->panelValue(u"客户名："_s), u"李四"_s);
    // Editing the number clears the panel, so it never shows one card's data beside another
    // number.
    QTest::keyClick(w->cardBox(), Qt::Key_Backspace);
    QVERIFY(w->panelValue(u"客户名："_s).isEmpty());

    // the reader answers with the card's code
    const int id = w->request()->requestId();
    QVERIFY(id > 0);
    // Plays the part of the reader by answering the request row. ABC123 is the IDCardNo of 8001,
    // so the code must be translated to the card number.
    DBConn().exec(u"update Request_Affirm set ReturnTime='2025-01-01 10:00:00', ReturnValue='ABC123' where ID=?"_s, {id});
    // Called directly, so the test need not wait for the next poll.
    w->request()->tick();
    QCOMPARE(w->cardBox()->text(), u"8001"_s);
    QCOMPARE(w->panelValue(u"类型："_s), u"金卡"_s);
    DBConn().exec(u"update Request_Affirm set ReturnTime='2025-01-01 10:00:01', ReturnValue='NONE' where ID=?"_s, {id});
    w->request()->tick();
    QVERIFY(w->cardBox()->text().isEmpty());
    QCOMPARE(Messages::lastText(), u"此卡不存在"_s);
}

QB_TEST_MAIN(TstCardClear)
#include "tst_cardclear.moc"
