/*
 * Tests the two item summary windows on one set of settled order lines: one splits items into
 * walk-in and group guests and adds payments and card sales, the other sums by the department a
 * line is booked to. openSum() opens either with the same period, a run stages rows in RptAllSum
 * for operator 007 and fills the grid, and printing passes through a preview hook that records
 * titles and row counts. Both windows share the operator's staged rows, so a run in one replaces
 * those of the other.
 */
#include "main/TestMain.h"
#include "support/PrintCheck.h"
#include "support/WindowTest.h"

#include "salesreports/SalesReportsWindows.h"
#include "salesreports/frmRptSumPrice_AcDepart.h"
#include "salesreports/frmRptSumPrice_Group.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The item summaries of settled orders: walk-in beside group guests, and by accounting department.
class TstItemSummaries : public QObject, public WindowTest<ItemSummaryWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalesReportsWindows(); }
    void init();
    void cleanup();
    void groupRun();
    void groupNothingFound();
    void groupPrintKeepsItsRun();
    void groupPrintTotalsForeignPaymentInBase();
    void failedRunKeepsPreviousRows();
    void departments();
    void departmentConditions_data();
    void departmentConditions();
    void itemGoneKeepsItsDepartment();

private:
    // Opens either window with the period 08:00 to 07:59:59 the next day. Returns null when the
    // window did not open, so callers check it before use.
    template <class X> X *openSum(const QString &name)
    {
        auto *x = open<X>(name);
        if (!x)
            return nullptr;
        x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 1), QTime(8, 0)));
        x->picker(1)->setDateTime(QDateTime(QDate(2016, 9, 2), QTime(7, 59, 59)));
        return x;
    }
    // Tno is the printed sequence across the sections. It is numbered before empty items are
    // dropped, so gaps in it are expected.
    static QStringList staged()
    {
        return TestDb::rows(u"select Tno, PMode, Group_Name, ItemName, M1, M2, M3, M4 from RptAllSum"
                            " where UserCode='007' order by Tno, ID"_s);
    }
    QList<QMap<QString, QString>> m_prints;
    QList<int> m_printedRows;
};

void TstItemSummaries::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_prints.clear();
    m_printedRows.clear();
    // Both titles are recorded because the windows use different formulas: the guest summary is
    // checked by StrTitle, the department one by SumTitle.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_prints << QMap<QString, QString>{{u"StrTitle"_s, r.formulaValue(u"StrTitle"_s)},
                                           {u"SumTitle"_s, r.formulaValue(u"SumTitle"_s)}};
        m_printedRows << r.rows().recordCount();
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode, ChineseName, RoleID) values ('001','张三',1),('002','李四',2)"_s);
    // ShouYin marks the role whose users are offered as cashiers in the department window: 001 has
    // it, 002 does not.
    c.exec(u"insert into Roles (RoleId, RoleName, ShouYin) values (1,'收银',1),(2,'前台',0)"_s);
    // 茶水 has no department of its own, so its department column comes out blank.
    c.exec(u"insert into Prices (PriceID, PriceName, Depart_Name) values ('101','足浴','足疗部'),('102','茶水',null),"
           "('103','按摩','保健部')"_s);
    const QString line = u"insert into Orders (BillID, PriceID, BookingNo, ItemNum, ShouldMoney, RecvMoney, Group_TcMoney,"
                         " RecvUser, RecvTime, Depart_Name) values (?,?,?,?,?,?,?,?,?,?)"_s;
    const QVariant n;
    const QString t = u"2016-09-01 10:00:00"_s;
    c.exec(line, {1, u"101"_s, n, 2, 200, 200, n, u"001"_s, t, u"足疗部"_s});
    // The one group line: it has a booking number and a commission of 30, so its 150 counts as 120
    // in the guest summary. Its department contains a quote to test the conditions.
    c.exec(line, {1, u"101"_s, u"G1"_s, 1, 150, 150, 30, u"001"_s, t, u"SPA'部"_s});
    // A quantity of 0 and a negative amount. The guest summary drops such an item, the department
    // summary keeps it.
    c.exec(line, {1, u"102"_s, u""_s, 0, -20, -20, n, u"002"_s, t, u"足疗部"_s});
    // A booking number of blanks counts as none, so this is a walk-in line. Its cashier 009 has no
    // row in Users, and its time is the last second of the period.
    c.exec(line, {1, u"103"_s, u"  "_s, 1, 100, 100, n, u"009"_s, u"2016-09-02 07:59:59"_s, u"足疗部"_s});
    c.exec(line, {2, u"103"_s, n, 5, 500, 500, n, u"001"_s, u"2016-09-02 08:00:00"_s, u"足疗部"_s});   // after the end
    c.exec(u"insert into Bills (BillID, RecvUser, RecvTime) values (1,'001','2016-09-01 10:00:00')"_s);
    c.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('A','现金')"_s);
    c.exec(u"insert into Currencies (CurrencyId, CurrencyName) values (1,'人民币'),(2,'港币')"_s);
    // One method in two currencies has to give two payment rows. Currency 2 is the foreign one,
    // and no value in the centre's money is set here.
    c.exec(u"insert into Bills_Currency (BillID, PayMentCode, CurrencyId, Cy_Money) values (1,'A',1,430),(1,'A',2,100)"_s);
    c.exec(u"insert into Card_ACList (CardNo, PayMentCode, Item_Money, UserCode, ModiTime, Cancel_Time) values"
           " ('8001','A',500,'001','2016-09-01 11:00:00',null)"_s);
    // The department with an empty name must not be offered in the box.
    c.exec(u"insert into S_Depart (Code, Name) values ('01','足疗部'),('02',''),('03','SPA''部')"_s);
}

void TstItemSummaries::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstItemSummaries::groupRun()
{
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QVERIFY(x);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    // 足浴 has 2 clocks and 200 from walk-ins, 1 clock and 150 - 30 = 120 from the group. Number 2
    // belonged to 茶水, which is dropped. The commission stands as a negative payment, and the card
    // sale forms its own section.
    QCOMPARE(staged(), (QStringList{u"1 0 项目明细 足浴 2 200 1 120"_s, u"3 0 项目明细 按摩 1 100 0 0"_s,
                                    u"4 1 付款明细及团体提成 现金(人民币) 430 0 0 0"_s,
                                    u"5 1 付款明细及团体提成 现金(港币) 100 0 0 0"_s,
                                    u"6 1 付款明细及团体提成 团体提成金额 -30 0 0 0"_s,
                                    u"7 2 贵宾卡充值与发行 现金 500 0 0 0"_s}));
    // For item rows Depart_Name is the item's own department from Prices: 按摩 shows 保健部 although
    // its line was booked to 足疗部.
    QCOMPARE(TestDb::rows(u"select Depart_Name from RptAllSum where PMode=0 order by Tno"_s),
             (QStringList{u"足疗部"_s, u"保健部"_s}));
    QCOMPARE(x->grid()->rowCount(), 2);
    // 200 from walk-ins plus 120 from the group.
    QCOMPARE(x->grid()->textAt(0, u"合计金额"_s), u"320.00"_s);
    QStringList footers;
    for (const QString &c : {u"项目名称"_s, u"散客钟数"_s, u"散客金额"_s, u"团体钟数"_s, u"团体金额"_s, u"合计钟数"_s, u"合计金额"_s})
        footers << x->grid()->column(x->grid()->columnIndex(c)).footerText;
    // Walk-ins 2 + 1 clocks and 200 + 100, the group 1 clock and 120, together 4 and 420.
    QCOMPARE(footers, (QStringList{u"合计："_s, u"3"_s, u"300.00"_s, u"1"_s, u"120.00"_s, u"4"_s, u"420.00"_s}));

    // 002 settled one line, all of it 0 or below: an item found, no row, no message
    x->cashierBox()->setCurrentIndex(x->cashierBox()->findText(u"002  李四"_s));
    const int messages = Messages::shown().size();
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), messages);
    // The earlier rows are cleared even though the run was silent.
    QVERIFY(staged().isEmpty());
}

void TstItemSummaries::groupNothingFound()
{
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QVERIFY(x);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 3), QTime(8, 0)));
    x->picker(1)->setDateTime(QDateTime(QDate(2016, 9, 4), QTime(8, 0)));
    // The card sale is moved into the new period to show that it does not count as data by itself:
    // without any order line the run still reports nothing found.
    DBConn().exec(u"update Card_ACList set ModiTime='2016-09-03 09:00:00'"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().text, u"未找到符合条件的数据！"_s);
    QVERIFY(staged().isEmpty());
    QCOMPARE(x->grid()->rowCount(), 0);
    // The footers go back to zero along with the rows, so no sums of the earlier run stay visible.
    QCOMPARE(x->grid()->column(x->grid()->columnIndex(u"合计金额"_s)).footerText, u"0.00"_s);
}

void TstItemSummaries::groupPrintKeepsItsRun()
{
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QVERIFY(x);
    QTest::mouseClick(x->printButton(), Qt::LeftButton);   // before any run
    QCOMPARE(Messages::shown().last().text, ReportText::NoDataCannotPrint);
    QVERIFY(m_prints.isEmpty());

    x->cashierBox()->setCurrentIndex(x->cashierBox()->findText(u"001  张三"_s));
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    // Changed after the run on purpose: the title must name the period and cashier the rows were
    // computed with, not what the window shows now.
    x->picker(1)->setDateTime(QDateTime(QDate(2017, 1, 1), QTime(0, 0)));
    QTest::mouseClick(x->printButton(), Qt::LeftButton);
    QCOMPARE(m_prints.size(), 1);
    QCOMPARE(m_prints.at(0).value(u"StrTitle"_s), u"2016-09-01 08:00:00 至 2016-09-02 07:59:59  收银:001  张三"_s);
    QCOMPARE(m_printedRows.at(0), 5);   // 足浴, two payments, the commission, the card sale

    // another report window of the same operator replaces the rows: this title prints none of them
    auto *dep = openSum<frmRptSumPrice_AcDepart>(u"frmRptSumPrice_AcDepart"_s);
    QVERIFY(dep);
    QTest::mouseClick(dep->runButton(), Qt::LeftButton);
    QTest::mouseClick(x->printButton(), Qt::LeftButton);
    // The count has not grown: the guest window refuses to print rows that belong to another
    // report.
    QCOMPARE(m_prints.size(), 1);
    QCOMPARE(Messages::shown().last().text, u"统计结果已被其他报表替换，请重新统计！"_s);
    // The department window made the current rows, so it may still print them.
    QTest::mouseClick(dep->printButton(), Qt::LeftButton);
    QCOMPARE(m_prints.size(), 2);
    QVERIFY(m_prints.at(1).value(u"SumTitle"_s).startsWith(u"时间:2016-09-01 08:00:00 至 2016-09-02 07:59:59"_s));
    dep->close();
}

// The print in the form a manager reads: clocks as counts, money in one form, a payment in a foreign
// currency at its own amount and the payments' subtotal in the centre's money saying so, the period
// once with its whole year, and a 合计 of the items alone after the other sections
void TstItemSummaries::groupPrintTotalsForeignPaymentInBase()
{
    // This has to come before the next statement, which copies Cy_Money: the yuan payment becomes
    // 4300 in both columns, while the 100 in foreign money gets a value of 92.
    DBConn().exec(u"update Bills_Currency set Cy_Money=Cy_Money*10 where CurrencyId=1"_s);
    DBConn().exec(u"update Bills_Currency set Left_Money=case when CurrencyId=2 then 92 else Cy_Money end"_s);
    // A fractional quantity and amounts of four digits, to see that clocks print without padding
    // and money with separators and two decimals.
    DBConn().exec(u"update Orders set ItemNum=2.5, RecvMoney=2000 where PriceID='101' and BookingNo is null"_s);
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QVERIFY(x);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QList<PrintPage> pages;
    // Replaces the recording hook of init() and captures a local by reference. That is sound only
    // because cleanup() removes the hook, also after a failed check.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) { pages = r.pages(); });
    QTest::mouseClick(x->printButton(), Qt::LeftButton);
    QCOMPARE(pages.size(), 1);
    const QStringList printed = PrintCheck::lines(pages.first());
    // The sections print in another order than they are staged: payments and card sales first,
    // items last. The closing 合计 therefore covers the items alone, 2.5 + 1 = 3.5 clocks and 2000 +
    // 100 = 2100.
    QCOMPARE(printed, (QStringList{u"项目明细统计表(团体)"_s, u"开始日期：2016-09-01 08:00:00至2016-09-02 07:59:59"_s,
                                   u"付款明细及团体提成"_s, u"付款方式 收款金额"_s, u"现金(人民币) 4,300.00"_s,
                                   u"现金(港币) 100.00"_s, u"团体提成金额 -30.00"_s,
                                   u"小计(折本位币) 4,362.00"_s,   // 4300 + 92 - 30
                                   u"贵宾卡充值与发行"_s, u"付款方式 收款金额"_s, u"现金 500.00"_s, u"小计 500.00"_s,
                                   u"项目明细"_s, u"项目名称 散客钟数 散客金额 团体钟数 团体金额"_s,
                                   u"足浴 2.5 2,000.00 1 120.00"_s, u"按摩 1 100.00 0 0.00"_s,
                                   u"合计 3.5 2,100.00 1 120.00"_s, u"第 1 页 共 1 页"_s}));
    // Each check returns its own list of faults; they are joined so that one failure shows them
    // all.
    const QStringList faults = PrintCheck::mixedCurrencyTotals(pages, {u"港币"_s}) + PrintCheck::moneyForms(pages)
        + PrintCheck::formFaults(pages) + PrintCheck::unnamedConversions(pages, {u"港币"_s})
        + PrintCheck::mixedKindTotals(pages, {}) + PrintCheck::totalsLineFaults(pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TstItemSummaries::failedRunKeepsPreviousRows()
{
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QVERIFY(x);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    const QStringList before = staged();
    // Breaks the run at the card sales. The item and payment rows must not be replaced either, so
    // the staged rows have to change together or not at all.
    DBConn().exec(u"alter table Card_ACList rename to Card_ACList_x"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QCOMPARE(staged(), before);
    QCOMPARE(x->grid()->rowCount(), 2);
    // a payment whose method row is gone is named by its code
    DBConn().exec(u"alter table Card_ACList_x rename to Card_ACList"_s);
    DBConn().exec(u"update Bills_Currency set PayMentCode='Z' where CurrencyId=2"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QVERIFY(staged().contains(u"5 1 付款明细及团体提成 Z(港币) 100 0 0 0"_s));
}

void TstItemSummaries::departments()
{
    auto *x = openSum<frmRptSumPrice_AcDepart>(u"frmRptSumPrice_AcDepart"_s);
    QVERIFY(x);
    QVERIFY(!x->printButton()->isEnabled());
    QCOMPARE(x->cashierBox()->count(), 2);   // "(全部)" and the one cashier role
    // The entry for all departments and the two with a name.
    QCOMPARE(x->departmentBox()->count(), 3);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    // Group_Name is the department the line was booked to and ItemName the item's own, so 足浴
    // appears twice. 茶水 stays here with -20, and the group line keeps its full 150 since no
    // commission is taken off.
    QCOMPARE(TestDb::rows(u"select Group_Name, PriceID, PriceName, ItemName, M1, M2, M3 from RptAllSum"
                          " where UserCode='007' order by Group_Name, PriceID"_s),
             (QStringList{u"SPA'部 101 足浴 足疗部 1 150 150"_s, u"足疗部 101 足浴 足疗部 2 200 200"_s,
                          u"足疗部 102 茶水  0 -20 -20"_s, u"足疗部 103 按摩 保健部 1 100 100"_s}));
    QCOMPARE(x->grid()->rowCount(), 4);
    QVERIFY(x->printButton()->isEnabled());
    QCOMPARE(x->lastTitle(), u"时间:2016-09-01 08:00:00 至 2016-09-02 07:59:59  入帐部门: (全部)   收银:(全部)"_s);
}

void TstItemSummaries::departmentConditions_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("titleEnd");
    // 009 is typed because the box does not offer it. The text itself is the code to match, and
    // the title repeats it.
    QTest::newRow("typed cashier") << QString() << u"009"_s << QStringList{u"足疗部 103"_s} << u"   收银:009"_s;
    // The quote must not end the text inside the statement; the department is found like any
    // other.
    QTest::newRow("quote in department") << u"SPA'部"_s << QString() << QStringList{u"SPA'部 101"_s} << u"   收银:(全部)"_s;
    QTest::newRow("unknown department") << u"财务部"_s << QString() << QStringList{} << u"   收银:(全部)"_s;
}

void TstItemSummaries::departmentConditions()
{
    QFETCH(QString, department);
    QFETCH(QString, cashier);
    QFETCH(QStringList, rows);
    QFETCH(QString, titleEnd);
    auto *x = openSum<frmRptSumPrice_AcDepart>(u"frmRptSumPrice_AcDepart"_s);
    QVERIFY(x);
    // An empty value leaves the box at its entry for everything, as the titles show.
    if (!department.isEmpty())
        x->departmentBox()->setEditText(department);
    if (!cashier.isEmpty())
        x->cashierBox()->setEditText(cashier);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select Group_Name, PriceID from RptAllSum where UserCode='007' order by Group_Name, PriceID"_s), rows);
    QVERIFY2(x->lastTitle().endsWith(titleEnd), qPrintable(x->lastTitle()));
    // Printing is possible only after a run that produced rows.
    QCOMPARE(x->printButton()->isEnabled(), !rows.isEmpty());
    if (rows.isEmpty())
        QCOMPARE(Messages::shown().last().text, u"未找到符合条件的数据！"_s);
}

// An item deleted from the catalogue: its lines stay, named by the code, and where the item's own
// department is asked for, the one each line is booked to stands for it
void TstItemSummaries::itemGoneKeepsItsDepartment()
{
    DBConn().exec(u"delete from Prices where PriceID='101'"_s);
    auto *dep = openSum<frmRptSumPrice_AcDepart>(u"frmRptSumPrice_AcDepart"_s);
    QTest::mouseClick(dep->runButton(), Qt::LeftButton);
    // 101 now stands in for the missing name, and each row's own department follows its booking:
    // SPA'部 for one, 足疗部 for the other.
    QCOMPARE(TestDb::rows(u"select Group_Name, PriceID, PriceName, ItemName, M1 from RptAllSum"
                          " where UserCode='007' order by Group_Name, PriceID"_s),
             (QStringList{u"SPA'部 101 101 SPA'部 1"_s, u"足疗部 101 101 足疗部 2"_s, u"足疗部 102 茶水  0"_s,
                          u"足疗部 103 按摩 保健部 1"_s}));
    dep->close();
    auto *x = openSum<frmRptSumPrice_Group>(u"frmRptSumPrice_Group"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    // The guest summary still gives one row for item 101, although its lines are booked to two
    // departments: the quantities 2 and 1 stay together, under one of the two.
    QCOMPARE(TestDb::rows(u"select ItemName, Depart_Name, M1, M3 from RptAllSum where PMode=0 order by Tno"_s),
             (QStringList{u"101 足疗部 2 1"_s, u"按摩 保健部 1 0"_s}));
}

QB_TEST_MAIN(TstItemSummaries)
#include "tst_itemsummaries.moc"
