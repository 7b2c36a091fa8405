/*
 * Presses the card list's toolbar keys against four cards and checks the messages, the database
 * and the list afterwards. init inserts two lost cards with history, one issued card and one never
 * issued; a test changes what it needs, then opens the list with openList, selects a card and
 * presses a key. Answers to questions are scripted before the key is pressed. Windows the list
 * would open are caught by intercept, which reads the request from the shared globals. Report and
 * grid previews go to hooks that cleanup clears.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cards/CardRemoval.h"
#include "cards/CardsWindows.h"
#include "cards/frmCard.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card list's toolbar: the editor hand-over, cancelling a loss, deleting a card with its
// history, and the prints.
class TstCardActions : public QObject, public WindowTest<frmCard> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deleteNeedsTheRole_data();
    void deleteNeedsTheRole();
    void deleteRefusals_data();
    void deleteRefusals();
    void failingStatementKeepsEverything();
    void deleteChecksAgain();
    void quotedNumberDeletes();
    void cancelLoss_data();
    void cancelLoss();
    void failingCancelKeepsTheList();
    void editorHandOver();
    void newCardAndEmptyList();
    void reportSelectsTheList_data();
    void reportSelectsTheList();
    void missingReportAndTablePrint();

private:
    // Sets w, which press, select and listed all use, so it has to be called before any of them.
    frmCard *openList();
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // The toolbar keys act on the current row. The last comparison makes sure that the click
    // really made this card current.
    void select(const QString &cardNo)
    {
        const int row = rowOf(u"卡号"_s, cardNo);
        QVERIFY2(row >= 0, qPrintable(cardNo));
        GridDriver::clickCell(w->grid(), row, u"卡号"_s);
        QCOMPARE(w->grid()->text(u"卡号"_s), cardNo);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"卡号"_s);
        return out;
    }
    // rows of the card in every table the delete clears
    static int historyRows(const QString &cardNo)
    {
        int n = 0;
        // Turns each delete into a count by swapping its first words, on a copy because replace
        // changes the string. It depends on the exact spelling "Delete From": a statement written
        // otherwise would run as it is and delete.
        for (QString sql : CardRemoval::deleteStatements())
            n += DBConn().scalar(sql.replace(u"Delete From"_s, u"Select count(*) From"_s), {cardNo}).toInt();
        return n;
    }
    static void addHistory(const QString &cardNo);
    // Kept so that a test that points the report engine elsewhere can put the folder back.
    QString m_reportFolder;
};

void TstCardActions::initTestCase()
{
    registerCardsWindows();
    m_reportFolder = QDir(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR")).filePath(u"report"_s);
    ReportEngine::setReportFolder(m_reportFolder);
}

// L1 and L2 are lost and have nothing left on them, so they may be deleted; the null gift money of
// L1 has to count as zero. I1 is issued but not lost, and U1 has no issue date at all. op2 and op3
// differ in their role, which decides who may delete a used card.
void TstCardActions::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡')");
    c.exec("insert into Users (UserCode, ChineseName, RoleID) values ('op2','二',2),('op3','三',3)");
    c.exec("insert into Roles (RoleId, RoleName, HouTai) values (2,'收银',1),(3,'经理',1)");
    const QString ins = u"insert into Cards (CardNo, CardType, ClientName, ReplDay, LostDate, LostReason, RemainNum,"
                        " GiftMoney, JiFen, Tele) values (?,'01',?,?,?,?,0,?,0,?)"_s;
    const QVariant null;
    c.exec(ins, {u"L1"_s, u"张三"_s, u"2024-01-01"_s, u"2024-06-01"_s, u"遗失"_s, null, u"131"_s});
    c.exec(ins, {u"L2"_s, u"李四"_s, u"2024-01-01"_s, u"2024-06-02"_s, u"遗失"_s, 0, u"132"_s});
    c.exec(ins, {u"I1"_s, u"张五"_s, u"2024-02-01"_s, null, null, 0, u"133"_s});
    c.exec(ins, {u"U1"_s, u"王六"_s, null, null, null, 0, u"134"_s});
    addHistory(u"L1"_s);
    addHistory(u"L2"_s);
}

void TstCardActions::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

// Gives the card one row in each of these tables, with zero amounts so that no balance check
// refuses the delete. The use ledger, item log and points exchange tables are left out, because
// rows there call for a permitted role.
void TstCardActions::addHistory(const QString &cardNo)
{
    auto &c = DBConn();
    const QVariantList k{cardNo};
    c.exec(u"insert into Card_AC_QianKuan (CardNo, QianKuanMoney) values (?,0)"_s, k);
    c.exec(u"insert into Card_ACList (CardNo, OptType) values (?,'发卡')"_s, k);
    c.exec(u"insert into Card_Item_Prices (CardNo, PriceID, RemainNum) values (?,'P1',0)"_s, k);
    c.exec(u"insert into Card_Boss_ChangeList (CardNo, ChangeType) values (?,1)"_s, k);
    c.exec(u"insert into Card_PauseList (CardNo) values (?)"_s, k);
    // The same value under two types: deleting the card may take only the 'Card' row and has to
    // leave the employee's.
    c.exec(u"insert into FingerInfo (ItemType, ItemValue) values ('Card',?),('Employee',?)"_s, {cardNo, cardNo});
    c.exec(u"insert into Cards_Photo (CardNo) values (?)"_s, k);
    c.exec(u"insert into Card_ItemConvertMoney (CardNo) values (?)"_s, k);
}

frmCard *TstCardActions::openList()
{
    // The window takes its mode from this global, so it is set before the open.
    g().FormParam = u"Edit"_s;
    w = open<frmCard>(u"frmCard"_s, Windows::ClosedFirst);
    return w;
}

// A card with use history needs an operator whose role is in the list: with "1,3", op3 may delete
// and op2 may not. An empty list permits nobody. Without use history the list does not matter, as
// the last row shows with op2.
void TstCardActions::deleteNeedsTheRole_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("historyTable");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("ledger, role 3 listed") << u"1,3"_s << u"op3"_s << u"Card_UseList"_s << true;
    QTest::newRow("ledger, role 2 not listed") << u"1,3"_s << u"op2"_s << u"Card_UseList"_s << false;
    QTest::newRow("ledger, empty list") << u""_s << u"op3"_s << u"Card_UseList"_s << false;
    QTest::newRow("item log, empty list") << u""_s << u"op3"_s << u"Card_Item_UseList"_s << false;
    QTest::newRow("item log, role 3 listed") << u"1,3"_s << u"op3"_s << u"Card_Item_UseList"_s << true;
    QTest::newRow("points exchange, role 2") << u"1,3"_s << u"op2"_s << u"Card_JFExchangeList"_s << false;
    QTest::newRow("no use history") << u""_s << u"op2"_s << QString() << true;
}

void TstCardActions::deleteNeedsTheRole()
{
    QFETCH(QString, roles);
    QFETCH(QString, operatorCode);
    QFETCH(QString, historyTable);
    QFETCH(bool, deleted);
    auto &c = DBConn();
    c.exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value) values ('后台','允许删除已使用贵宾卡的权限ID列表',?)"_s,
           {roles});
    if (!historyTable.isEmpty())
        c.exec(u"insert into %1 (CardNo) values ('L1')"_s.arg(historyTable));
    // Replaces the operator 007 from init, so that the delete looks up this one's role.
    g().LoginUserCode = operatorCode;
    const int otherRows = historyRows(u"L2"_s);
    QVERIFY(openList());
    select(u"L1"_s);
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    const auto shown = Messages::shown();
    // The question comes first in both outcomes; the role is refused only after the answer Yes.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).icon, Messages::Question);
    QVERIFY(shown.at(0).text.startsWith(u"是否要删除贵宾卡 L1，删除后该卡的所有记录"_s));
    QCOMPARE(shown.at(1).title, u"贵宾卡信息"_s);
    if (deleted) {
        QCOMPARE(shown.at(1).text, u"删除卡操作完成！"_s);
        QCOMPARE(historyRows(u"L1"_s), 0);
        QVERIFY(!listed().contains(u"L1"_s));
        // The one row left is the employee's fingerprint with the same value.
        QCOMPARE(TestDb::rows(u"select count(*) from FingerInfo where ItemValue='L1'"_s), QStringList{u"1"_s});
    } else {
        QCOMPARE(shown.at(1).text, u"你没有操作的权限"_s);
        QVERIFY(historyRows(u"L1"_s) > 0);
        QVERIFY(listed().contains(u"L1"_s));
    }
    // The other card's history has to come through untouched whichever way it went.
    QCOMPARE(historyRows(u"L2"_s), otherRows);
}

// Each change breaks one condition of a card that could otherwise be deleted. Any amount other
// than zero refuses, be it 0.01 or -1. The main card case makes U1 point to L1 as its main card.
// The failing check drops a table the checks read, and only the start of that message is compared
// because the database's reason follows.
void TstCardActions::deleteRefusals_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("issued, not lost") << u"I1"_s << QString() << u"该卡已发行但并未挂失，不可以删除！"_s;
    QTest::newRow("balance") << u"L1"_s << u"update Cards set RemainNum=0.01 where CardNo='L1'"_s
                             << u"该卡的结余不为0，不可以删除!"_s;
    QTest::newRow("gift money") << u"L1"_s << u"update Cards set GiftMoney=-1 where CardNo='L1'"_s
                                << u"该卡的赠送不为0，不可以删除!"_s;
    QTest::newRow("points") << u"L1"_s << u"update Cards set JiFen=3 where CardNo='L1'"_s
                            << u"该卡的积分不为0，不可以删除!"_s;
    QTest::newRow("item left") << u"L1"_s << u"update Card_Item_Prices set RemainNum=1 where CardNo='L1'"_s
                               << u"该卡有划卡项目不为0的记录，不可以删除!"_s;
    QTest::newRow("main card") << u"L1"_s << u"update Cards set BossCardNo='L1' where CardNo='U1'"_s
                               << u"该卡已设为主卡，不可以删除!"_s;
    QTest::newRow("vanished") << u"U1"_s << u"delete from Cards where CardNo='U1'"_s
                              << u"该卡已不存在，不可以删除！"_s;
    QTest::newRow("failing check") << u"U1"_s << u"drop table Card_JFExchangeList"_s
                                   << u"检查贵宾卡资料时出错，不可以删除！原因："_s;
}

void TstCardActions::deleteRefusals()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QVERIFY(openList());
    select(cardNo);
    // the checks read the database at the delete, not the listed row
    if (!change.isEmpty())
        DBConn().exec(change);
    // Counted after the change, so the vanished card is already missing from it and the delete
    // itself must alter nothing.
    const int before = TestDb::rows(u"select count(*) from Cards"_s).value(0).toInt();
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QVERIFY(!Messages::shown().isEmpty());
    QVERIFY2(Messages::shown().constLast().text.startsWith(message), qPrintable(Messages::shown().constLast().text));
    QCOMPARE(Messages::shown().constLast().icon, Messages::Information);
    QCOMPARE(TestDb::rows(u"select count(*) from Cards"_s).value(0).toInt(), before);
    // A refusal does not query again: even the vanished card is still listed.
    QVERIFY(listed().contains(cardNo));
}

// The trigger makes one delete in the series fail. All rows of L1 have to be there afterwards, so
// the statements must run as one transaction that is rolled back, including those that had already
// succeeded.
void TstCardActions::failingStatementKeepsEverything()
{
    DBConn().exec("create trigger no_pause_delete before delete on Card_PauseList"
                  " begin select raise(abort, 'pause rows are kept'); end");
    const int rows = historyRows(u"L1"_s);
    QVERIFY(openList());
    select(u"L1"_s);
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    const auto last = Messages::shown().constLast();
    QVERIFY(last.text.startsWith(u"处理时出错，原因：\n"_s));
    QVERIFY(last.text.contains(u"pause rows are kept"_s));
    QCOMPARE(last.icon, Messages::Critical);
    QCOMPARE(historyRows(u"L1"_s), rows);
    QCOMPARE(TestDb::rows(u"select count(*) from Cards where CardNo='L1'"_s), QStringList{u"1"_s});

    // No to the question deletes nothing either
    Messages::clear();
    Messages::script({Messages::AnsNo});
    press(u"Remove"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(historyRows(u"L1"_s), rows);
}

// a station tops the card up between the window's check and the delete: the delete checks again
void TstCardActions::deleteChecksAgain()
{
    // check and remove both give an empty result when nothing stands in the way, hence the
    // negation; a refusal carries its message.
    QVERIFY(!CardRemoval::check(u"L2"_s, u"007"_s));
    DBConn().exec("update Cards set RemainNum=20 where CardNo='L2'");
    const Check refused = CardRemoval::remove(u"L2"_s, u"007"_s);
    QVERIFY(refused);
    QCOMPARE(refused->message, u"该卡的结余不为0，不可以删除!"_s);
    // The %g format prints 20 whether the column holds an integer or a real number.
    QCOMPARE(TestDb::rows(u"select printf('%g', RemainNum) from Cards where CardNo='L2'"_s), QStringList{u"20"_s});
    DBConn().exec("update Cards set RemainNum=0 where CardNo='L2'");
    QVERIFY(!CardRemoval::remove(u"L2"_s, u"007"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from Cards where CardNo='L2'"_s), QStringList{u"0"_s});
}

void TstCardActions::quotedNumberDeletes()
{
    // The doubled quote is SQL for the number Q'1. It has to pass unharmed through the checks and
    // each delete.
    DBConn().exec("insert into Cards (CardNo, ReplDay, LostDate, RemainNum, GiftMoney, JiFen) values"
                  " ('Q''1','2024-01-01','2024-05-01',0,0,0)");
    addHistory(u"Q'1"_s);
    QVERIFY(openList());
    select(u"Q'1"_s);
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QCOMPARE(Messages::lastText(), u"删除卡操作完成！"_s);
    QCOMPARE(historyRows(u"Q'1"_s), 0);
    QVERIFY(historyRows(u"L1"_s) > 0);
}

// Only the two together refuse: a dash in the number and the reason 初始化. A001 with that reason and
// A001-1 with another can both be cancelled.
void TstCardActions::cancelLoss_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("initialisation copy") << u"A001-1"_s << u"初始化"_s << false;
    QTest::newRow("initialisation, no dash") << u"A001"_s << u"初始化"_s << true;
    QTest::newRow("dash, other reason") << u"A001-1"_s << u"遗失"_s << true;
    QTest::newRow("quote in the number") << u"Q'1"_s << u"遗失"_s << true;
}

void TstCardActions::cancelLoss()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, reason);
    QFETCH(bool, cancelled);
    DBConn().exec(u"insert into Cards (CardNo, ReplDay, LostDate, LostReason, UserCode, ModiDate)"
                  " values (?, '2024-01-01', '2024-05-01', ?, 'zz', '2024-05-01')"_s, {cardNo, reason});
    QVERIFY(openList());
    select(cardNo);
    Messages::script({Messages::AnsYes});
    press(u"RLost"_s);
    const auto shown = Messages::shown();
    QCOMPARE(shown.size(), 1);
    // In SQL, joining with null gives null, so coalesce turns an empty date or reason into "-". A
    // cancelled loss reads "-/-/zz": both are cleared and the user code stays.
    const QStringList row = TestDb::rows(
        u"select coalesce(LostDate,'-') || '/' || coalesce(LostReason,'-') || '/' || UserCode from Cards where CardNo=?"_s,
        {cardNo});
    if (cancelled) {
        QCOMPARE(shown.at(0).text, u"是否撤消此卡："_s + cardNo + u"挂失操作？"_s);
        QCOMPARE(shown.at(0).icon, Messages::Question);
        QCOMPARE(row, QStringList{u"-/-/zz"_s});
        // The list is refreshed and still stands on the same card, now without a loss date.
        QCOMPARE(w->grid()->text(u"卡号"_s), cardNo);
        QVERIFY(w->grid()->text(u"挂失日期"_s).isEmpty());
    } else {
        QCOMPARE(shown.at(0).text, u"该卡是初始化的，不可以撤消挂失！"_s);
        QCOMPARE(shown.at(0).title, u"贵宾卡信息"_s);
        QVERIFY(row.value(0).endsWith(u"/初始化/zz"_s));
    }
    // a card that is not lost: nothing
    Messages::clear();
    select(u"I1"_s);
    press(u"RLost"_s);
    QVERIFY(Messages::shown().isEmpty());
}

// The trigger blocks any update of Cards. The message has to carry its reason, and both the list
// and the table keep the loss: L1 and L2 are still the 2 lost cards.
void TstCardActions::failingCancelKeepsTheList()
{
    DBConn().exec("create trigger no_cancel before update on Cards begin select raise(abort, 'cards are locked'); end");
    QVERIFY(openList());
    select(u"L2"_s);
    Messages::script({Messages::AnsYes});
    press(u"RLost"_s);
    QVERIFY(Messages::shown().constLast().text.contains(u"cards are locked"_s));
    QCOMPARE(w->grid()->text(u"卡号"_s), u"L2"_s);
    QVERIFY(!w->grid()->text(u"挂失日期"_s).isEmpty());
    QCOMPARE(TestDb::rows(u"select count(*) from Cards where LostDate is not null"_s), QStringList{u"2"_s});
}

// Catches the editor window and notes what the list hands over in the globals: the mode, the
// caption, the number of cards, the position and the record id.
void TstCardActions::editorHandOver()
{
    struct Seen {
        QString mode, caption;
        int count = 0, pos = 0, id = 0;
    } seen;
    int opens = 0;
    intercept([&](const QString &cls, Windows::Mode) {
        // False lets the list window itself open as usual; true reports the request as handled.
        if (cls != u"frmCard_Edit"_s)
            return false;
        ++opens;
        Globals &G = g();
        seen = {G.FormParam.toString(), G.FormParam2.toString(), G.EditRecordCount.toInt(), G.EditRecordPos,
                G.EditRecordID};
        if (seen.mode == u"Remove"_s) {
            // the editor records the loss and answers
            DBConn().exec(u"update Cards set LostDate='2025-01-01' where Id=?"_s, {G.EditRecordID});
            // FormParam2 serves both ways: it brings the caption in and takes the answer back, so
            // it is noted in seen before it is overwritten.
            G.FormParam2 = u"Remove"_s;
        }
        return true;
    });
    QVERIFY(openList());
    const int id = TestDb::rows(u"select Id from Cards where CardNo='U1'"_s).value(0).toInt();
    select(u"U1"_s);
    press(u"Edit"_s);
    QCOMPARE(opens, 1);
    QCOMPARE(seen.mode, u"Edit"_s);
    QCOMPARE(seen.caption, QString());
    // Four cards are listed and U1 is the last of them, so a position of 4 shows that it counts
    // from 1.
    QCOMPARE(seen.count, 4);
    QCOMPARE(seen.pos, 4);
    QCOMPARE(seen.id, id);

    // from another row, the loss is reported and the list finds the card again
    select(u"I1"_s);
    select(u"U1"_s);
    press(u"Lost"_s);
    QCOMPARE(opens, 2);
    QCOMPARE(seen.mode, u"Remove"_s);
    QCOMPARE(seen.caption, u"登记挂失贵宾卡"_s);
    QCOMPARE(w->grid()->text(u"卡号"_s), u"U1"_s);
    QVERIFY(!w->grid()->text(u"挂失日期"_s).isEmpty());   // requeried

    // a lost card opens nothing, with either key
    Messages::clear();
    press(u"Edit"_s);
    press(u"Lost"_s);
    QCOMPARE(opens, 2);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).text, u"此卡已挂失，不能登记。"_s);
    QVERIFY(Messages::shown().at(1).title != u"贵宾卡信息"_s);
}

// Plays the window for new cards by inserting N1, which the list can show only if it queries again
// afterwards. Other windows are noted by class and not opened.
void TstCardActions::newCardAndEmptyList()
{
    QStringList opened;
    QString batchMode;
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls == u"frmCard"_s)
            return false;
        opened << cls;
        if (cls == u"frmCard_Add"_s) {
            batchMode = g().FormParam.toString();
            DBConn().exec("insert into Cards (CardNo, CardType) values ('N1','01')");
        }
        return true;
    });
    QVERIFY(openList());
    press(u"NewCard"_s);
    QCOMPARE(opened, QStringList{u"frmCard_Add"_s});
    QCOMPARE(batchMode, u"AddNew"_s);
    QVERIFY(listed().contains(u"N1"_s));

    // a number that matches nothing: the keys of a current row do nothing
    w->textBox(0)->setText(u"none"_s);
    press(u"Query"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    // The focus may arrive only once events have been processed, so this waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(w->textBox(0)->hasFocus(), kLongWait);
    opened.clear();
    // Answers are ready in case a question should come up; the test then fails on the checks below
    // and not on a missing answer.
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    for (const QString &key : {u"Edit"_s, u"Lost"_s, u"RLost"_s, u"Remove"_s, u"SeItem"_s, u"InfoList"_s})
        press(key);
    QVERIFY(opened.isEmpty());
    QVERIFY(Messages::shown().isEmpty());
}

// The name 张 fits 张三 and 张五. The lost status fits L1, L2 and the added O1, and the quote fits
// O'Neil alone and shows that the report's formula copes with it.
void TstCardActions::reportSelectsTheList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::newRow("name") << u"张"_s << QString();
    QTest::newRow("lost") << QString() << u"已挂失"_s;
    QTest::newRow("quote") << u"O'"_s << QString();
}

void TstCardActions::reportSelectsTheList()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    DBConn().exec("insert into Cards (CardNo, ClientName, LostDate) values ('O1','O''Neil','2024-01-01')");
    QVERIFY(openList());
    w->textBox(1)->setText(name);
    if (!status.isEmpty())
        w->statusBox()->setCurrentIndex(w->statusBox()->findText(status));
    press(u"Query"_s);
    QStringList printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        const Recordset &rows = r.rows();
        for (int i = 0; i < rows.recordCount(); ++i)
            printed << rows.valueAt(i, 0).toString();   // the first column: the card number
    });
    press(u"printreport"_s);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QVERIFY(!listed().isEmpty());
    // Compares the lists in full, so the report has to give the same cards in the same order as
    // the grid.
    QCOMPARE(printed, listed());

    QTemporaryDir dir;
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Cards.rpt"_s));
    // The same formula now goes to an engine outside the window, to show that it selects the
    // listed cards in a real print to PDF as well.
    r.setSelectionFormula(w->selectionFormula());
    const QString pdf = dir.filePath(u"cards.pdf"_s);
    r.printToPdf(pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
    for (const QString &card : listed())
        QVERIFY(r.text().contains(card));
}

// First the report without its template file, then the plain print of the grid, which needs no
// template.
void TstCardActions::missingReportAndTablePrint()
{
    QVERIFY(openList());
    QTemporaryDir empty;
    ReportEngine::setReportFolder(empty.path());
    press(u"printreport"_s);
    // Put back before the checks, since a failing check returns at once and initTestCase sets the
    // folder just once for all tests.
    ReportEngine::setReportFolder(m_reportFolder);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::shown().at(0).text.startsWith(u"没有找到报表文件 "_s));
    QVERIFY(Messages::shown().at(0).text.endsWith(u" ,不可以打印"_s));

    GridPrintSettings used;
    int pages = 0;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &s) {
        pages = int(p.size());
        used = s;
    });
    // Print table is an action found by its object name, so it is triggered directly and not
    // through press.
    auto *printTable = w->findChild<QAction *>(u"PrintTable"_s);
    QVERIFY(printTable);
    printTable->trigger();
    QVERIFY(pages > 0);
    QCOMPARE(used.header, u"贵宾卡信息"_s);
    // The doubled backslashes make these the literal characters \t and \p, not a tab; they are
    // codes inside the footer's text.
    QCOMPARE(used.footer, u"\\tPage: \\p"_s);
    QVERIFY(used.maximized);
    QCOMPARE(used.zoom, 100);
}

QB_TEST_MAIN(TstCardActions)
#include "tst_cardactions.moc"
