/*
 * Checks the SQL conditions and slash lists built from comma-separated code lists, and the count
 * of clocks a technician has in a bill before the listed items. The conditions are compared both
 * as text with placeholders and with their values written in. The clock counts run over a
 * Recordset filled in memory, where the order of the rows decides what comes before.
 * CountClocksBeforeItems and BillClockIndex are two ways to the same count and must agree.
 */
#include "main/TestMain.h"

#include "clockstats/StatConditions.h"
#include "core/data/Recordset.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace StatConditions;

namespace {
// The members stand in the order of the fields in orderRows(), so the brace lists below read as
// bill, technician, item, clocks.
struct Row {
    int bill;
    QString emp;
    QString price;
    double clocks;
};
Recordset orderRows(const QList<Row> &rows)
{
    Recordset r = Recordset::withFields({u"SourceID"_s, u"EmpCode"_s, u"PriceID"_s, u"ItemNum"_s});
    for (const Row &x : rows)
        r.appendRow({x.bill, x.emp, x.price, x.clocks});
    return r;
}
}
// QFETCH passes QList<Row> through Qt's metatype system. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)

// The condition builders and the clocks before a column's items in a bill.
class TstStatConditions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listCondition_data();
    void listCondition();
    void valuesStayBound();
    void slashList_data();
    void slashList();
    void clocksBefore_data();
    void clocksBefore();
    void otherBillsNeverCount();
};

void TstStatConditions::listCondition_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("values");
    QTest::newRow("char") << u",101,102,"_s << u"Prices.PriceID"_s << u"Char"_s
                          << u" And (Prices.PriceID ='101' Or Prices.PriceID ='102')"_s << 2;
    QTest::newRow("without enclosing commas") << u"101,102"_s << u"Prices.PriceID"_s << u"Char"_s
                          << u" And (Prices.PriceID ='101' Or Prices.PriceID ='102')"_s << 2;
    // In Num mode the values go in as numbers, and text that is not a number, here x, becomes 0
    // instead of dropping out.
    QTest::newRow("num") << u",1,2.5,x,"_s << u"WorkSele"_s << u"Num"_s << u" And (WorkSele =1 Or WorkSele =2.5 Or WorkSele =0)"_s << 3;
    // The mode is compared with its letter case: num is not Num, so the values are quoted as in
    // Char mode.
    QTest::newRow("num lower case quotes") << u",1,2,"_s << u"WorkSele"_s << u"num"_s << u" And (WorkSele ='1' Or WorkSele ='2')"_s << 2;
    QTest::newRow("blanks kept") << u", 7 ,"_s << u"PriceID"_s << u"Char"_s << u" And (PriceID =' 7 ')"_s << 1;
    QTest::newRow("quote doubled when inlined") << u",a'b,"_s << u"Orders.PriceID"_s << u"Char"_s << u" And (Orders.PriceID ='a''b')"_s << 1;
    QTest::newRow("commas only") << u",,,"_s << u"PriceID"_s << u"Char"_s << QString() << 0;
    QTest::newRow("empty") << QString() << u"Center_Orders.WorkSele"_s << u"Num"_s << QString() << 0;
}

void TstStatConditions::listCondition()
{
    QFETCH(QString, list);
    QFETCH(QString, column);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(int, values);
    const SqlPiece p = MakeListCondition(list, column, mode);
    QCOMPARE(inlined(p), text);
    QCOMPARE(p.params.size(), values);
    // One placeholder for each value; a mismatch would bind values to the wrong place or fail when
    // the statement runs.
    QCOMPARE(p.text.count(u'?'), values);
}

void TstStatConditions::valuesStayBound()
{
    const SqlPiece p = MakeListCondition(u",a' Or 1=1 --,"_s, u"Prices.PriceID"_s, u"Char"_s);
    QCOMPARE(p.text, u" And (Prices.PriceID =?)"_s);
    QCOMPARE(p.params, QVariantList{u"a' Or 1=1 --"_s});
    // A column name cannot be bound and goes into the text itself, so one that is more than a name
    // throws.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MakeListCondition(u",1,"_s, u"1=1 Or PriceID"_s, u"Char"_s));
}

void TstStatConditions::slashList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("slashes");
    // Every comma turns into two slashes and the whole gets one more at each end: ,101,102, gives
    // / + //101//102// + /.
    QTest::newRow("enclosed") << u",101,102,"_s << u"///101//102///"_s;
    QTest::newRow("bare") << u"101"_s << u"/101/"_s;
    QTest::newRow("commas only") << u",,"_s << u"//////"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TstStatConditions::slashList()
{
    QFETCH(QString, list);
    QFETCH(QString, slashes);
    QCOMPARE(MakeSlashList(list), slashes);
}

void TstStatConditions::clocksBefore_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("count");
    const QString t = u"012"_s;
    // One clock of P05 stands before P01, and the later 0.5 of P05 is added because P05 was
    // already there before P01. P07 comes only afterwards and is left out, so the count is 1.5.
    QTest::newRow("later repeat added") << QList<Row>{{1, t, u"P05"_s, 1}, {1, t, u"P01"_s, 1}, {1, t, u"P05"_s, 0.5}, {1, t, u"P07"_s, 1}}
                                        << u",P01,"_s << u"1.5000"_s;
    // The later P05 sums to -1, which is not taken off the 1 before P01.
    QTest::newRow("later repeat below 0") << QList<Row>{{1, t, u"P05"_s, 1}, {1, t, u"P01"_s, 1}, {1, t, u"P05"_s, -1}, {1, t, u"P07"_s, 1}}
                                          << u",P01,"_s << u"1.0000"_s;
    QTest::newRow("no rows") << QList<Row>{} << u",P01,"_s << u"0.0000"_s;
    QTest::newRow("empty list: all clocks") << QList<Row>{{1, t, u"P05"_s, 1}, {1, t, u"P01"_s, 0.5}} << QString() << u"1.5000"_s;
    QTest::newRow("negative sum is 0") << QList<Row>{{1, t, u"P05"_s, -1}, {1, t, u"P01"_s, 1}} << u",P01,"_s << u"0.0000"_s;
    QTest::newRow("listed first") << QList<Row>{{1, t, u"P01"_s, 1}, {1, t, u"P05"_s, 1}} << u",P01,"_s << u"0.0000"_s;
}

void TstStatConditions::clocksBefore()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, list);
    QFETCH(QString, count);
    // rows of another bill and technician around them never count
    QList<Row> all{{2, u"012"_s, u"P05"_s, 3}, {1, u"013"_s, u"P05"_s, 4}};
    all += rows;
    all += Row{1, u"013"_s, u"P07"_s, 2};
    Recordset r = orderRows(all);
    QCOMPARE(CountClocksBeforeItems(r, 1, u"012"_s, list).toText(4), count);
    // The call leaves the recordset narrowed to this bill and technician and standing at its end,
    // so a caller must not expect the earlier rows or position.
    QVERIFY(r.eof());
    QCOMPARE(r.recordCount(), int(rows.size()));
    // The index gets a fresh recordset, because r no longer holds the other rows.
    QCOMPARE(BillClockIndex(orderRows(all)).count(1, u"012"_s, list).toText(4), count);
}

void TstStatConditions::otherBillsNeverCount()
{
    Recordset r = orderRows({{1, u"012"_s, u"P05"_s, 1}, {2, u"012"_s, u"P05"_s, 1}, {1, u"013"_s, u"P05"_s, 2}});
    // Built while r still has all its rows; the calls on r further down narrow it.
    const BillClockIndex index(r);
    QCOMPARE(index.count(3, u"012"_s, u",P01,"_s).toText(4), u"0.0000"_s);
    QCOMPARE(index.count(1, u"013"_s, u",P01,"_s).toText(4), u"2.0000"_s);
    QCOMPARE(CountClocksBeforeItems(r, 2, u"012"_s, u",P01,"_s).toText(4), u"1.0000"_s);
    // A quote in the technician's code finds no rows and gives 0 instead of breaking the filter.
    QCOMPARE(CountClocksBeforeItems(r, 2, u"012'"_s, u",P01,"_s).toText(4), u"0.0000"_s);
}

QB_TEST_MAIN(TstStatConditions)
#include "tst_statconditions.moc"
