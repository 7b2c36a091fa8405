/*
 * Tests the issue of a numbered coupon range on two levels: the CouponIssue functions are called
 * directly for range checks, counting, writing and end dates, and the window is driven by keys and
 * clicks. A window test sets up its rows, calls open(), types a range with typeRange(), scripts
 * the answers to expected questions and then calls confirm(). The script has to be set before the
 * click, because the questions come up while the click is being handled. Results are read from the
 * recorded messages and from the Coupons table.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "coupons/CouponIssue.h"
#include "coupons/frmCoupon_Add.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The batch issue of numbered coupons, typed and clicked as the operator does.
class TstCouponIssue : public QObject, public WindowTest<frmCoupon_Add> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // Qt Test finds its hooks among the slots of the test object's meta-object. WindowTest is a
    // plain second base, so its cleanup has to be forwarded by a slot here.
    void cleanup() { WindowTest::cleanup(); }
    void ranges_data();
    void ranges();
    void batchWithExcludedText();
    void widthKept();
    void takenNumberTypedWithABlank();
    void refusals_data();
    void refusals();
    void nothingToIssue();
    void failedWriteRollsBack();
    void numberTakenMeanwhile();
    void endDates();
    void noType();

private:
    void typeRange(const QString &from, const QString &to);
    void confirm() { QTest::mouseClick(w->confirmButton(), Qt::LeftButton); }
};

void TstCouponIssue::init()
{
    WindowTest::init(u"007"_s);
    // The first type gets ID 1, the value expected later in Coupons.CouponType, and is valid for
    // 12 months. The second has no months and serves the case where no end date can be proposed.
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName, ValidMonth) values ('01','周末券',12),('02','空券',null)");
}

// Types both numbers and follows the focus through the Enter key. The window must be open. A
// failing QVERIFY returns only from this helper, so the calling test carries on after it.
void TstCouponIssue::typeRange(const QString &from, const QString &to)
{
    w->startBox()->setFocus();
    QTest::keyClicks(w->startBox(), from);
    QTest::keyClick(w->startBox(), Qt::Key_Return);   // on to the end number
    QVERIFY(w->endBox()->hasFocus());
    QTest::keyClicks(w->endBox(), to);
    QTest::keyClick(w->endBox(), Qt::Key_Return);     // on to the type
    QVERIFY(w->typeBox()->hasFocus());
}

void TstCouponIssue::ranges_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("fault");
    QTest::addColumn<qint64>("count");
    using F = CouponIssue::RangeFault;
    QTest::newRow("plain") << "0001" << "0010" << int(F::None) << qint64(10);
    QTest::newRow("one") << "0100" << "0100" << int(F::None) << qint64(1);
    QTest::newRow("reversed") << "0100" << "0099" << int(F::Order) << qint64(0);
    // The two checks are separate: checkRange() reports the differing widths, while
    // countIssuable() still counts 99 and 100 and gives 2.
    QTest::newRow("widths") << "99" << "100" << int(F::Width) << qint64(2);
    QTest::newRow("empty") << "" << "10" << int(F::NotNumber) << qint64(0);
    QTest::newRow("exponent") << "1e3" << "2e3" << int(F::NotNumber) << qint64(0);
    // Blanks are not trimmed at this level, so a window that accepts them has to strip them before
    // asking.
    QTest::newRow("blank") << " 12" << " 13" << int(F::NotNumber) << qint64(0);
    QTest::newRow("sign") << "+12" << "+13" << int(F::NotNumber) << qint64(0);
    // The limit is on digits, not on the value: 1 and 2 written with 19 digits are refused. Any
    // number of 18 digits fits in a qint64, which the next row checks at the upper end.
    QTest::newRow("19 digits") << "0000000000000000001" << "0000000000000000002" << int(F::NotNumber) << qint64(0);
    QTest::newRow("18 digits") << "999999999999999998" << "999999999999999999" << int(F::None) << qint64(2);
}

void TstCouponIssue::ranges()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, fault);
    QFETCH(qint64, count);
    QCOMPARE(int(CouponIssue::checkRange(from, to)), fault);
    // The empty braces mean that no text is excluded, so the count depends on the two numbers
    // alone.
    QCOMPARE(CouponIssue::countIssuable(from, to, {}), count);
}

void TstCouponIssue::batchWithExcludedText()
{
    open();
    QCOMPARE(w->windowTitle(), u"发行优惠券"_s);
    QVERIFY(!w->confirmButton()->isEnabled());
    QCOMPARE(w->typeBox()->currentText(), u"01  周末券"_s);
    typeRange(u"0001"_s, u"0050"_s);
    QCOMPARE(w->countBox()->text(), u"50"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    QTest::keyClicks(w->skipBox(0), u"4"_s);
    // Among 1 to 50 the digit 4 occurs in 04, 14, 24, 34 and 44 and in 40 to 49. With 44 counted
    // once that makes 14 numbers, and 50 less 14 leaves 36.
    QCOMPARE(w->countBox()->text(), u"36"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    const QList<Messages::Shown> shown = Messages::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, u"确认要立即发行0001至0050共 36 张优惠券吗？"_s);
    QCOMPARE(shown.at(1).text, u"成功发行36张优惠券! "_s);
    QCOMPARE(shown.at(1).title, u"提示"_s);
    // One row sums up the batch: 36 coupons from 0001 to 0050, a single ModiTime, user 007 and
    // four digits at most. The query leaves out numbers with a 4, so the full count after it is
    // what proves that none was written.
    QCOMPARE(TestDb::rows("select count(*), min(CouponNo), max(CouponNo), count(distinct ModiTime), min(UserCode), "
                          "max(length(CouponNo)) from Coupons where CouponNo not like '%4%'"),
             QStringList{"36 0001 0050 1 007 4"});
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 36);
    QCOMPARE(TestDb::rows("select distinct CouponType, StartDate, EndDate from Coupons"),
             QStringList{u"1 %1 %2"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s),
                                                          QDate::currentDate().addMonths(12).toString(u"yyyy-MM-dd"_s))});
    // The window closes by itself after success, though not necessarily before the click returns,
    // hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kLongWait);

    // a number of the next range exists: nothing is written
    open();
    // Many numbers of this range are taken, from 0005 on, and others such as 0051 are free. The
    // message names the lowest taken one, and the free ones are not issued either.
    typeRange(u"0005"_s, u"0060"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"0005 号优惠券已存在，不允许再新增"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 36);
    QVERIFY(w->isVisible());
}

void TstCouponIssue::widthKept()
{
    open();
    // The range crosses from two significant digits to three. Each number must be padded to the
    // typed width, or 0098 would be stored as 98.
    typeRange(u"0098"_s, u"0102"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(TestDb::rows("select CouponNo from Coupons order by CouponNo"),
             (QStringList{"0098", "0099", "0100", "0101", "0102"}));
}

// a number typed with blanks around it is that number: one issued already is refused in words
void TstCouponIssue::takenNumberTypedWithABlank()
{
    DBConn().exec("insert into Coupons (CouponNo, CouponType) values ('0005', 1)");
    open();
    // The two texts differ in their blanks, yet must count as one number, and the lookup must find
    // the stored 0005.
    typeRange(u" 0005 "_s, u"0005 "_s);
    QCOMPARE(w->countBox()->text(), u"1"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"0005 号优惠券已存在，不允许再新增"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 1);
}

void TstCouponIssue::refusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // An empty title in this table stands for the application name, which refusals() puts in its
    // place.
    QTest::newRow("reversed") << "0100" << "0099" << "起始卡号不能大于结束卡号" << "发行优惠券";
    QTest::newRow("widths") << "99" << "100" << "起始卡号与结束卡号的位数必须相同" << "发行优惠券";
    QTest::newRow("empty start") << "" << "0100" << "卡号必须为数字并且不能为空" << "";
    QTest::newRow("sign") << "+12" << "+13" << "卡号必须为数字并且不能为空" << "";
}

void TstCouponIssue::refusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(QString, title);
    open();
    typeRange(from, to);
    // A range such as 0100 to 0099 counts nothing and would leave the button off, and a disabled
    // button ignores the click. Enabling it by hand lets the click reach the window's own checks.
    w->confirmButton()->setEnabled(true);
    confirm();
    // A single message means the refusal came before any question to confirm. The typed text stays
    // in the box so that the operator can correct it.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), message);
    // the program's own title, or the window's caption
    QCOMPARE(Messages::shown().first().title, title.isEmpty() ? QCoreApplication::applicationName() : title);
    QCOMPARE(w->startBox()->text(), from);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 0);
}

void TstCouponIssue::nothingToIssue()
{
    open();
    // excluded before the numbers: the button stays off
    QTest::keyClicks(w->skipBox(0), u"0"_s);
    typeRange(u"0001"_s, u"0099"_s);
    QCOMPARE(w->countBox()->text(), u"0"_s);
    QVERIFY(!w->confirmButton()->isEnabled());
    // typed after the numbers enabled it: it stays on and the issue counts nothing
    w->skipBox(0)->clear();
    // With the exclusion gone, 99 numbers are left. After the focus has passed through both number
    // boxes the button must be on.
    w->startBox()->setFocus();
    w->endBox()->setFocus();
    QVERIFY(w->confirmButton()->isEnabled());
    QTest::keyClicks(w->skipBox(0), u"0"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), u"发行优惠券的数量为零，无法完成操作！"_s);
}

void TstCouponIssue::failedWriteRollsBack()
{
    // The trigger refuses a number in the middle of the range, so rows written before it have to
    // be undone with it. Its text must reach the operator as the reason.
    DBConn().execScript(u"create trigger No7 before insert on Coupons when new.CouponNo='0007' "
                        "begin select raise(abort, 'number refused'); end"_s);
    open();
    typeRange(u"0001"_s, u"0010"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    const Messages::Shown last = Messages::shown().last();
    QCOMPARE(last.text, u"系统发现错误未能完成发卡操作，原因：\nnumber refused"_s);
    QCOMPARE(last.title, u"错误"_s);
    QCOMPARE(last.icon, Messages::Critical);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 0);
    QVERIFY(w->isVisible());
}

void TstCouponIssue::numberTakenMeanwhile()
{
    CouponIssue::Batch b;
    b.startNo = u"0001"_s;
    b.endNo = u"0005"_s;
    b.typeId = 1;
    b.startDate = QDate(2025, 1, 1);
    b.endDate = QDate(2026, 1, 1);
    b.issueTime = u"2025-01-01 10:00:00"_s;
    // No number is taken yet, so the check made before writing passes.
    QVERIFY(!CouponIssue::firstExisting(b).couponNo);
    // another station issues 0004 after the check
    DBConn().exec("insert into Coupons (CouponNo, CouponType) values ('0004', 1)");
    // write() has to notice the conflict itself, since the earlier check is out of date. It
    // reports 0004 and leaves none of the batch behind, not even the free 0001 to 0003.
    const CouponIssue::Written written = CouponIssue::write(b);
    QCOMPARE(written.taken.value_or(QString()), u"0004"_s);
    QCOMPARE(TestDb::rows("select CouponNo from Coupons"), QStringList{"0004"});
}

void TstCouponIssue::endDates()
{
    QCOMPARE(CouponIssue::validUntil(QDate(2025, 3, 1), 12), QDate(2026, 3, 1));
    // February has no 31st, so the end date falls back to the last day of the month.
    QCOMPARE(CouponIssue::validUntil(QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
    open();
    w->startDate()->setDate(QDate(2025, 3, 1));
    QCOMPARE(w->endDate()->date(), QDate(2026, 3, 1));
    // a type without months proposes nothing
    w->typeBox()->setCurrentIndex(1);
    w->startDate()->setDate(QDate(2025, 5, 1));
    QCOMPARE(w->endDate()->date(), QDate(2026, 3, 1));
    // an end before the start is refused with the focus on the end
    typeRange(u"0001"_s, u"0002"_s);
    w->endDate()->setDate(QDate(2025, 4, 1));
    confirm();
    QCOMPARE(Messages::lastText(), u"有效期结束日期必须大于开始日期！"_s);
    QVERIFY(w->endDate()->hasFocus());
    // an end of yesterday asks; No writes nothing
    w->startDate()->setDate(QDate::currentDate().addDays(-3));
    w->endDate()->setDate(QDate::currentDate().addDays(-1));
    Messages::clear();
    Messages::script({Messages::AnsNo});
    confirm();
    QCOMPARE(Messages::lastText(), u"结束日期小于当天，还要保存本次修改吗？"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons").toInt(), 0);
}

void TstCouponIssue::noType()
{
    // The types are removed before the window opens, so its type box is empty. The range is valid
    // and enables the button, which leaves the missing type as the reason for refusal.
    DBConn().exec("delete from CouponTypes");
    open();
    typeRange(u"0001"_s, u"0002"_s);
    confirm();
    QCOMPARE(Messages::lastText(), u"必须选择优惠券类型！"_s);
    QCOMPARE(Messages::shown().first().title, u"错误"_s);
    QVERIFY(w->typeBox()->hasFocus());
}

QB_TEST_MAIN(TstCouponIssue)
#include "tst_couponissue.moc"
