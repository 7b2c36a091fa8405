/*
 * Checks that querying again neither refills a condition box with repeated entries nor loses the
 * entry chosen in it. Each table row names a window, a box and the button that queries; the test
 * queries once, chooses an entry by keyboard and then compares the box after two more queries. The
 * fixture stores two users, contracts, items and time kinds, so that the boxes have something to
 * choose from.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "core/data/Database.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"
#include "support/WindowTest.h"

#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Condition boxes filled as the grid sets up its columns keep their entries and the chosen one
// however often the window queries.
class TstRequeryKeeps : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCheckoutReportsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void listsAndChoiceKept_data();
    void listsAndChoiceKept();
};

void TstRequeryKeeps::init()
{
    WindowTest::init(u"U01"_s);
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三'),('U02','李四')"_s);
    c.exec(u"insert into Contracts (ID,ContractNo,ContractName,ContractDate,StartDate,EndDate) values "
           "(7,'C7','协议单位A','2024-01-01','2024-01-01','2024-12-31'),(8,'C8','协议单位B','2024-01-01','2024-01-01','2024-12-31')"_s);
    c.exec(u"insert into Prices (PriceID,PriceName) values ('P1','足浴'),('P2','按摩')"_s);
    c.exec(u"insert into TimeKind (TimeType,TimeName) values (1,'轮钟'),(2,'点钟')"_s);
}

void TstRequeryKeeps::listsAndChoiceKept_data()
{
    QTest::addColumn<QString>("window");
    // Matched against the accessible name of the box, so it must be the same text as in the
    // window.
    QTest::addColumn<QString>("box");
    // The key of the query button differs between windows: "view" in three of them, "Query" in
    // frmQuery_OtherOrders.
    QTest::addColumn<QString>("queryKey");
    QTest::newRow("结帐情况明细表 结帐人") << u"frmRptBill"_s << u"结帐人"_s << u"view"_s;
    QTest::newRow("结帐情况明细表 合约单位") << u"frmRptBill"_s << u"合约单位"_s << u"view"_s;
    QTest::newRow("结帐单明细表 项目") << u"frmRptOrder"_s << u"项目"_s << u"view"_s;
    QTest::newRow("结帐单明细表 上钟类别") << u"frmRptOrder"_s << u"上钟类别"_s << u"view"_s;
    QTest::newRow("查询结帐撤消单据 结帐人") << u"frmRptBill_Cancel"_s << u"结帐人"_s << u"view"_s;
    QTest::newRow("子系统结帐提交记录 收款人") << u"frmQuery_OtherOrders"_s << u"收款人"_s << u"Query"_s;
    QTest::newRow("子系统结帐提交记录 收款状态") << u"frmQuery_OtherOrders"_s << u"收款状态"_s << u"Query"_s;
}

void TstRequeryKeeps::listsAndChoiceKept()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, queryKey);
    auto *x = open<FunctionWindow>(window);
    QVERIFY(x);
    auto query = [&] { QTest::mouseClick(x->toolButton(queryKey), Qt::LeftButton); };
    query();   // the grid has set up its columns at the latest now
    ConditionBox *b = nullptr;
    for (ConditionBox *c : x->findChildren<ConditionBox *>())
        if (c->accessibleName() == box)
            b = c;
    QVERIFY(b);
    // Counted after the first query, so later counts are measured against a list that is already
    // filled.
    const int entries = b->count();
    // Two steps down need at least three entries: the first one and, for example, the two users.
    QVERIFY(entries > 2);
    b->setFocus();
    // Keys choose the entry as a user would, through the box's own handling.
    QTest::keyClick(b, Qt::Key_Down);
    QTest::keyClick(b, Qt::Key_Down);
    const QString chosen = b->currentText();
    // Had the choice stayed on the entry for all, a box reset by the query would go unnoticed.
    QVERIFY(chosen != ConditionBox::AllEntry);
    // A list filled anew without being cleared would grow with the queries, for example from 3
    // entries to 5.
    for (int n = 0; n < 2; ++n) {
        query();
        QCOMPARE(b->count(), entries);
        QCOMPARE(b->currentText(), chosen);
    }
}

QB_TEST_MAIN(TstRequeryKeeps)
#include "tst_requerykeeps.moc"
