#include "main/TestMain.h"
#include "support/PlanCheck.h"
#include "support/PrintCheck.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "revenuereports/RevenueReportsWindows.h"
#include "revenuereports/SoldStatistics.h"
#include "revenuereports/frmRptSold.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>

#include <QtTest>

using namespace Qt::StringLiterals;

// The per-item checkout statistics: the item figures beside the service orders, the receipt rows.
class TstSoldStatistics : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerRevenueReportsWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void window();
    void itemAndReceiptRows();
    void numbersAndFilters();
    void receivedOfOrdersOpenedInPeriod_data();
    void receivedOfOrdersOpenedInPeriod();
    void periodWithoutActivity();
    void windowSaysNothingFound();
    void linesReadGroupedByItem();
    void foreignReceiptTotalledInBase();
    void itemGone();

private:
    static SoldStatistics::Input input()
    {
        return {u"2024-05-04 08:00:00"_s, u"2024-05-05 07:59:59"_s, QString(), QString(), u"2024-05-05 09:00"_s};
    }
    static void order(const QString &price, double qty, const QString &when, const QVariant &orderId = 0)
    {
        DBConn().exec(u"Insert Into Center_Orders (PriceID,ItemNum,ModiTime,OrderID) Values (?,?,?,?)"_s, {price, qty, when, orderId});
    }
    static const char *figures()
    {
        return "PeopleNum,SaleNum,SaleMoney,RecvMoney,TodayRecvNum,TodayRecvMoney,TodayNotRecvNum,TodayNotRecvMoney,"
               "BeforeNotRecvNum,BeforeNotRecvMoney,TodayOrderNum,TodayOrderMoney";
    }
    static QStringList staged()
    {
        return TestDb::rows(u"Select OrdNum,GrpName,SaleItem,%1 From RepSold Where UserCode='op' Order By OrdNum"_s.arg(
            QLatin1String(figures())));
    }
};

void TstSoldStatistics::init()
{
    WindowTest::init(u"op"_s);
    Database &d = DBConn();
    d.exec(u"Insert Into Prices (PriceID,PriceName,Depart_Name,Price) Values ('P1','足浴','足疗',100)"_s);
    order(u"P1"_s, 1, u"2024-05-01 08:00:00"_s);   // exactly 72 hours before: the look-back window
    order(u"P1"_s, 1, u"2024-05-01 07:00:00"_s);   // 73 hours before: nowhere
    order(u"P1"_s, 2, u"2024-05-04 08:00:00"_s);   // at the start: open in the period
    order(u"P1"_s, 1, u"2024-05-04 09:00:00"_s, 55);
    d.exec(u"Insert Into Orders (OrderID,BillID,HandCode,PriceID,ItemNum,ShouldMoney,RecvMoney,RecvTime,RecvUser) Values "
           "(55,9,'A1','P1',1,120,120,'2024-05-04 10:00:00','001')"_s);
    d.exec(u"Insert Into Other_RecvList (RecvUser,RecvType,PayMentCode,Cy_Money,RecvTime) Values "
           "('001','贵宾卡充值','X',500,'2024-05-04 11:00:00'),('001','贵宾卡充值','X',500,'2024-05-04 12:00:00')"_s);
}

void TstSoldStatistics::itemAndReceiptRows()
{
    QCOMPARE(SoldStatistics::run(input()), 2);
    QCOMPARE(staged(), (QStringList{u"1  足疗 足浴 1 1 120 120 1 120 2 200 1 100 3 300"_s,
                                    u"101 <贵宾卡充值> 001(-X) 0 2 1000 1000 2 1000 0 0 0 0 0 0"_s}));
    QCOMPARE(SoldStatistics::caption(SoldStatistics::rows()), u"2024-05-04 08:00:00至2024-05-05 07:59:59结帐情况分项统计表"_s);
    QCOMPARE(TestDb::rows(u"Select Distinct ModiTime,StartDate From RepSold"_s),
             QStringList{u"2024-05-05 09:00:00 2024-05-04 08:00:00"_s});
}

void TstSoldStatistics::numbersAndFilters()
{
    Database &d = DBConn();
    for (int k = 2; k <= 5; ++k)
        d.exec(u"Insert Into Prices (PriceID,PriceName,Depart_Name,Price) Values (?,?,NULL,10)"_s, {u"P%1"_s.arg(k), u"品%1"_s.arg(k)});
    for (int k = 2; k <= 5; ++k)
        order(u"P%1"_s.arg(k), 1, u"2024-05-04 09:00:00"_s);
    // a sale and its cancellation: no row; a receipt group summing to 0: no row and no number
    d.exec(u"Insert Into Prices (PriceID,PriceName,Price) Values ('P6','退单',10)"_s);
    d.exec(u"Insert Into Orders (BillID,HandCode,PriceID,ItemNum,RecvTime,RecvUser) Values (3,'B','P6',1,'2024-05-04 10:00:00','002'),"
           "(3,'B','P6',-1,'2024-05-04 10:05:00','002')"_s);
    d.exec(u"Insert Into Other_RecvList (RecvUser,RecvType,PayMentCode,Cy_Money,RecvTime) Values "
           "('001','租柜','A',10,'2024-05-04 11:00:00'),('001','租柜','A',-10,'2024-05-04 11:30:00'),"
           "('002','押金','A',50,'2024-05-04 11:00:00')"_s);
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName) Values ('A','现金')"_s);
    SoldStatistics::run(input());
    QCOMPARE(TestDb::rows(u"Select OrdNum,GrpName,SaleItem From RepSold Where OrdNum>5 Order By OrdNum"_s),
             (QStringList{u"105 <贵宾卡充值> 001(-X)"_s, u"106 <押金> 002(-现金)"_s}));
    QCOMPARE(TestDb::rows(u"Select GrpName From RepSold Where OrdNum=2"_s), QStringList{u" "_s});

    // the cashier keeps the service-order figures; the department leaves the receipts alone
    SoldStatistics::Input in = input();
    in.cashier = u"002"_s;
    in.department = u"足疗"_s;
    SoldStatistics::run(in);
    QCOMPARE(staged(), (QStringList{u"1  足疗 足浴 0 0 0 0 0 0 2 200 1 100 3 300"_s, u"101 <押金> 002(-现金) 0 1 50 50 1 50 0 0 0 0 0 0"_s}));
}

// a line checked out in the period counts as received of the period's orders when its order was
// opened in the period, its edges included
void TstSoldStatistics::receivedOfOrdersOpenedInPeriod_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("received");
    QTest::newRow("at the start") << u"2024-05-04 08:00:00"_s << u"3 170"_s;
    QTest::newRow("at the end") << u"2024-05-05 07:59:59"_s << u"3 170"_s;
    QTest::newRow("a second before") << u"2024-05-04 07:59:59"_s << u"1 120"_s;
    QTest::newRow("after the end") << u"2024-05-05 08:00:00"_s << u"1 120"_s;
}

void TstSoldStatistics::receivedOfOrdersOpenedInPeriod()
{
    QFETCH(QString, opened);
    QFETCH(QString, received);
    order(u"P1"_s, 2, opened, 56);
    DBConn().exec(u"Insert Into Orders (OrderID,BillID,HandCode,PriceID,ItemNum,ShouldMoney,RecvMoney,RecvTime,RecvUser) Values "
                  "(56,10,'A2','P1',2,50,50,'2024-05-05 07:00:00','001')"_s);
    SoldStatistics::run(input());
    QCOMPARE(TestDb::rows(u"Select TodayRecvNum,TodayRecvMoney From RepSold Where OrdNum=1"_s), QStringList{received});
}

void TstSoldStatistics::periodWithoutActivity()
{
    SoldStatistics::run(input());
    SoldStatistics::Input in = input();
    in.start = u"2023-01-01 08:00:00"_s;
    in.end = u"2023-01-02 07:59:59"_s;
    QCOMPARE(SoldStatistics::run(in), 0);
    QVERIFY(staged().isEmpty());
    QCOMPARE(SoldStatistics::caption(SoldStatistics::rows()), u"结帐情况分项统计表"_s);
}

// the item figures come item by item through the lines' item index: no statement of a run sorts
// the period's order lines or service orders to group them
void TstSoldStatistics::linesReadGroupedByItem()
{
    SoldStatistics::Input byCashier = input();
    byCashier.cashier = u"001"_s;
    Database::setStatementLog(true);
    SoldStatistics::run(input());
    SoldStatistics::run(byCashier);
    const PlanCheck::Statements sent = Database::loggedStatements();
    Database::setStatementLog(false);
    QVERIFY(sent.size() >= 5);
    const QStringList sorts = PlanCheck::groupingSorts(DBConn(), sent, {u"Orders"_s, u"Center_Orders"_s});
    QVERIFY2(sorts.isEmpty(), qPrintable(sorts.join(u'\n')));
}

void TstSoldStatistics::window()
{
    DBConn().exec(u"Insert Into Users (UserCode,ChineseName) Values ('001','甲'),('op','操作员')"_s);
    g().LoginUserName = u"操作员"_s;
    auto *w = open<frmRptSold>(u"frmRptSold"_s);
    QVERIFY(w);
    QCOMPARE(w->grid()->caption(), u"结帐情况分项统计表"_s);
    QCOMPARE(w->departmentBox()->count(), 2);   // "(全部)" and 足疗
    w->picker(0)->setDateTime(QDateTime::fromString(input().start, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(input().end, u"yyyy-MM-dd HH:mm:ss"_s));
    w->cashierBox()->setCurrentIndex(1);   // 001  甲
    QCOMPARE(w->cashierBox()->code(), u"001"_s);
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(w->grid()->caption(), u"2024-05-04 08:00:00至2024-05-05 07:59:59结帐情况分项统计表"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->text(u"统计人"_s), u"操作员"_s);
    // the period stands once, in the caption, not on every row
    QVERIFY(!w->grid()->column(u"开始日期"_s).visible);
    QVERIFY(!w->grid()->column(u"结束日期"_s).visible);
    // the totals line adds the items' figures, led by its label; the card top-ups stand apart; the
    // status line counts the rows
    QVERIFY(w->grid()->footersVisible());
    QCOMPARE(w->grid()->column(u"部门"_s).footerText, u"项目合计"_s);
    QCOMPARE(w->grid()->column(u"项目名称"_s).footerText, QString());
    QCOMPARE(w->counterLabel()->text(), u"记录: 1/2"_s);
    QCOMPARE(w->grid()->column(u"实收金额"_s).footerText, u"120.00"_s);
    QCOMPARE(w->grid()->column(u"本日开单金额"_s).footerText, u"300.00"_s);
    QCOMPARE(w->grid()->column(u"本日开单数"_s).footerText, u"3"_s);
    QCOMPARE(w->cashierBox()->currentText(), ConditionBox::AllEntry);   // the column set-up puts it back
    QString selection, slot0;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        selection = r.selectionFormula();
        slot0 = r.formula(0);
    });
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(selection, u"{RepSold.UserCode}='op'"_s);
    QCOMPARE(slot0, u"czyxm='操作员'"_s);
    GridPrintSettings printed;
    QList<PrintPage> pages;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &st) {
        printed = st;
        pages = p;
    });
    QTest::mouseClick(w->previewButton(), Qt::LeftButton);
    QCOMPARE(printed.footer, u"            \\tPage: \\p"_s);
    QVERIFY(printed.header.isEmpty());
    // the grid's print: the period of the rows, its totals line led once by what it totals, figures only
    QStringList header, totals;
    for (const PrintText &t : pages.first().texts) {
        if (t.kind == PrintText::Other)
            header << t.text;
        else if (t.font.bold() && t.kind != PrintText::Heading && !t.text.isEmpty())
            totals << t.text;
    }
    QCOMPARE(header.mid(0, 2), (QStringList{u"结帐情况表"_s, u"统计时段：2024-05-04 08:00:00至2024-05-05 07:59:59"_s}));
    QCOMPARE(totals, (QStringList{u"项目合计"_s, u"1"_s, u"1"_s, u"120.00"_s, u"120.00"_s, u"1"_s, u"120.00"_s, u"2"_s,
                                  u"200.00"_s, u"1"_s, u"100.00"_s, u"3"_s, u"300.00"_s}));
    QVERIFY2(PrintCheck::totalsLineFaults(pages).isEmpty(), qPrintable(PrintCheck::totalsLineFaults(pages).join(u'\n')));
}

// what the operator reads over the grid: a word when the rows are none, nothing over rows
void TstSoldStatistics::windowSaysNothingFound()
{
    const auto shownWords = [](const DataGrid *grid) {
        QStringList words;
        for (const QLabel *l : grid->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty() && l->text() != grid->caption())
                words << l->text();
        return words;
    };
    auto *w = open<frmRptSold>(u"frmRptSold"_s);
    QVERIFY(w);
    QCOMPARE(shownWords(w->grid()), QStringList{u"没有找到数据"_s});   // the opening query found nothing
    const auto recalculate = [w](const SoldStatistics::Input &in) {
        w->picker(0)->setDateTime(QDateTime::fromString(in.start, u"yyyy-MM-dd HH:mm:ss"_s));
        w->picker(1)->setDateTime(QDateTime::fromString(in.end, u"yyyy-MM-dd HH:mm:ss"_s));
        QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    };
    recalculate(input());
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(shownWords(w->grid()), QStringList());
    SoldStatistics::Input quiet = input();
    quiet.start = u"2023-01-01 08:00:00"_s;
    quiet.end = u"2023-01-02 07:59:59"_s;
    recalculate(quiet);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->grid()->caption(), u"结帐情况分项统计表"_s);
    QCOMPARE(shownWords(w->grid()), QStringList{u"没有找到数据"_s});
    QVERIFY(Messages::shown().isEmpty());
}

// a receipt in a foreign currency keeps its own amount on its row; its subtotal adds it in the centre's
// own money and says so; the print's 合计, as the screen's totals line, adds the items alone, the
// receipts (a top-up spent on items again) apart
void TstSoldStatistics::foreignReceiptTotalledInBase()
{
    Database &d = DBConn();
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName,ExchangeRate) Values ('F','港币',0.92)"_s);
    d.exec(u"Insert Into Other_RecvList (RecvUser,RecvType,PayMentCode,Cy_Money,Left_Money,RecvTime) Values "
           "('001','贵宾卡充值','F',60,55.2,'2024-05-04 13:00:00'),('001','贵宾卡充值','F',40,36.8,'2024-05-04 14:00:00')"_s);
    auto *w = open<frmRptSold>(u"frmRptSold"_s);
    QVERIFY(w);
    w->picker(0)->setDateTime(QDateTime::fromString(input().start, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(input().end, u"yyyy-MM-dd HH:mm:ss"_s));
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->column(u"实收金额"_s).footerText, u"120.00"_s);
    QCOMPARE(w->grid()->column(u"收本日金额"_s).footerText, u"120.00"_s);

    // each printed line: its texts left to right
    QMap<double, QStringList> lines;
    QList<PrintPage> pages;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        pages = r.pages();
        QList<PrintText> texts;
        for (const PrintText &t : r.pages().first().texts)
            texts << t;
        std::sort(texts.begin(), texts.end(), [](const PrintText &a, const PrintText &b) { return a.rect.left() < b.rect.left(); });
        for (const PrintText &t : std::as_const(texts))
            lines[t.rect.center().y()] << t.text;
    });
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    auto line = [&](const QString &first) {
        QStringList found;
        for (const QStringList &l : std::as_const(lines))
            if (!l.isEmpty() && l.first() == first)
                found << l.join(u' ');
        return found;
    };
    QCOMPARE(line(u"101"_s), QStringList{u"101 001(-港币) 0 2 100.00 100.00 2 100.00 0 0.00 0 0.00 0 0.00"_s});
    // the top-ups: 1,000.00 in yuan and 100.00 港币, 92.00 in yuan; the items' 120.00
    QCOMPARE(line(u"小计"_s), QStringList{u"小计 1 1 120.00 120.00 1 120.00 2 200.00 1 100.00 3 300.00"_s});
    QCOMPARE(line(u"小计(折本位币)"_s), QStringList{u"小计(折本位币) 0 4 1,092.00 1,092.00 4 1,092.00 0 0.00 0 0.00 0 0.00"_s});
    QCOMPARE(line(u"合计"_s), QStringList{u"合计 1 1 120.00 120.00 1 120.00 2 200.00 1 100.00 3 300.00"_s});
    const QStringList faults = PrintCheck::mixedCurrencyTotals(pages, {u"港币"_s}) + PrintCheck::unnamedConversions(pages, {u"港币"_s})
        + PrintCheck::mixedKindTotals(pages, {u"贵宾卡充值"_s}) + PrintCheck::moneyForms(pages) + PrintCheck::totalsLineFaults(pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// An item deleted from the catalogue keeps its row, named by its code, under the department its
// checkout lines are booked to (where the manager asks for that department too); its service orders
// have no list price, which the manager is told
void TstSoldStatistics::itemGone()
{
    Database &d = DBConn();
    d.exec(u"Update Orders Set Depart_Name='前厅部'"_s);
    d.exec(u"Delete From Prices Where PriceID='P1'"_s);
    QCOMPARE(SoldStatistics::run(input()), 2);
    QCOMPARE(staged().value(0), u"1  前厅部 P1 1 1 120 120 1 120 2 0 1 0 3 0"_s);
    QCOMPARE(Messages::lastText(), u"项目 P1 已被删除，其 3 条记录按开单金额0计算"_s);
    SoldStatistics::Input in = input();
    in.department = u"前厅部"_s;
    SoldStatistics::run(in);
    QCOMPARE(staged().value(0), u"1  前厅部 P1 1 1 120 120 1 120 2 0 1 0 3 0"_s);
}

QB_TEST_MAIN(TstSoldStatistics)
#include "tst_soldstatistics.moc"
