#include "main/TestMain.h"

#include "cardfix/CardItemFix.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The card item panel's typed numbers: one that a money column cannot hold is refused in the
// program's words, never saved as 0.
class TstItemFixNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedNumbers_data();
    void typedNumbers();
};

void TstItemFixNumbers::typedNumbers_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("refusal");   // empty: taken
    QTest::addColumn<QString>("focus");
    const QString huge = u"99999999999999999999"_s;
    QTest::newRow("ordinary") << u"3"_s << u"98.5"_s << u"295.5"_s << QString() << QString();
    QTest::newRow("no book") << u"3"_s << u"98.5"_s << QString() << QString() << QString();
    QTest::newRow("count beyond") << huge << u"98.5"_s << u"0"_s
                                  << u"数量的数值过大，请重输！"_s << u"数量"_s;
    QTest::newRow("price beyond") << u"3"_s << huge << u"0"_s
                                  << u"标准单价的数值过大，请重输！"_s << u"标准单价"_s;
    QTest::newRow("book beyond") << u"3"_s << u"98.5"_s << huge
                                 << u"帐面金额的数值过大，请重输！"_s << u"帐面金额"_s;
    QTest::newRow("book finer") << u"3"_s << u"98.5"_s << u"0.00001"_s
                                << u"帐面金额最多只能有4位小数，请重输！"_s << u"帐面金额"_s;
}

void TstItemFixNumbers::typedNumbers()
{
    QFETCH(QString, count);
    QFETCH(QString, price);
    QFETCH(QString, book);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    const Check c = CardItemFix::checkEntry({u"P1"_s, false, count, price, book});
    QCOMPARE(c ? c->message : QString(), refusal);
    QCOMPARE(c ? c->focus : QString(), focus);
}

QB_TEST_GUILESS_MAIN(TstItemFixNumbers)
#include "tst_itemfixnumbers.moc"
