/*
 * Drives the cashier settlement window as a user would: set the period, tick cashiers, press
 * start, then look at messages, staged tables and the report handed to the preview. capture()
 * hooks the preview and fills printed, so it has to be called before press(). Two outputs are
 * covered, the settlement over LoginUserRecv and the cross-tab over RptAllSum. The operator 001 is
 * also a cashier; in a report's selection the code means the operator.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Progress.h"
#include "revenuereports/CashierSettlement.h"
#include "revenuereports/RevenueReportsWindows.h"
#include "revenuereports/frmRptPayRecv.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The settlement window: the cashier choice, the runs and what it prints.
class TstCashierWindow : public QObject, public WindowTest<frmRptPayRecv> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerRevenueReportsWindows();
        TestDb::useSourceReports();
    }
    void init();
    // The hook refers to this object or to a test's locals, so it goes before the window does.
    // Removing the ini file keeps one test's card type setting from deciding how the next window
    // opens.
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
        QFile::remove(PrivateProfile::sysIniPath());
    }
    void defaultPeriod_data();
    void defaultPeriod();
    void cashierChoice();
    void refusals();
    void crossTabByCashier();
    void settlementNamesEveryCashier();
    void settlementPrintAfterWideCrossTab();
    void byCardTypeSetting_data();
    void byCardTypeSetting();
    void failingRunKeepsPreviousRows();

private:
    // A fixed period that holds the bills init() writes at 10:00 and 11:00.
    void period()
    {
        w->startPicker()->setDateTime(QDateTime::fromString(u"2024-05-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        w->endPicker()->setDateTime(QDateTime::fromString(u"2024-05-01 20:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    }
    // The code is the text before the first blank of an entry. Entries are only ticked, never
    // unticked, and a code that is not listed is passed over silently.
    void tickCodes(const QStringList &codes)
    {
        for (int i = 0; i < w->cashierList()->count(); ++i)
            if (codes.contains(w->cashierList()->item(i)->text().section(u' ', 0, 0)))
                w->cashierList()->item(i)->setCheckState(Qt::Checked);
    }
    void press() { QTest::mouseClick(w->startButton(), Qt::LeftButton); }
    // the report the preview got: template file name, selection and the non-empty slots
    QStringList printed;
    // printed is rebuilt at each preview and so describes the last report alone. The slot number
    // in front of each formula shows where it was set; slots above 120 would go unnoticed.
    void capture()
    {
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            printed = QStringList{QFileInfo(r.templateFile()).fileName(), r.selectionFormula()};
            for (int s = 0; s <= 120; ++s)
                if (!r.formula(s).isEmpty())
                    printed << u"%1 %2"_s.arg(s).arg(r.formula(s));
        });
    }
};

void TstCashierWindow::init()
{
    WindowTest::init(u"001"_s);
    Database &d = DBConn();
    // A user is listed when the role has ShouYin 1 and Availability is 1. That drops 003 and 004
    // and keeps the nameless 005.
    d.exec(u"Insert Into Roles (RoleId,RoleName,ShouYin) Values (1,'收银',1),(2,'经理',0)"_s);
    d.exec(u"Insert Into Users (UserCode,ChineseName,RoleID,Availability) Values ('001','甲',1,1),('002','乙',1,1),"
           "('003','丙',1,0),('004','丁',2,1),('005',NULL,1,1)"_s);
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName,PayMentType) Values ('A','现金',0),('B','抵扣券',1)"_s);
    d.exec(u"Insert Into Bills (BillID,RecvUser,RecvTime) Values (1,'001','2024-05-01 10:00:00'),(2,'002','2024-05-01 11:00:00')"_s);
    d.exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (1,'A',100,0),(2,'A',40,0),(2,'B',10,0)"_s);
    printed.clear();
}

// The period starts twelve hours before the current full hour and ends with the last second of the
// next hour: 14:23:10 is cut to 14:00, giving 02:00:00 and 15:59:59. The other rows cross
// midnight, one at each end.
void TstCashierWindow::defaultPeriod_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("afternoon") << u"2024-05-01 14:23:10"_s << u"2024-05-01 02:00:00"_s << u"2024-05-01 15:59:59"_s;
    QTest::newRow("late evening") << u"2024-05-01 23:40:00"_s << u"2024-05-01 11:00:00"_s << u"2024-05-02 00:59:59"_s;
    QTest::newRow("early morning") << u"2024-05-01 05:30:00"_s << u"2024-04-30 17:00:00"_s << u"2024-05-01 06:59:59"_s;
}

void TstCashierWindow::defaultPeriod()
{
    QFETCH(QString, server);
    const auto p = CashierSettlement::defaultPeriod(QDateTime::fromString(server, u"yyyy-MM-dd HH:mm:ss"_s));
    QFETCH(QString, from);
    QFETCH(QString, to);
    QCOMPARE(p.first.toString(u"yyyy-MM-dd HH:mm:ss"_s), from);
    QCOMPARE(p.second.toString(u"yyyy-MM-dd HH:mm:ss"_s), to);
}

// Choosing all cashiers ticks every entry and locks the list. The detail option unlocks it and
// keeps the ticks; clearing the box then removes them.
void TstCashierWindow::cashierChoice()
{
    QVERIFY(open());
    QListWidget *list = w->cashierList();
    QCOMPARE(list->count(), 3);   // available cashiers by code, a missing name leaving the two blanks
    QCOMPARE(list->item(0)->text(), u"001  甲"_s);
    QCOMPARE(list->item(2)->text(), u"005  "_s);
    auto tickedCount = [list] {
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->item(i)->checkState() == Qt::Checked;
        return n;
    };
    w->allCashiersBox()->click();
    QCOMPARE(tickedCount(), 3);
    QVERIFY(!list->isEnabled());
    w->detailOption()->click();
    QVERIFY(list->isEnabled());
    QCOMPARE(tickedCount(), 3);
    w->allCashiersBox()->click();
    QCOMPARE(tickedCount(), 0);
    QVERIFY(list->isEnabled());
}

// The order of the checks matters: with nobody ticked, the wrong period is still reported first.
// Equal start and end times are refused too. Cashier 005 passes both checks but has no receipts.
void TstCashierWindow::refusals()
{
    QVERIFY(open());
    capture();
    period();
    w->endPicker()->setDateTime(w->startPicker()->dateTime());
    press();
    QCOMPARE(Messages::lastText(), u"开始时间不能大于或等于结束时间！"_s);
    period();
    press();
    QCOMPARE(Messages::lastText(), u"请选择收银！"_s);
    tickCodes({u"005"_s});
    press();
    QCOMPARE(Messages::lastText(), u"没有找到符合条件的数据！"_s);
    QVERIFY(printed.isEmpty());
    QCOMPARE(TestDb::rows(u"Select Item_Value From System_Setup Where Sub_Item='允许收银打印所设置小时内的结算报表'"_s),
             QStringList{u"48"_s});
}

// Each ticked cashier gets one M column in list order, 001 in M1 and 002 in M2. PMode 1 holds the
// bills and 99 the totals.
void TstCashierWindow::crossTabByCashier()
{
    QVERIFY(open());
    capture();
    period();
    tickCodes({u"001"_s, u"002"_s});
    w->detailOption()->setChecked(true);
    w->crossTabBox()->setChecked(true);
    press();
    QCOMPARE(TestDb::rows(u"Select PMode,Depart_Name,PriceID,PriceName,M1,M2,M0,M3 From RptAllSum Where UserCode='001'"
                          " Order By PMode,PriceID"_s),
             // a cashier without an amount on a line leaves its column unwritten, as M0 and M3 are
             (QStringList{u"1 收入项 A 现金 100 40 null null"_s, u"1 抵扣项 B 抵扣券 null 10 null null"_s,
                          u"99 收入项 A 现金 100 40 null null"_s, u"99 抵扣项 B 抵扣券 null 10 null null"_s}));
    // Column k puts its heading in slot 2k-1 and its field in slot 2k; the period takes the next
    // slot, here 5.
    QCOMPARE(printed, (QStringList{u"PayeeSumRecv_ItemGroup.rpt"_s, u"{RptAllSum.Usercode}='001'"_s, u"1 T1='001(甲)'"_s,
                                   u"2 F1={RptAllSum.M1}"_s, u"3 T2='002(乙)'"_s, u"4 F2={RptAllSum.M2}"_s,
                                   u"5 TimeZQ='2024-05-01 08:00:00 至 2024-05-01 20:00:00'"_s}));
    QVERIFY(!w->progress()->bar()->isVisible());

    // without the cross-tab: the settlement report over the operator's rows
    w->crossTabBox()->setChecked(false);
    press();
    // The five formulas of the cross-tab printed just before must not reach this report.
    QCOMPARE(printed, (QStringList{u"PayeeSumRecv.rpt"_s, u"{LoginUserRecv.Usercode}='001'"_s}));
}

// the settlement of several cashiers names each of them in its header, as its sections do
void TstCashierWindow::settlementNamesEveryCashier()
{
    QVERIFY(open());
    QStringList header;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        for (const PrintText &t : r.pages().first().texts)
            if (t.text.startsWith(u"收银员"_s))
                header << t.text;
    });
    period();
    tickCodes({u"001"_s, u"002"_s});
    w->detailOption()->setChecked(true);
    press();
    // The hook writes to the local header, so it is removed before a failing check can leave the
    // method.
    ReportEngine::setPreviewHook({});
    QCOMPARE(header.size(), 1);
    // The blank at the end shows that the list of names stops after the second cashier.
    QVERIFY2(header.first().startsWith(u"收银员: 001(甲)、002(乙) "_s), qPrintable(header.first()));
}

// First prints a cross-tab of thirty cashiers, 110 to 139, then the settlement from the same
// window, which must carry none of its formulas. The last part goes beyond the columns the report
// has.
void TstCashierWindow::settlementPrintAfterWideCrossTab()
{
    Database &d = DBConn();
    for (int k = 10; k < 40; ++k) {
        d.exec(u"Insert Into Users (UserCode,ChineseName,RoleID,Availability) Values (?,?,1,1)"_s, {u"1%1"_s.arg(k), u"员%1"_s.arg(k)});
        d.exec(u"Insert Into Bills (BillID,RecvUser,RecvTime) Values (?,?,'2024-05-01 12:00:00')"_s, {100 + k, u"1%1"_s.arg(k)});
        d.exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (?,'A',?,0)"_s, {100 + k, k});
    }
    QVERIFY(open());
    capture();
    period();
    tickCodes([] {
        QStringList c;
        for (int k = 10; k < 40; ++k)
            c << u"1%1"_s.arg(k);
        return c;
    }());
    w->detailOption()->setChecked(true);
    w->crossTabBox()->setChecked(true);
    press();
    // Template and selection, then 2 x 30 column formulas and the period.
    QCOMPARE(printed.size(), 2 + 61);
    QCOMPARE(printed.last(), u"61 TimeZQ='2024-05-01 08:00:00 至 2024-05-01 20:00:00'"_s);
    w->crossTabBox()->setChecked(false);
    press();
    QCOMPARE(printed, (QStringList{u"PayeeSumRecv.rpt"_s, u"{LoginUserRecv.Usercode}='001'"_s}));

    // more labels than the report has columns: the error says so, nothing is printed
    for (int k = 40; k < 51; ++k) {
        d.exec(u"Insert Into Users (UserCode,ChineseName,RoleID,Availability) Values (?,?,1,1)"_s, {u"1%1"_s.arg(k), u"员%1"_s.arg(k)});
        d.exec(u"Insert Into Bills (BillID,RecvUser,RecvTime) Values (?,?,'2024-05-01 12:00:00')"_s, {100 + k, u"1%1"_s.arg(k)});
        d.exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (?,'A',?,0)"_s, {100 + k, k});
    }
    // Eleven more cashiers bring those with receipts to 43, counting 001 and 002. The window is
    // opened anew after they are added, so that its list can hold them.
    w->close();
    QVERIFY(open());
    capture();
    period();
    w->allCashiersBox()->click();
    w->detailOption()->click();
    w->crossTabBox()->setChecked(true);
    // Without this the settlement printed above would still be in the list and look like a new
    // preview.
    printed.clear();
    press();
    QVERIFY(printed.isEmpty());
    QCOMPARE(Messages::lastText(), u"打印报表时出错，原因：\nThe report has no formula T41"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    // The rows were staged before printing failed, and they stay. Column 41 is filled in the cash
    // line of the bills and in that of the totals, hence 2.
    QCOMPARE(TestDb::rows(u"Select Count(*) From RptAllSum Where M41>0"_s), QStringList{u"2"_s});
}

// The stored text counts as ticked when its number is 1, so a leading blank or 1.0 is accepted and
// 2 is not.
void TstCashierWindow::byCardTypeSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << u"1"_s << true;
    QTest::newRow("blank 1") << u" 1"_s << true;
    QTest::newRow("1.0") << u"1.0"_s << true;
    QTest::newRow("2") << u"2"_s << false;
    QTest::newRow("empty") << QString() << false;
}

// The value must be in the ini file before the window opens. Flipping the box then tests the way
// back: once the window is closed, the file holds a plain 1 or 0. The default ? would reveal a
// missing entry.
void TstCashierWindow::byCardTypeSetting()
{
    QFETCH(QString, stored);
    QVERIFY(PrivateProfile::writeString(u"收银结算报表"_s, u"按贵宾卡类别分组统计发行/充值"_s, stored));
    QVERIFY(open());
    QTEST(w->byCardTypeBox()->isChecked(), "ticked");
    w->byCardTypeBox()->setChecked(!w->byCardTypeBox()->isChecked());
    const QString expect = w->byCardTypeBox()->isChecked() ? u"1"_s : u"0"_s;
    w->close();
    QCOMPARE(PrivateProfile::getString(u"收银结算报表"_s, u"按贵宾卡类别分组统计发行/充值"_s, u"?"_s), expect);
}

void TstCashierWindow::failingRunKeepsPreviousRows()
{
    QVERIFY(open());
    capture();
    period();
    tickCodes({u"001"_s});
    press();
    const QStringList before = TestDb::rows(u"Select ID,Item_RecvMoney From LoginUserRecv"_s);
    QVERIFY(!before.isEmpty());
    // The settlement reads this table, so the second run fails on a statement and has to leave the
    // rows of the first in place.
    DBConn().exec(u"Drop Table Group_TC_PayMoney"_s);
    printed.clear();
    press();
    QVERIFY(Messages::lastText().startsWith(u"统计收银结算时出错，原因：\n"_s));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(printed.isEmpty());
    QVERIFY(!w->progress()->bar()->isVisible());
    // With the IDs compared too, rows written anew under other IDs would not pass as the old ones.
    QCOMPARE(TestDb::rows(u"Select ID,Item_RecvMoney From LoginUserRecv"_s), before);
    QVERIFY(w->startButton()->isEnabled());
}

QB_TEST_MAIN(TstCashierWindow)
#include "tst_cashierwindow.moc"
