/*
 * Drives two query windows over a small set of rows and checks what their grids, totals and
 * filters show. One lists cancelled checkouts with their lines, the other the submissions and
 * their payment state. The fixture fills the cancellation tables before each test, while the
 * submission rows are added by the one test that needs them. Printing and the opening of further
 * windows are caught by hooks, so the tests read what would have been passed on.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmQuery_OtherOrders.h"
#include "checkoutreports/frmRptBill_Cancel.h"
#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/RecordsetModel.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The cancelled checkouts and the submissions of the other sub-programs.
class TstCancelled : public QObject, public WindowTest<FunctionWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCheckoutReportsWindows(); }
    void init();
    // The preview hooks of these tests capture locals by reference, so the hook is dropped here,
    // once the test function has returned and before the window is cleaned up.
    void cleanup()
    {
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void cancelledLines();
    void emptyCancellationPeriod();
    void submissionStates();

private:
    static QStringList column(DataGrid *g, const QString &caption);
    // findText wants the exact text by default and gives -1 when there is none, which would leave
    // the box without a choice.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
};

void TstCancelled::init()
{
    WindowTest::init(u"U01"_s);
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三'),('U02','李四')"_s);
    c.exec(u"insert into Prices (PriceID,PriceName) values ('P1','足浴')"_s);
    // The placeholders are id, code, settling cashier and cancellation time. Settlement time,
    // canceller U01 and confirmer U02 are the same for both rows.
    const QString bill = u"insert into Cancel_Bills (BillID,BillCode,RecvUser,RecvTime,RepTime,RepUser,AffirmUser,RepReason)"
                         " values (?,?,?,'2024-04-30 22:00:00',?,'U01','U02','重新结帐')"_s;
    // Checkout 7 is cancelled an hour after 8, so order by cancellation time and order by id give
    // different results.
    c.exec(bill, {7, u"0007"_s, u"U01"_s, u"2024-05-01 10:00:00"_s});
    c.exec(bill, {8, u"0008"_s, u"U02"_s, u"2024-05-01 09:00:00"_s});   // no lines
    const QString line = u"insert into Cancel_Orders (BillID,PriceID,HandCode,EmpCode,ItemNum,ShouldMoney,RecvMoney) values (?,?,?,?,1,?,?)"_s;
    // Amounts due are 100 + 50 + 30 = 180 and received 90 + 50 + 30 = 170; the total due reaches
    // 180 only if the line of PX is counted.
    c.exec(line, {7, u"P1"_s, u"H01"_s, u"008"_s, 100, 90});
    c.exec(line, {7, u"P1"_s, u"H02"_s, u"009"_s, 50, 50});
    c.exec(line, {7, u"PX"_s, u"H03"_s, u"009"_s, 30, 30});   // item missing from Prices
}

QStringList TstCancelled::column(DataGrid *g, const QString &caption)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->textAt(r, caption);
    return out;
}

void TstCancelled::cancelledLines()
{
    auto *x = open<frmRptBill_Cancel>(u"frmRptBill_Cancel"_s);
    QVERIFY(x);
    // The period covers the cancellations of May 1 but not the settlement time of April 30, so
    // rows appear only if the filter goes by cancellation time.
    x->picker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    x->picker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    x->toolButton(u"view"_s)->click();
    // the checkout without lines keeps its id; cancellation time order; the line of an item gone from
    // the catalogue is kept, named by its code, in the totals
    QCOMPARE(column(x->grid(), u"原结帐编号"_s), (QStringList{u"8"_s, u"7"_s, u"7"_s, u"7"_s}));
    // The first row is checkout 8, which has no lines and therefore no item name.
    QCOMPARE(column(x->grid(), u"项目名称"_s), (QStringList{QString(), u"足浴"_s, u"足浴"_s, u"PX"_s}));
    QCOMPARE(x->grid()->column(u"应收金额"_s).footerText, u"180.00"_s);
    // Counts checkouts, not grid rows: four rows, but two ids.
    QCOMPARE(x->countPanel()->text(), u"帐单笔数：2"_s);
    // the print's page footer is the count
    QString footer;
    setGridPreviewHook([&footer](const QList<PrintPage> &, const GridPrintSettings &s) { footer = s.footer; });
    x->toolButton(u"Print_Table"_s)->click();
    QCOMPARE(footer, u"帐单笔数：2"_s);
    QCOMPARE(x->grid()->textAt(1, u"结帐人"_s), u"U01 (张三)"_s);
    QCOMPARE(x->grid()->textAt(1, u"撤消操作员"_s), u"U01 (张三)"_s);
    QCOMPARE(x->grid()->textAt(1, u"撤消确认人"_s), u"U02 (李四)"_s);
    QCOMPARE(x->userBox()->itemText(1), u"U01 张三"_s);
    // a header click sorts ascending, a second one descending
    const int rep = x->grid()->columnIndex(u"撤消时间"_s);
    // Ascending puts 09:00 (checkout 8) first, descending 10:00 (checkout 7).
    x->grid()->toggleSort(rep);
    QCOMPARE(column(x->grid(), u"原结帐编号"_s).first(), u"8"_s);
    x->grid()->toggleSort(rep);
    QCOMPARE(column(x->grid(), u"原结帐编号"_s).first(), u"7"_s);
    // the cashier who settled, chosen by code; a quote typed is a plain value
    choose(x->userBox(), u"U02 李四"_s);
    x->toolButton(u"view"_s)->click();
    QCOMPARE(column(x->grid(), u"原结帐编号"_s), QStringList{u"8"_s});
    // With U02 still chosen only checkout 8 could match, and having no lines it would give an
    // empty grid whatever the typed text did.
    x->userBox()->setCurrentIndex(0);
    // Spliced into the SQL, this text would close the quote and add a condition that is true for
    // all rows; bound as a value it equals no stored code.
    x->textBox(2)->setText(u"009' or '1'='1"_s);
    x->toolButton(u"view"_s)->click();
    QCOMPARE(x->grid()->rowCount(), 0);
    QVERIFY(Messages::shown().isEmpty());
}

void TstCancelled::emptyCancellationPeriod()
{
    auto *x = open<frmRptBill_Cancel>(u"frmRptBill_Cancel"_s);
    QVERIFY(x);
    // Only the start is moved, to a month after the cancellations, so both fall outside the
    // period.
    x->picker(0)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    x->toolButton(u"view"_s)->click();
    QCOMPARE(x->grid()->rowCount(), 0);
    QCOMPARE(x->counterLabel()->text(), u"0/0"_s);
    QCOMPARE(x->grid()->column(u"数量"_s).footerText, u"0"_s);
    for (const QString &f : {u"应收金额"_s, u"实收金额"_s})
        QCOMPARE(x->grid()->column(f).footerText, u"0.00"_s);
    QCOMPARE(x->countPanel()->text(), u"帐单笔数：0"_s);
    // no rows: nothing printed, and said so
    bool printed = false;
    setGridPreviewHook([&printed](const QList<PrintPage> &, const GridPrintSettings &) { printed = true; });
    x->toolButton(u"Print_Table"_s)->click();
    QVERIFY(!printed);
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
}

void TstCancelled::submissionStates()
{
    // The window opens with a period of its own, so four rows carry the present time to fall
    // inside it and the fifth lies years back.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    const QString add = u"insert into Other_Orders (SendType,SendBillID,SendTime,RecvOrderID,RecvBillID,RecvMoney,RecvUser) values (?,?,?,?,?,?,?)"_s;
    // An invalid QVariant binds as NULL, which is how a submission without order, checkout or
    // cashier is stored.
    const QVariant n;
    auto &c = DBConn();
    // A has neither order nor checkout, B an order only, C both, and D a checkout without an
    // order.
    c.exec(add, {u"美容"_s, 1, now, n, n, 10, n});                       // A
    c.exec(add, {u"美容"_s, 2, now, 5, n, 20, n});                       // B
    c.exec(add, {u"餐饮"_s, 3, now, 6, 900, 30, u"U01"_s});              // C
    c.exec(add, {u"餐饮"_s, 4, now, n, 901, 40, u"U02"_s});              // D
    c.exec(add, {u"餐饮"_s, 5, u"2020-01-01 10:00:00"_s, n, n, 1, n});   // long ago
    auto *x = open<frmQuery_OtherOrders>(u"frmQuery_OtherOrders"_s);
    QVERIFY(x);
    DataGrid *grid = x->grid();
    // This local hides the global function g(), which is why the lambda further down writes ::g().
    DataGrid *g = grid;
    // No query button has been clicked yet: the window fills its grid on opening. The total is 10
    // + 20 + 30 + 40, without the old row.
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->column(u"金额"_s).footerText, u"100.00"_s);
    const int stateCol = g->columnIndex(u"状态"_s);
    auto colour = [g, stateCol](int row) {
        return g->model()->data(g->model()->index(row, stateCol), Qt::BackgroundRole).value<QColor>();
    };
    // The action follows the current row: off for A and B, which have no checkout, and on for C.
    g->setCurrentRow(0);
    QVERIFY(!x->toolAction(u"PayInfo"_s)->isEnabled());
    g->setCurrentRow(1);
    QVERIFY(!x->toolAction(u"PayInfo"_s)->isEnabled());
    g->setCurrentRow(2);
    QVERIFY(x->toolAction(u"PayInfo"_s)->isEnabled());

    // Locked means an order id without a checkout id, which only B has.
    choose(x->stateBox(), u"锁定"_s);
    x->toolButton(u"Query"_s)->click();
    QCOMPARE(column(g, u"开单流水号"_s).size(), 1);
    QCOMPARE(g->textAt(0, u"SendBillID"_s), u"2"_s);
    QCOMPARE(g->column(u"金额"_s).footerText, u"20.00"_s);
    QCOMPARE(colour(0), QColor(255, 159, 159));

    // A checkout id is enough to count as received, so D belongs here without an order: 30 + 40 =
    // 70.
    choose(x->stateBox(), u"已收款"_s);
    x->toolButton(u"Query"_s)->click();
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->column(u"金额"_s).footerText, u"70.00"_s);
    QCOMPARE(colour(0), QColor(189, 216, 184));
    QCOMPARE(colour(1), QColor(189, 216, 184));

    // The entries of this box have two spaces between code and name, where the cashier box of the
    // other window has one.
    choose(x->receiverBox(), u"U02  李四"_s);
    x->toolButton(u"Query"_s)->click();
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->textAt(0, u"收款人"_s), u"U02 (李四)"_s);

    x->stateBox()->setCurrentIndex(0);
    x->receiverBox()->setCurrentIndex(0);
    // The click unticks the period, which disables its picker and lets the row of 2020 in as the
    // fifth.
    x->periodBox(0)->click();
    QVERIFY(!x->picker(0)->isEnabled());
    x->toolButton(u"Query"_s)->click();
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->textAt(0, u"SendBillID"_s), u"5"_s);   // by submission time

    QStringList opened;
    QVariant param, param2;
    // The parameters are copied during the call, because they are globals that later code may
    // overwrite.
    intercept([&](const QString &name, Windows::Mode) {
        opened << name;
        param = ::g().FormParam;
        param2 = ::g().FormParam2;
        return true;
    });
    // The row of 2020 now comes first, so row 1 is A, with submission id 1.
    g->setCurrentRow(1);
    x->toolButton(u"QueryList"_s)->click();
    QCOMPARE(opened, QStringList{u"frmQuery_OtherOrders_List"_s});
    QCOMPARE(param.toLongLong(), 1);
    QCOMPARE(param2.toString(), u"美容"_s);
    QVERIFY(Messages::shown().isEmpty());
}

QB_TEST_MAIN(TstCancelled)
#include "tst_cancelled.moc"
