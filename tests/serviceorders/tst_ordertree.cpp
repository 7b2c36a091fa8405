#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Messages.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "serviceorders/frmQuery_Center_Orders.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The grouping tree of the service-order query: its nodes, what a click keeps of grid, totals and
// report, and the totals line.
class TstOrderTree : public QObject, public WindowTest<frmQuery_Center_Orders> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerServiceOrdersWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void handTagsAndTotals();
    void ordersReadOncePerQuery();
    void statusNodes();
    void groupNodes_data();
    void groupNodes();
    void departmentItems();
    void noOrders();
    void correctionKeepsNode();

private:
    static void order(const QVariant &billId, const QVariant &orderId, const QVariant &dzok, double qty,
                      const QString &hand = u"A12"_s, int ticket = 55, const QString &price = u"0101"_s)
    {
        DBConn().exec(u"insert into Center_Orders (SourceId,BillID,OrderID,DZOK,HandCode,EmpCode,PriceID,ItemNum,WorkSele,ModiTime)"
                      " values (?,?,?,?,?,'08',?,?,1,'2024-05-01 09:00:00')"_s,
                      {ticket, billId, orderId, dzok, hand, price, qty});
    }
    void fiveRows()
    {
        order(12, 30, 0, 2);
        order(0, 30, 0, 1);
        order(QVariant(), 0, 1, 1);
        order(0, 0, 0, 1.5);
        order(0, 0, 1, -0.5);
    }
    void query(int option)
    {
        if (!w) {
            open();
            w->periodPicker(0)->setDateTime(QDateTime::fromString(u"2024-05-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
            w->periodPicker(1)->setDateTime(QDateTime::fromString(u"2024-05-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        }
        w->option(option)->click();
    }
    QStringList children() const
    {
        QStringList out;
        QTreeWidgetItem *root = w->tree()->root();
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }
    void click(const QString &text)
    {
        QTreeWidgetItem *root = w->tree()->root();
        QTreeWidgetItem *node = root->text(0) == text ? root : nullptr;
        for (int i = 0; !node && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == text)
                node = root->child(i);
        QVERIFY2(node, qPrintable(text));
        w->tree()->scrollToItem(node);
        QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, w->tree()->visualItemRect(node).center());
    }
    QStringList column(const QString &caption) const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, caption);
        return out;
    }
    static QString totals(const char *clocks, int settled, const char *settledClocks, int open, const char *openClocks)
    {
        return u"合计钟数： %1； 其中已结帐记录： %2单， 钟数： %3； 未结帐记录： %4单， 钟数： %5"_s.arg(
            QString::fromLatin1(clocks), QString::number(settled), QString::fromLatin1(settledClocks), QString::number(open),
            QString::fromLatin1(openClocks));
    }
};

void TstOrderTree::init()
{
    WindowTest::init();
    TestDb::installGuardReporter();
    DBConn().exec(u"insert into PricesType (PriceType,PriceTypeName,Layer) values (3,'足浴','0003')"_s);
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name,PriceType) values ('0101','足疗','足浴部',3)"_s);
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name,PriceType) values ('0202','按摩',null,null)"_s);
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name,PriceType) values ('0303','刮痧','',0)"_s);
}

void TstOrderTree::handTagsAndTotals()
{
    fiveRows();
    query(1);
    QCOMPARE(w->tree()->root()->text(0), u"共有手牌:1"_s);
    QCOMPARE(children(), QStringList{u"A12"_s});
    QCOMPARE(w->totalsLabel()->text(), totals("5", 1, "2", 4, "3"));
    QVERIFY(w->grid()->caption().endsWith(u"开单明细查询(手牌)"_s));
    QVERIFY(!w->grid()->caption().contains(u"0:00:00"_s));
}

// the tree's groups and the totals come from the rows the query read: one read of the orders
void TstOrderTree::ordersReadOncePerQuery()
{
    fiveRows();
    query(0);
    Database::setStatementLog(true);
    query(1);
    const auto sent = Database::loggedStatements();
    Database::setStatementLog(false);
    QStringList reads;
    for (const auto &[sql, params] : sent)
        if (sql.contains(u"Center_Orders"_s, Qt::CaseInsensitive))
            reads << sql;
    QVERIFY2(reads.size() == 1, qPrintable(reads.join(u'\n')));
    QCOMPARE(children(), QStringList{u"A12"_s});
}

void TstOrderTree::statusNodes()
{
    fiveRows();
    query(9);
    QCOMPARE(w->tree()->root()->text(0), u"所有单状态"_s);
    QCOMPARE(children(), (QStringList{u"未下钟"_s, u"已下钟"_s, u"未结帐"_s, u"已结帐"_s, u"已锁定"_s}));
    click(u"已锁定"_s);
    QCOMPARE(column(u"状态"_s), QStringList{u"锁定"_s});
    QCOMPARE(w->totalsLabel()->text(), totals("1", 0, "0", 1, "1"));
    click(u"未结帐"_s);
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(w->totalsLabel()->text(), totals("3", 0, "0", 4, "3"));
    click(u"已下钟"_s);
    QCOMPARE(column(u"状态"_s), (QStringList{u"下钟"_s, u"下钟"_s}));
    click(u"未下钟"_s);
    QCOMPARE(column(u"数量"_s), QStringList{u"1.5"_s});
    click(u"已结帐"_s);
    QCOMPARE(w->nodeFormula(), u" And {Center_Orders.BillID}>0"_s);
    QCOMPARE(w->totalsLabel()->text(), totals("2", 1, "2", 0, "0"));
}

void TstOrderTree::groupNodes_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("rows");
    QTest::newRow("ticket") << 0 << u"1088"_s << u"单号"_s << u"1088"_s << u" And {Center_Orders.SourceId}=1088"_s << 2;
    QTest::newRow("hand tag") << 1 << u"A12"_s << u"手牌号"_s << u"A12"_s << u" And {Center_Orders.HandCode}='A12'"_s << 1;
    QTest::newRow("quote in a tag") << 1 << u"O'B"_s << u"手牌号"_s << u"O'B"_s << u" And {Center_Orders.HandCode}='O''B'"_s << 1;
    QTest::newRow("item") << 4 << u"足疗"_s << u"项目"_s << u"足疗"_s << u" And {Center_Orders.PriceId}='0101'"_s << 2;
    QTest::newRow("category") << 6 << u"足浴"_s << u"项目"_s << u"足疗"_s << u" And {Prices.PriceType}=3"_s << 2;
    QTest::newRow("clock kind") << 8 << u"排钟"_s << u"类别"_s << u"排钟"_s << u" And {Center_Orders.WorkSele}=1"_s << 3;
}

void TstOrderTree::groupNodes()
{
    QFETCH(int, option);
    QFETCH(QString, node);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QString, formula);
    QFETCH(int, rows);
    DBConn().exec(u"insert into TimeKind (TimeType,TimeName) values (1,'排钟')"_s);
    order(0, 0, 0, 1, u"A12"_s, 1088);
    order(0, 0, 0, 2, u"O'B"_s, 1088, u"0202"_s);
    order(0, 0, 0, 3, u"B7"_s, 1090);
    query(option);
    click(node);
    QCOMPARE(w->grid()->rowCount(), rows);
    for (const QString &s : column(caption))
        QCOMPARE(s, shown);
    QCOMPARE(w->nodeFormula(), formula);
    const double clocks = w->grid()->recordset().isEmpty() ? 0 : [&] {
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += w->grid()->valueAt(r, u"ItemNum"_s).toDouble();
        return sum;
    }();
    QVERIFY2(w->totalsLabel()->text().startsWith(u"合计钟数： "_s + QString::number(clocks) + u"；"_s),
             qPrintable(w->totalsLabel()->text()));
}

void TstOrderTree::departmentItems()
{
    order(0, 0, 0, 1, u"A1"_s, 1, u"0101"_s);
    order(0, 0, 0, 2, u"A2"_s, 1, u"0202"_s);
    order(0, 0, 0, 4, u"A3"_s, 1, u"0303"_s);
    query(5);
    QCOMPARE(children(), (QStringList{u"无部门项目"_s, u"按摩"_s, u"刮痧"_s, u"足浴部"_s, u"足疗"_s}));
    QCOMPARE(w->tree()->root()->text(0), u"共有服务项目(部门):3"_s);
    click(u"无部门项目"_s);
    QCOMPARE(column(u"项目"_s), (QStringList{u"按摩"_s, u"刮痧"_s}));
    QCOMPARE(w->totalsLabel()->text(), totals("6", 0, "0", 2, "6"));
    click(u"刮痧"_s);
    QCOMPARE(w->nodeFormula(), u" And  {Center_Orders.PriceId}='0303'"_s);
    click(u"共有服务项目(部门):3"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->nodeFormula(), QString());
    QCOMPARE(w->totalsLabel()->text(), totals("7", 0, "0", 3, "7"));
}

void TstOrderTree::noOrders()
{
    query(1);
    QCOMPARE(w->tree()->root()->text(0), u"共有手牌:0"_s);
    QCOMPARE(w->tree()->root()->childCount(), 0);
    QCOMPARE(w->totalsLabel()->text(), totals("0", 0, "0", 0, "0"));
}

void TstOrderTree::correctionKeepsNode()
{
    order(0, 0, 0, 2, u"A12"_s);
    order(0, 0, 0, 1, u"B7"_s);
    query(1);
    click(u"A12"_s);
    intercept([](const QString &, Windows::Mode) {
        DBConn().exec(u"insert into Center_Orders (SourceId,HandCode,EmpCode,PriceID,ItemNum,WorkSele,DZOK,ModiTime)"
                      " values (55,'A12','08','0101',-1,1,1,'2024-05-01 09:00:00')"_s);
        g().FormParam = u"OK"_s;
        return true;
    });
    w->toolButton(u"Change"_s)->click();
    QCOMPARE(column(u"手牌号"_s), (QStringList{u"A12"_s, u"A12"_s}));
    QCOMPARE(w->totalsLabel()->text(), totals("1", 0, "0", 2, "1"));
}

QB_TEST_MAIN(TstOrderTree)
#include "tst_ordertree.moc"
