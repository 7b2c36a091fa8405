#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "serviceorders/OrderQuery.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "serviceorders/frmQuery_Center_Orders.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The service-order query: status, conditions in three renderings, the preset, the toolbar's guards.
class TstCenterOrders : public QObject, public WindowTest<frmQuery_Center_Orders> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerServiceOrdersWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void statusAndLockRefusal();
    void itemConditionInThreeForms();
    void quoteRefusalLeavesGrid();
    void emptyPeriodAndSort();
    void presetFromClockStats();
    void presetRejectedByDatabase();
    void roleList_data();
    void roleList();
    void unreadableRoleListRefuses();
    void storedCorrectionKeepsRow();
    void reportSelectsPanelAndNode();
    void goneItemAndItsDepartment_data();
    void goneItemAndItsDepartment();

private:
    // one order of ticket 55 under tag A12, entered at `time` of 2024-05-01
    static qint64 order(const QVariant &billId, const QVariant &orderId, const QVariant &dzok, double qty,
                        const QString &time, const QString &emp = u"08"_s)
    {
        return DBConn().insertIdentity(
            u"insert into Center_Orders (SourceId,BillID,OrderID,DZOK,HandCode,EmpCode,PriceID,ItemNum,WorkSele,ModiTime)"
            " values (55,?,?,?,'A12',?,'0101',?,1,?)"_s,
            {billId, orderId, dzok, emp, qty, u"2024-05-01 "_s + time});
    }
    frmQuery_Center_Orders *openOnDay()
    {
        open();
        w->periodPicker(0)->setDateTime(QDateTime::fromString(u"2024-05-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->periodPicker(1)->setDateTime(QDateTime::fromString(u"2024-05-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->RunOrderQuery();
        return w;
    }
    static void press(FunctionWindow *win, const QString &key) { win->toolButton(key)->click(); }
};

void TstCenterOrders::init()
{
    WindowTest::init();
    TestDb::installGuardReporter();
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name,PriceType) values ('0101','足疗','足浴部',3)"_s);
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name,PriceType) values ('0202','按摩',null,0)"_s);
    DBConn().exec(u"insert into TimeKind (TimeType,TimeName) values (1,'排钟')"_s);
}

void TstCenterOrders::statusAndLockRefusal()
{
    order(12, 30, 0, 2, u"09:00:00"_s);
    order(0, 30, 0, 1, u"09:01:00"_s);
    order(QVariant(), 0, 1, 1, u"09:02:00"_s);
    order(0, 0, 0, 1.5, u"09:03:00"_s);
    order(0, 0, 1, -0.5, u"09:04:00"_s);
    openOnDay();
    QCOMPARE(w->grid()->rowCount(), 5);
    QStringList states;
    for (int r = 0; r < 5; ++r)
        states << w->grid()->textAt(r, u"状态"_s);
    QCOMPARE(states, (QStringList{u"结帐"_s, u"锁定"_s, u"下钟"_s, QString(), u"下钟"_s}));

    // the locked row, and a settled one whose OrderID is 0, are refused
    order(12, 0, 1, 1, u"09:05:00"_s);
    w->RunOrderQuery();
    Windows::clearLog();
    for (int row : {1, 5}) {
        w->grid()->setCurrentRow(row);
        Messages::clear();
        press(w, u"Change"_s);
        QCOMPARE(Messages::lastText(), u"该记录已结帐或都被收银锁定，操作无效！"_s);
    }
    QVERIFY(Windows::openLog().isEmpty());
    w->grid()->setCurrentRow(0);
    QVERIFY(w->toolAction(u"PayInfo"_s)->isEnabled());
    w->grid()->setCurrentRow(3);
    QVERIFY(!w->toolAction(u"PayInfo"_s)->isEnabled());
    Messages::clear();
}

void TstCenterOrders::itemConditionInThreeForms()
{
    order(0, 0, 0, 1, u"09:00:00"_s);
    DBConn().exec(u"insert into Center_Orders (SourceId,HandCode,PriceID,ItemNum,ModiTime) values (56,'B1','0202',1,'2024-05-01 10:00:00')"_s);
    openOnDay();
    QCOMPARE(w->grid()->rowCount(), 2);
    w->itemBox()->setCurrentIndex(w->itemBox()->findText(u"0101 足疗"_s));
    w->handBox()->setText(u"  A12 "_s);
    w->RunOrderQuery();
    QCOMPARE(w->grid()->rowCount(), 1);
    QVERIFY(w->orderFromWhereParams().contains(u"0101"_s));
    QVERIFY(w->orderFromWhereParams().contains(u"A12"_s));
    QVERIFY(!w->orderFromWhere().contains(u"0101"_s));
    QVERIFY(w->panelFormula().contains(u" And {Center_Orders.PriceId}='0101'"_s));
    QVERIFY(w->panelFormula().contains(u" and {Center_Orders.HandCode}='A12'"_s));
    QCOMPARE(w->printTitle(), u"2024-05-01 08:00:00 至 2024-05-02 07:59:59、项目:0101 足疗、消费牌:  A12 "_s);
    // the picker values in the program's one date-time form
    QCOMPARE(w->grid()->caption(), u"2024-05-01 08:00:00至2024-05-02 07:59:59开单明细查询(手牌)"_s);
}

void TstCenterOrders::quoteRefusalLeavesGrid()
{
    order(0, 0, 0, 1, u"09:00:00"_s);
    openOnDay();
    const QString formula = w->panelFormula();
    w->empBox()->setText(u"0'8"_s);
    w->roomBox()->setEditText(u"1'2"_s);
    Messages::clear();
    w->empBox()->setFocus();
    QTest::keyClick(w->empBox(), Qt::Key_Return);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"技师不可以包括有引号"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->panelFormula(), formula);
}

void TstCenterOrders::emptyPeriodAndSort()
{
    open();
    QCOMPARE(w->groupMode(), 1);
    QVERIFY(w->option(1)->isChecked());
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->counterLabel()->text(), u"0/0"_s);
    QVERIFY(!w->toolAction(u"PayInfo"_s)->isEnabled());

    order(0, 0, 0, 1, u"09:30:00"_s, u"12"_s);
    order(0, 0, 0, 1, u"09:10:00"_s, u"08"_s);
    order(0, 0, 0, 1, u"09:00:00"_s, u"12"_s);
    openOnDay();
    w->option(3)->click();   // 技师
    QCOMPARE(w->groupMode(), 3);
    QStringList seen;
    for (int r = 0; r < 3; ++r)
        seen << w->grid()->textAt(r, u"技师号"_s) + u' ' + w->grid()->textAt(r, u"首开单时间"_s).right(8);
    QCOMPARE(seen, (QStringList{u"08 09:10:00"_s, u"12 09:00:00"_s, u"12 09:30:00"_s}));
}

void TstCenterOrders::presetFromClockStats()
{
    order(0, 0, 0, 1, u"09:00:00"_s, u"08"_s);
    order(0, 0, 0, 1, u"09:00:00"_s, u"12"_s);
    SqlPiece preset{u" Center_Orders.ModiTime>=? and Center_Orders.ModiTime<=? And (Center_Orders.PriceID =?)"
                    " And Center_Orders.EmpCode=?"_s,
                    {u"2024-05-01 00:00:00"_s, u"2024-05-01 23:59:59"_s, u"0101"_s, u"08"_s}};
    auto *win = qobject_cast<frmQuery_Center_Orders *>(
        Windows::openWith(u"frmQuery_Center_Orders"_s, Windows::NewNonModal, {{u"ShowOrderSQL"_s, QVariant::fromValue(preset)}}));
    QVERIFY(win);
    verifyExposed(win);
    QVERIFY(!win->periodPicker(0)->isEnabled());
    QCOMPARE(win->grid()->rowCount(), 1);
    QCOMPARE(win->printTitle(), QString());
    QCOMPARE(win->panelFormula(), u" {%Sdate}>='2024-05-01 00:00:00' and {%Sdate}<='2024-05-01 23:59:59'"
                                   " And ({Center_Orders.PriceID} ='0101') And {Center_Orders.EmpCode}='08'"_s);
    QVERIFY(!win->orderFromWhere().contains(u"0101"_s));
    win->close();
}

void TstCenterOrders::presetRejectedByDatabase()
{
    open();
    w->setShowOrderSql(SqlPiece{u"Center_Orders.NoSuchColumn=?"_s, {1}});
    Messages::clear();
    w->RunOrderQuery();
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().contains(u"NoSuchColumn"_s, Qt::CaseInsensitive));
    QVERIFY(w->isVisible());
}

void TstCenterOrders::roleList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("not listed") << u"1,3"_s << 2 << false;
    QTest::newRow("listed") << u"1,3"_s << 3 << true;
    QTest::newRow("empty list") << QString() << 2 << true;
}

void TstCenterOrders::roleList()
{
    QFETCH(QString, list);
    QFETCH(int, role);
    QFETCH(bool, admitted);
    DBConn().exec(u"insert into Roles (RoleId,RoleName) values (?,'经理')"_s, {role});
    DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID) values ('007','张三',?)"_s, {role});
    DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('后台','允许在综合查单更改单据的权限ID',?)"_s,
                  {list});
    order(0, 0, 0, 2, u"09:00:00"_s);
    openOnDay();
    QString opened;
    intercept([&](const QString &name, Windows::Mode) {
        opened = name;
        return true;
    });
    Messages::clear();
    press(w, u"Change"_s);
    QCOMPARE(opened.isEmpty(), !admitted);
    if (!admitted)
        QCOMPARE(Messages::lastText(), u"你没有操作的权限"_s);
}

void TstCenterOrders::unreadableRoleListRefuses()
{
    order(0, 0, 0, 2, u"09:00:00"_s);
    openOnDay();
    DBConn().exec(u"drop table System_Setup"_s);
    bool opened = false;
    intercept([&](const QString &, Windows::Mode) { return opened = true; });
    Messages::clear();
    press(w, u"Change"_s);
    QVERIFY(!opened);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().contains(u"System_Setup"_s, Qt::CaseInsensitive));
}

void TstCenterOrders::storedCorrectionKeepsRow()
{
    order(0, 0, 0, 2, u"09:00:00"_s);
    const qint64 id = order(0, 0, 0, 1, u"09:10:00"_s);
    openOnDay();
    w->grid()->setCurrentRow(1);
    intercept([&](const QString &name, Windows::Mode) {
        if (name != u"frmQuery_Center_Orders_Edit"_s)
            return false;
        [&] { QCOMPARE(g().FormParam.toLongLong(), id); }();
        order(0, 0, 1, -1, u"09:05:00"_s);
        g().FormParam = u"OK"_s;
        return true;
    });
    press(w, u"Change"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->value(u"id"_s).toLongLong(), id);
    QCOMPARE(g().FormParam.toLongLong(), id);
}

void TstCenterOrders::reportSelectsPanelAndNode()
{
    TestDb::useSourceReports();
    order(12, 30, 0, 2, u"09:00:00"_s);
    order(0, 0, 1, 1, u"09:10:00"_s);
    DBConn().exec(u"insert into Center_Orders (SourceId,HandCode,PriceID,ItemNum,ModiTime) values (56,'B1','0101',1,'2024-04-30 10:00:00')"_s);
    QStringList rows;
    QString title;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        rows = r.text().split(u'\n').filter(u"足疗"_s);
        title = r.formulaValue(u"SumTitle"_s);
    });
    openOnDay();
    w->option(9)->click();
    QTreeWidgetItem *settled = w->tree()->root()->child(3);
    QCOMPARE(settled->text(0), u"已结帐"_s);
    w->tree()->choose(settled);
    w->toolButton(u"PrintReport"_s)->click();
    ReportEngine::setPreviewHook({});
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(rows.size(), 1);   // the settled order of the period alone
    QCOMPARE(title, u"2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s);
}


// an order whose item is gone from the catalogue: the item list offers its code, the department
// list the department its checkout lines are booked to (a department whose every item is gone);
// choosing either gives the order, in the list and in the print; grouped by department, the order
// stands under that department, and choosing its node prints it
void TstCenterOrders::goneItemAndItsDepartment_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::newRow("item") << u"item"_s << u"0909"_s;
    QTest::newRow("department") << u"department"_s << u"前厅部"_s;
}

void TstCenterOrders::goneItemAndItsDepartment()
{
    QFETCH(QString, list);
    QFETCH(QString, entry);
    TestDb::useSourceReports();
    order(0, 0, 0, 1, u"09:00:00"_s);
    DBConn().exec(u"insert into Center_Orders (SourceId,HandCode,PriceID,ItemNum,ModiTime) values (56,'B1','0909',2,'2024-05-01 10:00:00')"_s);
    DBConn().exec(u"insert into Orders (BillID,PriceID,Depart_Name,ItemNum,RecvTime) values (9,'0909','前厅部',1,'2024-04-01 10:00:00')"_s);
    int printed = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) { printed = r.rows().recordCount(); });
    openOnDay();
    ConditionBox *box = list == u"item"_s ? w->itemBox() : w->departmentBox();
    const int at = box->findText(entry);
    QVERIFY2(at > 0, qPrintable(entry + u" is not offered"_s));
    box->setCurrentIndex(at);
    w->RunOrderQuery();
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->textAt(0, u"手牌号"_s), u"B1"_s);
    w->toolButton(u"PrintReport"_s)->click();
    QCOMPARE(printed, 1);
    w->option(5)->click();
    QTreeWidgetItem *department = w->tree()->root()->child(0);
    QVERIFY(department);
    QCOMPARE(department->text(0), u"前厅部"_s);
    w->tree()->choose(department);
    QCOMPARE(w->grid()->rowCount(), 1);
    printed = -1;
    w->toolButton(u"PrintReport"_s)->click();
    ReportEngine::setPreviewHook({});
    QCOMPARE(printed, 1);
}

QB_TEST_MAIN(TstCenterOrders)
#include "tst_centerorders.moc"
