/*
 * Drives the report window through its own controls. A test inserts orders, opens the window on a
 * fixed period, presses the view button to stage the reductions, then chooses a grouping and
 * clicks a tree node, which narrows the grid to that node. Staging has to come first, since the
 * grid has no rows before it. What the window says is read back from Messages, and the windows it
 * asks for are caught with intercept, where g().FormParam holds the record passed on.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Messages.h"
#include "serviceorders/ServiceOrdersWindows.h"
#include "serviceorders/frmQuery_Cancel_CO.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The clock-reduction report: staging from the window, the tree over the staged period, the ticket
// and checkout at hand.
class TstCancelReport : public QObject, public WindowTest<frmQuery_Cancel_CO> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerServiceOrdersWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void emptyUntilAsked();
    void technicianAndSettledNodes();
    void correctionOfAnEarlierOrderHasItsNode();
    void checkoutDetail();
    void departmentOfAGoneItem();

private:
    // Ticket 55 and item 0101 are fixed, and the database assigns the ID. operateTime is a full
    // date and time here, and a billId of 0 means not settled.
    static void row(const QString &emp, double qty, const QString &operateTime, const QVariant &billId = 0,
                    const QString &modiTime = u"2024-05-01 09:00:00"_s, const QString &hand = u"A12"_s)
    {
        DBConn().exec(u"insert into Center_Orders (SourceId,HandCode,EmpCode,PriceID,ItemNum,BillID,OperateTime,ModiTime,UserCode)"
                      " values (55,?,?,'0101',?,?,?,?,'09')"_s,
                      {hand, emp, qty, billId, operateTime, modiTime});
    }
    void openOnDay()
    {
        open();
        w->periodPicker(0)->setDateTime(QDateTime::fromString(u"2024-05-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->periodPicker(1)->setDateTime(QDateTime::fromString(u"2024-05-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    }
    // Clearing the messages first ties the checked text to this click. A failed QCOMPARE returns
    // from stage() only, and the calling test goes on with its next line.
    void stage()
    {
        Messages::clear();
        w->toolButton(u"view"_s)->click();
        QCOMPARE(Messages::lastText(), u"统计完毕!"_s);
        QCOMPARE(Messages::shown().last().icon, Messages::Warning);
        QCOMPARE(Messages::shown().last().title, u"减钟统计报表"_s);
    }
    // Looks only at the direct children of the root, by exact text. QVERIFY2 returns before a
    // missing node is used, and the click goes to the viewport because visualItemRect is in its
    // coordinates.
    void click(const QString &text)
    {
        QTreeWidgetItem *root = w->tree()->root();
        QTreeWidgetItem *node = nullptr;
        for (int i = 0; !node && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == text)
                node = root->child(i);
        QVERIFY2(node, qPrintable(text));
        QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, w->tree()->visualItemRect(node).center());
    }
    QStringList column(const QString &caption) const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, caption);
        return out;
    }
};

void TstCancelReport::init()
{
    WindowTest::init();
    TestDb::installGuardReporter();
    DBConn().exec(u"insert into Prices (PriceID,PriceName,Depart_Name) values ('0101','足疗','足浴部')"_s);
    DBConn().exec(u"insert into Center_Bills (ID,BillCode) values (55,'K0001')"_s);
}

void TstCancelReport::emptyUntilAsked()
{
    // This reduction lies within the period, so the empty tree and grid below come from nothing
    // having been loaded yet.
    row(u"08"_s, -1, u"2024-05-01 11:00:00"_s);
    openOnDay();
    QVERIFY(w->option(6)->isChecked());
    QCOMPARE(w->groupMode(), 1);
    QCOMPARE(w->tree()->topLevelItemCount(), 0);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->counterLabel()->text(), u"0/0"_s);
    QVariant ticket;
    intercept([&](const QString &name, Windows::Mode) {
        if (name == u"frmQuery_Cancel_COSource"_s)
            ticket = g().FormParam;
        return true;
    });
    // With no row in the grid, the ticket window gets ticket 0 and PayInfo answers that the record
    // is not settled.
    w->toolButton(u"OrderInfo"_s)->click();
    QCOMPARE(ticket.toLongLong(), 0);
    w->toolButton(u"PayInfo"_s)->click();
    QCOMPARE(Messages::lastText(), u"该记录未结帐！"_s);
    // Enter in the hand-tag box loads what is staged, without staging
    QTest::keyClick(w->handBox(), Qt::Key_Return);
    // The root counts one hand tag although nothing is staged and the grid stays empty.
    QCOMPARE(w->tree()->root()->text(0), u"共有手牌:1"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
}

void TstCancelReport::technicianAndSettledNodes()
{
    row(u"08"_s, -1, u"2024-05-01 11:00:00"_s, 7);
    row(u"12"_s, -1, u"2024-05-01 12:00:00"_s);
    row(u"12"_s, -0.5, u"2024-05-01 12:30:00"_s);
    openOnDay();
    stage();
    QCOMPARE(w->grid()->rowCount(), 3);
    w->option(3)->click();
    // Three reductions but two technicians, 08 and 12: the root counts distinct values, not rows.
    QCOMPARE(w->tree()->root()->text(0), u"共有技师:2"_s);
    click(u"08"_s);
    QCOMPARE(column(u"技师号"_s), QStringList{u"08"_s});
    w->option(7)->click();
    // Two of the reductions are unsettled, yet the settled node is the only child.
    QCOMPARE(w->tree()->root()->childCount(), 1);
    click(u"已结帐"_s);
    QCOMPARE(column(u"状态"_s), QStringList{u"结帐"_s});
    // No order precedes this reduction, so its remainder is 0 - 1 = -1.
    QCOMPARE(column(u"减钟后数量"_s), QStringList{u"-1"_s});
}

void TstCancelReport::correctionOfAnEarlierOrderHasItsNode()
{
    row(u"08"_s, 2, u"2024-04-30 09:00:00"_s, 0, u"2024-04-30 09:00:00"_s, u"B3"_s);
    // Entered within the period but with the ModiTime of the order it corrects, the day before. It
    // must still get its node, and its remainder is 2 - 1 = 1.
    row(u"08"_s, -1, u"2024-05-01 10:00:00"_s, 0, u"2024-04-30 09:00:00"_s, u"B3"_s);
    openOnDay();
    stage();
    w->option(1)->click();
    QCOMPARE(w->tree()->root()->text(0), u"共有手牌:1"_s);
    click(u"B3"_s);
    QCOMPARE(column(u"减钟后数量"_s), QStringList{u"1"_s});
}

void TstCancelReport::checkoutDetail()
{
    row(u"08"_s, -1, u"2024-05-01 11:00:00"_s, 0);
    row(u"08"_s, -1, u"2024-05-01 12:00:00"_s, 31);
    openOnDay();
    stage();
    QVariant opened;
    intercept([&](const QString &name, Windows::Mode) {
        if (name == u"frmBillDetail"_s)
            opened = g().FormParam;
        return true;
    });
    // Row 0 is the 11:00 reduction without a checkout, row 1 the one with BillID 31.
    w->grid()->setCurrentRow(0);
    Messages::clear();
    w->toolButton(u"PayInfo"_s)->click();
    QCOMPARE(Messages::lastText(), u"该记录未结帐！"_s);
    // Still invalid, so the detail window was not asked for; the message took its place.
    QVERIFY(!opened.isValid());
    w->grid()->setCurrentRow(1);
    w->toolButton(u"PayInfo"_s)->click();
    QCOMPARE(opened.toLongLong(), 31);
}

// a reduction whose item is gone: the department list offers the department the item's checkout
// lines are booked to, and chosen it stages the reduction
void TstCancelReport::departmentOfAGoneItem()
{
    row(u"08"_s, -1, u"2024-05-01 10:00:00"_s);
    DBConn().exec(u"update Center_Orders set PriceID='0909'"_s);
    // Tied to the reduction by PriceID alone: the BillID is another and the time lies before the
    // period.
    DBConn().exec(u"insert into Orders (BillID,PriceID,Depart_Name,ItemNum,RecvTime) values (9,'0909','前厅部',1,'2024-04-01 10:00:00')"_s);
    openOnDay();
    const int at = w->departmentBox()->findText(u"前厅部"_s);
    // findText gives -1 when the text is absent, and the department may not be the first entry
    // either.
    QVERIFY2(at > 0, "前厅部 is not offered");
    w->departmentBox()->setCurrentIndex(at);
    stage();
    QCOMPARE(column(u"技师号"_s), QStringList{u"08"_s});
}

QB_TEST_MAIN(TstCancelReport)
#include "tst_cancelreport.moc"
