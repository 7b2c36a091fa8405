/*
 * Checks that short stored codes are read, written back and turned into display text as expected,
 * including malformed input. Qt Test runs a slot once for each row of its matching _data function,
 * and the slot fetches the columns by name, so those names and types must agree on both sides. The
 * tests call the functions directly and the class holds no fields, so no slot depends on another
 * having run.
 */
#include "main/TestMain.h"

#include "cardtypes/CardTypeTexts.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace CardTypeTexts;

// The code texts of card types: use limits, role lists and the hand-typed card number settings.
class TstCardTypeTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timesLimit_data();
    void timesLimit();
    void count_data();
    void count();
    void roles();
    void inputCardNo_data();
    void inputCardNo();
    void inputCardNoText();
};

void TstCardTypeTexts::timesLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("period");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("week") << "2,5" << 2 << qint64(5) << "每周 5 次";
    QTest::newRow("unknown period reads as day") << "4,5" << 1 << qint64(5) << "每日 5 次";
    QTest::newRow("period 0 reads as day") << "0,5" << 1 << qint64(5) << "每日 5 次";
    // The fraction is cut, not rounded: 10.8 gives 10, where rounding would give 11.
    QTest::newRow("month, fraction cut") << "3,10.8" << 3 << qint64(10) << "每月 10 次";
    // Without exactly two pieces the text is no limit at all: the lone 2 is not taken as a week,
    // and the count falls back to 1.
    QTest::newRow("one piece") << "2" << 0 << qint64(1) << "";
    QTest::newRow("three pieces") << "1,2,3" << 0 << qint64(1) << "";
    QTest::newRow("empty") << "" << 0 << qint64(1) << "";
}

void TstCardTypeTexts::timesLimit()
{
    QFETCH(QString, text);
    QFETCH(int, period);
    QFETCH(qint64, count);
    QFETCH(QString, shown);
    const TimesLimit t = readTimesLimit(text);
    QCOMPARE(int(t.period), period);
    QCOMPARE(t.count, count);
    QCOMPARE(timesLimitText(text), shown);
    // Writing back is compared only where reading changed nothing. "2,5" passes all three
    // conditions; "4,5" reads as period 1 and would come back starting with 1, and "3,10.8" has
    // lost its fraction.
    if (period != 0 && !text.contains(u'.') && text.startsWith(QString::number(period)))
        QCOMPARE(writeTimesLimit(t.period, t.count), text);
    // Without a limit the count is dropped, so 7 leaves no trace in the text.
    QCOMPARE(writeTimesLimit(NoLimit, 7), QString());
}

void TstCardTypeTexts::count_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<qint64>("count");   // 0: refused
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("negative") << "-2" << qint64(0);
    QTest::newRow("fraction") << "2.5" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("text") << "abc" << qint64(0);
    QTest::newRow("three") << "3" << qint64(3);
    QTest::newRow("blanks around") << " 12 " << qint64(12);
}

void TstCardTypeTexts::count()
{
    QFETCH(QString, box);
    QFETCH(qint64, count);
    qint64 got = 0;
    const Check r = checkCount(box, got);
    // Zero can mark a refusal because zero is itself a refused count.
    if (count == 0) {
        // A true result means refused and carries the message; an accepted count gives a false
        // one.
        QVERIFY(r);
        QCOMPARE(r->message, u"次数必须为大于零的整数"_s);
    } else {
        QVERIFY(!r);
        QCOMPARE(got, count);
    }
}

void TstCardTypeTexts::roles()
{
    const QHash<qint64, QString> names{{1, u"经理"_s}, {12, u"前台"_s}, {3, u"收银"_s}};
    QCOMPARE(roleNames(u",12,"_s, names), u"前台"_s);
    QCOMPARE(roleNames(u",1,12,"_s, names), u"经理/前台"_s);
    QCOMPARE(roleNames(u",12,99,1,"_s, names), u"前台/经理"_s);   // order of the list, unknown skipped
    // When no id has a name, the result is empty, with no stray separator.
    QCOMPARE(roleNames(u",99,"_s, names), QString());
    QCOMPARE(roleNames(QString(), names), QString());
}

void TstCardTypeTexts::inputCardNo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sms");
    QTest::addColumn<bool>("noPay");
    QTest::addColumn<bool>("noJiFen");
    QTest::addColumn<bool>("noBroke");
    QTest::addColumn<QStringList>("roles");
    QTest::newRow("nothing") << "" << false << false << false << false << QStringList();
    // The comma after 3 belongs to the stored role list and adds no empty role.
    QTest::newRow("no pay, role 3") << "NoPay/InputRole,3," << false << true << false << false << QStringList{"3"};
    QTest::newRow("discount only") << "NoBroke" << false << false << false << true << QStringList();
    QTest::newRow("sms and role") << "SMS/InputRole,3," << true << false << false << false << QStringList{"3"};
    QTest::newRow("all") << "SMS/NoPay/NoJiFen/NoBroke/InputRole,2,5," << true << true << true << true
                         << QStringList{"2", "5"};
}

void TstCardTypeTexts::inputCardNo()
{
    QFETCH(QString, text);
    QFETCH(bool, sms);
    QFETCH(bool, noPay);
    QFETCH(bool, noJiFen);
    QFETCH(bool, noBroke);
    QFETCH(QStringList, roles);
    const InputCardNo v = readInputCardNo(text);
    QCOMPARE(v.sms, sms);
    QCOMPARE(v.noPay, noPay);
    QCOMPARE(v.noJiFen, noJiFen);
    QCOMPARE(v.noBroke, noBroke);
    QCOMPARE(v.roles, roles);
    // New rows must list their parts as SMS, NoPay, NoJiFen, NoBroke, InputRole, or this
    // comparison fails.
    QCOMPARE(writeInputCardNo(v), text);   // written back in the fixed order
}

void TstCardTypeTexts::inputCardNoText()
{
    const QHash<qint64, QString> names{{2, u"A"_s}, {5, u"B"_s}};
    // The namespace is spelled out because the slot of the same name hides the function here.
    // Roles are shown before the discount ban, although the stored text has them last.
    QCOMPARE(CardTypeTexts::inputCardNoText(u"SMS/NoBroke/InputRole,2,5,"_s, names), u"短信、A/B、禁止折扣"_s);
    // Role 9 has no name, so the whole role part disappears together with its separator.
    QCOMPARE(CardTypeTexts::inputCardNoText(u"NoPay/NoJiFen/InputRole,9,"_s, names), u"禁止付款消费、禁止积分"_s);
    QCOMPARE(CardTypeTexts::inputCardNoText(QString(), names), QString());
}

QB_TEST_MAIN(TstCardTypeTexts)
#include "tst_cardtypetexts.moc"
