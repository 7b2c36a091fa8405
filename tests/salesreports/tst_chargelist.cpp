/*
 * Exercises the on-account charge list window against a seeded database and compares its grid and
 * totals line with literal expectations. init() seeds the tables before each test and data row,
 * openList() opens the window with both periods fixed around that data, and a test then sets
 * conditions, triggers the Query action and reads the rows back through listed(). The totals
 * functions of ChargeList are also called directly, without a window. The expectations rest on the
 * exact times and amounts seeded in init(), so changing one charge there moves several results.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "salesreports/ChargeList.h"
#include "salesreports/SalesReportsWindows.h"
#include "salesreports/frmRptSumContract_ARList.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

// The contract customers' on-account charge list: its conditions, totals and the checkout detail.
class TstChargeList : public QObject, public WindowTest<frmRptSumContract_ARList> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalesReportsWindows(); }
    void init();
    // QtTest only calls init() and cleanup() when they are slots of the test class itself, so the
    // helper's cleanup is forwarded from here.
    void cleanup() { WindowTest::cleanup(); }
    void conditions_data();
    void conditions();
    void totalsText_data();
    void totalsText();
    void totalsOfRows_data();
    void totalsOfRows();
    void billDetail();
    void refusedStatement();

private:
    // The charge period runs from 08:00 to 07:59:59 the next day, so a charge at 07:59:59 is the
    // last one inside and one at 08:00:00 is out. The collection period is set as well, though its
    // pickers stay disabled until the collection box is ticked.
    frmRptSumContract_ARList *openList()
    {
        auto *x = open<frmRptSumContract_ARList>(u"frmRptSumContract_ARList"_s);
        x->chargePicker(0)->setDateTime(QDateTime(QDate(2016, 9, 1), QTime(8, 0)));
        x->chargePicker(1)->setDateTime(QDateTime(QDate(2016, 9, 2), QTime(7, 59, 59)));
        x->collectionPicker(0)->setDateTime(QDateTime(QDate(2016, 9, 5), QTime(0, 0)));
        x->collectionPicker(1)->setDateTime(QDateTime(QDate(2016, 9, 5), QTime(23, 59, 59)));
        return x;
    }
    // Reads the bill codes in grid order, so a comparison checks the sorting as well as the
    // selection.
    static QStringList listed(frmRptSumContract_ARList *x)
    {
        QStringList codes;
        for (int r = 0; r < x->grid()->rowCount(); ++r)
            codes << x->grid()->textAt(r, u"结帐单号"_s);
        return codes;
    }
};

void TstChargeList::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    // No ID is given here, yet the charges below refer to the contracts as 1 and 2, so they depend
    // on the insertion order of this statement.
    c.exec(u"insert into Contracts (ContractNo, ContractName, ContractDate, StartDate, EndDate) values"
           " ('C1','甲公司','2016-01-01','2016-01-01','2030-01-01'),('C2','乙商行','2016-01-01','2016-01-01','2030-01-01')"_s);
    c.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('A','现金'),('D','银行卡')"_s);
    const QString charge = u"insert into Contract_ARList (ContractID, BillID, BillCode, ARMoney, ARUser, ARTime, RecvTime, RecvID,"
                           " RecvPayment) values (?,?,?,?,?,?,?,?,?)"_s;
    const QVariant n;
    c.exec(charge, {1, 12, u"B12"_s, 100, u"001"_s, u"2016-09-01 10:00:00"_s, u"2016-09-05 10:00:00"_s, 1, u"现金"_s});
    // Charged in the last second of the period. The null receipt columns make it the one
    // outstanding charge inside it.
    c.exec(charge, {1, 13, u"B13"_s, 50.5, u"001"_s, u"2016-09-02 07:59:59"_s, n, n, n});
    // Collected on the 6th, a day after the collection period of openList(): the collected state
    // must list it, the collection condition must not.
    c.exec(charge, {2, 14, u"B14"_s, 30, u"001"_s, u"2016-09-01 12:00:00"_s, u"2016-09-06 10:00:00"_s, 2, u"银行卡"_s});
    c.exec(charge, {2, 15, u"B15"_s, 70, u"001"_s, u"2016-09-02 08:00:00"_s, n, n, n});   // after the end
    c.exec(u"insert into Contract_ARRecv (ID) values (1),(2)"_s);
    // Receipt 2 also has a row of another receipt type paid with method A. Asking for 现金 must
    // still give B12 alone, so that row may not pull in B14.
    c.exec(u"insert into Other_RecvList (SourceID, RecvType, PayMentCode) values (1,'合约单位挂帐收款','A'),(2,'合约单位挂帐收款','D'),"
           "(2,'其他收款','A')"_s);
}

void TstChargeList::conditions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("byCollection");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<QString>("totals");
    // The order is that of the charge times: 10:00 and 12:00 on the 1st, then 07:59:59 on the 2nd.
    // The total is 100 + 50.5 + 30 = 180.50, of which 100 + 30 is collected.
    QTest::newRow("all") << QString() << 0 << false << QString() << QStringList{u"B12"_s, u"B14"_s, u"B13"_s}
                         << u"挂帐总额：180.50   其中已收款额：130.00   未收款额：50.50"_s;
    QTest::newRow("blank name") << u"   "_s << 0 << false << QString() << QStringList{u"B12"_s, u"B14"_s, u"B13"_s}
                                << u"挂帐总额：180.50   其中已收款额：130.00   未收款额：50.50"_s;
    QTest::newRow("part of a name, trimmed") << u" 商 "_s << 0 << false << QString() << QStringList{u"B14"_s}
                                    << u"挂帐总额：30.00   其中已收款额：30.00   未收款额：0.00"_s;
    // The quote must reach the database as plain text: the query runs and finds nothing. With a
    // total of zero the text stops after its first figure.
    QTest::newRow("quote in the name") << u"甲'乙"_s << 0 << false << QString() << QStringList{} << u"挂帐总额：0.00"_s;
    QTest::newRow("outstanding") << QString() << 1 << false << QString() << QStringList{u"B13"_s}
                                 << u"挂帐总额：50.50   其中已收款额：0.00   未收款额：50.50"_s;
    QTest::newRow("collected") << QString() << 2 << false << QString() << QStringList{u"B12"_s, u"B14"_s}
                               << u"挂帐总额：130.00   其中已收款额：130.00   未收款额：0.00"_s;
    // State 1 alone would list B13. Once the collection period is on, the state no longer counts,
    // and B12 is the only charge collected on the 5th.
    QTest::newRow("collection period over the state") << QString() << 1 << true << QString() << QStringList{u"B12"_s}
                                                      << u"挂帐总额：100.00   其中已收款额：100.00   未收款额：0.00"_s;
    QTest::newRow("method") << QString() << 0 << false << u"现金"_s << QStringList{u"B12"_s}
                            << u"挂帐总额：100.00   其中已收款额：100.00   未收款额：0.00"_s;
}

void TstChargeList::conditions()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(bool, byCollection);
    QFETCH(QString, method);
    QFETCH(QStringList, bills);
    QFETCH(QString, totals);
    auto *x = openList();
    x->contractBox()->setEditText(name);
    x->stateBox()->setCurrentIndex(state);
    // The box is ticked after the state was chosen, so the state keeps its old index while
    // disabled and the query has to ignore it.
    if (byCollection)
        QTest::mouseClick(x->collectionBox(), Qt::LeftButton);
    QCOMPARE(x->stateBox()->isEnabled(), !byCollection);
    QCOMPARE(x->collectionPicker(0)->isEnabled(), byCollection);
    if (!method.isEmpty())
        x->paymentBox()->setCurrentIndex(x->paymentBox()->findText(method));
    x->toolAction(u"Query"_s)->trigger();
    QCOMPARE(listed(x), bills);
    QCOMPARE(x->totalsLabel()->text(), totals);
}

void TstChargeList::totalsText_data()
{
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QVariant>("collected");
    QTest::addColumn<QString>("text");
    QTest::newRow("nulls") << QVariant() << QVariant() << u"挂帐总额：0.00"_s;
    // The collected and outstanding parts are dropped for a negative total too, not just for zero.
    QTest::newRow("below 0") << QVariant(-5.0) << QVariant(0) << u"挂帐总额：-5.00"_s;
    QTest::newRow("two decimals") << QVariant(1200.0) << QVariant(99.5) << u"挂帐总额：1200.00   其中已收款额：99.50   未收款额：1100.50"_s;
}

void TstChargeList::totalsText()
{
    QFETCH(QVariant, total);
    QFETCH(QVariant, collected);
    QFETCH(QString, text);
    QCOMPARE(ChargeList::totalsText(total, collected), text);
}

void TstChargeList::totalsOfRows_data()
{
    // An optional extra amount: a null leaves the three fixed rows alone, a value is appended as a
    // fourth.
    QTest::addColumn<QVariant>("past");
    QTest::addColumn<QString>("text");
    QTest::newRow("in range") << QVariant() << u"挂帐总额：150.50   其中已收款额：100.00   未收款额：50.50"_s;
    // left to the database's sums, which tell it
    QTest::newRow("a figure past what money holds") << QVariant(1e18) << QString();
}

// the totals summed from the rows read: a charge without an amount adds nothing
void TstChargeList::totalsOfRows()
{
    QFETCH(QVariant, past);
    QFETCH(QString, text);
    Recordset rows = Recordset::withFields({u"ARMoney"_s, u"RecvTime"_s});
    rows.appendRow({100, u"2016-09-05 10:00:00"_s});
    rows.appendRow({50.5, QVariant()});
    // Collected but without an amount. The total stays 100 + 50.5 = 150.50 and the collected part
    // stays 100, since a RecvTime alone adds no money.
    rows.appendRow({QVariant(), u"2016-09-05 11:00:00"_s});
    if (!past.isNull())
        rows.appendRow({past, u"2016-09-05 12:00:00"_s});
    // A missing result is turned into an empty string, which is how the oversized figure's row
    // expects no text at all.
    QCOMPARE(ChargeList::totalsOfRows(rows).value_or(QString()), text);
}

void TstChargeList::billDetail()
{
    auto *x = openList();
    QStringList opened;
    // Stands in for the opening of other windows. FormParam is read at that moment because it is
    // the global that carries the bill ID to the detail window.
    intercept([&](const QString &name, Windows::Mode) {
        opened << name + u' ' + g().FormParam.toString();
        return true;
    });
    x->toolAction(u"Query"_s)->trigger();
    x->grid()->setCurrentRow(0);
    x->toolAction(u"Bill"_s)->trigger();
    QCOMPARE(opened, QStringList{u"frmBillDetail 12"_s});
    // The start now lies after the end, so the query empties the grid and the Bill action has
    // nothing to open.
    x->chargePicker(0)->setDateTime(QDateTime(QDate(2017, 1, 1), QTime(0, 0)));
    x->toolAction(u"Query"_s)->trigger();
    x->toolAction(u"Bill"_s)->trigger();   // no current row
    QCOMPARE(opened.size(), 1);
}

// A query the database rejects must not leave the previous answer on screen. The first query fills
// three rows so that the clearing can be seen.
void TstChargeList::refusedStatement()
{
    auto *x = openList();
    x->toolAction(u"Query"_s)->trigger();
    QCOMPARE(x->grid()->rowCount(), 3);
    DBConn().exec(u"alter table Contract_ARList rename to Contract_ARList_x"_s);
    x->toolAction(u"Query"_s)->trigger();
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(Messages::shown().last().text.contains(u"Contract_ARList"_s));
    QCOMPARE(x->grid()->rowCount(), 0);
    QCOMPARE(x->counterLabel()->text(), u"0/0"_s);
    // Empty, not the 挂帐总额：0.00 of a query that ran and found nothing.
    QCOMPARE(x->totalsLabel()->text(), QString());
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below,
// after the class.
QB_TEST_MAIN(TstChargeList)
#include "tst_chargelist.moc"
