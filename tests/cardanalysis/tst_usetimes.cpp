/*
 * Checks the card use analysis from its counting function up to the printed report. The fixture
 * seeds top-ups and uses for two issued cards and one unissued card; a test opens the window, sets
 * the period and conditions, presses view and reads the rows staged for op in RptAllSum. The same
 * run also feeds the grid, the title and the print button, so the tests compare these with each
 * other. Sorting the grid changes the sort handed to the report, and a missing report template
 * leads to the grid preview instead. Both previews are observed through hooks that cleanup
 * removes.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "cardanalysis/CardAnalysisRuns.h"
#include "cardanalysis/CardAnalysisWindows.h"
#include "cardanalysis/frmCard_SumUseTimes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The recent card use analysis: its figures, conditions, title, sort and printing.
class TstUseTimes : public QObject, public WindowTest<frmCard_SumUseTimes> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerCardAnalysisWindows();
        ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    }
    void init();
    void cleanup()
    {
        // Both hooks may hold references to locals of the finished test, and the report hook and
        // grid hook are separate, so each needs its own reset.
        ReportEngine::setPreviewHook({});
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void netUseCount_data();
    void netUseCount();
    void stagesFiguresOfIssuedCards();
    void activityCountAndTitle();
    void moneyConditionsAreBound_data();
    void moneyConditionsAreBound();
    void lostCardsFilter();
    void sortTextReachesTheReport();
    void missingTemplateOpensGridPreview();
    void cardInfoOfTheCurrentRow();
    void failingStatementKeepsPrintingOff();

private:
    // The seeded top-ups and uses all fall on the morning of 1 March, inside these bounds, so
    // differences between tests come from the other conditions.
    void period()
    {
        w->picker(0)->setDateTime(QDateTime::fromString(u"2024-03-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->picker(1)->setDateTime(QDateTime::fromString(u"2024-03-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    }
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // BillCode holds the card number here and gives the order. An empty column leaves two adjacent
    // spaces in the joined string, as in the row of V002, which has no top-up.
    static QStringList staged()
    {
        return TestDb::rows(u"Select BillCode,PriceID,PriceName,M1,M2,M11,M12 From RptAllSum Where UserCode='op' Order By BillCode"_s);
    }
};

// V001 has one valid and one cancelled top-up, and a use with its cancelling row. V002 has one
// bill split over two rows, card money 30 and gift money 20. V003 has the largest balance but no
// ReplDay, so it would turn up in a result if unissued cards were let in.
void TstUseTimes::init()
{
    WindowTest::init(u"op"_s);
    Database &d = DBConn();
    d.exec(u"Insert Into CardTypes (CardType,CardName) Values ('01','金卡'),('02','银卡')"_s);
    d.exec(u"Insert Into Cards (CardNo,CardType,ClientName,RemainNum,GiftMoney,JiFen,ReplDay) Values "
           "('V001','01','张三',500,10,3,'2024-01-01'),('V002','02','李四',80,0,0,'2024-01-02'),"
           "('V003','01','王五',900,0,0,NULL)"_s);
    d.exec(u"Insert Into Card_ACList (CardNo,OptType,Item_Money,ModiTime,Cancel_Time) Values "
           "('V001','充值',200,'2024-03-01 09:00:00',NULL),('V001','充值',100,'2024-03-01 09:30:00','2024-03-01 09:40:00')"_s);
    d.exec(u"Insert Into Card_UseList (CardNo,BillID,BillCode,RecvTime,Use_CardMoney,Use_GiftMoney) Values "
           "('V001',100,'B100','2024-03-01 10:00:00',50,NULL),"
           "('V001',100,'B100撤消','2024-03-01 10:05:00',-50,0),"
           "('V002',201,'B201','2024-03-01 11:00:00',30,0),"
           "('V002',201,'B201','2024-03-01 11:00:00',0,20)"_s);
    // another operator's rows stay as they are
    d.exec(u"Insert Into RptAllSum (BillCode,UserCode) Values ('X','other')"_s);
}

// The expected counts fit this rule: the first row of a bill adds 1, each further row of the same
// bill takes 1 away, and so does a row whose code carries 撤消. Three rows of bill 5 give 1 - 1 - 1
// = -1, so the result may be negative. Bill 0 stands for a null bill, and repeats of it are
// counted as separate uses.
void TstUseTimes::netUseCount_data()
{
    QTest::addColumn<QList<qint64>>("bills");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("count");
    QTest::newRow("two bills") << QList<qint64>{1, 2} << QStringList{u"a"_s, u"b"_s} << 2;
    QTest::newRow("second row of a bill") << QList<qint64>{5, 5} << QStringList{u"a"_s, u"a"_s} << 0;
    QTest::newRow("three rows of a bill") << QList<qint64>{5, 5, 5} << QStringList{u"a"_s, u"a"_s, u"a"_s} << -1;
    QTest::newRow("own cancelling row") << QList<qint64>{0, 7} << QStringList{u"消费"_s, u"B7撤消"_s} << 0;
    QTest::newRow("null bills are no bill") << QList<qint64>{0, 0} << QStringList{u"消费"_s, u"消费"_s} << 2;
}

void TstUseTimes::netUseCount()
{
    QFETCH(QList<qint64>, bills);
    QFETCH(QStringList, codes);
    QList<CardAnalysis::UseRow> rows;
    // The two lists run in parallel, so every data row must supply as many codes as bills.
    for (int i = 0; i < bills.size(); ++i)
        rows.append({bills.at(i), codes.at(i)});
    QFETCH(int, count);
    QCOMPARE(CardAnalysis::netUseCount(rows), count);
}

// V001 ends with one top-up of 200, because the cancelled 100 counts neither in the sum nor as the
// latest top-up time. Its use at 10:00 and the cancelling row at 10:05 net to 0 in count and
// money, yet 10:05 is still the last use. V002 shows 30 + 20 = 50 spent with a use count of 0,
// since both rows belong to bill 201.
void TstUseTimes::stagesFiguresOfIssuedCards()
{
    QVERIFY(open());
    QVERIFY(!w->toolAction(u"print"_s)->isEnabled());
    period();
    press(u"view"_s);
    QCOMPARE(staged(), (QStringList{u"V001 2024-03-01 09:00 2024-03-01 10:05 1 200 0 0"_s,
                                    u"V002  2024-03-01 11:00 0 0 0 50"_s}));
    QCOMPARE(TestDb::rows(u"Select Count(*) From RptAllSum Where UserCode='other'"_s), QStringList{u"1"_s});
    // A single distinct ModiTime means that all rows of a run carry the same stamp.
    QCOMPARE(TestDb::rows(u"Select Count(Distinct ModiTime) From RptAllSum Where UserCode='op'"_s), QStringList{u"1"_s});
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->textAt(0, u"卡类别"_s), u"金卡"_s);
    QCOMPARE(w->grid()->textAt(1, u"持卡人"_s), u"李四"_s);
    QVERIFY(w->toolAction(u"print"_s)->isEnabled());
    QVERIFY(w->progressBar()->isHidden());
    QCOMPARE(w->reportTitle(), u"2024-03-01 08:00:00 至 2024-03-02 07:59:59"_s);
}

// The operator box offers >=, = and <= at index 0, 1 and 2, and value box 0 belongs to the count.
// The title gets a part for a condition only when it is filled in, separated by two spaces.
void TstUseTimes::activityCountAndTitle()
{
    QVERIFY(open());
    period();
    w->operatorBox(0)->setCurrentIndex(0);
    QTest::keyClicks(w->valueBox(0), u"1"_s);
    press(u"view"_s);
    QCOMPARE(TestDb::rows(u"Select BillCode From RptAllSum Where UserCode='op'"_s), QStringList{u"V001"_s});
    QCOMPARE(w->reportTitle(), u"2024-03-01 08:00:00 至 2024-03-02 07:59:59  次数 >= 1"_s);
    // "=" 0 keeps exactly the cards without activity; a card type narrows and names itself
    w->operatorBox(0)->setCurrentIndex(1);
    // Replaces the text, as typed keys would be added to the 1 already in the box.
    w->valueBox(0)->setText(u"0"_s);
    w->cardTypeBox()->setCurrentIndex(2);
    press(u"view"_s);
    QCOMPARE(TestDb::rows(u"Select BillCode From RptAllSum Where UserCode='op'"_s), QStringList{u"V002"_s});
    QCOMPARE(w->reportTitle(), u"2024-03-01 08:00:00 至 2024-03-02 07:59:59  卡类型:银卡  次数 = 0"_s);
    // an empty card set still clears the rows and turns printing off
    w->cardNoBox()->setText(u"V0'01"_s);
    // The silver type and count 0 are still set, and no card has this number. The quote must not
    // break the statement either: an SQL error would appear as a message, and none is expected at
    // the end.
    press(u"view"_s);
    QCOMPARE(staged(), QStringList());
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(!w->toolAction(u"print"_s)->isEnabled());
    QCOMPARE(Messages::shown().size(), 0);
}

// Condition 1 is the balance, 2 the gift money, 3 the points. Text that is no number counts as 0,
// so "abc" asks for a balance <= 0 and finds nobody, while " 10x" is read as 10 and matches the
// gift money of V001. The title keeps the typed text, hence the double blank before 10x.
void TstUseTimes::moneyConditionsAreBound_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("words");
    QTest::newRow("balance >= 100") << 1 << 0 << u"100"_s << QStringList{u"V001"_s} << u"  余额 >= 100"_s;
    QTest::newRow("balance abc counts 0") << 1 << 2 << u"abc"_s << QStringList() << u"  余额 <= abc"_s;
    QTest::newRow("gift = 10") << 2 << 1 << u" 10x"_s << QStringList{u"V001"_s} << u"  赠送 =  10x"_s;
    QTest::newRow("points <= 0") << 3 << 2 << u"0"_s << QStringList{u"V002"_s} << u"  积分 <= 0"_s;
}

void TstUseTimes::moneyConditionsAreBound()
{
    QFETCH(int, condition);
    QFETCH(int, op);
    QFETCH(QString, text);
    QFETCH(QStringList, cards);
    QFETCH(QString, words);
    QVERIFY(open());
    period();
    w->operatorBox(condition)->setCurrentIndex(op);
    QTest::keyClicks(w->valueBox(condition), text);
    press(u"view"_s);
    QCOMPARE(TestDb::rows(u"Select BillCode From RptAllSum Where UserCode='op' Order By BillCode"_s), cards);
    QVERIFY(w->reportTitle().endsWith(words));
}

void TstUseTimes::lostCardsFilter()
{
    DBConn().exec(u"Update Cards Set LostDate='2024-02-01' Where CardNo='V002'"_s);
    QVERIFY(open());
    period();
    press(u"view"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    // The box starts checked, which includes lost cards, so this click switches them off.
    QTest::mouseClick(w->lostBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!w->lostBox()->isChecked());
    w->cardTypeBox()->setCurrentIndex(1);
    press(u"view"_s);
    QCOMPARE(TestDb::rows(u"Select BillCode,M1 From RptAllSum Where UserCode='op'"_s), QStringList{u"V001 1"_s});
}

// The report receives up to two sort fields. Without a chosen column only the card number is
// passed; a column picked in the grid takes the first place and the card number moves to the
// second, where it settles ties. Two clicks on the same header give descending order, written with
// a minus sign.
void TstUseTimes::sortTextReachesTheReport()
{
    QVERIFY(open());
    period();
    press(u"view"_s);
    QStringList sorts;
    QString title;
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        sorts = QStringList{r.sortField(0), r.sortField(1)};
        title = r.formulaValue(u"SumTitle"_s);
        rows = r.rows().recordCount();
    });
    press(u"print"_s);
    QCOMPARE(sorts, (QStringList{u"+ {Cards.CardNo}"_s, QString()}));
    QCOMPARE(title, w->reportTitle());
    QCOMPARE(rows, 2);
    GridDriver::clickHeader(w->grid(), u"本期消费次数"_s);
    GridDriver::clickHeader(w->grid(), u"本期消费次数"_s);
    QCOMPARE(w->reportSortText(), u"- {RptAllSum.M11}"_s);
    // The hook is still installed, so this print overwrites the values captured from the first
    // one.
    press(u"print"_s);
    QCOMPARE(sorts, (QStringList{u"- {RptAllSum.M11}"_s, u"+ {Cards.CardNo}"_s}));
    GridDriver::clickHeader(w->grid(), u"持卡人"_s);
    QCOMPARE(w->reportSortText(), u"+ {Cards.ClientName}"_s);
    QCOMPARE(w->grid()->textAt(0, u"卡号"_s), u"V002"_s);   // 李四 before 张三 in pinyin order
    // a new calculation empties the report's sort
    press(u"view"_s);
    QCOMPARE(w->reportSortText(), QString());
}

// Points the engine at a folder that does not exist, so printing has no template and has to fall
// back to the grid preview without a message.
void TstUseTimes::missingTemplateOpensGridPreview()
{
    ReportEngine::setReportFolder(QDir::temp().filePath(u"no-such-report-folder"_s));
    QVERIFY(open());
    period();
    press(u"view"_s);
    bool previewed = false;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) {
        previewed = true;
        QCOMPARE(s.header, QString());
        // The doubled backslashes are C++ escapes: the footer contains a literal backslash before
        // t and before p, not a tab.
        QCOMPARE(s.footer, u"\\tPage: \\p"_s);
    });
    press(u"print"_s);
    // The folder is shared by the whole test run and initTestCase sets it just once. It is
    // restored ahead of the checks because a failing QVERIFY returns at once and would skip it.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    QVERIFY(previewed);
    QCOMPARE(Messages::shown().size(), 0);
}

void TstUseTimes::cardInfoOfTheCurrentRow()
{
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls + u':' + g().FormParam.toString();
        return true;
    });
    QVERIFY(open());
    // With no calculation yet there is no current row, so nothing may open.
    press(u"CardInfo"_s);
    QCOMPARE(opened, QStringList());
    period();
    press(u"view"_s);
    // Makes the second row current; rows are ordered by card number, so this is V002, and its
    // number has to arrive in FormParam.
    GridDriver::clickCell(w->grid(), 1, u"持卡人"_s);
    press(u"CardInfo"_s);
    QCOMPARE(opened, QStringList{u"frmCard_Info:V002"_s});
}

// The first run succeeds so that there are rows and an enabled print button to lose. Dropping a
// table the calculation reads makes the second run fail: printing goes off, although the rows of
// the first run remain staged.
void TstUseTimes::failingStatementKeepsPrintingOff()
{
    QVERIFY(open());
    period();
    press(u"view"_s);
    QVERIFY(w->toolAction(u"print"_s)->isEnabled());
    DBConn().exec(u"Drop Table Card_ACList"_s);
    press(u"view"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::shown().at(0).text.startsWith(u"查询时出错，原因："_s));
    QVERIFY(w->progressBar()->isHidden());
    QVERIFY(!w->toolAction(u"print"_s)->isEnabled());
    QCOMPARE(staged().size(), 2);   // the failed run changed nothing
}

QB_TEST_MAIN(TstUseTimes)
#include "tst_usetimes.moc"
