#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "../techattendance/Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Messages.h"
#include "staffattendance/StaffAttendanceWindows.h"
#include "staffattendance/frm_SEmp_Holiday.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The staff attendance register through its widgets.
class TstStaffHoliday : public QObject, public WindowTest<frm_SEmp_Holiday> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerStaffAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void emptyQuery();
    void firstGroupThenRoot();
    void groupingByStartDate();
    void entryChecks_data();
    void entryChecks();
    void validEntry();
    void remarkTooLong();
    void returnAndVoid();
    void changedMeanwhile();
    void summary();

private:
    static qint64 add(const QString &code, const QString &kind, const QString &start, const QString &end, double days = 1,
                      const QVariant &status = {}, const QVariant &returned = {});
    void setPeriod(const QString &from, const QString &to);
    void clickTool(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"id"_s);
        return out;
    }
    void fillEntry(const QString &staff, const QString &kind, const QString &start, const QString &end, const QString &days,
                   const QString &remark = QString());
};

qint64 TstStaffHoliday::add(const QString &code, const QString &kind, const QString &start, const QString &end, double days,
                            const QVariant &status, const QVariant &returned)
{
    return DBConn().insertIdentity(u"insert into S_Emp_Holiday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,Status,"
                                   "ReturnTime,UserCode,ModiTime) values (?,?,?,?,?,?,?,?,'op1',?)"_s,
                                   {code, u"员工"_s + code, start, end, days, kind, status, returned, start});
}

void TstStaffHoliday::init()
{
    WindowTest::init(u"op1"_s);
    windowSize = QSize(1200, 700);
    DBConn().exec(u"insert into S_Employee (CODE,NAME,SEX,DEP_CODE,Leave_Date) values ('001','张三','男','前台',null),"
                  "('002',null,'女','前台',null),('009','王五','男','前台','2020-01-01 00:00:00')"_s);
}

void TstStaffHoliday::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstStaffHoliday::setPeriod(const QString &from, const QString &to)
{
    w->periodPicker(0)->setDateTime(QDateTime::fromString(from, ServerTime::kFormat));
    w->periodPicker(1)->setDateTime(QDateTime::fromString(to, ServerTime::kFormat));
}

void TstStaffHoliday::fillEntry(const QString &staff, const QString &kind, const QString &start, const QString &end,
                                const QString &days, const QString &remark)
{
    clickTool(u"add"_s);
    QVERIFY(!w->isBrowsing());
    QVERIFY(!w->toolAction(u"add"_s)->isVisible());
    QVERIFY(w->toolAction(u"ok"_s)->isVisible());
    typeText(w->staffBox(), staff);
    typeText(w->kindBox(), kind);
    w->entryTime(0)->setDateTime(QDateTime::fromString(start, ServerTime::kFormat));
    w->entryTime(1)->setDateTime(QDateTime::fromString(end, ServerTime::kFormat));
    typeText(w->daysBox(), days);
    typeText(w->remarkBox(), remark);
}

void TstStaffHoliday::emptyQuery()
{
    add(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s);
    open();
    QVERIFY(w->isBrowsing());
    QVERIFY(w->toolAction(u"add"_s)->isVisible());
    QVERIFY(!w->toolAction(u"ok"_s)->isVisible());
    QVERIFY(!w->entryPanel()->isEnabled());
    QCOMPARE(w->tree()->root()->text(0), u"共有员工 0 人"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->staffBox()->currentText(), QString());
    QCOMPARE(w->kindFilter()->currentText(), u"(全部)"_s);
    QVERIFY(w->periodBox()->isChecked());
    // a kind with a quote is bound like any value
    w->kindFilter()->setEditText(u"x' or 'a'='a"_s);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(Messages::shown().size(), 0);
}

void TstStaffHoliday::firstGroupThenRoot()
{
    const qint64 a = add(u"002"_s, u"休息"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s);
    const qint64 b = add(u"001"_s, u"请假"_s, u"2020-03-05 09:00:00"_s, u"2020-03-06 09:00:00"_s);
    const qint64 c = add(u"001"_s, u"旷工"_s, u"2020-03-01 09:00:00"_s, u"2020-03-01 18:00:00"_s);
    open();
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QCOMPARE(w->tree()->root()->text(0), u"共有员工 2 人"_s);
    QCOMPARE(listed(), (QStringList{QString::number(c), QString::number(b)}));
    QCOMPARE(w->staffBox()->currentText(), u"001  员工001"_s);
    QCOMPARE(w->grid()->caption(), u"2020-03-01 00:00:00至2020-04-01 00:00:00  001 之考勤情况明细表"_s);
    w->tree()->choose(w->tree()->root());
    QCOMPARE(listed(), (QStringList{QString::number(c), QString::number(a), QString::number(b)}));
    w->tree()->choose(w->tree()->root()->child(1));
    QCOMPARE(listed(), QStringList{QString::number(a)});
    // the code filter and the 未销假 option narrow the query
    DBConn().exec(u"update S_Emp_Holiday set ReturnTime=? where id=?"_s, {u"2020-03-05 12:00:00"_s, b});
    typeText(w->codeBox(), u"001"_s);
    QTest::mouseClick(w->notReturnedOption(), Qt::LeftButton);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(listed(), QStringList{QString::number(c)});
    QCOMPARE(w->tree()->root()->text(0), u"共有员工 1 人"_s);
}

void TstStaffHoliday::groupingByStartDate()
{
    add(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s);
    add(u"002"_s, u"请假"_s, u"2020-03-02 14:00:00"_s, u"2020-03-02 18:00:00"_s);
    add(u"001"_s, u"休息"_s, u"2020-02-28 09:00:00"_s, u"2020-03-01 00:00:00"_s);   // ends on the first bound
    add(u"002"_s, u"请假"_s, u"2020-02-20 09:00:00"_s, u"2020-04-10 09:00:00"_s);   // spans the period: not found
    open();
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    QTest::mouseClick(w->grouping(1), Qt::LeftButton);
    QCOMPARE(w->tree()->root()->text(0), u"共有开始日期 2 天"_s);
    QCOMPARE(w->tree()->root()->child(0)->text(0), u"2020-02-28"_s);
    QCOMPARE(w->tree()->root()->child(1)->text(0), u"2020-03-02"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    w->tree()->choose(w->tree()->root()->child(1));
    QCOMPARE(w->grid()->rowCount(), 2);
    w->tree()->choose(w->tree()->root());
    QCOMPARE(w->grid()->rowCount(), 3);
    QTest::mouseClick(w->grouping(3), Qt::LeftButton);
    QCOMPARE(w->tree()->root()->text(0), u"共有请假原因 2 种"_s);
}

void TstStaffHoliday::entryChecks_data()
{
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    const QString end = u"2020-03-03 09:00:00"_s;
    QTest::newRow("no staff") << QString() << u"请假"_s << end << u"1"_s << u"请输入（选择）技师工号!"_s << int(Messages::Warning);
    QTest::newRow("no kind") << u"001"_s << QString() << end << u"1"_s << u"请输入（选择）原因!"_s << int(Messages::Warning);
    QTest::newRow("end at start") << u"001"_s << u"请假"_s << u"2020-03-02 09:00:00"_s << u"1"_s
                                  << u"结束时间不能小于等于开始时间!"_s << int(Messages::Warning);
    QTest::newRow("no days") << u"001"_s << u"请假"_s << end << QString() << u"请输入天数"_s << int(Messages::Information);
    QTest::newRow("days text") << u"001"_s << u"请假"_s << end << u"1x"_s << u"输入天数为非数字格式，请重新输入！"_s
                               << int(Messages::Information);
    QTest::newRow("leaver") << u"009"_s << u"请假"_s << end << u"1"_s << u"此工号不存在或已离职!"_s << int(Messages::Warning);
    QTest::newRow("quote") << u"0'1"_s << u"请假"_s << end << u"1"_s << u"此工号不存在或已离职!"_s << int(Messages::Warning);
}

void TstStaffHoliday::entryChecks()
{
    QFETCH(QString, staff);
    QFETCH(QString, kind);
    QFETCH(QString, end);
    QFETCH(QString, days);
    QFETCH(QString, message);
    QFETCH(int, icon);
    open();
    fillEntry(staff, kind, u"2020-03-02 09:00:00"_s, end, days);
    Messages::clear();
    clickTool(u"ok"_s);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(int(Messages::shown().last().icon), icon);
    QCOMPARE(Messages::shown().last().title, u"员工考勤管理"_s);
    QVERIFY(!w->isBrowsing());
    QCOMPARE(TestDb::rows(u"select count(*) from S_Emp_Holiday"_s), QStringList{u"0"_s});
}

void TstStaffHoliday::validEntry()
{
    const WorkSpan span;
    open();
    QCOMPARE(w->staffBox()->itemText(0), u"001  张三"_s);
    QCOMPARE(w->staffBox()->count(), 2);   // the leaver is not offered
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    fillEntry(u"001  张三"_s, u"病假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-02 13:00:00"_s, u"0.5"_s, u"O'Brien 说"_s);
    Messages::script({Messages::AnsNo});
    clickTool(u"ok"_s);
    QCOMPARE(Messages::lastText(), u"是否确认本单操作，对 001  张三 员工病假操作？"_s);
    QVERIFY(!w->isBrowsing());
    Messages::script({Messages::AnsYes});
    clickTool(u"ok"_s);
    QVERIFY(w->isBrowsing());
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,ExPlain,UserCode,Status,ReturnTime,"
                          "CancelTime from S_Emp_Holiday"_s),
             QStringList{u"001 张三 2020-03-02 09:00:00 2020-03-02 13:00:00 0.5 病假 O'Brien 说 op1 null null null"_s});
    const QDateTime stamp = QDateTime::fromString(TestDb::rows(u"select ModiTime from S_Emp_Holiday"_s).value(0), ServerTime::kFormat);
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->daysBox()->text(), u"0.5"_s);
    // a staff member without a name is taken with an empty one
    fillEntry(u"002"_s, u"休息"_s, u"2020-03-04 09:00:00"_s, u"2020-03-05 09:00:00"_s, QString());
    Messages::script({Messages::AnsYes});
    clickTool(u"ok"_s);
    QCOMPARE(TestDb::rows(u"select EmpName from S_Emp_Holiday where EmpCode='002'"_s), QStringList{QString()});
    QVERIFY(w->kindBox()->findText(u"病假"_s) < 0);   // the kinds list is read at opening
}

void TstStaffHoliday::remarkTooLong()
{
    open();
    fillEntry(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s, u"1"_s, QString(101, u'x'));
    Messages::script({Messages::AnsYes});
    QStringList found;   // what the guard would report of a statement the server refuses
    Database::setGuardReporter([&](const QString &f, const SourceWhere &) { found << f; });
    clickTool(u"ok"_s);
    TestDb::installGuardReporter();
    QVERIFY(found.isEmpty());   // refused before any statement is sent
    QCOMPARE(Messages::lastText(), u"“备注”最多只能输入100个字节（一个汉字占两个字节），请修改！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QVERIFY(!w->isBrowsing());
    QCOMPARE(w->remarkBox()->text().size(), 101);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Emp_Holiday"_s), QStringList{u"0"_s});
    clickTool(u"undo"_s);
    QVERIFY(w->isBrowsing());
}

void TstStaffHoliday::returnAndVoid()
{
    const QString now = GetServerTime();
    const qint64 returned = add(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s, 1, {}, now);
    const qint64 active = add(u"001"_s, u"请假"_s, u"2020-03-04 09:00:00"_s, u"2020-03-05 09:00:00"_s, 1, 0);
    const qint64 voided = add(u"001"_s, u"请假"_s, u"2020-03-06 09:00:00"_s, u"2020-03-07 09:00:00"_s, 1, 1);
    open();
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{QString::number(returned), QString::number(active), QString::number(voided)}));
    Messages::clear();
    clickCellButton(w->grid(), 0, u"销假"_s);
    clickCell(w->grid(), 2, u"工号"_s);
    clickTool(u"cancel"_s);
    QCOMPARE(Messages::shown().size(), 0);
    clickTool(u"delete"_s);
    QCOMPARE(Messages::lastText(), u"此考勤单已作废，无须再重做作废处理!"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Warning);

    // the return of the active record, by the cell button
    Messages::script({Messages::AnsYes});
    clickCellButton(w->grid(), 1, u"销假"_s);
    QCOMPARE(Messages::lastText(), u"是否要确认工号001请假返回？"_s);
    QCOMPARE(TestDb::rows(u"select ReturnUser,EndTime,Holiday_Days,Status from S_Emp_Holiday where id=?"_s, {active}),
             QStringList{u"op1 2020-03-05 09:00:00 1 0"_s});
    QVERIFY(!w->grid()->textAt(1, u"销假时间"_s).isEmpty());

    // a returned record can be voided
    clickCell(w->grid(), 0, u"工号"_s);
    Messages::script({Messages::AnsNo});
    clickTool(u"delete"_s);
    QCOMPARE(Messages::lastText(), u"是否要作废工号001在03-02 09:00到03-03 09:00的考勤单？"_s);
    QCOMPARE(TestDb::rows(u"select Status from S_Emp_Holiday where id=?"_s, {returned}), QStringList{u"null"_s});
    Messages::script({Messages::AnsYes});
    clickTool(u"delete"_s);
    QCOMPARE(TestDb::rows(u"select Status,CancelUser from S_Emp_Holiday where id=? and CancelTime is not null"_s, {returned}),
             QStringList{u"1 op1"_s});
    QCOMPARE(w->grid()->textAt(0, u"状态"_s), u"作废"_s);
}

void TstStaffHoliday::changedMeanwhile()
{
    const qint64 id = add(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s);
    open();
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    // another station voids it meanwhile: the return is refused and the list read again
    DBConn().exec(u"update S_Emp_Holiday set Status=1,CancelUser='op9' where id=?"_s, {id});
    Messages::script({Messages::AnsYes});
    clickTool(u"cancel"_s);
    QCOMPARE(Messages::lastText(), Recordset::conflictText());
    QCOMPARE(TestDb::rows(u"select ReturnTime from S_Emp_Holiday"_s), QStringList{u"null"_s});
    QCOMPARE(w->grid()->textAt(0, u"作废人"_s), u"op9"_s);
}

void TstStaffHoliday::summary()
{
    add(u"001"_s, u"请假"_s, u"2020-03-02 09:00:00"_s, u"2020-03-03 09:00:00"_s, 2);
    add(u"001"_s, u"请假"_s, u"2020-03-10 09:00:00"_s, u"2020-03-10 13:00:00"_s, 0.5, 0);   // Status 0 counts
    add(u"001"_s, u"休息"_s, u"2020-03-12 09:00:00"_s, u"2020-03-13 09:00:00"_s, 1, {}, u"2020-03-12 12:00:00"_s);
    add(u"001"_s, u"旷工"_s, u"2020-03-14 09:00:00"_s, u"2020-03-15 09:00:00"_s, 1, 1);      // void
    add(u"002"_s, u"旷工"_s, u"2020-03-14 09:00:00"_s, u"2020-03-15 09:00:00"_s, 0);         // no days
    add(u"002"_s, u"请假"_s, u"2020-02-20 09:00:00"_s, u"2020-03-15 09:00:00"_s, 3);         // begins before
    DBConn().exec(u"insert into EmpBillSum (UserCode,EmpCode) values ('op1','old'),('op2','keep')"_s);
    open();
    setPeriod(u"2020-03-01 00:00:00"_s, u"2020-04-01 00:00:00"_s);
    QTest::mouseClick(w->periodBox(), Qt::LeftButton);   // unticked: the pickers' period still holds
    QString title;
    int printed = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"RTitle"_s);
        printed = r.rows().recordCount();
    });
    clickTool(u"print"_s);
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,ItemNames,ItemNum,BillCodes from EmpBillSum where UserCode='op1'"_s),
             QStringList{u"001 员工001 请假(2.5),休息(1) 3.5 "_s});
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpBillSum where UserCode='op2'"_s), QStringList{u"keep"_s});
    QCOMPARE(title, u"2020-03-01 00:00:00至2020-04-01 00:00:00 员工考勤汇总表"_s);
    QCOMPARE(printed, 1);
}

QB_TEST_MAIN(TstStaffHoliday)
#include "tst_staffholiday.moc"
