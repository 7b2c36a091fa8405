/*
 * Drives the balance analysis window with simulated clicks and compares the outcome with a small
 * seeded ledger: the rows staged in RptAllSum, the grid and its footers, the title and the
 * messages. The fixture's init seeds cards and ledger lines for operator op. A test then opens the
 * window, sets the period and presses Query, in that order, because pickers and buttons are
 * reached through the opened window w. Printing works on the result of a calculation, so the print
 * tests query first and watch the report through a preview hook.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "cardanalysis/CardAnalysisWindows.h"
#include "cardanalysis/frmCard_SumSEBalance.h"
#include "core/data/Database.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The opening and closing balance analysis: ledger sums around the period, the kept cards, the
// totals, the title after a calculation without cards, and printing.
class TstSEBalance : public QObject, public WindowTest<frmCard_SumSEBalance> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerCardAnalysisWindows();
        // The templates come from the source tree named by the environment variable, so the test
        // runner has to set it for the print tests.
        ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    }
    void init();
    void cleanup()
    {
        // The hooks installed by the tests are lambdas that capture locals by reference. Clearing
        // the hook here keeps a later preview from writing into variables of a test that has
        // already returned.
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }
    void figuresAroundThePeriod();
    void usedOnlyDropsIdleCards();
    void footersAreColumnSums();
    void notFoundKeepsRowsAndTitle();
    void cardNumberTrimmedInTheCondition();
    void printsTheStagedRows();
    void periodWithoutMovementPrintsNothing();
    void figuresPastTheRange_data();
    void figuresPastTheRange();

private:
    // Both bounds are set because the expected figures depend on them. They coincide to the second
    // with two ledger lines of A1, which makes a bound treated as exclusive show up as a wrong
    // figure.
    void period()
    {
        w->picker(0)->setDateTime(QDateTime::fromString(u"2024-03-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->picker(1)->setDateTime(QDateTime::fromString(u"2024-03-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    }
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // Reads only the rows of op, the operator passed to WindowTest::init, as one string per row
    // with the columns separated by spaces. The fixed order by PriceID, which holds the card
    // number here, lets the lists be compared directly.
    static QStringList staged(const QString &cols = u"PriceID,M1,M2,M3,M4,M5,M6,M7,M8,M9,M10,M11,M12"_s)
    {
        return TestDb::rows(u"Select %1 From RptAllSum Where UserCode='op' Order By PriceID"_s.arg(cols));
    }
};

// The base init runs first because the inserts need its database. The lines of A1 after the period
// (999) and of the unissued A3 (5) are there to be left out: either one would visibly change a
// figure or add a row.
void TstSEBalance::init()
{
    WindowTest::init(u"op"_s);
    Database &d = DBConn();
    d.exec(u"Insert Into CardTypes (CardType,CardName) Values ('01','金卡'),('02','银卡')"_s);
    d.exec(u"Insert Into Cards (CardNo,CardType,ClientName,Tele,ReplDay,LostDate) Values "
           "('A1','01','张三','139','2024-01-01',NULL),('A2','02','李四',NULL,'2024-01-01','2024-02-01'),"
           "('A3','01','王五',NULL,NULL,NULL)"_s);
    // A1: before the start, at the start, at the end and after it; A2: nothing; A3: never issued
    d.exec(u"Insert Into Card_UseList (CardNo,RecvTime,Gain_Money,Gain_GiftMoney,Gain_JiFen,Use_CardMoney,Use_GiftMoney,Use_JiFen) Values "
           "('A1','2024-02-01 10:00:00',1000,100,10.5,NULL,NULL,NULL),"
           "('A1','2024-03-01 08:00:00',NULL,NULL,NULL,200,20,0.25),"
           "('A1','2024-03-02 07:59:59',50,NULL,1,NULL,NULL,NULL),"
           "('A1','2024-03-05 09:00:00',NULL,NULL,NULL,999,0,0),"
           "('A3','2024-03-01 09:00:00',5,0,0,0,0,0)"_s);
}

// Columns run opening (M1 to M3), gained and used pairs (M4 to M9), closing (M10 to M12). For A1
// money that is 1000 + 50 - 200 = 850, for gift money 100 + 0 - 20 = 80, for points 10.5 + 1 -
// 0.25 = 11.25. NULL ledger values count as 0, and A2, lost but issued, is still listed with
// zeros.
void TstSEBalance::figuresAroundThePeriod()
{
    QVERIFY(open());
    period();
    press(u"Query"_s);
    QCOMPARE(staged(), (QStringList{u"A1 1000 100 10.5 50 200 0 20 1 0.25 850 80 11.25"_s,
                                    u"A2 0 0 0 0 0 0 0 0 0 0 0 0"_s}));
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->textAt(0, u"持卡人"_s), u"张三"_s);
    QCOMPARE(w->reportTitle(), u"2024-03-01 08:00:00 至 2024-03-02 07:59:59"_s);
    QVERIFY(w->progressBar()->isHidden());
    QCOMPARE(Messages::shown().size(), 0);
}

void TstSEBalance::usedOnlyDropsIdleCards()
{
    QVERIFY(open());
    period();
    // Clicks near the left edge, where the indicator is, because a check box ignores clicks beyond
    // its indicator and label.
    QTest::mouseClick(w->usedOnlyBox(), Qt::LeftButton, {}, QPoint(5, 5));
    press(u"Query"_s);
    QCOMPARE(staged(u"PriceID"_s), QStringList{u"A1"_s});
    // a period before every row: no card used, nothing staged, no message
    w->picker(1)->setDateTime(QDateTime::fromString(u"2024-01-01 00:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    // Only the end was moved; the start is still 2024-03-01 08:00, so no ledger line can satisfy
    // both bounds. The earlier row of A1 must disappear as well, since a run replaces what the
    // operator had staged.
    press(u"Query"_s);
    QCOMPARE(staged(), QStringList());
    QCOMPARE(w->grid()->column(u"期末金额"_s).footerText, u"0.00"_s);
    QCOMPARE(Messages::shown().size(), 0);
}

// Gives A2 fractional amounts so that two cards contribute to the sums and the decimals matter.
void TstSEBalance::footersAreColumnSums()
{
    DBConn().exec(u"Insert Into Card_UseList (CardNo,RecvTime,Gain_Money,Use_CardMoney) Values ('A2','2024-03-01 12:00:00',30.5,0.1),"
                  "('A2','2024-02-01 12:00:00',0.2,NULL)"_s);
    QVERIFY(open());
    period();
    press(u"Query"_s);
    const QStringList captions{u"期初金额"_s,     u"期初赠送金额"_s,     u"期初积分"_s,     u"本期获取金额"_s,
                               u"本期使用金额"_s, u"本期获取赠送金额"_s, u"本期使用赠送金额"_s, u"本期获取积分"_s,
                               u"本期使用积分"_s, u"期末金额"_s,         u"期末赠送金额"_s, u"期末积分"_s};
    // The captions are listed in column order, so index i belongs to M(i+1); for example index 9,
    // the closing money, is checked against the sum of M10.
    for (int i = 0; i < 12; ++i) {
        // each the sum of its column, in the two decimals of its cells
        const QString sum = TestDb::rows(u"Select Sum(M%1) From RptAllSum Where UserCode='op'"_s.arg(i + 1)).value(0);
        QCOMPARE(w->grid()->column(captions.at(i)).footerText, QString::number(sum.toDouble(), 'f', 2));
    }
    // A fixed figure besides the computed ones: A2 closes at 0.2 + 30.5 - 0.1 = 30.6, and with the
    // 850 of A1 that makes 880.60.
    QCOMPARE(w->grid()->column(u"期末金额"_s).footerText, u"880.60"_s);
}

// A condition that matches no issued card must leave the previous result untouched, so rows and
// title are recorded after a successful run and compared after the failed one. A3 has ledger lines
// but no ReplDay, which is what excludes it.
void TstSEBalance::notFoundKeepsRowsAndTitle()
{
    QVERIFY(open());
    period();
    press(u"Query"_s);
    const QStringList before = staged();
    const QString title = w->reportTitle();
    QTest::keyClicks(w->cardNoBox(), u"A3"_s);   // not issued
    press(u"Query"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"未找到数据"_s);
    QCOMPARE(Messages::shown().at(0).title, u"贵宾卡余额变更分析表(期初/期末)"_s);
    QCOMPARE(staged(), before);
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->reportTitle(), title);
}

// The blanks around the number are dropped for the search but stay in the title, which repeats the
// text as typed. Index 1 of the type box is the first seeded type, 金卡, to which A1 belongs.
void TstSEBalance::cardNumberTrimmedInTheCondition()
{
    QVERIFY(open());
    period();
    w->cardTypeBox()->setCurrentIndex(1);
    QTest::keyClicks(w->cardNoBox(), u" A1 "_s);
    press(u"Query"_s);
    QCOMPARE(staged(u"PriceID"_s), QStringList{u"A1"_s});
    QCOMPARE(w->reportTitle(), u"2024-03-01 08:00:00 至 2024-03-02 07:59:59  卡类型:金卡  卡号: A1 "_s);
    QVERIFY(w->toolAction(u"CardInfo"_s)->isEnabled());
    QVERIFY(w->toolAction(u"PrintReport"_s)->isEnabled());
}

void TstSEBalance::printsTheStagedRows()
{
    QVERIFY(open());
    period();
    press(u"Query"_s);
    QString title;
    // Starts at -1, a value no record count can have, so a hook that never ran fails the
    // comparison.
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"SumTitle"_s);
        rows = r.rows().recordCount();
    });
    press(u"PrintReport"_s);
    QCOMPARE(title, w->reportTitle());
    QCOMPARE(rows, 2);
}

// a period before every ledger line: the list shows the cards with every figure 0, their print is a print of
// nothing (no pages of zeros)
void TstSEBalance::periodWithoutMovementPrintsNothing()
{
    QVERIFY(open());
    w->picker(0)->setDateTime(QDateTime::fromString(u"2023-03-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(u"2023-03-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    press(u"Query"_s);
    QCOMPARE(staged(u"PriceID,M1,M4,M10"_s), (QStringList{u"A1 0 0 0"_s, u"A2 0 0 0"_s}));
    bool previewed = false;
    ReportEngine::setPreviewHook([&](const ReportEngine &) { previewed = true; });
    // Cleared after the query so that the text checked below can only come from the print attempt.
    Messages::clear();
    press(u"PrintReport"_s);
    QVERIFY(!previewed);
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
}

// The limit lies between the two sizes used: 6e14 plus the 1000 already seeded still fits, while
// 1.2e15 does not. In the first case each card fits and only the total is too large. In the third
// each ledger line fits, but the closing figure of A1 does not: 6e14 + 1000 + 6e14 + 50 - 200.
void TstSEBalance::figuresPastTheRange_data()
{
    QTest::addColumn<QString>("ledger");      // rows another program wrote (CardNo,RecvTime,Gain_Money)
    QTest::addColumn<bool>("runs");           // the run stands (its totals cannot be shown), else it fails whole
    QTest::addColumn<QString>("told");        // what the manager is told
    QTest::newRow("two cards whose sum is past the range")
        << u"('A1','2024-02-01 11:00:00',6e14),('A2','2024-02-01 11:00:00',6e14)"_s << true << u"期初金额合计"_s;
    QTest::newRow("a card's figure past the range") << u"('A1','2024-02-01 11:00:00',1e16)"_s << false << u"卡号 A1"_s;
    QTest::newRow("a card's figures adding up past it")
        << u"('A1','2024-02-01 11:00:00',6e14),('A1','2024-03-01 12:00:00',6e14)"_s << false << u"卡号 A1"_s;
}

// Figures past what money holds in the ledger: a run whose cards' figures fit stands, its totals
// saying that they cannot be shown; a run that meets one goes back whole, the operator's earlier rows as
// they were, no row of it listed and nothing to print; the manager is told which card, in Chinese.
void TstSEBalance::figuresPastTheRange()
{
    QFETCH(QString, ledger);
    QFETCH(bool, runs);
    QFETCH(QString, told);
    {
        // The braces end this object's lifetime before the window opens, so it covers only the two
        // inserts and not the window's own statements.
        const Database::EmbeddedOnly otherProgram;
        DBConn().exec(u"Insert Into Card_UseList (CardNo,RecvTime,Gain_Money) Values "_s + ledger);
        // A row of the same operator from before the run. It shows which way the run went:
        // replaced by A1 and A2 on success, still present after a rollback.
        DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID,M1) Values ('op','EARLIER',1)"_s);
    }
    QVERIFY(open());
    period();
    Messages::clear();
    press(u"Query"_s);
    // Delivers pending events first, so that a message posted late is counted too.
    QCoreApplication::processEvents();
    const QList<Messages::Shown> said = Messages::shown();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().text.contains(told), qPrintable(said.first().text));
    // Three Latin letters in a row would mean raw database or exception text reached the user; a
    // card number such as A1 has only one and passes.
    QVERIFY2(!said.first().text.contains(QRegularExpression(u"[A-Za-z]{3,}"_s)), qPrintable(said.first().text));
    if (runs) {
        QCOMPARE(said.first().icon, Messages::Information);
        QCOMPARE(staged(u"PriceID"_s), (QStringList{u"A1"_s, u"A2"_s}));
        QCOMPARE(w->grid()->rowCount(), 2);
        QCOMPARE(w->grid()->column(u"期初金额"_s).footerText, u"超出范围"_s);
        // The seeded 1000 plus 6e14, shown to the last digit, so the cell has lost no precision.
        QCOMPARE(w->grid()->textAt(0, u"期初金额"_s), u"600000000001000.00"_s);
        // its print refuses the total, naming the cards behind it
        QVERIFY(w->toolButton(u"PrintReport"_s)->isEnabled());
        bool previewed = false;
        ReportEngine::setPreviewHook([&](const ReportEngine &) { previewed = true; });
        Messages::clear();
        press(u"PrintReport"_s);
        QVERIFY(!previewed);
        QVERIFY2(Messages::lastText().contains(u"卡号 A1"_s) && Messages::lastText().contains(u"超出金额能存放的范围"_s),
                 qPrintable(Messages::lastText()));
    } else {
        QCOMPARE(said.first().icon, Messages::Critical);
        // Any staging done before the failure must be undone, including the removal of the earlier
        // row.
        QCOMPARE(staged(u"PriceID,M1"_s), QStringList{u"EARLIER 1"_s});
        QCOMPARE(w->grid()->rowCount(), 0);
        QVERIFY(!w->toolButton(u"PrintReport"_s)->isEnabled());
    }
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
QB_TEST_MAIN(TstSEBalance)
#include "tst_sebalance.moc"
