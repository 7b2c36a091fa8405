/*
 * Tests the coupon register against six coupons that cover the combinations of sold, taken back
 * and void that its filters and delete rules tell apart. init() inserts them, so a test that needs
 * other rows changes the table before open(), or after it to play another station. Tool buttons
 * are pressed by key, the grid is read back by listed(), and message texts and row counts show
 * what was done. Answers to questions must be scripted before the button is pressed.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "coupons/CouponWindows.h"
#include "coupons/frmCoupon.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The coupon register: filters, issue, delete.
class TstCouponRegister : public QObject, public WindowTest<frmCoupon> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test, while init() runs again before each test and
    // each data row.
    void initTestCase() { registerCouponWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void filters_data();
    void filters();
    void typeShownByName();
    void issueReloads();
    void removal();
    void soldMeanwhileIsKept();
    void emptyList();

private:
    QStringList listed() const;
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
};

void TstCouponRegister::init()
{
    WindowTest::init(u"007"_s);
    // Set before the test calls open(), so that it can apply to the window about to be shown.
    windowSize = {1100, 700};
    // Inserted against the order of their codes: B券 gets ID 1 and A券 gets ID 2. A mix-up of ID,
    // code and list position would therefore show the wrong type name.
    DBConn().exec("insert into CouponTypes (TypeCode, TypeName) values ('02','B券'),('01','A券')");
    // 0001 unsold, 0002 sold, 0003 sold and taken back, 0004 void, 0005 void unsold, 0006 taken back unsold
    DBConn().exec("insert into Coupons (CouponNo, CouponType, GuestName, GuestTel, SellTime, RecvTime, CancelTime) values "
                  "('0001', 1, null, null, null, null, null),"
                  "('0002', 2, '李明', '13900001111', '2025-01-02 10:00:00', null, null),"
                  "('0003', 2, '王a''b%', '13900002222', '2025-01-02 10:00:00', '2025-01-05 10:00:00', null),"
                  "('0004', 1, '李四', '022-1111', '2025-01-02 10:00:00', null, '2025-01-06 10:00:00'),"
                  "('0005', 1, null, null, null, null, '2025-01-06 10:00:00'),"
                  "('0006', 1, null, null, null, '2025-01-05 10:00:00', null)");
}

// Returns the coupon numbers in the order the grid shows them, so comparisons check the sorting as
// well as the filter.
QStringList TstCouponRegister::listed() const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->textAt(r, u"号码"_s);
    return out;
}

void TstCouponRegister::filters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("coupons");
    QTest::newRow("all") << "" << "" << "" << "(全部)" << QStringList{"0001", "0002", "0003", "0004", "0005", "0006"};
    // Unsold means that none of the three times is set. 0005 is void and 0006 was taken back, so
    // only 0001 is left.
    QTest::newRow("unsold") << "" << "" << "" << "未出售" << QStringList{"0001"};
    // A void coupon no longer counts as sold: 0004 has a SellTime but is missing here and is
    // listed under 已作废 instead.
    QTest::newRow("sold") << "" << "" << "" << "已出售" << QStringList{"0002", "0003"};
    QTest::newRow("sold not back") << "" << "" << "" << "已售未回收" << QStringList{"0002"};
    QTest::newRow("sold and back") << "" << "" << "" << "已售已回收" << QStringList{"0003"};
    QTest::newRow("void") << "" << "" << "" << "已作废" << QStringList{"0004", "0005"};
    QTest::newRow("type by name") << "A券" << "" << "" << "(全部)" << QStringList{"0002", "0003"};
    QTest::newRow("number exact") << "" << "0005" << "" << "(全部)" << QStringList{"0005"};
    // All six numbers contain 000, so an empty result shows that the number is compared as a
    // whole.
    QTest::newRow("number not a pattern") << "" << "000" << "" << "(全部)" << QStringList{};
    QTest::newRow("name contained") << "" << "" << "李" << "(全部)" << QStringList{"0002", "0004"};
    QTest::newRow("quote taken literally") << "" << "" << "a'b" << "(全部)" << QStringList{"0003"};
    QTest::newRow("percent taken literally") << "" << "" << "b%" << "(全部)" << QStringList{"0003"};
    QTest::newRow("no match") << "" << "" << "x'y" << "(全部)" << QStringList{};
}

void TstCouponRegister::filters()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, state);
    QFETCH(QStringList, coupons);
    open();
    // An empty type leaves the box on its first entry, which lets every type through.
    if (!type.isEmpty())
        w->typeBox()->setCurrentText(type);
    QTest::keyClicks(w->numberBox(), number);
    w->nameBox()->setText(name);   // typed Chinese does not go through key clicks
    w->stateBox()->setCurrentText(state);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QCOMPARE(listed(), coupons);
    // A filter without matches, such as x'y, must give an empty list and no error message. A quote
    // pasted unescaped into the statement would break it.
    QVERIFY(Messages::shown().isEmpty());
}

void TstCouponRegister::typeShownByName()
{
    open();
    QCOMPARE(w->typeBox()->count(), 3);
    QCOMPARE(w->typeBox()->itemText(1), u"A券"_s);
    // Row 0 is coupon 0001 with CouponType 1, the ID of B券, although A券 comes first in the type
    // box.
    QCOMPARE(w->grid()->textAt(0, u"类型"_s), u"B券"_s);
    QCOMPARE(w->stateBox()->count(), 6);
    QCOMPARE(w->counterLabel()->text(), u"记录: 1/6"_s);
    // Enter in a filter box runs the query
    QTest::keyClicks(w->numberBox(), u"0002"_s);
    QTest::keyClick(w->numberBox(), Qt::Key_Return);
    QCOMPARE(listed(), QStringList{"0002"});
    // the grid's print preview under the window's caption
    GridPrintSettings printed;
    // The hook receives the print settings, which are copied so that they can be checked
    // afterwards. It captures a local variable by reference and must be removed before the test
    // returns.
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { printed = s; });
    press(u"print"_s);
    setGridPreviewHook({});
    QCOMPARE(printed.header, u"登记发行优惠券"_s);
    QCOMPARE(printed.footer, u"\\tPage: \\p"_s);
    QCOMPARE(printed.zoom, 100);
    QVERIFY(printed.maximized);
}

void TstCouponRegister::issueReloads()
{
    open();
    QStringList opened;
    // Runs when the register asks for the issue window and inserts a coupon in its stead. The list
    // growing from 6 to 7 shows that the register reloads afterwards.
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls;
        DBConn().exec("insert into Coupons (CouponNo, CouponType) values ('0007', 1)");
        return true;
    });
    press(u"NewCoupon"_s);
    QCOMPARE(opened, QStringList{"frmCoupon_Add"});
    QCOMPARE(listed().size(), 7);
    // voiding and undoing it change nothing
    press(u"Cancel"_s);
    press(u"RCancel"_s);
    // The two void coupons are 0004 and 0005 from init(), so neither button has set or cleared a
    // CancelTime.
    QCOMPARE(DBConn().scalar("select count(*) from Coupons where CancelTime is not null").toInt(), 2);
}

void TstCouponRegister::removal()
{
    open();
    struct Case {
        const char *no;
        const char *message;   // nullptr: deleted
    };
    // Being sold or taken back blocks deletion, each with its own message. Being void does not:
    // 0005 was never sold and can go.
    const Case cases[] = {{"0002", "该优惠券已出售，不可以删除"}, {"0006", "该优惠券已使用，不可以删除"},
                          {"0005", nullptr}, {"0001", nullptr}};
    for (const Case &c : cases) {
        // The row is looked up anew for each case, because a deletion moves the rows below it up.
        w->grid()->setCurrentRow(rowOf(u"号码"_s, QString::fromUtf8(c.no)));
        Messages::clear();
        Messages::script({Messages::AnsYes});
        press(u"Remove"_s);
        // The question comes first even for a coupon that cannot be deleted; the refusal follows
        // only after Yes.
        QCOMPARE(Messages::shown().first().text, u"是否要删除该记录"_s);
        const int left = DBConn().scalar("select count(*) from Coupons where CouponNo=?", {QString::fromUtf8(c.no)}).toInt();
        if (c.message) {
            QCOMPARE(Messages::lastText(), QString::fromUtf8(c.message));
            QCOMPARE(left, 1);
        } else {
            // A successful delete shows nothing beyond the question, and the coupon must be gone
            // from both the table and the grid.
            QCOMPARE(Messages::shown().size(), 1);
            QCOMPARE(left, 0);
            QVERIFY(!listed().contains(QString::fromUtf8(c.no)));
        }
    }
    // No keeps the coupon
    w->grid()->setCurrentRow(rowOf(u"号码"_s, u"0004"_s));
    Messages::script({Messages::AnsNo});
    press(u"Remove"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons where CouponNo='0004'").toInt(), 1);
}

void TstCouponRegister::soldMeanwhileIsKept()
{
    open();
    w->grid()->setCurrentRow(rowOf(u"号码"_s, u"0001"_s));
    // The sale is written after the list was loaded, so the grid still holds 0001 as unsold. The
    // refusal shows that the delete checks the table and not the row on screen.
    DBConn().exec("update Coupons set SellTime='2025-02-01 10:00:00' where CouponNo='0001'");
    Messages::script({Messages::AnsYes});
    press(u"Remove"_s);
    QCOMPARE(Messages::lastText(), u"该优惠券已出售，不可以删除"_s);
    QCOMPARE(DBConn().scalar("select count(*) from Coupons where CouponNo='0001'").toInt(), 1);
}

void TstCouponRegister::emptyList()
{
    DBConn().exec("delete from Coupons");
    open();
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
    // With no current coupon the button must return before asking anything, which is why no answer
    // is scripted.
    press(u"Remove"_s);
    QVERIFY(Messages::shown().isEmpty());
}

QB_TEST_MAIN(TstCouponRegister)
#include "tst_couponregister.moc"
