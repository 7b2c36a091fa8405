/*
 * Runs the checkout line report window over five seeded order lines and checks the list, the
 * footers, the guest count, the grouping tree, the drill-downs and the print. A test opens the
 * window either with a preset condition, which lists at once, or without one, and then sets the
 * pickers and chooses a grouping. Further conditions take effect when view is pressed. The preview
 * hook keeps the printed rows and formula, so a test can compare them with the grid. The statement
 * log is switched on around some steps to check which queries they send.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmRptOrder.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The checkout line report: period or preset, conditions, the grouping tree, totals, drill-downs, print.
class TstRptOrder : public QObject, public WindowTest<frmRptOrder> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCheckoutReportsWindows(); }
    void init();
    void cleanup();
    void presetListsAndFormula();
    void presetWithPayment();
    void treeTotalsAndGuests();
    void itemNamesAsTheJoinGivesThem();
    void cardConditionReachesThePrint();
    void drillDowns();
    void badInputAndMissingReport();

private:
    frmRptOrder *openWith(const SqlPiece &preset = {});
    QStringList lineIds() const;
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
    // Rows and formula of the latest preview. init() does not clear them, so a test reads them
    // only after its own print.
    Recordset m_printed;
    QString m_printedFormula;
};

void TstRptOrder::init()
{
    WindowTest::init(u"U01"_s);
    // Set again for each test, because badInputAndMissingReport() points the folder elsewhere.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_printed = r.rows();
        m_printedFormula = r.selectionFormula();
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三')"_s);
    c.exec(u"insert into PayMents (PayMentCode,PayMentName) values ('01','现金'),('02','银行卡')"_s);
    // The two items belong to different departments, which the department condition tells apart.
    c.exec(u"insert into Prices (PriceID,PriceName,Depart_Name) values ('P1','足浴','足疗部'),('P2','按摩','保健部')"_s);
    const QString bill = u"insert into Bills (BillID,BillCode,RecvUser,RecvTime) values (?,?,'U01',?)"_s;
    c.exec(bill, {1, u"0001"_s, u"2024-05-01 10:00:00"_s});
    c.exec(bill, {2, u"0002"_s, u"2024-05-01 12:00:00"_s});
    c.exec(bill, {3, u"0003"_s, u"2024-05-03 12:00:00"_s});
    // Bill 1 is paid in cash and bill 2 by bank card, so a payment condition separates their
    // lines.
    c.exec(u"insert into Bills_Currency (BillID,PaymentCode,CurrencyId,Cy_Money,Left_Money) values "
           "(1,'01',1,100,100),(2,'02',1,100,100),(3,'01',1,50,50)"_s);
    c.exec(u"insert into Card_UseList (BillID,CardNo,Use_CardMoney) values (2,'V001',100)"_s);
    c.exec(u"insert into Other_Orders (ID,SendType,SendBillID) values (5,'美容',12)"_s);
    const QString line = u"insert into Orders (OrderID,BillID,BillCode,HandCode,EmpCode,PriceID,ItemNum,ShouldMoney,"
                         "RecvMoney,Group_TcMoney,RecvUser,RecvTime,Other_OrdersID) values (?,?,?,?,?,?,?,?,?,0,'U01',?,?)"_s;
    c.exec(line, {10, 1, u"0001"_s, u"H01"_s, u"008"_s, u"P1"_s, 1, 100, 100, u"2024-05-01 10:00:00"_s, 0});
    c.exec(line, {11, 1, u"0001"_s, u"H02"_s, u"009"_s, u"P2"_s, 1, 80, 80, u"2024-05-01 10:00:00"_s, 0});
    c.exec(line, {12, 2, u"0002"_s, u"H01"_s, u"008"_s, u"P2"_s, 2, 160, 150, u"2024-05-01 12:00:00"_s, 5});
    c.exec(line, {13, 2, u"0002"_s, u""_s, u"008"_s, u"P1"_s, 1, 20, 20, u"2024-05-01 12:00:00"_s, 0});
    c.exec(line, {14, 3, u"0003"_s, u"H09"_s, u"008"_s, u"P1"_s, 1, 100, 100, u"2024-05-03 12:00:00"_s, 0});
}

void TstRptOrder::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

frmRptOrder *TstRptOrder::openWith(const SqlPiece &preset)
{
    auto *x = create();
    // The preset is set before the window is shown, since the first list is already made with it;
    // an empty one leaves the property untouched, and the pickers then give the period.
    if (!preset.text.isEmpty())
        x->setProperty("ShowOrderSQL", QVariant::fromValue(preset));
    verifyExposed(x);
    return x;
}

QStringList TstRptOrder::lineIds() const
{
    QStringList ids;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        ids << w->grid()->textAt(r, u"OrderID"_s);
    return ids;
}

const SqlPiece DayOf008{u"Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode=?"_s,
                        {u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s, u"008"_s}};

void TstRptOrder::presetListsAndFormula()
{
    openWith(DayOf008);
    // The list is filled by opening alone; view has not been pressed yet.
    QCOMPARE(lineIds(), (QStringList{u"10"_s, u"12"_s, u"13"_s}));
    // The preset fixes the period, so the pickers are locked.
    QVERIFY(!w->picker(0)->isEnabled() && !w->picker(1)->isEnabled());
    QCOMPARE(w->grid()->caption(), u"结帐单明细表"_s);
    // The same condition as report text: the values are written in, the checkout time becomes
    // {%Sdate}, and the other field is put in braces.
    const QString formula = u"{%Sdate}>='2024-05-01 08:00:00' And {%Sdate}<='2024-05-02 07:59:59' And {Orders.EmpCode}='008'"_s;
    QCOMPARE(w->formulaText(), formula);
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(m_printedFormula, formula);
    QCOMPARE(m_printed.recordCount(), 3);

    w->textBox(1)->setText(u"H01"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(lineIds(), (QStringList{u"10"_s, u"12"_s}));
    QCOMPARE(w->formulaText(), formula + u" And {Orders.HandCode}='H01'"_s);
}

void TstRptOrder::presetWithPayment()
{
    // the pickers show today; the preset's own period bounds the payment condition
    openWith(DayOf008);
    choose(w->payBox(), u"现金"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(lineIds(), (QStringList{u"10"_s}));
    choose(w->payBox(), u"银行卡"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(lineIds(), (QStringList{u"12"_s, u"13"_s}));
}

void TstRptOrder::treeTotalsAndGuests()
{
    openWith();
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    // Logging starts after the pickers are set, so what is counted comes from the click on the
    // grouping, which reads the lines without view being pressed.
    Database::setStatementLog(true);
    w->option(3)->click();   // 技师
    // the tree and the figures come from the lines read: one read of the lines
    int reads = 0;
    for (const auto &[sql, params] : Database::loggedStatements())
        reads += sql.contains(u" FROM Orders "_s, Qt::CaseInsensitive);
    Database::setStatementLog(false);
    QCOMPARE(reads, 1);
    // Without a preset the caption starts with the period from the pickers.
    QCOMPARE(w->grid()->caption(), u"2024-05-01 08:00:00至2024-05-02 07:59:59  结帐单明细表"_s);
    GroupingTree *t = w->tree();
    QCOMPARE(t->root()->text(0), u"共有技师:2"_s);
    QCOMPARE(t->root()->childCount(), 2);
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(w->grid()->column(u"应收金额"_s).footerText, u"360.00"_s);
    // 0001/H01, 0001/H02, 0002/H01; the line without a tag is no guest
    QCOMPARE(w->guestPanel()->text(), u"共有客人 3 位(按手牌计)"_s);

    t->choose(t->nodeOf(u"009"_s));
    QCOMPARE(lineIds(), (QStringList{u"11"_s}));
    QCOMPARE(w->grid()->column(u"应收金额"_s).footerText, u"80.00"_s);
    QCOMPARE(w->guestPanel()->text(), u"共有客人 1 位(按手牌计)"_s);
    // The formula taken at the node equals the one at the root further down: a choice in the tree
    // does not change it.
    const QString formula = w->formulaText();
    t->choose(t->root());
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(w->formulaText(), formula);

    // by item: names in the tree, ids as keys; a query finding nothing empties the figures
    w->option(4)->click();
    QCOMPARE(t->root()->child(0)->text(0), u"足浴"_s);
    QCOMPARE(GroupingTree::valueOf(t->root()->child(0)).toString(), u"P1"_s);
    // No bill has the code 9999. The empty result must reset the footer, the guests and the tree,
    // and disable both actions.
    w->textBox(0)->setText(u"9999"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(w->grid()->column(u"应收金额"_s).footerText.isEmpty());
    QCOMPARE(w->guestPanel()->text(), u"共有客人 0 位(按手牌计)"_s);
    QCOMPARE(t->root()->text(0), u"共有项目名称:0"_s);
    QVERIFY(!w->toolAction(u"PrintReport"_s)->isEnabled());
    QVERIFY(!w->toolAction(u"Other_Orders"_s)->isEnabled());
}

void TstRptOrder::itemNamesAsTheJoinGivesThem()
{
    // an item id in other letters and blanks is the item; a line whose item is gone from the catalogue
    // stays, named by its code and in the totals, still looked up
    const QString line = u"insert into Orders (OrderID,BillID,BillCode,HandCode,EmpCode,PriceID,ItemNum,ShouldMoney,"
                         "RecvMoney,RecvUser,RecvTime) values (?,3,'0003','H09','008',?,1,10,10,'U01','2024-05-03 12:00:00')"_s;
    // The code "p2 " has to find the catalogue's P2 and its name 按摩, despite the small letter and
    // the trailing blank.
    DBConn().exec(line, {15, u"p2 "_s});
    // Switched on before opening, because the preset query runs while the window opens.
    Database::setStatementLog(true);
    openWith({u"Orders.RecvTime>=? And Orders.RecvTime<=?"_s, {u"2024-05-03 00:00:00"_s, u"2024-05-03 23:59:59"_s}});
    // the names looked up, not joined line by line
    for (const auto &[sql, params] : Database::loggedStatements())
        QVERIFY2(!sql.contains(u"JOIN Prices"_s, Qt::CaseInsensitive), qPrintable(sql));
    Database::setStatementLog(false);
    QCOMPARE(lineIds(), (QStringList{u"14"_s, u"15"_s}));
    QCOMPARE(w->grid()->textAt(1, u"PriceName"_s), u"按摩"_s);
    DBConn().exec(line, {16, u"P9"_s});
    Database::setStatementLog(true);
    w->toolButton(u"view"_s)->click();
    for (const auto &[sql, params] : Database::loggedStatements())
        QVERIFY2(!sql.contains(u"JOIN Prices"_s, Qt::CaseInsensitive), qPrintable(sql));
    Database::setStatementLog(false);
    QCOMPARE(lineIds(), (QStringList{u"14"_s, u"15"_s, u"16"_s}));
    QCOMPARE(w->grid()->textAt(0, u"PriceName"_s), u"足浴"_s);
    // P9 is not in the catalogue, so its code stands for the name, and its 10 still counts: 100 +
    // 10 + 10 = 120.
    QCOMPARE(w->grid()->textAt(2, u"PriceName"_s), u"P9"_s);
    QCOMPARE(w->grid()->column(u"应收金额"_s).footerText, u"120.00"_s);
    // with a department chosen the same lines come, the gone item's line by the department it is
    // booked to, in the list and in its print alike
    DBConn().exec(u"update Orders set Depart_Name='保健部' where OrderID=16"_s);
    choose(w->departBox(), u"保健部"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(lineIds(), (QStringList{u"15"_s, u"16"_s}));
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(m_printed.recordCount(), 2);
}

void TstRptOrder::cardConditionReachesThePrint()
{
    openWith(DayOf008);
    w->textBox(3)->setText(u"V001"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(lineIds(), (QStringList{u"12"_s, u"13"_s}));
    w->toolButton(u"PrintReport"_s)->click();
    // the formula has no card part; the rows are still the grid's
    QVERIFY(!m_printedFormula.contains(u"V001"_s));
    QCOMPARE(m_printed.recordCount(), 2);
}

void TstRptOrder::drillDowns()
{
    openWith(DayOf008);
    QStringList opened;
    QVariant param, param2;
    // The parameters are copied while the window is being opened, since the second drill-down sets
    // them anew.
    intercept([&](const QString &name, Windows::Mode) {
        opened << name;
        param = g().FormParam;
        param2 = g().FormParam2;
        return true;
    });
    w->grid()->setCurrentRow(0);   // line 10: no submission
    QVERIFY(!w->toolAction(u"Other_Orders"_s)->isEnabled());
    w->grid()->setCurrentRow(1);   // line 12: submission 5
    QVERIFY(w->toolAction(u"Other_Orders"_s)->isEnabled());
    w->toolButton(u"Other_Orders"_s)->click();
    QCOMPARE(opened, QStringList{u"frmQuery_OtherOrders_List"_s});
    // This 12 is the SendBillID of submission 5, passed with its type; the 12 checked last in this
    // test is the OrderID of the line, passed with bill 2.
    QCOMPARE(param.toString(), u"12"_s);
    QCOMPARE(param2.toString(), u"美容"_s);
    w->toolButton(u"Center_Orders"_s)->click();
    QCOMPARE(opened.last(), u"frmRptCenter_Order"_s);
    QCOMPARE(param.toLongLong(), 2);
    QCOMPARE(param2.toLongLong(), 12);
}

void TstRptOrder::badInputAndMissingReport()
{
    openWith(DayOf008);
    w->textBox(0)->setText(u"x' or '1'='1"_s);
    w->toolButton(u"view"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(Messages::shown().isEmpty());
    // a preset the database refuses: the message and an empty list
    auto *bad = new frmRptOrder;
    // The unknown column makes the database refuse the query as the window opens.
    bad->setProperty("ShowOrderSQL", QVariant::fromValue(SqlPiece{u"Orders.NoSuchColumn=?"_s, {1}}));
    verifyExposed(bad);
    QCOMPARE(bad->grid()->rowCount(), 0);
    QVERIFY(Messages::lastText().startsWith(u"查询时出现错误，原因："_s));
    // Created with new in this test, so it is deleted here; the messages are then cleared to let
    // the later count start at zero.
    delete bad;
    Messages::clear();

    // The database's folder takes the place of the report folder, so that the report file is not
    // found.
    ReportEngine::setReportFolder(db->dir());
    // With the bill code emptied the list has rows again; on an empty list PrintReport is disabled
    // and the message about the file would not come.
    w->textBox(0)->clear();
    w->toolButton(u"view"_s)->click();
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().title, u"结帐单明细查询"_s);
    QVERIFY(Messages::lastText().startsWith(u"未找到报表文件："_s));
    QVERIFY(Messages::lastText().endsWith(u"OrdersList.rpt，无法打印！"_s));
}

QB_TEST_MAIN(TstRptOrder)
#include "tst_rptorder.moc"
