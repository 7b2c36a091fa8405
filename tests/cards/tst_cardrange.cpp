#include "main/TestMain.h"

#include "core/data/CardRange.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace CardRange;

// Card number ranges: splitting, stepping, skipping, counting and the range checks.
class TstCardRange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitAndStep();
    void walk_data();
    void walk();
    void countMatchesTheWalk();
    void hugeRangeIsCountedAtOnce();
    void checks_data();
    void checks();
};

void TstCardRange::splitAndStep()
{
    QCOMPARE(SplitCardNo(u"VIP00123"_s).prefix, u"VIP"_s);
    QCOMPARE(SplitCardNo(u"VIP00123"_s).tail, u"00123"_s);
    QCOMPARE(SplitCardNo(u"A1B001"_s).prefix, u"A1B"_s);
    QCOMPARE(SplitCardNo(u"123"_s).prefix, QString());
    QCOMPARE(SplitCardNo(u"AB"_s).tail, QString());
    QCOMPARE(NextCardTail(u"0009"_s), u"0010"_s);
    QCOMPARE(NextCardTail(u"0099"_s), u"0100"_s);
    QCOMPARE(NextCardTail(u"999"_s), u"1000"_s);
    // beyond double precision the step stays exact
    QCOMPARE(NextCardTail(u"900719925474099300"_s), u"900719925474099301"_s);
}

void TstCardRange::walk_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("skips");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("skip 4") << u"A0001"_s << u"A0010"_s << QStringList{u"4"_s, QString(), QString()}
                            << QStringList{u"A0001"_s, u"A0002"_s, u"A0003"_s, u"A0005"_s, u"A0006"_s,
                                           u"A0007"_s, u"A0008"_s, u"A0009"_s, u"A0010"_s};
    QTest::newRow("width kept") << u"0099"_s << u"0101"_s << QStringList() << QStringList{u"0099"_s, u"0100"_s, u"0101"_s};
    QTest::newRow("digit prefix") << u"A1B001"_s << u"A1B003"_s << QStringList()
                                  << QStringList{u"A1B001"_s, u"A1B002"_s, u"A1B003"_s};
    QTest::newRow("prefix not tested") << u"A4B001"_s << u"A4B002"_s << QStringList{u"4"_s}
                                       << QStringList{u"A4B001"_s, u"A4B002"_s};
    QTest::newRow("digits only") << u"123"_s << u"125"_s << QStringList() << QStringList{u"123"_s, u"124"_s, u"125"_s};
    QTest::newRow("one, skipped") << u"A07"_s << u"A07"_s << QStringList{QString(), QString(), u"7"_s} << QStringList();
    QTest::newRow("pair 00") << u"0998"_s << u"1001"_s << QStringList{u"00"_s} << QStringList{u"0998"_s, u"0999"_s};
}

void TstCardRange::walk()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, skips);
    QFETCH(QStringList, numbers);
    QVERIFY(!CheckCardRange(from, to));
    QStringList walked;
    WalkRange(from, to, skips, [&](const QString &no) {
        walked << no;
        return true;
    });
    QCOMPARE(walked, numbers);
    QCOMPARE(CountRangeCards(from, to, skips), qint64(numbers.size()));
}

void TstCardRange::countMatchesTheWalk()
{
    // the digit-by-digit count against a plain walk, over widths growing past the start's
    const QList<QStringList> skipSets{{}, {u"4"_s}, {u"13"_s, u"7"_s}, {u"00"_s, u"99"_s, u"5"_s}, {u"x"_s, u"1 "_s}};
    const QList<QPair<QString, QString>> ranges{{u"0"_s, u"0"_s}, {u"007"_s, u"1234"_s}, {u"95"_s, u"10010"_s},
                                                {u"0000"_s, u"9999"_s}, {u"31"_s, u"30"_s}};
    for (const QStringList &skips : skipSets)
        for (const auto &r : ranges) {
            qint64 n = 0;
            for (QString t = r.first; t.size() <= r.second.size() && (t.size() < r.second.size() || t <= r.second);
                 t = NextCardTail(t))
                n += IsSkippedTail(t, skips) ? 0 : 1;
            QCOMPARE(CountRangeCards(r.first, r.second, skips), n);
        }
}

void TstCardRange::hugeRangeIsCountedAtOnce()
{
    // counted, not enumerated: an enumeration would never end (the test's watchdog names it)
    QCOMPARE(CountRangeCards(u"V000000000000000001"_s.mid(1), u"999999999999999999"_s, {}), qint64(999999999999999999));
    qint64 sevens = 0, power = 1;
    for (int width = 1; width <= 10; ++width)
        sevens += (power *= 7);
    QCOMPARE(CountRangeCards(u"0"_s, u"9999999999"_s, {u"0"_s, u"1"_s, u"2"_s}), sevens);
    QCOMPARE(CountRangeCards(u"A0000000000000000001"_s, u"A0000000000000000009"_s, {}), qint64(0));   // 19 digits
}

void TstCardRange::checks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("count");
    QTest::newRow("lengths") << u"A001"_s << u"A0001"_s << u"起始卡号与结束卡号的位数必须相同"_s << qint64(1);
    QTest::newRow("lower case start") << u"a001"_s << u"A003"_s << u"起始卡号包含有非法字符，必须为数字或大写英文字母!"_s << qint64(3);
    QTest::newRow("bad end") << u"A0001"_s << u"A000x"_s << u"结束卡号包含有非法字符，必须为数字或英文!"_s << qint64(0);
    QTest::newRow("no tails") << u"ABC"_s << u"ABD"_s << u"卡号的尾部必须为数字格式!"_s << qint64(0);
    QTest::newRow("tail widths") << u"A001"_s << u"AB01"_s << u"起始卡号与结束卡号的尾部数字长度必须要相同!"_s << qint64(1);
    QTest::newRow("prefixes") << u"A0001"_s << u"B0005"_s << u"起始卡号与结束卡号的前面的非数字字符必须要相同!"_s << qint64(5);
    QTest::newRow("reversed") << u"A0010"_s << u"A0001"_s << u"起始卡号不能大于结束卡号!"_s << qint64(0);
    QTest::newRow("19 digits") << u"A0000000000000000001"_s << u"A0000000000000000002"_s << u"卡号的尾部数字不能超过18位!"_s << qint64(0);
}

void TstCardRange::checks()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(qint64, count);
    QCOMPARE(CheckCardRange(from, to).value_or(QString()), message);
    QCOMPARE(CountRangeCards(from, to, {}), count);
}

QB_TEST_MAIN(TstCardRange)
#include "tst_cardrange.moc"
