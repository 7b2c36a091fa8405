#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cards/CardBatch.h"
#include "cards/CardsWindows.h"
#include "cards/frmCard_Add.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Batch creation of blank cards, typed and clicked as the operator does.
class TstCardAdd : public QObject, public WindowTest<frmCard_Add> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void rangeWithItems();
    void prefixes_data();
    void prefixes();
    void refusedRanges_data();
    void refusedRanges();
    void existingNumberStops();
    void existenceWalkStops();
    void failedWriteRollsBack();
    void incompleteItemRefused();
    void bigBatch();
    void runsOfCards();
    void endDates();

private:
    void typeRange(const QString &from, const QString &to);
    void confirm() { QTest::mouseClick(w->confirmButton(), Qt::LeftButton); }
    static QString one(const QString &sql) { return TestDb::rows(sql).value(0); }
};

void TstCardAdd::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName, ValiMonth) values ('T','贵宾卡',12),('U','空卡',null)");
    c.exec("insert into CardTypes_Item_Prices (CardType,PriceType,PriceID,ItemNum,ItemMoney,AccountMoney,FreeBL) values"
           " ('T','保健','001',5,100,null,0),('T','保健','002',1.5,50,80,1)");
    g().FormParam = u"AddNew"_s;
    g().FormParam2 = u"x"_s;
}

void TstCardAdd::typeRange(const QString &from, const QString &to)
{
    w->startBox()->setFocus();
    QTest::keyClicks(w->startBox(), from);
    QTest::keyClick(w->startBox(), Qt::Key_Return);   // on to the end number
    QVERIFY(w->endBox()->hasFocus());
    QTest::keyClicks(w->endBox(), to);
    QTest::keyClick(w->endBox(), Qt::Key_Return);     // on to the type
    QVERIFY(w->typeBox()->hasFocus());
}

void TstCardAdd::rangeWithItems()
{
    open();
    QCOMPARE(w->windowTitle(), u"批量新增贵宾卡"_s);
    QCOMPARE(g().FormParam2.toString(), QString());
    QVERIFY(!w->confirmButton()->isEnabled());
    QCOMPARE(w->countBox()->text(), u"1"_s);
    QTest::keyClicks(w->skipBox(0), u"4"_s);
    typeRange(u"a0001"_s, u"A0010"_s);
    QCOMPARE(w->startBox()->text(), u"A0001"_s);   // upper-cased as typed
    QCOMPARE(w->countBox()->text(), u"9"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    Messages::script({Messages::AnsYes});
    confirm();
    const QList<Messages::Shown> shown = Messages::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, u"确认要立即发行A0001至A0010共 9 张 面值为：0的T  贵宾卡吗？"_s);
    QCOMPARE(shown.at(1).text, u"成功新增9卡! "_s);
    QCOMPARE(shown.at(1).title, u"提示"_s);
    QCOMPARE(TestDb::rows(u"select CardNo from Cards order by CardNo"_s),
             (QStringList{u"A0001"_s, u"A0002"_s, u"A0003"_s, u"A0005"_s, u"A0006"_s, u"A0007"_s, u"A0008"_s, u"A0009"_s, u"A0010"_s}));
    QCOMPARE(one(u"select count(*) from Cards where CardType='T' and ValiNum=0 and RemainNum=0 and GiftMoney=0 and JiFen=0"
                 " and ReplDay is null and UserCode='007'"_s), u"9"_s);
    QCOMPARE(one(u"select count(distinct ModiDate) from Cards"_s), u"1"_s);
    QCOMPARE(TestDb::rows(u"select PriceID, AllNum, RemainNum, AccountMoney, FreeBL, count(*) from Card_Item_Prices"
                          " group by PriceID, AllNum, RemainNum, AccountMoney, FreeBL order by PriceID"_s),
             (QStringList{u"001 5 5 null 0 9"_s, u"002 1.5 1.5 80 1 9"_s}));
    QCOMPARE(g().FormParam2.toString(), u"AddNew"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kLongWait);
}

void TstCardAdd::prefixes_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("digit in prefix") << u"A1B001"_s << u"A1B003"_s << QStringList{u"A1B001"_s, u"A1B002"_s, u"A1B003"_s};
    QTest::newRow("digits only") << u"123"_s << u"125"_s << QStringList{u"123"_s, u"124"_s, u"125"_s};
}

void TstCardAdd::prefixes()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, cards);
    open();
    typeRange(from, to);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(TestDb::rows(u"select CardNo from Cards order by CardNo"_s), cards);
}

void TstCardAdd::refusedRanges_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tails") << u"ABC"_s << u"ABD"_s << QString() << u"0"_s << u"卡号的尾部必须为数字格式!"_s;
    QTest::newRow("lower case pasted") << u"a0001"_s << u"A0003"_s << QString() << u"3"_s
                                       << u"起始卡号包含有非法字符，必须为数字或大写英文字母!"_s;
    QTest::newRow("all skipped") << u"A11"_s << u"A11"_s << u"1"_s << u"0"_s << u"新增卡的数量为零，无法完成操作！"_s;
    QTest::newRow("empty end") << u"A01"_s << QString() << QString() << u"1"_s << u"卡号不能为空"_s;
    // one batch holds at most 100000 cards, refused before anything is walked
    QTest::newRow("one over the cap") << u"A000000"_s << u"A100000"_s << QString() << u"100001"_s
                                      << u"一次最多只能新增 100000 张卡，本次共 100001 张，请分批新增！"_s;
    QTest::newRow("a billion") << u"A000000000"_s << u"A999999999"_s << QString() << u"1000000000"_s
                               << u"一次最多只能新增 100000 张卡，本次共 1000000000 张，请分批新增！"_s;
    QTest::newRow("18 digits") << u"A000000000000000000"_s << u"A999999999999999999"_s << QString()
                               << u"1000000000000000000"_s
                               << u"一次最多只能新增 100000 张卡，本次共 1000000000000000000 张，请分批新增！"_s;
}

void TstCardAdd::refusedRanges()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, skip);
    QFETCH(QString, count);
    QFETCH(QString, message);
    open();
    QTest::keyClicks(w->skipBox(1), skip);
    w->startBox()->setFocus();
    w->startBox()->setText(from);   // pasted: not upper-cased
    w->endBox()->setFocus();
    QTest::keyClicks(w->endBox(), to);
    w->typeBox()->setFocus();
    QCOMPARE(w->countBox()->text(), count);
    w->confirmButton()->setEnabled(true);
    Messages::script({Messages::AnsYes});
    confirm();   // refused without walking the range: a walk would never end (the test's watchdog names the row)
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(one(u"select count(*) from Cards"_s), u"0"_s);
    QVERIFY(w->isVisible());
}

void TstCardAdd::existingNumberStops()
{
    DBConn().exec("insert into Cards (CardNo) values ('B003'),('B004'),('B007')");
    open();
    QTest::keyClicks(w->skipBox(2), u"3"_s);   // B003 is passed over
    typeRange(u"B001"_s, u"B009"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"B004号卡已存在，不允许再新增"_s);
    QCOMPARE(one(u"select count(*) from Cards"_s), u"3"_s);
}

void TstCardAdd::existenceWalkStops()
{
    // the operator's cancel stops the walk at its next step
    struct Stopper : ProgressReport {
        int total = -1, steps = 0;
        void begin(int t) override { total = t; }
        void step(int n) override { steps += n; }
        void end() override {}
        bool stopRequested() const override { return steps > 0; }
    } stopper;
    CardBatch::Batch b;
    b.startNo = u"B00001"_s;
    b.endNo = u"B99999"_s;
    const CardBatch::Existing e = CardBatch::firstExisting(b, &stopper);
    QVERIFY(e.stopped);
    QVERIFY(!e.cardNo);
    QCOMPARE(stopper.total, 99999);
    QCOMPARE(e.walked, 256);
}

void TstCardAdd::failedWriteRollsBack()
{
    DBConn().exec("create trigger NoB5 before insert on Card_Item_Prices when new.CardNo='B005'"
                  " begin select raise(abort, 'B5 refused'); end");
    open();
    typeRange(u"B001"_s, u"B009"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    const Messages::Shown last = Messages::shown().constLast();
    QCOMPARE(last.title, u"错误"_s);
    QVERIFY2(last.text.startsWith(u"系统发现错误未能完成发卡操作，原因：\n"_s) && last.text.contains(u"B5 refused"_s),
             qPrintable(last.text));
    QCOMPARE(one(u"select count(*) from Cards"_s), u"0"_s);
    QCOMPARE(one(u"select count(*) from Card_Item_Prices"_s), u"0"_s);
    QCOMPARE(g().FormParam2.toString(), QString());
    QVERIFY(w->isVisible());
    QCOMPARE(w->startBox()->text(), u"B001"_s);
}

void TstCardAdd::incompleteItemRefused()
{
    DBConn().exec("update CardTypes_Item_Prices set ItemNum=null where PriceID='002'");
    open();
    typeRange(u"C1"_s, u"C2"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QVERIFY(Messages::lastText().contains(u"002"_s));
    QCOMPARE(one(u"select count(*) from Cards"_s), u"0"_s);
}

void TstCardAdd::bigBatch()
{
    DBConn().exec("delete from CardTypes_Item_Prices");
    open();
    typeRange(u"D00001"_s, u"D40000"_s);
    QCOMPARE(w->countBox()->text(), u"40000"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"成功新增40000卡! "_s);
    QCOMPARE(one(u"select count(*) from Cards"_s), u"40000"_s);
}

void TstCardAdd::runsOfCards()
{
    // written a run of cards then their items: over two full runs and a part run, the rows come in the
    // order of the walk, each card's items after it, and the bar steps as the cards are written
    struct Steps : ProgressReport {
        int total = -1, steps = 0;
        void begin(int t) override { total = t; }
        void step(int n) override { steps += n; }
        void end() override {}
    } steps;
    CardBatch::Batch b{u"R0001"_s, u"R0600"_s, {}, u"T"_s, QDate(2025, 1, 1), QDate(2026, 1, 1), u"007"_s,
                       u"2025-01-01 10:00:00"_s};
    const QList<CardBatch::Item> items = CardBatch::typeItems(u"T"_s);
    bool committed = false;
    QCOMPARE(CardBatch::create(b, items, &steps, [&] { committed = true; }), 600);
    QVERIFY(committed);
    QCOMPARE(steps.total, 600);
    QCOMPARE(steps.steps, 512);
    QCOMPARE(one(u"select count(*) from Cards"_s), u"600"_s);
    QStringList expected;
    for (int k = 1; k <= 600; ++k)
        for (const QString &id : {u"001"_s, u"002"_s})
            expected << u"R%1 %2"_s.arg(k, 4, 10, QLatin1Char('0')).arg(id);
    QCOMPARE(TestDb::rows(u"select CardNo, PriceID from Card_Item_Prices order by ID"_s), expected);
    QCOMPARE(TestDb::rows(u"select CardNo from Cards where CardNo like 'R%' order by Id"_s),
             TestDb::rows(u"select CardNo from Cards where CardNo like 'R%' order by CardNo"_s));

    // a refusal in the part run comes before the last step and leaves nothing
    DBConn().exec("create trigger NoS599 before insert on Card_Item_Prices when new.CardNo='S0599'"
                  " begin select raise(abort, 'S599 refused'); end");
    b.startNo = u"S0001"_s;
    b.endNo = u"S0600"_s;
    committed = false;
    QVERIFY_THROWS_EXCEPTION(DbError, CardBatch::create(b, items, nullptr, [&] { committed = true; }));
    QVERIFY(!committed);
    QCOMPARE(one(u"select count(*) from Cards where CardNo like 'S%'"_s), u"0"_s);
    QCOMPARE(one(u"select count(*) from Card_Item_Prices where CardNo like 'S%'"_s), u"0"_s);
}

void TstCardAdd::endDates()
{
    open();
    w->startDate()->setDate(QDate(2025, 3, 1));
    QCOMPARE(w->endDate()->date(), QDate(2026, 3, 1));
    // a type without months proposes nothing
    w->endDate()->setDate(QDate(2027, 1, 1));
    w->typeBox()->setCurrentIndex(1);
    w->startDate()->setDate(QDate(2025, 4, 1));
    QCOMPARE(w->endDate()->date(), QDate(2027, 1, 1));
    // an end day before the start is refused, with the focus on it
    w->endDate()->setDate(QDate(2025, 3, 31));
    typeRange(u"E1"_s, u"E2"_s);
    confirm();
    QCOMPARE(Messages::lastText(), u"有效期结束日期必须大于开始日期！"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w->endDate()->hasFocus(), kLongWait);
    // an end day in the past asks; No stops
    w->endDate()->setDate(QDate(2025, 4, 1));
    Messages::script({Messages::AnsNo});
    confirm();
    QCOMPARE(Messages::lastText(), u"结束日期小于当天，则卡已经到期，还要保存本次修改吗？"_s);
    QCOMPARE(one(u"select count(*) from Cards"_s), u"0"_s);
}

QB_TEST_MAIN(TstCardAdd)
#include "tst_cardadd.moc"
