/*
 * Checks the technicians' tips window and the company tips window, both handled through their
 * common type TipsQueryWindow. The view tool fills the grid, while sum and sumprice first write
 * rows to EmpBillSum under the user's code and then preview a report made from them. The tests
 * therefore look at three places: the grid, the staged rows, and what the preview hook recorded in
 * the m_ members. init() seeds three tips on checkout 77, and the expected figures are built from
 * these.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmCompany_XiaoFei_Query.h"
#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "support/WindowTest.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techaccounts/frmEmp_XiaoFei_Query.h"

#include <QDateTimeEdit>
#include <QToolButton>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The technicians' and the company tips: queries, the summary and the tips per checkout.
class TstTips : public QObject, public WindowTest<TipsQueryWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerCheckoutReportsWindows();
        registerTechAccountsWindows();
    }
    void init();
    void cleanup()
    {
        // Both hooks are global. One captures this object and the other a local variable of
        // companyTips(), so neither may stay set after its test.
        ReportEngine::setPreviewHook({});
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void queryAndTitle();
    void summaryStaged();
    void tipsPerCheckout();
    void nothingFound();
    void companyTips();
    void conditionsKeptAcrossQueries();

private:
    void day(TipsQueryWindow *x);
    // The text must match an entry in full. One that is not in the list gives index -1, which
    // clears the box.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
    // as the operator does: arrow keys on the box down to the entry
    static void chooseByKeys(QComboBox *box, const QString &text)
    {
        box->setFocus();
        // Moves downwards only, so the entry must lie below the current one; a text not found
        // gives -1 and no key is sent.
        for (int at = box->findText(text); box->currentIndex() < at;)
            QTest::keyClick(box, Qt::Key_Down);
    }
    // Collects one name per preview and is emptied in init(), so it also shows how many reports
    // appeared. The two texts below keep the last preview only.
    QStringList m_reports;
    QString m_sumTxt;
    QString m_printed;
};

void TstTips::init()
{
    WindowTest::init(u"U01"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_reports.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_reports << QFileInfo(r.templateFile()).fileName();
        m_sumTxt = r.formulaValue(u"SumTxt"_s);
        m_printed = r.text();
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三'),('U02','李四')"_s);
    c.exec(u"insert into Employee (EmpCode,EmpName) values ('008','王八')"_s);
    c.exec(u"insert into PayMents (PayMentCode,PayMentName) values ('01','现金'),('02','银行卡')"_s);
    c.exec(u"insert into Currencies (CurrencyId,CurrencyName) values (1,'人民币'),(2,'港币')"_s);
    c.exec(u"insert into Prices (PriceID,PriceName) values ('P1','足浴'),('P3','茶')"_s);
    c.exec(u"insert into Bills (BillID,BillCode,RecvTime) values (77,'0077','2024-05-01 10:00:00')"_s);
    const QString tip = u"insert into XiaoFei (BillId,EmpCode,PaymentCode,CurrencyID,XiaoFei,ExChange_Money,RecvUser,RecvTime,Bg)"
                        " values (?,?,?,?,?,?,?,?,?)"_s;
    // The tips are 50, 100 and 20 as paid, and 50, 92.5 and 20 after exchange. 009 is not in
    // Employee, so its code has to serve as its name.
    c.exec(tip, {77, u"008"_s, u"01"_s, 1, 50, 50, u"U01"_s, u"2024-05-01 10:00:00"_s, u"好50%"_s});
    c.exec(tip, {77, u"008"_s, u"02"_s, 2, 100, 92.5, u"U01"_s, u"2024-05-01 10:00:01"_s, u"好"_s});
    c.exec(tip, {77, u"009"_s, u"01"_s, 1, 20, 20, u"U01"_s, u"2024-05-01 10:00:02"_s, u""_s});
    const QString line = u"insert into Orders (BillID,BillCode,EmpCode,PriceID,ItemNum,RecvTime) values (77,'0077',?,?,1,'2024-05-01 10:00:00')"_s;
    // 008 has the same item twice, for the count in tipsPerCheckout(). The P3 line has no
    // technician and must not appear with anyone.
    c.exec(line, {u"008"_s, u"P1"_s});
    c.exec(line, {u"008"_s, u"P1"_s});
    c.exec(line, {u""_s, u"P3"_s});
}

void TstTips::day(TipsQueryWindow *x)
{
    // A day runs from 08:00 to 07:59:59 of the next date, which takes in all of the seeded tips.
    x->picker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    x->picker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
}

void TstTips::queryAndTitle()
{
    auto *x = open<frmEmp_XiaoFei_Query>(u"frmEmp_XiaoFei_Query"_s);
    QVERIFY(x);
    day(x);
    x->toolButton(u"view"_s)->click();
    QCOMPARE(x->grid()->rowCount(), 3);
    QCOMPARE(x->grid()->textAt(0, u"结帐流水号"_s), u"0077"_s);
    QCOMPARE(x->grid()->textAt(1, u"付款方式"_s), u"银行卡"_s);
    QCOMPARE(x->grid()->textAt(1, u"币种"_s), u"港币"_s);
    // Adds the amounts as paid, 50 + 100 + 20, without regard to the currency.
    QCOMPARE(x->grid()->column(u"收款金额"_s).footerText, u"170.00"_s);
    // the remark is a literal text
    x->remarkBox()->setText(u"50%"_s);
    x->toolButton(u"view"_s)->click();
    // The remark is searched for inside the stored text: 50% finds 好50%.
    QCOMPARE(x->grid()->rowCount(), 1);
    x->remarkBox()->clear();
    choose(x->cashierBox(), u"U01  张三"_s);
    choose(x->payBox(), u"现金"_s);
    x->empBox()->setText(u"008"_s);
    x->toolButton(u"sum"_s)->click();
    QCOMPARE(m_reports, QStringList{u"Emp_XiaoFeiSum.rpt"_s});
    // The line names the period and the chosen cashier and payment method. The currency, left
    // unchosen, is not mentioned, and neither is the technician code.
    QCOMPARE(m_sumTxt, u"时间：2024-05-01 08:00:00至2024-05-02 07:59:59  收款人：U01  张三  付款方式：现金"_s);
    x->empBox()->setText(u"008' or '1'='1"_s);
    x->toolButton(u"view"_s)->click();
    // The whole input is compared as one code. If its quote ended the SQL text, the added
    // condition would list rows.
    QCOMPARE(x->grid()->rowCount(), 0);
    QCOMPARE(x->grid()->column(u"收款金额"_s).footerText, u"0.00"_s);
}

void TstTips::summaryStaged()
{
    // The user's own staged rows are replaced by each summary; those under 'U01-Co' belong to
    // another report and stay.
    DBConn().exec(u"insert into EmpBillSum (UserCode,EmpCode) values ('U01','old'),('U01-Co','keep')"_s);
    auto *x = open<frmEmp_XiaoFei_Query>(u"frmEmp_XiaoFei_Query"_s);
    day(x);
    x->toolButton(u"sum"_s)->click();
    // Depart_Name 1 marks the rows per technician, 2 the totals over all technicians. BillCodes
    // holds the payment method and ItemNames the currency. Cash is 50 + 20 = 70, and ItemNum stays
    // 1 although two tips are merged there.
    QCOMPARE(TestDb::rows(u"select Depart_Name,EmpCode,EmpName,BillCodes,ItemNames,ShouldMoney,RecvMoney,ItemNum from EmpBillSum"
                          " where UserCode='U01' order by Depart_Name,EmpCode,BillCodes"_s),
             (QStringList{u"1 008 王八 现金 人民币 50 50 1"_s, u"1 008 王八 银行卡 港币 100 92.5 1"_s,
                          u"1 009 009 现金 人民币 20 20 1"_s, u"2   现金 人民币 70 70 1"_s, u"2   银行卡 港币 100 92.5 1"_s}));
    QCOMPARE(TestDb::rows(u"select count(distinct ModiTime) from EmpBillSum where UserCode='U01'"_s), QStringList{u"1"_s});
    // each kind printed under its heading: the technicians', then the totals of all of them
    const QStringList printed = m_printed.split(u'\n');
    const qsizetype perTech = printed.indexOf(u"按技师、付款方式和币种"_s), all = printed.indexOf(u"按付款方式和币种（全部技师）"_s);
    // indexOf gives -1 for a missing heading, so both are required as well as their order.
    QVERIFY(perTech >= 0 && all > perTech);
    // The two empty cells are the technician's code and name, which a total does not have.
    QCOMPARE(printed.mid(all + 1, 6), (QStringList{QString(), QString(), u"现金"_s, u"人民币"_s, u"70.00"_s, u"70.00"_s}));
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpBillSum where UserCode='U01-Co'"_s), QStringList{u"keep"_s});
}

void TstTips::tipsPerCheckout()
{
    // a tip in a method gone from the catalogue keeps its place, named by its code
    DBConn().exec(u"insert into XiaoFei (BillId,EmpCode,PaymentCode,CurrencyID,XiaoFei,ExChange_Money,RecvUser,RecvTime)"
                  " values (78,'009','ZZ',1,5,5,'U02','2024-05-01 11:00:00')"_s);
    auto *x = open<frmEmp_XiaoFei_Query>(u"frmEmp_XiaoFei_Query"_s);
    day(x);
    x->toolButton(u"sumprice"_s)->click();
    QCOMPARE(m_reports, QStringList{u"Emp_XiaoFei_Price.rpt"_s});
    // Here ShouldMoney is the exchanged sum, 50 + 92.5 = 142.5, and RecvMoney the sum as paid,
    // 150: the reverse of the summary. The checkout code and the items come from the technician's
    // own order lines, so 009, who has none on checkout 77, shows neither and an ItemNum of 0. Of
    // two tips the earlier time is kept.
    QCOMPARE(TestDb::rows(u"select EmpCode,BillCodes,ItemNames,PriceList,ShouldMoney,RecvMoney,ItemNum,RecvUser,RecvTime from EmpBillSum"
                          " where UserCode='U01' order by ID"_s),
             (QStringList{u"008 0077 现金人民币(50),银行卡港币(100) 足浴(2) 142.5 150 2 U01 2024-05-01 10:00:00"_s,
                          u"009  现金人民币(20)  20 20 0 U01 2024-05-01 10:00:02"_s,
                          u"009  ZZ人民币(5)  5 5 0 U02 2024-05-01 11:00:00"_s}));
}

void TstTips::nothingFound()
{
    DBConn().exec(u"insert into EmpBillSum (UserCode,EmpCode) values ('U01','old')"_s);
    auto *x = open<frmEmp_XiaoFei_Query>(u"frmEmp_XiaoFei_Query"_s);
    // The start lies after every seeded tip, so nothing can match whatever the end is.
    x->picker(0)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    for (const QString &key : {u"sum"_s, u"sumprice"_s}) {
        Messages::clear();
        x->toolButton(key)->click();
        QCOMPARE(Messages::lastText(), u"没有找到适合所选条件的数据"_s);
        QCOMPARE(Messages::shown().first().title, u"技师小费查询"_s);
        // The old row is removed even though nothing new is written, so a failed search leaves no
        // earlier result behind.
        QCOMPARE(TestDb::rows(u"select count(*) from EmpBillSum where UserCode='U01'"_s), QStringList{u"0"_s});
    }
    QVERIFY(m_reports.isEmpty());
}

void TstTips::companyTips()
{
    // Checkout 99 is not in Bills; its tip must still be listed, with an empty checkout number.
    // The exchanged sum is 30 + 9 = 39.
    DBConn().exec(u"insert into XiaoFei_Company (BillId,PaymentCode,CurrencyID,XiaoFei,ExChange_Money,RecvUser,RecvTime) values "
                  "(77,'01',1,30,30,'U01','2024-05-01 12:00:00'),(99,'02',2,10,9,'U02','2024-05-01 09:00:00')"_s);
    auto *x = open<frmCompany_XiaoFei_Query>(u"frmCompany_XiaoFei_Query"_s);
    QVERIFY(x);
    // The company window has neither a technician nor a remark box, and the shared accessors
    // return null there.
    QVERIFY(!x->empBox() && !x->remarkBox());
    QCOMPARE(x->grid()->columnCount(), 8);
    QCOMPARE(x->grid()->caption(), u"公司小费一览表"_s);
    day(x);
    x->toolButton(u"view"_s)->click();
    QCOMPARE(x->grid()->rowCount(), 2);
    QCOMPARE(x->grid()->textAt(0, u"结帐流水号"_s), QString());   // no checkout row, by time first
    QCOMPARE(x->grid()->textAt(1, u"结帐流水号"_s), u"0077"_s);
    QCOMPARE(x->grid()->column(u"兑换本位币金额"_s).footerText, u"39.00"_s);
    choose(x->currencyBox(), u"港币"_s);
    x->toolButton(u"view"_s)->click();
    QCOMPARE(x->grid()->rowCount(), 1);
    QString header;
    setGridPreviewHook([&header](const QList<PrintPage> &, const GridPrintSettings &s) { header = s.header; });
    x->toolButton(u"print"_s)->click();
    QCOMPARE(header, u"查询公司小费"_s);
}

void TstTips::conditionsKeptAcrossQueries()
{
    auto *x = open<frmEmp_XiaoFei_Query>(u"frmEmp_XiaoFei_Query"_s);
    QVERIFY(x);
    // the payment and currency lists are there as the window opens
    QCOMPARE(x->payBox()->count(), 3);
    QCOMPARE(x->currencyBox()->count(), 3);
    day(x);
    chooseByKeys(x->payBox(), u"现金"_s);
    QTest::mouseClick(x->toolButton(u"view"_s), Qt::LeftButton);
    // The cash tips of 50 and 20.
    QCOMPARE(x->grid()->rowCount(), 2);
    // Running a query must not refill the box and lose the choice: the sum that follows still has
    // to use it.
    QCOMPARE(x->payBox()->currentText(), u"现金"_s);
    QTest::mouseClick(x->toolButton(u"sum"_s), Qt::LeftButton);
    QVERIFY(m_sumTxt.endsWith(u"付款方式：现金"_s));
    QCOMPARE(TestDb::rows(u"select distinct BillCodes from EmpBillSum where UserCode='U01'"_s), QStringList{u"现金"_s});
    // Still three, so the queries have not added the entries again.
    QCOMPARE(x->payBox()->count(), 3);

    DBConn().exec(u"insert into XiaoFei_Company (BillId,PaymentCode,CurrencyID,XiaoFei,ExChange_Money,RecvUser,RecvTime) values "
                  "(77,'01',1,30,30,'U01','2024-05-01 12:00:00'),(99,'02',2,10,9,'U02','2024-05-01 09:00:00')"_s);
    auto *company = open<frmCompany_XiaoFei_Query>(u"frmCompany_XiaoFei_Query"_s);
    day(company);
    chooseByKeys(company->currencyBox(), u"港币"_s);
    // The second round shows that the first query left both the choice and the list as they were.
    for (int query = 0; query < 2; ++query) {
        QTest::mouseClick(company->toolButton(u"view"_s), Qt::LeftButton);
        QCOMPARE(company->grid()->rowCount(), 1);
        QCOMPARE(company->currencyBox()->currentText(), u"港币"_s);
        QCOMPARE(company->currencyBox()->count(), 3);
    }
}

QB_TEST_MAIN(TstTips)
#include "tst_tips.moc"
