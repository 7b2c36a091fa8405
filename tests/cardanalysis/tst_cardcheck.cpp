/*
 * Drives the card check window from its run button to its printed reports, on a test database.
 * init() stages one card with its ledger and receipts, openCheck() opens the window on a one-day
 * period, and run() clicks the button. A run leaves its result in RptAllSum, with PMode telling
 * the sections apart, and the tests read it back through section() or catch what the report
 * buttons send to the preview hook. That hook is static in ReportEngine: init() sets it, some
 * tests replace it, and cleanup() clears it. Rows that fill the window's lists must exist before
 * openCheck().
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cardanalysis/CardAnalysisWindows.h"
#include "cardanalysis/CardCheck.h"
#include "cardanalysis/frmCard_CheckSum.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card check: its sections as staged, the empty register and the report buttons.
class TstCardCheck : public QObject, public WindowTest<frmCard_CheckSum> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardAnalysisWindows(); }
    void init();
    void cleanup();
    void sections();
    void cardTypesAndStations();
    void emptyRegister();
    void cutTxtLen();
    void reportsCaptionEachSection();
    void periodWithoutMovement_data();
    void periodWithoutMovement();

private:
    // The period runs from 08:00:00 to 07:59:59 the next day, and the ledger rows of init() are
    // placed around these bounds.
    void openCheck()
    {
        w = open<frmCard_CheckSum>(u"frmCard_CheckSum"_s);
        QVERIFY(w);
        w->periodPicker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        w->periodPicker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    }
    void run() { QTest::mouseClick(w->runButton(), Qt::LeftButton); }
    // Gives one string per staged row, its columns joined by blanks. The mode is bound as a
    // parameter, while cols goes into the SQL text as it is.
    static QStringList section(int mode, const QString &cols)
    {
        return TestDb::rows(u"select "_s + cols + u" from RptAllSum where UserCode='007' and PMode=? order by Tno"_s, {mode});
    }
    // Period titles of the previews, in the order they were shown; init() empties it because one
    // object serves all the tests.
    QStringList m_titles;
};

void TstCardCheck::init()
{
    WindowTest::init(u"007"_s);
    // Section 10 is expected to carry this name as UserName, while the operator of the issue
    // itself is U01.
    g().LoginUserName = u"管理员"_s;
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_titles.clear();
    // Keeps only the SumTitle formula of a preview, which is enough to see that a report was shown
    // and for which period.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"SumTitle"_s); });
    auto &c = DBConn();
    c.exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')"_s);
    c.exec(u"insert into Cards (CardNo, CardType, ClientName) values ('8001','01','张三')"_s);
    c.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('01','现金'),('02','刷卡'),('03','支票')"_s);
    // ID 10 is what the receipts below name as SourceID, which ties the payment methods to this
    // issue.
    c.exec(u"insert into Card_ACList (ID, CardNo, OptType, Item_Money, UserCode, ModiTime) values"
           " (10,'8001','发行',500,'U01','2024-05-01 10:00:00')"_s);
    const QString led = u"insert into Card_UseList (CardNo, BillID, BillCode, RecvUser, RecvTime, Gain_Money, Gain_GiftMoney,"
                        " Cu_CardMoney, Cu_GiftMoney, Use_CardMoney) values (?,?,?,?,?,?,?,?,?,?)"_s;
    // An invalid QVariant binds as SQL NULL, so the run also meets ledger columns without a value.
    const QVariant n;
    c.exec(led, {u"8001"_s, 0, u"发行"_s, u"U01"_s, u"2024-05-01 10:00:00"_s, 500, 50, 500, 50, n});
    // Dated exactly at the start of the period. Its 30 is expected among the uses of the period,
    // so the start bound is inclusive.
    c.exec(led, {u"8001"_s, 5, u"B0005"_s, u"U02"_s, u"2024-05-01 08:00:00"_s, n, n, 470, 50, 30});
    // Lies before the period, so its 100 becomes the opening balance and not a gain.
    c.exec(led, {u"8001"_s, 0, u"后台更改"_s, u"U01"_s, u"2024-04-30 12:00:00"_s, 100, n, 100, n, n});
    const QString recv = u"insert into Other_RecvList (SourceID, RecvType, PayMentCode, Cy_Money, RecvUser, RecvTime) values (?,?,?,?,?,?)"_s;
    c.exec(recv, {10, u"贵宾卡发行"_s, u"01"_s, 300, u"U01"_s, u"2024-05-01 10:00:00"_s});
    c.exec(recv, {10, u"贵宾卡发行"_s, u"02"_s, 200, u"U01"_s, u"2024-05-01 10:00:00"_s});
    // A receipt of 0: its method 支票 must appear neither in the joined names of section 10 nor as a
    // row of section 20.
    c.exec(recv, {10, u"贵宾卡发行"_s, u"03"_s, 0, u"U01"_s, u"2024-05-01 11:00:00"_s});
}

void TstCardCheck::cleanup()
{
    // The hook of init() captures this test object and others capture locals of a test, so it is
    // removed before the window is torn down.
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstCardCheck::sections()
{
    openCheck();
    QVERIFY(!w->reportButton(0)->isEnabled() && !w->reportButton(1)->isEnabled());
    run();
    QCOMPARE(w->messageLabel()->text(), u"统计完成，可打印明细报表或汇总报表"_s);   // a reply the manager sees
    QVERIFY(w->messageLabel()->isVisible());
    // The first 500 is the receipts' 300 + 200. After it come the gain 500, the gift 50 and the
    // two balances 500 and 50 the ledger line holds; M40 is 1 while the issue stands.
    QCOMPARE(section(10, u"Tno, PriceID, PriceName, ItemName, M0, M1, M2, M3, M4, M40, PayMentName, UserName"_s),
             QStringList{u"1 8001 张三 金卡 500 500 50 500 50 1 现金/刷卡 管理员"_s});
    QCOMPARE(section(11, u"Tno"_s), QStringList());
    QCOMPARE(section(20, u"Tno, PayMentName, M0"_s), (QStringList{u"1 现金 300"_s, u"2 刷卡 200"_s}));
    QCOMPARE(section(30, u"Tno, BillCode, M4"_s), QStringList{u"1 B0005 30"_s});
    QCOMPARE(section(31, u"Tno"_s), QStringList());
    // M1 is the opening balance, M2 the gain, M3 the use and M4 the closing balance: 100 + 500 -
    // 30 = 570 for the money and 0 + 50 - 0 = 50 for the gift.
    QCOMPARE(section(40, u"Depart_Name, M1, M2, M3, M4"_s),
             (QStringList{u"金额 100 500 30 570"_s, u"赠送金额 0 50 0 50"_s, u"积分 0 0 0 0"_s}));
    QVERIFY(w->reportButton(0)->isEnabled() && w->reportButton(1)->isEnabled());
    QTest::mouseClick(w->reportButton(0), Qt::LeftButton);
    QTest::mouseClick(w->reportButton(1), Qt::LeftButton);
    // Both reports must have been previewed, and both under the period set in the pickers.
    QCOMPARE(m_titles, QStringList(2, u"时间:2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s));

    // a ledger line without a bill code is another change; a cancelled issue is flagged
    DBConn().exec(u"insert into Card_UseList (CardNo, BillID, RecvTime, Use_CardMoney) values ('8001',null,'2024-05-01 09:00:00',7)"_s);
    DBConn().exec(u"update Card_ACList set Cancel_Time='2024-05-01 12:00:00'"_s);
    // The second run replaces the staged rows of the first, so the sections below hold the new
    // state only.
    run();
    QCOMPARE(section(31, u"Tno, M4"_s), QStringList{u"1 7"_s});
    QCOMPARE(section(10, u"M40"_s), QStringList{u"0"_s});
}

void TstCardCheck::cardTypesAndStations()
{
    // The stations must be there before the window opens, since its list is checked right after
    // that.
    DBConn().exec(u"insert into DataShare_WorkStation (WorkStationID, WorkStationName) values (1,'总店'),(2,'分店')"_s);
    DBConn().exec(u"update Card_ACList set M_WSID=2"_s);
    openCheck();
    QVERIFY(!w->stationList()->isHidden());
    tick(w->stationList(), {});
    w->stationList()->item(0)->setSelected(true);   // 总店: the issue was made elsewhere
    run();
    QCOMPARE(section(10, u"Tno"_s), QStringList());
    QCOMPARE(section(20, u"Tno"_s).size(), 2);   // receipts take no workstation condition
    w->stationList()->item(0)->setSelected(false);
    // The only card is of type 01, so choosing type 02 empties the receipts too, which the
    // workstation choice did not.
    w->typeList()->item(1)->setSelected(true);   // 银卡 alone
    run();
    QCOMPARE(section(10, u"Tno"_s), QStringList());
    QCOMPARE(section(20, u"Tno"_s), QStringList());
    // The three balance rows are staged even when no card matches, with zeros.
    QCOMPARE(section(40, u"M1, M2, M3, M4"_s), QStringList(3, u"0 0 0 0"_s));
}

void TstCardCheck::emptyRegister()
{
    DBConn().exec(u"delete from Cards"_s);
    // A row from an earlier run; it shows whether a refused run leaves the staged rows alone.
    DBConn().exec(u"insert into RptAllSum (UserCode, PriceID) values ('007','keep')"_s);
    DBConn().exec(u"drop table DataShare_WorkStation"_s);
    // The table was dropped behind the connection's back, so the cached schema has to go before
    // the window looks for it.
    DBConn().forgetSchemaCache();
    openCheck();
    QVERIFY(w->stationList()->isHidden());
    run();
    QCOMPARE(Messages::lastText(), u"本系统没有发行贵宾卡，操作无效"_s);
    QCOMPARE(TestDb::rows(u"select PriceID from RptAllSum where UserCode='007'"_s), QStringList{u"keep"_s});
    QVERIFY(!w->reportButton(0)->isEnabled());
}

// The limit counts a Chinese character as two. Sixteen of them take 32 and are cut to fifteen,
// exactly 30; fifteen and a letter take 31 and lose the letter; the last text takes 9 and stays.
void TstCardCheck::cutTxtLen()
{
    QCOMPARE(CardCheck::CutTxtLen(QString(16, QChar(0x4E2D)), 30), QString(15, QChar(0x4E2D)));
    QCOMPARE(CardCheck::CutTxtLen(QString(15, QChar(0x4E2D)) + u'a', 30), QString(15, QChar(0x4E2D)));
    QCOMPARE(CardCheck::CutTxtLen(u"现金/刷卡"_s, 30), u"现金/刷卡"_s);
}

// the summary prints the receipts by payment method and the balances rolled forward, each section
// under the captions of what its columns hold; the detail the lists, under theirs
void TstCardCheck::reportsCaptionEachSection()
{
    openCheck();
    run();
    QList<QStringList> printed;
    int summaryPages = 0;
    // each text printed, a heading in two lines as one
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        QStringList texts;
        for (const PrintPage &p : r.pages())
            for (const PrintText &t : p.texts)
                texts << QString(t.text).remove(u'\n');
        printed << texts;
        summaryPages = int(r.pages().size());
    });
    QTest::mouseClick(w->reportButton(1), Qt::LeftButton);
    QCOMPARE(printed.size(), 1);
    // Taking the entry out leaves the list empty, so the detail report printed later is again the
    // first one.
    const QStringList summary = printed.takeFirst();
    QCOMPARE(summaryPages, 1);
    const QString receipts = u"序号 付款方式 收款金额 折合本位币 1 现金 300.00 0.00 2 刷卡 200.00 0.00"_s;
    const QString balances = u"序号 项目 期初余额 本期增加 本期使用 期末余额 1 金额 100.00 500.00 30.00 570.00 "
                             "2 赠送金额 0.00 50.00 0.00 50.00 3 积分 0.00 0.00 0.00 0.00"_s;
    const QString all = summary.filter(QRegularExpression(u"\\S"_s)).join(u' ');
    QVERIFY2(all.contains(u"发行与充值收款统计 "_s + receipts + u" 汇总 "_s + balances), qPrintable(all));
    QVERIFY(!all.contains(u"8001"_s));   // no card's lines
    // Compares whole texts: no caption may be left as the bare column name M1.
    QVERIFY(!summary.contains(u"M1"_s));

    QTest::mouseClick(w->reportButton(0), Qt::LeftButton);
    const QString detail = printed.takeFirst().filter(QRegularExpression(u"\\S"_s)).join(u' ');
    QVERIFY2(detail.contains(u"贵宾卡发行 序号 卡号 持卡人 卡类型 操作类别 付款方式 操作员 时间 收款金额 获取金额 获取赠送金额 卡余额 赠送余额 有效"
                             " 1 8001 张三 金卡 发行 现金/刷卡 U01 2024-05-01 10:00:00 500.00 500.00 50.00 500.00 50.00 1"_s),
             qPrintable(detail));
    QVERIFY2(detail.contains(u"消费明细 序号 卡号 持卡人 卡类型 流水号 收款人 时间 获取金额 获取赠送金额 获取积分 使用金额"_s), qPrintable(detail));
    QVERIFY(!detail.contains(u"积分 0.00 0.00 0.00 0.00"_s));   // the balances are the summary's
}

// A run over a period without movement: the summary prints the balances the cards hold through it,
// and nothing (no page of zeros) where they hold none; the detail has no line to print
void TstCardCheck::periodWithoutMovement_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("summary");   // the balances printed; empty: nothing printed
    // The earliest ledger line is of 2024-04-30, so opening and closing balances are both zero
    // here.
    QTest::newRow("before every ledger line") << QDate(2024, 3, 1) << QString();
    // The whole ledger lies before this period: 100 + 500 - 30 = 570 opens and, with nothing
    // moved, also closes it.
    QTest::newRow("after them") << QDate(2024, 6, 1)
                                << u"1 金额 570.00 0.00 0.00 570.00 2 赠送金额 50.00 0.00 0.00 50.00 3 积分 0.00 0.00 0.00 0.00"_s;
}

void TstCardCheck::periodWithoutMovement()
{
    QFETCH(QDate, day);
    QFETCH(QString, summary);
    openCheck();
    w->periodPicker(0)->setDateTime(QDateTime(day, QTime(8, 0)));
    w->periodPicker(1)->setDateTime(QDateTime(day.addDays(1), QTime(7, 59, 59)));
    run();
    QVERIFY(w->reportButton(0)->isEnabled() && w->reportButton(1)->isEnabled());
    // Stays empty if the hook is never called, which is how a report that prints nothing is
    // recognised.
    QString printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        QStringList texts;
        for (const PrintPage &p : r.pages())
            for (const PrintText &t : p.texts)
                if (!t.text.trimmed().isEmpty())
                    texts << QString(t.text).remove(u'\n');
        printed = texts.join(u' ');
    });
    Messages::clear();
    QTest::mouseClick(w->reportButton(0), Qt::LeftButton);
    QCOMPARE(printed, QString());
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
    // Cleared again so that the message checked below can come only from the summary button and
    // not from the detail's refusal.
    Messages::clear();
    QTest::mouseClick(w->reportButton(1), Qt::LeftButton);
    if (summary.isEmpty()) {
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
        QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
    } else {
        QVERIFY2(printed.contains(summary), qPrintable(printed));
    }
}

QB_TEST_MAIN(TstCardCheck)
#include "tst_cardcheck.moc"
