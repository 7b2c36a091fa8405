/*
 * Drives the brief clock report window and the format dialog against a seeded test database. Each
 * test of the window opens it, and those that recount set a single day through period() first; the
 * result is then read from the grid, the totals panel and the EmpBillSum rows. The seeded orders
 * stand for one counting rule each, so the expected sums below follow from init() alone. The
 * report's rows are kept under the user code 'U01-Co', apart from plain 'U01'.
 */
#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "support/WindowTest.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techaccounts/frmEmpRptSele.h"
#include "techaccounts/frmRptEmpSum_CenterOrders.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The brief clock report from the service orders as entered, and the report format choice.
class TstClockSummary : public QObject, public WindowTest<frmRptEmpSum_CenterOrders> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerTechAccountsWindows(); }
    void init();
    void cleanup()
    {
        // The clock and the preview hook are static and outlast a test. The hook set in print()
        // captures locals by reference, so it has to go before another test can preview a report.
        ServerTime::setLocalClock({});
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }
    void openingBeforeAnyRecount();
    void recount();
    void recountFailureKeepsRows();
    void print();
    void formatChoice();

private:
    void period(int day);
    static QStringList rows() { return TestDb::rows(u"select EmpCode,ItemNum,ShouldMoney from EmpBillSum where UserCode='U01-Co' order by ID"_s); }
};

void TstClockSummary::init()
{
    WindowTest::init(u"U01"_s);
    auto &c = DBConn();
    // 0'8 carries an apostrophe to check the quoting in the recount; 009 has a leaving date and is
    // expected with 离职 behind the code.
    c.exec(u"insert into Employee (EmpCode,EmpName,OutJobDate) values ('007','甲',NULL),('0''8','乙',NULL),('009','丙','2024-01-01')"_s);
    c.exec(u"insert into Center_Bills (ID,UserCode,ModiTime) values (1,'U01','2024-05-01 10:00:00')"_s);
    const QString order = u"insert into Center_Orders (SourceId,EmpCode,PriceID,ItemNum,ModiTime) values (?,?,?,?,?)"_s;
    // This order lies on the first second of the day and the third one on the last: both ends of
    // the period count.
    c.exec(order, {1, u"007"_s, u"001"_s, 1, u"2024-05-01 00:00:00"_s});
    c.exec(order, {1, u"007"_s, u"003"_s, 1.5, u"2024-05-01 12:00:00"_s});
    c.exec(order, {1, u"0'8"_s, u"002"_s, 2, u"2024-05-01 23:59:59"_s});
    c.exec(order, {1, u"0'8"_s, u"002"_s, -0.5, u"2024-05-01 13:00:00"_s});   // a clock reduction
    c.exec(order, {1, u"009"_s, u"003"_s, 1, u"2024-05-01 14:00:00"_s});      // left: counts in the totals only
    c.exec(order, {1, u"777"_s, u"001"_s, 1, u"2024-05-01 15:00:00"_s});      // gone from the register: a row by its code
    c.exec(order, {1, u"007"_s, QVariant(), 5, u"2024-05-01 16:00:00"_s});    // no item: neither kind
    c.exec(order, {2, u"007"_s, u"001"_s, 9, u"2024-05-01 16:00:00"_s});      // no opening row
    c.exec(order, {1, u"007"_s, u"001"_s, 9, u"2024-05-02 00:00:00"_s});      // after the period
    c.exec(u"insert into EmpBillSum (UserCode,EmpCode) values ('U01','tips')"_s);
}

void TstClockSummary::period(int day)
{
    // With the end at 23:59:59, the order at midnight of the next day falls outside.
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 5, day), QTime(0, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 5, day), QTime(23, 59, 59)));
}

void TstClockSummary::openingBeforeAnyRecount()
{
    // Set before open(), since the default period checked below is taken on opening.
    ServerTime::setLocalClock([] { return QDateTime(QDate(2024, 5, 2), QTime(0, 30)); });
    open();
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->counterLabel()->text(), u"0/0"_s);
    QVERIFY(w->totalsPanel()->text().isEmpty());
    QVERIFY(w->grid()->column(u"泰式"_s).footerText.isEmpty());
    // in the first hour after midnight: yesterday
    QCOMPARE(w->picker(0)->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    QCOMPARE(w->picker(1)->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
}

void TstClockSummary::recount()
{
    open();
    period(3);
    w->recount();
    // A day without orders still gives everyone in the register a row, and both totals; 777, known
    // from an order only, is missing.
    QCOMPARE(rows(), (QStringList{u"0'8 0 0"_s, u"007 0 0"_s, u"009离职 0 0"_s, u"非泰式 0 0"_s, u"泰式 0 0"_s}));
    QCOMPARE(w->totalsPanel()->text(), u"非泰式钟数合计：0       泰式钟数合计：0"_s);
    period(1);
    w->recount();
    // Items 001 and 002 count as 非泰式, 003 as 泰式. 0'8 has 2 - 0.5 = 1.5; 泰式 is 1.5 from 007 plus 1
    // from 009, which shows 0 in its own row.
    QCOMPARE(rows(), (QStringList{u"0'8 1.5 0"_s, u"007 1 1.5"_s, u"009离职 0 0"_s, u"777 1 0"_s, u"非泰式 3.5 0"_s,
                                  u"泰式 2.5 0"_s}));
    QCOMPARE(w->totalsPanel()->text(), u"非泰式钟数合计：3.5       泰式钟数合计：2.5"_s);
    // The sum of the technicians' rows, 1.5 + 1 + 0 + 1; the two total rows, also in the grid, are
    // not added again.
    QCOMPARE(w->grid()->column(u"非泰式"_s).footerText, u"3.5"_s);
    QCOMPARE(w->grid()->rowCount(), 6);
    QCOMPARE(TestDb::rows(u"select distinct ItemNames from EmpBillSum where UserCode='U01-Co'"_s),
             QStringList{u"2024-05-01 00:00 至 2024-05-01 23:59"_s});
    // the operator's rows of other windows stay
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpBillSum where UserCode='U01'"_s), QStringList{u"tips"_s});
}

void TstClockSummary::recountFailureKeepsRows()
{
    open();
    period(1);
    w->recount();
    // a marked code wider than the column: refused before anything is written, whichever row it is,
    // and the earlier rows stay whole
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,OutJobDate) values ('ABCDEFGHIJ','长','2024-01-01')"_s);
    w->recount();
    // Ten letters and the mark 离职 at two bytes a character make 14 bytes, over the 12 allowed.
    QCOMPARE(Messages::lastText(), u"“EmpBillSum.EmpCode”最多只能输入12个字节（一个汉字占两个字节），请修改！"_s);
    QCOMPARE(rows().size(), 6);
}

void TstClockSummary::print()
{
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    QString formula, pdf = db->dir() + u"/clocks.pdf"_s;
    int printed = 0;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        formula = r.selectionFormula();
        printed = r.rows().recordCount();
        // The hook gets the engine as const, so the PDF is printed from a copy.
        ReportEngine copy = r;
        copy.printToPdf(pdf);
    });
    open();
    period(1);
    w->recount();
    w->print();
    QCOMPARE(formula, u"{EmpBillSum.UserCode}='U01-Co'"_s);
    QCOMPARE(printed, 6);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TstClockSummary::formatChoice()
{
    struct Case {
        int click;        // option clicked first, -1 none
        const char *button;
        QVariant answer;  // null: unchanged
    };
    // Confirming gives the option's number as an int, 取消 gives an empty string, and closing the
    // window leaves the parameter alone.
    const Case cases[] = {{-1, "确认", 0}, {2, "确认", 2}, {1, "取消", QString()}, {2, nullptr, QVariant()}};
    for (const Case &c : cases) {
        g().FormParam2 = u"X"_s;
        // A QPointer turns null if the dialog deletes itself on closing, and the delete at the end
        // then does nothing.
        QPointer<frmEmpRptSele> d = new frmEmpRptSele;
        QVERIFY(expose(d));
        QVERIFY(d->option(0)->isChecked());
        if (c.click >= 0)
            d->option(c.click)->click();
        if (c.button) {
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QString::fromUtf8(c.button)) {
                    b->click();
                    break;
                }
        } else
            d->close();
        if (c.answer.isNull() && c.button == nullptr) {
            QCOMPARE(g().FormParam2.toString(), u"X"_s);
        } else {
            // The type is compared separately because QVariant treats equal numbers of different
            // types as equal.
            QCOMPARE(g().FormParam2.typeId(), c.answer.typeId());
            QCOMPARE(g().FormParam2, c.answer);
        }
        delete d.data();
    }
}

QB_TEST_MAIN(TstClockSummary)
#include "tst_clocksummary.moc"
