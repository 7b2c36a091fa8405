/*
 * Runs the checkout report window against a small seeded database and compares what it lists,
 * totals and prints. Before each test the data is inserted and a preview hook is set, which copies
 * a print's formula, row count and text lines into the fixture's fields. A test then opens the
 * window, sets the period, presses view and reads the grid, the footers and the payment totals
 * panel. The print tests go on to press PrintReport and check the message shown and the rows
 * staged in RptAllSum. The window must be opened before the period or a condition is set, and the
 * hook is taken away after each test.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmRptBill.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The checkout report: conditions, payment totals per method and currency, the staged print.
class TstRptBill : public QObject, public WindowTest<frmRptBill> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCheckoutReportsWindows(); }
    void init();
    void cleanup();
    void conditions_data();
    void conditions();
    void emptyPeriodAndNothingToPrint();
    void namesWhereCodesAreStored();
    void stagedPrint();
    void printPastMoney();

private:
    void period(const QDate &day);
    QStringList billIds() const;
    // A text the box does not hold makes findText() return -1, which clears the selection instead
    // of failing, so the texts here must match the seeded names exactly.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
    QString m_formula;
    // -1 means that no preview has come, which a print of 0 rows could not be told from otherwise.
    int m_printed = -1;
    QStringList m_texts;
};

void TstRptBill::init()
{
    WindowTest::init(u"U01"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    // The hook holds this object's pointer and outlives init(), so cleanup() has to replace it.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_formula = r.selectionFormula();
        m_printed = r.rows().recordCount();
        // Split into lines so that stagedPrint() counts whole printed texts and not parts of
        // longer ones.
        m_texts = r.text().split(u'\n');
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三')"_s);
    c.exec(u"insert into PayMents (PayMentCode,PayMentName) values ('01','现金'),('02','银行卡')"_s);
    c.exec(u"insert into Currencies (CurrencyId,CurrencyName) values (1,'人民币'),(2,'港币')"_s);
    c.exec(u"insert into CardTypes (CardType,CardName) values ('01','金卡'),('02','银卡')"_s);
    c.exec(u"insert into Cards (CardNo,CardType) values ('V001','01'),('V002','02')"_s);
    c.exec(u"insert into Contracts (ID,ContractNo,ContractName,ContractDate,StartDate,EndDate) values "
           "(7,'C7','协议单位A','2024-01-01','2024-01-01','2024-12-31')"_s);
    const QString bill = u"insert into Bills (BillID,BillCode,Cliens,Items,ShouldMoney,RecvMoney,ContractID,CardNo,CardType,"
                         "RecvUser,RecvTime,Remark,PaymentList) values (?,?,?,?,?,?,?,?,?,'U01',?,?,?)"_s;
    // Bill 1 carries a contract, a card and two payment methods, and its 400 is paid as 100 in
    // cash and 300 by bank card. Its remark differs from bill 2's only in the last character, %
    // against 元, which the remark condition depends on.
    c.exec(bill, {1, u"0001"_s, 2, 3, 400, 400, 7, u"V001"_s, u"01"_s, u"2024-05-01 10:00:00"_s, u"满100%"_s, u"01,02"_s});
    c.exec(bill, {2, u"0002"_s, 1, 1, 150, 150, 0, QVariant(), QVariant(), u"2024-05-01 11:00:00"_s, u"满100元"_s, u"01"_s});
    // Bill 3 falls two days later, so its 10 in cash must stay out of the figures for 1 May.
    c.exec(bill, {3, u"0003"_s, 1, 1, 10, 10, 0, QVariant(), QVariant(), u"2024-05-03 11:00:00"_s, QVariant(), u"01"_s});
    // the Hong Kong dollars in four decimals, as the database keeps money
    c.exec(u"insert into Bills_Currency (BillID,PaymentCode,CurrencyId,Cy_Money,Left_Money) values "
           "(1,'01',1,100,100),(1,'02',1,300,300),(2,'01',1,50,50),(2,'01',2,100.4892,92),(3,'01',1,10,10)"_s);
    c.exec(u"insert into Card_UseList (BillID,CardNo,Use_CardMoney) values (1,'V001',100)"_s);
}

void TstRptBill::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

// Sets one business day, from 08:00:00 to 07:59:59 the next morning: 1 May gives 2024-05-01
// 08:00:00 to 2024-05-02 07:59:59.
void TstRptBill::period(const QDate &day)
{
    w->picker(0)->setDateTime(QDateTime(day, QTime(8, 0)));
    w->picker(1)->setDateTime(QDateTime(day.addDays(1), QTime(7, 59, 59)));
}

// The ids come in grid order, so comparing the list checks the sorting and the number of rows as
// well.
QStringList TstRptBill::billIds() const
{
    QStringList ids;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        ids << w->grid()->textAt(r, u"BillId"_s);
    return ids;
}

void TstRptBill::conditions_data()
{
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("billCode");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("totals");
    // Cash in the first currency is 100 + 50 = 150.00 over two payments. The Hong Kong payment
    // shows Cy_Money, 100.4892 rounded to 100.49, and not the 92 in Left_Money.
    QTest::newRow("none") << QString() << QString() << QString() << QString() << QString() << QStringList{u"1"_s, u"2"_s}
                          << u"现金(人民币)2笔: 150.00；现金(港币)1笔: 100.49；银行卡(人民币)1笔: 300.00；"_s;
    // The method chooses checkouts, not single payments: bill 1 is found through its bank card
    // part, and its 100 in cash stays in the totals.
    QTest::newRow("银行卡") << u"银行卡"_s << QString() << QString() << QString() << QString() << QStringList{u"1"_s}
                         << u"现金(人民币)1笔: 100.00；银行卡(人民币)1笔: 300.00；"_s;
    // The typed quote has to be matched as text; read as part of the statement it would make the
    // condition true and list checkouts.
    QTest::newRow("quote in code") << QString() << u"x' or '1'='1"_s << QString() << QString() << QString()
                                   << QStringList{} << QString();
    QTest::newRow("% is literal") << QString() << QString() << u"100%"_s << QString() << QString() << QStringList{u"1"_s}
                                  << u"现金(人民币)1笔: 100.00；银行卡(人民币)1笔: 300.00；"_s;
    // With * for the card number the chosen type has no effect: bill 1 comes although its card
    // V001 is of type 金卡. The next row names V001 itself, and there the type does exclude it.
    QTest::newRow("any card, any type") << QString() << QString() << QString() << u"*"_s << u"银卡"_s
                                        << QStringList{u"1"_s} << u"现金(人民币)1笔: 100.00；银行卡(人民币)1笔: 300.00；"_s;
    QTest::newRow("card of another type") << QString() << QString() << QString() << u"V001"_s << u"银卡"_s
                                          << QStringList{} << QString();
    QTest::newRow("no such card") << QString() << QString() << QString() << u"V999"_s << QString() << QStringList{}
                                  << QString();
}

void TstRptBill::conditions()
{
    QFETCH(QString, pay);
    QFETCH(QString, billCode);
    QFETCH(QString, remark);
    QFETCH(QString, cardNo);
    QFETCH(QString, cardType);
    open();
    period(QDate(2024, 5, 1));
    if (!pay.isEmpty())
        choose(w->payBox(), pay);
    if (!cardType.isEmpty())
        choose(w->cardTypeBox(), cardType);
    // The text boxes are filled even with an empty text, which sets no condition, as the row
    // "none" shows.
    w->billCodeBox()->setText(billCode);
    w->remarkBox()->setText(remark);
    w->cardNoBox()->setText(cardNo);
    w->toolButton(u"view"_s)->click();
    QTEST(billIds(), "ids");
    QTEST(w->paymentTotalsPanel()->text(), "totals");
    // A search that finds nothing, or has a quote in it, ends in an empty list and not in a
    // message.
    QVERIFY(Messages::shown().isEmpty());
}

void TstRptBill::emptyPeriodAndNothingToPrint()
{
    // A row staged earlier by the same user; the refused print must leave it in place.
    DBConn().exec(u"insert into RptAllSum (UserCode,BillCode) values ('U01','earlier')"_s);
    open();
    period(QDate(2024, 5, 1));
    w->toolButton(u"view"_s)->click();
    // Due amounts 400 + 150 and guests 2 + 1 for the two checkouts of the day.
    QCOMPARE(w->grid()->column(u"应收金额"_s).footerText, u"550.00"_s);
    QCOMPARE(w->grid()->column(u"人数"_s).footerText, u"3"_s);
    // The second view has to wipe the figures of the first; the footer becomes empty, not 0.00.
    period(QDate(2024, 6, 1));
    w->toolButton(u"view"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(w->grid()->column(u"应收金额"_s).footerText.isEmpty());
    QVERIFY(w->paymentTotalsPanel()->text().isEmpty());
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(Messages::lastText(), u"没有数据可打印"_s);
    QCOMPARE(TestDb::rows(u"select BillCode from RptAllSum"_s), QStringList{u"earlier"_s});
}

// payment methods by their names, no contract customer as nothing, the id under a Chinese caption
void TstRptBill::namesWhereCodesAreStored()
{
    open();
    period(QDate(2024, 5, 1));
    w->toolButton(u"view"_s)->click();
    QStringList pays, contracts;
    for (int r = 0; r < w->grid()->rowCount(); ++r) {
        pays << w->grid()->textAt(r, u"付款方式"_s);
        contracts << w->grid()->textAt(r, u"合约单位"_s);
    }
    // Bill 1 stores the codes 01,02, and the names come in the order of the codes.
    QCOMPARE(pays, (QStringList{u"现金,银行卡"_s, u"现金"_s}));
    QCOMPARE(contracts, (QStringList{u"协议单位A"_s, QString()}));
    QCOMPARE(w->grid()->column(w->grid()->columnIndex(u"BillId"_s)).caption, u"结帐编号"_s);
}

void TstRptBill::stagedPrint()
{
    // The print replaces U01's earlier row and leaves the row of U02, who may be printing at the
    // same time.
    DBConn().exec(u"insert into RptAllSum (UserCode,BillCode) values ('U01','earlier'),('U02','other')"_s);
    open();
    period(QDate(2024, 5, 1));
    w->toolButton(u"view"_s)->click();
    // the whole panel text on a double click
    QTest::mouseDClick(w->paymentTotalsPanel(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), w->paymentTotalsPanel()->text());
    // Cleared so that the first message read below is the print question, whose answer has to be
    // scripted before the click.
    Messages::clear();
    Messages::script({Messages::AnsYes});
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(Messages::shown().first().text, u"是否要打印报表？"_s);
    // a checkout without a contract customer prints none (its id 0 is no customer); the card type by
    // its name, as the list shows it
    QCOMPARE(TestDb::rows(u"select UserCode,BillCode,M0,M1,M2,PriceID,PriceName,Group_Name,PayMentName,Remark from RptAllSum"
                          " order by UserCode,BillCode"_s),
             (QStringList{u"U01 0001 2 400 400 V001 金卡 协议单位A U01 满100%"_s, u"U01 0002 1 150 150 null   U01 满100元"_s,
                          u"U02 other null null null null null null null null"_s}));
    QCOMPARE(m_formula, u"{RptAllSum.UserCode}='U01'"_s);
    QCOMPARE(m_printed, 2);
    // the checkout operator by code and name, as the list shows him
    QCOMPARE(m_texts.count(u"U01"_s), 2);
    QCOMPARE(m_texts.count(u"张三"_s), 2);
}

// a checkout whose received amount is past what money holds (a file another program wrote): the print
// is refused naming the checkout, the column and the figure in full, and stages nothing
void TstRptBill::printPastMoney()
{
    DBConn().exec(u"insert into RptAllSum (UserCode,BillCode) values ('U01','earlier')"_s);
    {
        const Database::EmbeddedOnly fixture;
        // 1e16 lies above the upper limit of SQL Server's money type, about 9.22e14.
        DBConn().exec(u"update Bills set RecvMoney=1e16 where BillID=2"_s);
    }
    // stagedPrint() may have left its count here, as init() does not reset it.
    m_printed = -1;
    open();
    period(QDate(2024, 5, 1));
    w->toolButton(u"view"_s)->click();
    Messages::clear();
    Messages::script({Messages::AnsYes});
    w->toolButton(u"PrintReport"_s)->click();
    const QString told = Messages::lastText();
    QVERIFY2(told.contains(u"单号 0002 的实收金额 10000000000000000.00 超出金额能存放的范围"_s), qPrintable(told));
    // The figure was stored and not typed, so the message must not ask for it to be entered again.
    QVERIFY2(!told.contains(u"请重输"_s), qPrintable(told));
    QCOMPARE(m_printed, -1);
    QCOMPARE(TestDb::rows(u"select BillCode from RptAllSum"_s), QStringList{u"earlier"_s});
}

// The moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
QB_TEST_MAIN(TstRptBill)
#include "tst_rptbill.moc"
