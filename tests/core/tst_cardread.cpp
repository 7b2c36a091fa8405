#include "main/TestMain.h"
#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/ServerTime.h"
#include "core/data/Workstation.h"
#include "core/data/Globals.h"
#include "support/TestDb.h"

#include <QtTest>

#include "core/data/DbError.h"

// The test plays the card-reader station: it writes the answer into the request row.
class TstCardRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void postReplacesOwnRows();
    void halfAnswersWait_data();
    void halfAnswersWait();
    void oneShotStopsAtFirstAnswer();
    void rearmKeepsReading();
    void vanishedRowEndsSilently();
    void secondWindowTakesOver();
    void answerArrivesThroughTimer();
    void workstationClock();
    void answerDuringHandlerIsKept();
    void noTickWhileHandling();
    void failedRearmToldOnce();

private:
    TestDb *db = nullptr;
    static void answer(int id, const QVariant &time, const QVariant &value)
    {
        DBConn().exec("update Request_Affirm set ReturnTime=?, ReturnValue=? where ID=?", {time, value, id});
    }
};

void TstCardRead::init()
{
    db = new TestDb;
}

void TstCardRead::cleanup()
{
    delete db;
}

void TstCardRead::postReplacesOwnRows()
{
    DBConn().exec("insert into Request_Affirm (RequestType, SendTime, Computer_Name) values "
                  "('查询','2026-01-01 00:00:00',?),('查询','2026-01-01 00:00:00','PC2')", {GetPCName()});
    CardReadRequest req("操作员发卡", CardReadRequest::OneShot);
    QVERIFY(!req.isPolling());
    req.post();
    QVERIFY(req.isPolling());
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm where Computer_Name=?", {GetPCName()}).toInt(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm where Computer_Name='PC2'").toInt(), 1);
    Recordset r = DBConn().query("select * from Request_Affirm where ID=?", {req.requestId()});
    QCOMPARE(r.text("RequestType"), QString("操作员发卡"));
    QVERIFY(QDateTime::fromString(r.text("SendTime"), "yyyy-MM-dd hh:mm:ss").isValid());
    QVERIFY(r.isNull("ReturnTime"));
    QVERIFY(r.isNull("ReturnValue"));
    QCOMPARE(g().SqlText.toString(), QString("Select * From Request_Affirm Where ID=%1").arg(req.requestId()));
}

void TstCardRead::halfAnswersWait_data()
{
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("time, empty value") << QVariant("2026-01-01 00:00:01") << QVariant("");
    QTest::newRow("time, null value") << QVariant("2026-01-01 00:00:01") << QVariant();
    QTest::newRow("value, no time") << QVariant() << QVariant("C001");
}

void TstCardRead::halfAnswersWait()
{
    QFETCH(QVariant, time);
    QFETCH(QVariant, value);
    CardReadRequest req("查询", CardReadRequest::OneShot);
    int calls = 0;
    req.onAnswer([&](const QString &) { ++calls; });
    req.post();
    answer(req.requestId(), time, value);
    req.tick();
    QCOMPARE(calls, 0);
    QVERIFY(req.isPolling());
}

void TstCardRead::oneShotStopsAtFirstAnswer()
{
    CardReadRequest req("操作员发卡", CardReadRequest::OneShot);
    QStringList got;
    bool pollingInHandler = true;
    req.onAnswer([&](const QString &code) {
        got << code;
        pollingInHandler = req.isPolling();
    });
    req.post();
    answer(req.requestId(), "2026-01-01 00:00:01", "C001");
    req.tick();
    QCOMPARE(got, QStringList{"C001"});
    QVERIFY(!pollingInHandler);
    QVERIFY(!req.isPolling());
    // the answered row stays as it is
    QCOMPARE(DBConn().scalar("select ReturnValue from Request_Affirm where ID=?", {req.requestId()}).toString(),
             QString("C001"));
}

void TstCardRead::rearmKeepsReading()
{
    CardReadRequest req("贵宾卡发卡", CardReadRequest::Rearm);
    QStringList got;
    req.onAnswer([&](const QString &code) { got << code; });
    req.post();
    const int id = req.requestId();
    DBConn().exec("update Request_Affirm set SendTime='2000-01-01 00:00:00' where ID=?", {id});
    answer(id, "2026-01-01 00:00:01", "C001");
    req.tick();
    QVERIFY(req.isPolling());
    Recordset r = DBConn().query("select * from Request_Affirm where ID=?", {id});
    QVERIFY(r.isNull("ReturnTime"));
    QVERIFY(r.isNull("ReturnValue"));
    QVERIFY(r.text("SendTime") > QString("2000-01-01 00:00:00"));
    QCOMPARE(r.text("RequestType"), QString("贵宾卡发卡"));
    QCOMPARE(r.text("Computer_Name"), GetPCName());
    req.tick();   // pending again: nothing
    answer(id, "2026-01-01 00:00:02", "C002");
    req.tick();
    QCOMPARE(got, QStringList({"C001", "C002"}));
    QCOMPARE(req.requestId(), id);
    req.stop();
    QVERIFY(!req.isPolling());
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm").toInt(), 1);   // stop deletes nothing
}

void TstCardRead::vanishedRowEndsSilently()
{
    CardReadRequest req("查询", CardReadRequest::Rearm);
    int calls = 0;
    req.onAnswer([&](const QString &) { ++calls; });
    req.post();
    DBConn().exec("delete from Request_Affirm");
    req.tick();
    QVERIFY(!req.isPolling());
    QCOMPARE(calls, 0);
}

void TstCardRead::secondWindowTakesOver()
{
    CardReadRequest first("贵宾卡发卡", CardReadRequest::Rearm);
    CardReadRequest second("查询", CardReadRequest::Rearm);
    first.post();
    second.post();
    QVERIFY(second.requestId() != first.requestId());
    first.tick();
    QVERIFY(!first.isPolling());
    QVERIFY(second.isPolling());
    // posting twice from one window polls the new row
    const int before = second.requestId();
    second.post();
    QVERIFY(second.requestId() != before);
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm").toInt(), 1);
}

void TstCardRead::answerArrivesThroughTimer()
{
    CardReadRequest req("手牌发卡", CardReadRequest::OneShot);
    QString got;
    req.onAnswer([&](const QString &code) { got = code; });
    req.post();
    QTest::qWait(100);
    answer(req.requestId(), "2026-01-01 00:00:01", "H9");
    QTRY_COMPARE(got, QString("H9"));
    QVERIFY(!req.isPolling());
}

void TstCardRead::workstationClock()
{
    ServerTime::setLocalClock([] { return QDateTime(QDate(1999, 9, 9), QTime(9, 9, 9)); });
    CardReadRequest req("技师发卡", CardReadRequest::Rearm);
    req.setServerClock(false);
    req.post();
    QCOMPARE(DBConn().scalar("select SendTime from Request_Affirm").toString(), QString("1999-09-09 09:09:09"));
    CardReadRequest req2("技师发卡", CardReadRequest::Rearm);
    req2.post();   // the server's clock
    QVERIFY(DBConn().scalar("select SendTime from Request_Affirm").toString() > QString("2000"));
    ServerTime::setLocalClock({});
}

// an answer written after the tick's read (here: while its handler runs) is not cleared by the re-arm
void TstCardRead::answerDuringHandlerIsKept()
{
    CardReadRequest req("查询", CardReadRequest::Rearm);
    QStringList seen;
    req.onAnswer([&](const QString &code) {
        seen << code;
        if (code == "X1")
            answer(req.requestId(), "2026-01-01 10:00:01", "X2");
    });
    req.post();
    answer(req.requestId(), "2026-01-01 10:00:00", "X1");
    req.tick();
    req.tick();
    QCOMPARE(seen, (QStringList{"X1", "X2"}));
    QVERIFY(DBConn().query("select * from Request_Affirm where ID=?", {req.requestId()}).isNull("ReturnValue"));
}

// a tick that falls due while the handler shows its message handles nothing
void TstCardRead::noTickWhileHandling()
{
    CardReadRequest req("查询", CardReadRequest::Rearm);
    int calls = 0;
    req.onAnswer([&](const QString &) {
        ++calls;
        req.tick();   // as a timer tick inside the handler's own event loop
    });
    req.post();
    answer(req.requestId(), "2026-01-01 10:00:00", "X1");
    req.tick();
    QCOMPARE(calls, 1);
    req.tick();
    QCOMPARE(calls, 1);
}

void TstCardRead::failedRearmToldOnce()
{
    CardReadRequest req("查询", CardReadRequest::Rearm);
    QStringList told;
    req.onFailure([&](const QString &text) { told << text; });
    req.post();
    DBConn().exec("create trigger NoRearm before update on Request_Affirm when new.ReturnValue is null"
                  " begin select raise(abort, 'mailbox refused'); end");
    answer(req.requestId(), "2026-01-01 10:00:00", "X1");
    req.tick();
    req.tick();
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains("mailbox refused"));
    QVERIFY(!req.isPolling());
}

QB_TEST_MAIN(TstCardRead)
#include "tst_cardread.moc"
