/*
 * Tests the deletion of lost cards, from the list for a period through the ticks to the rows left
 * in the tables. The window checks all ticked cards again before the first one goes, then deletes
 * them one by one, and LostCardDeletion::remove() repeats the check for its own card. The tests
 * change data between these stages, or make a delete fail by a trigger, to show what is kept at
 * each point.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardfix/CardFixWindows.h"
#include "cardfix/LostCardDeletion.h"
#include "cardfix/frmCard_DelLost.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lost card deletion: the listed cards, the ticks, the re-check and the deletion card by card.
class TstDelLost : public QObject, public WindowTest<frmCard_DelLost> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listAndReport();
    void recheckStops_data();
    void recheckStops();
    void deletesTickedCards();
    void failingCardStopsTheRun();
    void deleteChecksAgain();
    void emptyList();

private:
    // Opens the window and queries the one day period that the seeded LostDate values are built
    // around, from 08:00 to 08:00 the next day.
    frmCard_DelLost *openWindow()
    {
        w = open<frmCard_DelLost>(u"frmCard_DelLost"_s, Windows::ClosedFirst);
        if (w) {
            w->periodPicker(0)->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
            w->periodPicker(1)->setDateTime(QDateTime(QDate(2025, 3, 2), QTime(8, 0)));
            press(u"Query"_s);
        }
        return w;
    }
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // Left in grid order, so the comparisons also pin the order of the list.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"卡号"_s);
        return out;
    }
    // Ticks a card by a click on its cell and makes sure that the tick took. A failing QVERIFY
    // here leaves only this helper; the test is marked as failed but its caller runs on.
    void tick(const QString &card)
    {
        const int row = rowOf(u"卡号"_s, card);
        QVERIFY(row >= 0);
        GridDriver::clickCell(w->grid(), row, u"选择"_s);
        QVERIFY(w->grid()->valueAt(row, u"SelCard"_s).toInt() != 0);
    }
    static QStringList cards() { return TestDb::rows(u"select CardNo from Cards order by CardNo"_s); }
};

void TstDelLost::initTestCase()
{
    registerCardFixWindows();
    // The report is loaded from the source tree, which the environment variable has to name.
    ReportEngine::setReportFolder(QDir(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR")).filePath(u"report"_s));
}

void TstDelLost::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡')");
    // L1 and L2 lie exactly on the two ends of the period and L3 inside it. M1 fits but has money,
    // E1 is one second late, and N1 is not lost.
    c.exec("insert into Cards (CardNo, CardType, RemainNum, GiftMoney, JiFen, LostDate) values"
           " ('L1','01',0,0,0,'2025-03-01 08:00:00'),('L2','01',0,0,0,'2025-03-02 08:00:00'),"
           " ('L3','01',0,0,0,'2025-03-01 12:00:00'),('M1','01',5,0,0,'2025-03-01 12:00:00'),"
           " ('E1','01',0,0,0,'2025-03-02 08:00:01'),('N1','01',0,0,0,null)");
    for (const char *card : {"L1", "L2", "L3"}) {
        const QVariantList k{QString::fromLatin1(card)};
        c.exec(u"insert into Card_UseList (CardNo) values (?)"_s, k);
        c.exec(u"insert into Card_Read_Ago (CardNo) values (?)"_s, k);
        c.exec(u"insert into Card_Item_Prices (CardNo, PriceID, RemainNum) values (?,'P1',0)"_s, k);
        // Two finger records with the same value but different types, hence k + k for the two
        // placeholders; only the 'Card' one belongs to the card.
        c.exec(u"insert into FingerInfo (ItemType, ItemValue) values ('Card',?),('Employee',?)"_s, k + k);
        c.exec(u"insert into Card_JFExchangeList (CardNo) values (?)"_s, k);
    }
}

void TstDelLost::cleanup()
{
    // The hook set in listAndReport() captures that function's local list by reference, so it must
    // not outlive the test, even one that fails halfway.
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstDelLost::listAndReport()
{
    QVERIFY(openWindow());
    QCOMPARE(w->windowTitle(), u"删除已挂失的贵宾卡资料"_s);
    // both ends of the period count; a card with money or not lost is never listed
    QCOMPARE(listed(), (QStringList{u"L1"_s, u"L2"_s, u"L3"_s}));
    QStringList printed;
    // Collects the first column of the report's rows, the card numbers, in place of a preview on
    // screen.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        for (int i = 0; i < r.rows().recordCount(); ++i)
            printed << r.rows().valueAt(i, 0).toString();
    });
    w->cardNoBox()->setText(u"L'2"_s);   // changed, not queried: the report keeps the last query
    press(u"printreport"_s);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(printed, listed());
    press(u"Query"_s);
    QVERIFY(listed().isEmpty());
}

// Each change hits L3, the second ticked card, while L1 stays fit for deletion.
void TstDelLost::recheckStops_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("item left") << u"update Card_Item_Prices set RemainNum=1 where CardNo='L3'"_s
                               << u"卡:L3还有或卡赠送项目，不允许删除！"_s;
    QTest::newRow("points gained") << u"update Cards set JiFen=1 where CardNo='L3'"_s
                                   << u"卡:L3的信息已变更，请重新刷新后再操作！"_s;
    // A null RecvTime marks the arrears as unpaid; deletesTickedCards() has the paid counterpart,
    // which does not block.
    QTest::newRow("unpaid arrears") << u"insert into Card_AC_QianKuan (CardNo, QianKuanMoney, RecvTime) values ('L3',5,null)"_s
                                    << u"卡:L3还有未付清的欠款，不允许删除！"_s;
    // L3 becomes the main card of N1, whose reference would point nowhere after a deletion.
    QTest::newRow("main card") << u"update Cards set BossCardNo='L3' where CardNo='N1'"_s
                               << u"卡:L3已设为主卡，不允许删除！"_s;
}

void TstDelLost::recheckStops()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QVERIFY(openWindow());
    tick(u"L1"_s);
    tick(u"L3"_s);
    // Changed after the ticks, so the grid still shows L3 as it was when listed.
    DBConn().exec(change);
    const QStringList before = cards();
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QCOMPARE(Messages::shown().at(0).text,
             u"是否要确定删除已选择 2 张的卡资料？\n\n请注意：删除后将不可以再恢复，并且会造成财务帐与贵宾卡帐不相同！"_s);
    QCOMPARE(Messages::lastText(), message);
    // L1 is still there too: a single refusal in the check of all ticked cards stops the run
    // before any deletion.
    QCOMPARE(cards(), before);
    // The ticks survive the refusal, so the operator need not choose again.
    QCOMPARE(w->grid()->valueAt(rowOf(u"卡号"_s, u"L1"_s), u"SelCard"_s).toInt(), 1);
}

void TstDelLost::deletesTickedCards()
{
    // Arrears with a RecvTime are settled: they do not stop the deletion, and their row goes with
    // the card.
    DBConn().exec("insert into Card_AC_QianKuan (CardNo, QianKuanMoney, RecvTime) values ('L1',5,'2025-02-01')");
    QVERIFY(openWindow());
    // Nothing is ticked yet, so the key gives a hint and asks no question.
    press(u"Remove"_s);
    QCOMPARE(Messages::lastText(), u"请选择要删除的贵宾卡"_s);
    tick(u"L1"_s);
    tick(u"L2"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QCOMPARE(Messages::lastText(), u"删除成功"_s);
    QCOMPARE(cards(), (QStringList{u"E1"_s, u"L3"_s, u"M1"_s, u"N1"_s}));
    for (const char *table : {"Card_UseList", "Card_Read_Ago", "Card_Item_Prices", "Card_AC_QianKuan"})
        QCOMPARE(TestDb::rows(u"select count(*) from %1 where CardNo in ('L1','L2')"_s.arg(QLatin1String(table))),
                 QStringList{u"0"_s});
    // The employee's finger record has the same value but must stay, so the delete has to look at
    // the type as well.
    QCOMPARE(TestDb::rows(u"select ItemType from FingerInfo where ItemValue='L1'"_s), QStringList{u"Employee"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Card_JFExchangeList"_s), QStringList{u"3"_s});   // untouched
    // The list has been refreshed after the run: the deleted cards are gone and L3 is left.
    QCOMPARE(listed(), QStringList{u"L3"_s});

    // 全选 ticks every row
    QTest::mouseClick(w->allCheck(), Qt::LeftButton, {}, QPoint(6, w->allCheck()->height() / 2));
    QCOMPARE(w->grid()->valueAt(0, u"SelCard"_s).toInt(), 1);
}

void TstDelLost::failingCardStopsTheRun()
{
    // Stops the deletion of L2 in one of its dependent tables, to show whether the rest of that
    // card's rows come back.
    DBConn().exec("create trigger keep_l2 before delete on Card_Read_Ago when old.CardNo='L2'"
                  " begin select raise(abort, 'L2 is kept'); end");
    QVERIFY(openWindow());
    // Clicks near the left edge, where the tick mark is; the middle of a wide check box may lie
    // outside the part that reacts.
    QTest::mouseClick(w->allCheck(), Qt::LeftButton, {}, QPoint(6, w->allCheck()->height() / 2));
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QVERIFY(Messages::lastText().contains(u"L2 is kept"_s));
    // L1 went before, L2 rolled back whole, L3 never reached
    QCOMPARE(cards(), (QStringList{u"E1"_s, u"L2"_s, u"L3"_s, u"M1"_s, u"N1"_s}));
    // L2's ledger row is still there, so its deletion is one transaction; L1's was a separate one,
    // already completed.
    QCOMPARE(TestDb::rows(u"select count(*) from Card_UseList where CardNo='L2'"_s), QStringList{u"1"_s});
}

// a station tops the card up between the re-check and the delete: the delete checks again
void TstDelLost::deleteChecksAgain()
{
    // An empty Check means that nothing stands against the deletion. The functions are called
    // directly, as the window leaves no gap for a change at this point.
    QVERIFY(!LostCardDeletion::recheck(u"L1"_s));
    DBConn().exec("update Cards set RemainNum=20 where CardNo='L1'");
    const Check refused = LostCardDeletion::remove(u"L1"_s);
    QVERIFY(refused);
    QCOMPARE(refused->message, u"卡:L1的信息已变更，请重新刷新后再操作！"_s);
    QCOMPARE(TestDb::rows(u"select printf('%g', RemainNum) from Cards where CardNo='L1'"_s), QStringList{u"20"_s});
    // With the balance back at 0 the same call goes through, so it was the money that blocked it
    // and the refusal left nothing behind.
    DBConn().exec("update Cards set RemainNum=0 where CardNo='L1'");
    QVERIFY(!LostCardDeletion::remove(u"L1"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from Cards where CardNo='L1'"_s), QStringList{u"0"_s});
}

void TstDelLost::emptyList()
{
    QVERIFY(openWindow());
    w->cardNoBox()->setText(u"none"_s);
    press(u"Query"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    // Ticking everything in an empty grid selects nothing; the delete key answers with its own
    // message and takes the tick off again.
    w->allCheck()->setChecked(true);
    press(u"Remove"_s);
    QCOMPARE(Messages::lastText(), u"当前没有卡记录"_s);
    QVERIFY(!w->allCheck()->isChecked());
    int opens = 0;
    // Counts openings: without a current row the information key must open no window.
    intercept([&](const QString &, Windows::Mode) { return ++opens > 0; });
    press(u"InfoList"_s);
    QCOMPARE(opens, 0);
}

QB_TEST_MAIN(TstDelLost)
#include "tst_dellost.moc"
