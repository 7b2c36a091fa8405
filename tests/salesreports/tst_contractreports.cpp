/*
 * Checks which rows each kind of contract report stages in RptAllSum for operator 007, and what is
 * printed from them. kinds() and the template tests call ContractReports::run() directly, while
 * the window tests pick a contract and kind, press the start button and look at the staged rows,
 * the messages and the titles caught by the preview hook. A run that finds nothing clears the
 * operator's earlier rows, but one that fails must leave them as they were. Every expectation
 * derives from the few bills seeded in init().
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "salesreports/ContractReports.h"
#include "salesreports/SalesReportsWindows.h"
#include "salesreports/frmRptSumContract_Order.h"
#include "salesreports/frmRptSumContract_SaleUser.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Messages.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The contract customers' consumption and sales-person reports: the rows each kind stages and their prints.
class TstContractReports : public QObject, public WindowTest<ContractReportWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalesReportsWindows(); }
    void init();
    void cleanup();
    void kinds_data();
    void kinds();
    void windowRunAndTitle();
    void renamedSinceOpening();
    void nothingFound();
    void failedRunKeepsRows();
    void templatesRender();
    void paymentTotalsInOwnMoney();

private:
    // The period as the report code takes it, in text. The last value is the contract, and 0 sets
    // no limit to one contract.
    ContractReports::Params period() const
    {
        return {u"2016-09-01 08:00:00"_s, u"2016-09-02 07:59:59"_s, 0};
    }
    // The same period as period(), entered through the window's pickers. The two must stay equal
    // for the window tests and the direct runs to see the same bills.
    void setPeriod(ContractReportWindow *x)
    {
        x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 1), QTime(8, 0)));
        x->picker(1)->setDateTime(QDateTime(QDate(2016, 9, 2), QTime(7, 59, 59)));
    }
    // Presses the button by its caption. If no button carries that text nothing is pressed, and
    // the failure shows only in the checks that follow.
    static void start(ContractReportWindow *x)
    {
        for (QPushButton *b : x->findChildren<QPushButton *>())
            if (b->text() == u"开始统计"_s)
                QTest::mouseClick(b, Qt::LeftButton);
    }
    // One title for each preview shown, so its size tells whether a run went on to print.
    QList<QString> m_titles;
    QList<QStringList> m_printed;
};

void TstContractReports::init()
{
    WindowTest::init(u"007"_s);
    // The templates come from the source tree, so BACKOFFICE_SOURCE_DIR must be set in the
    // environment of the test.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_titles.clear();
    m_printed.clear();
    // The hook takes the preview's place and records what would have been shown. It captures this,
    // hence the reset in cleanup().
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_titles << r.formulaValue(u"SumTitle"_s);
        m_printed << r.text().split(u'\n');
    });
    auto &c = DBConn();
    c.exec(u"insert into Contracts (ContractNo, ContractName, ContractDate, StartDate, EndDate, SaleUser) values"
           " ('C00001','甲公司','2016-01-01','2016-01-01','2030-01-01','E01  李四'),"
           " ('C00002','乙公司','2016-01-01','2016-01-01','2030-01-01','')"_s);
    const QString bill = u"insert into Bills (BillID, BillCode, ContractID, RecvTime, Cliens, ShouldMoney, RecvMoney, Remark)"
                         " values (?,?,?,?,?,?,?,?)"_s;
    const QString t = u"2016-09-01 10:00:00"_s;
    // Received exactly at the start of the period, so it shows that the start is inclusive.
    c.exec(bill, {10, u"B10"_s, 1, u"2016-09-01 08:00:00"_s, 2, 150, 140, u"午餐"_s});
    // A bill without money, order lines or payments. It appears in the bill kinds with zeros.
    c.exec(bill, {11, u"B11"_s, 1, t, 1, 0, 0, QString()});
    c.exec(bill, {12, u"B12"_s, 2, t, 3, 80, 80, QString()});
    // Contract 0 means no contract: this bill must be missing from each kind.
    c.exec(bill, {13, u"B13"_s, 0, t, 1, 60, 60, QString()});
    // Contract 9 has no row in Contracts. The bill still counts, under a blank number and name,
    // and its time is the last second of the period.
    c.exec(bill, {14, u"B14"_s, 9, u"2016-09-02 07:59:59"_s, 1, 10, 10, QString()});
    c.exec(bill, {15, u"B15"_s, 1, u"2016-09-02 08:00:00"_s, 1, 99, 99, QString()});   // after the end
    const QString line = u"insert into Orders (BillID, PriceID, ItemNum, ShouldMoney, RecvMoney) values (?,?,?,?,?)"_s;
    c.exec(line, {10, u"101"_s, 1, 100, 90});
    // A line with money but a quantity of 0: its 50 belongs to the contract's 150, while the sales
    // person's item report leaves the line out.
    c.exec(line, {10, u"102"_s, 0, 50, 50});
    c.exec(line, {12, u"101"_s, 1, 80, 80});
    c.exec(line, {13, u"101"_s, 1, 60, 60});
    c.exec(line, {14, u"101"_s, 1, 10, 10});
    c.exec(u"insert into Prices (PriceID, PriceName, Depart_Name) values ('101','足浴','足疗部'),('102','茶水',null)"_s);
    c.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('A','现金'),('C','贵宾卡')"_s);
    // Method Z has no row in PayMents, so the report has to fall back to the code as the name.
    c.exec(u"insert into Bills_Currency (BillID, PayMentCode, CurrencyId, Cy_Money, Left_Money) values"
           " (10,'A',1,140,140),(12,'C',1,80,80),(14,'Z',1,10,10)"_s);
}

// The hook is static and would outlive this test, adding to the lists of an object that may be
// gone.
void TstContractReports::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstContractReports::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");
    const QString money = u"M0, M1, M2, M3"_s;   // M3 only where the kind writes it (payments), else NULL
    // C00001 gets 100 + 50 = 150 due and 90 + 50 = 140 received. Its M0 is 1 although two of its
    // bills fall in the period, which agrees with the quantities 1 + 0 on the lines of B10.
    QTest::newRow("summary") << int(ContractReports::Summary) << u"PriceID, PriceName, "_s + money
                             << QStringList{u"C00001 甲公司 1 150 140 null"_s, u"C00002 乙公司 1 80 80 null"_s, u"  1 10 10 null"_s};
    // For C00001 M0 is 2 and M1 is 1: the contract has two bills in the period but a single
    // payment. M2 and M3 are equal here because all seeded payments are in the centre's own money.
    QTest::newRow("payments") << int(ContractReports::Payments) << u"PriceID, PayMentName, PMode, "_s + money
                              << QStringList{u"C00001 现金 1 2 1 140 140"_s, u"C00002 贵宾卡 1 1 1 80 80"_s,
                                             u" Z 1 1 1 10 10"_s};
    // M0 is the number of guests of the bill here, so the same column means something else than in
    // the summary.
    QTest::newRow("bills") << int(ContractReports::Bills) << u"PriceName, BillCode, BillDate, Remark, "_s + money
                           << QStringList{u"甲公司 B10 2016-09-01 08:00:00 午餐 2 150 140 null"_s, u"甲公司 B11 2016-09-01 10:00:00  1 0 0 null"_s,
                                          u"乙公司 B12 2016-09-01 10:00:00  3 80 80 null"_s, u" B14 2016-09-02 07:59:59  1 10 10 null"_s};
    // The sales-person kinds leave out contracts whose SaleUser is empty, so 乙公司 and the unknown
    // contract 9 are both absent.
    QTest::newRow("saler summary") << int(ContractReports::SalerSummary) << u"Group_Name, PriceID, "_s + money
                                   << QStringList{u"E01  李四 C00001 1 150 140 null"_s};
    QTest::newRow("saler payments") << int(ContractReports::SalerPayments) << u"Group_Name, PayMentName, "_s + money
                                    << QStringList{u"E01  李四 现金 1 1 140 140"_s};
    QTest::newRow("saler bills") << int(ContractReports::SalerBills) << u"Group_Name, BillCode, "_s + money
                                 << QStringList{u"E01  李四 B10 2 150 140 null"_s, u"E01  李四 B11 1 0 0 null"_s};
    QTest::newRow("saler items") << int(ContractReports::SalerItems) << u"Group_Name, PriceID, PriceName, Depart_Name, "_s + money
                                 << QStringList{u"E01  李四 101 足浴 足疗部 1 100 90 null"_s};   // 茶水 counts 0
}

void TstContractReports::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    const auto r = ContractReports::run(ContractReports::Kind(kind), period());
    QVERIFY(r.found);
    QCOMPARE(TestDb::rows(u"select %1 from RptAllSum where UserCode='007' order by ID"_s.arg(columns)), rows);
    // All rows of one run carry the same time stamp.
    QCOMPARE(TestDb::rows(u"select distinct ModiTime from RptAllSum"_s).size(), 1);
}

void TstContractReports::windowRunAndTitle()
{
    auto *x = open<frmRptSumContract_SaleUser>(u"frmRptSumContract_SaleUser"_s);
    QVERIFY(x);
    // The entry for all contracts and the two seeded ones.
    QCOMPARE(x->contractBox()->count(), 3);
    setPeriod(x);
    x->contractBox()->setCurrentIndex(x->contractBox()->findText(u"甲公司"_s));
    start(x);
    QCOMPARE(m_titles, QList<QString>{u"2016-09-01 08:00:00 至 2016-09-02 07:59:59  合约单位:甲公司"_s});
    QCOMPARE(TestDb::rows(u"select PriceID, Group_Name from RptAllSum"_s), QStringList{u"C00001 E01  李四"_s});
    // the payment kind for a contract without a sales person finds nothing
    x->contractBox()->setCurrentIndex(x->contractBox()->findText(u"乙公司"_s));
    x->kindOption(1)->setChecked(true);
    start(x);
    QCOMPARE(Messages::shown().last().text, u"没有找到数据"_s);
    // Still the one title of the first run: a run without data opens no preview. The rows of that
    // first run are gone as well.
    QCOMPARE(m_titles.size(), 1);
    QVERIFY(TestDb::rows(u"select ID from RptAllSum"_s).isEmpty());
}

// The box is filled when the window opens, but the report must identify the contract by ID and
// read its number and name at run time.
void TstContractReports::renamedSinceOpening()
{
    auto *x = open<frmRptSumContract_Order>(u"frmRptSumContract_Order"_s);
    QVERIFY(x);
    setPeriod(x);
    DBConn().exec(u"update Contracts set ContractName='甲集团', ContractNo='K1' where ID=1"_s);
    for (int k = 0; k < 3; ++k) {
        x->kindOption(k)->setChecked(true);
        start(x);
        // Bills of the unknown contract 9 are staged with a blank PriceID, so the condition skips
        // them and the first row left belongs to contract 1.
        QVERIFY2(TestDb::rows(u"select PriceID, PriceName from RptAllSum where PriceID<>'' order by ID"_s).first() == u"K1 甲集团"_s,
                 qPrintable(QString::number(k)));
    }
    QCOMPARE(m_titles.size(), 3);
    QCOMPARE(x->contractBox()->itemText(1), u"甲公司"_s);   // the box keeps the names of load time
}

void TstContractReports::nothingFound()
{
    auto *x = open<frmRptSumContract_Order>(u"frmRptSumContract_Order"_s);
    QVERIFY(x);
    setPeriod(x);
    start(x);
    QVERIFY(!TestDb::rows(u"select ID from RptAllSum"_s).isEmpty());
    // The first run staged rows; this one has to remove them, so that nobody prints the earlier
    // period under the new one.
    x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 3), QTime(8, 0)));   // after the end
    start(x);
    QCOMPARE(Messages::shown().last().text, u"没有找到数据"_s);
    QVERIFY(TestDb::rows(u"select ID from RptAllSum"_s).isEmpty());
    QCOMPARE(m_titles.size(), 1);
}

// Unlike an empty result, an error must not cost the operator the rows already staged. Renaming
// Orders makes the statistics fail, and the same IDs must still be there afterwards without a
// second preview.
void TstContractReports::failedRunKeepsRows()
{
    auto *x = open<frmRptSumContract_Order>(u"frmRptSumContract_Order"_s);
    QVERIFY(x);
    setPeriod(x);
    start(x);
    const QStringList before = TestDb::rows(u"select ID from RptAllSum"_s);
    DBConn().exec(u"alter table Orders rename to Orders_x"_s);
    start(x);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(Messages::shown().last().text.startsWith(u"统计时出错，原因：\n"_s));
    QCOMPARE(TestDb::rows(u"select ID from RptAllSum"_s), before);
    QCOMPARE(m_titles.size(), 1);
}

void TstContractReports::templatesRender()
{
    QTemporaryDir dir;
    // Walks the kinds by number, so the enumerators from Summary to SalerItems have to stay
    // consecutive. A kind added after SalerItems is not covered until the upper bound moves.
    for (int k = ContractReports::Summary; k <= ContractReports::SalerItems; ++k) {
        ContractReports::run(ContractReports::Kind(k), period());
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(ContractReports::templateName(ContractReports::Kind(k))));
        // RptAllSum is shared by operators and told apart by UserCode, so each print has to select
        // its own rows.
        r.setSelectionFormula(u"{RptAllSum.UserCode}='007'"_s);
        r.setFormula(0, u"SumTitle='期间标题'"_s);
        const QString pdf = dir.filePath(u"%1.pdf"_s.arg(k));
        r.printToPdf(pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY2(r.text().contains(u"期间标题"_s), qPrintable(r.templateFile()));
        // A template can render its title with no data at all, so the selected rows are checked
        // separately.
        QVERIFY(r.rows().recordCount() > 0);
    }
}

// a contract paying in two currencies: each payment method's amount in its own money, the totals
// in the centre's own (本币金额) alone, never the amounts added at face value
void TstContractReports::paymentTotalsInOwnMoney()
{
    DBConn().exec(u"insert into PayMents (PayMentCode, PayMentName, ExchangeRate) values ('F','港币',0.92)"_s);
    // Cy_Money is the amount in the payment's currency and Left_Money its value in the centre's:
    // 100 at a rate of 0.92 is 92. The payment goes to B11, which gives contract 1 a second method
    // beside its 140 in cash.
    DBConn().exec(u"insert into Bills_Currency (BillID, PayMentCode, CurrencyId, Cy_Money, Left_Money) values (11,'F',2,100,92)"_s);
    for (const auto kind : {ContractReports::Payments, ContractReports::SalerPayments}) {
        ContractReports::run(kind, period());
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(ContractReports::templateName(kind)));
        r.setSelectionFormula(u"{RptAllSum.UserCode}='007'"_s);
        QTemporaryDir dir;
        r.printToPdf(dir.filePath(u"p.pdf"_s));
        // each total's figures: the cells printed after its label
        const QStringList lines = r.text().split(u'\n');
        QStringList totals;
        // The text holds one printed cell per line. From each subtotal or total label the
        // following lines are taken as its figures until one is not made of digits, commas and
        // points, giving for example 小计 2 232.00.
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (lines.at(k) != u"小计"_s && lines.at(k) != u"合计"_s)
                continue;
            QStringList figures;
            for (qsizetype f = k + 1; f < lines.size() && QRegularExpression(u"^[\\d,.]+$"_s).match(lines.at(f)).hasMatch(); ++f)
                figures << lines.at(f);
            totals << lines.at(k) + u' ' + figures.join(u' ');
        }
        QVERIFY2(totals.contains(u"小计 2 232.00"_s), qPrintable(totals.join(u'\n')));   // 140 + 92 in yuan
        // 232 + 80 + 10 = 322. The sales-person kind covers only contract 1, so this figure is not
        // asked of it.
        QVERIFY2(totals.last() == u"合计 4 322.00"_s || kind == ContractReports::SalerPayments, qPrintable(totals.join(u'\n')));
        // 140 + 100 = 240 and 240 + 80 + 10 = 330 are the sums that would appear if face values
        // were added.
        for (const QString &t : std::as_const(totals))
            QVERIFY2(!t.contains(u"240.00"_s) && !t.contains(u"330.00"_s), qPrintable(t));   // 100 HKD added as yuan
    }
}

QB_TEST_MAIN(TstContractReports)
#include "tst_contractreports.moc"
