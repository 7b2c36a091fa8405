/*
 * Tests the leave entry dialog and the query window for technicians' records by typing, clicking
 * and pressing keys as an operator would. In the dialog, codes are chosen into a list, then
 * reason, period and remarks are filled in, and OK checks them, asks once and writes PersonHoliday
 * and Lock_House_Emp. In the query window an option button selects the kind of record, and code,
 * name and start date narrow it down. Seeded times are counted from s_now, so that they fall in or
 * out of the default period on whatever day the tests run.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "techattendance/TechAttendanceWindows.h"
#include "techattendance/frmHoliday_Add.h"
#include "techattendance/frmQHoliday.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The leave entry dialog and the query of technicians' records, through their widgets.
class TstLeaveEntry : public QObject, public WindowTest<frmHoliday_Add> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerTechAttendanceWindows(); }
    void init();
    // QtTest calls only the slots moc finds in this class, so the helper's cleanup has to be
    // forwarded.
    void cleanup() { WindowTest::cleanup(); }
    void opening();
    void choosing();
    void defaultTimesRefused();
    void refusals_data();
    void refusals();
    void threeTechnicians();
    void failureWritesNothing();
    void queryMedicalChecks();
    void queryLeaveKinds();
    void queryFilters();
    void queryOfAGoneTechnician();
    void queryKindClicksAndSort();
    void queryFailureShowsCaptions();

private:
    void choose(const QString &code);
    // on the button's mark: a wide option button takes clicks only on its mark and text
    static void clickOption(QRadioButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    void setReason(const QString &reason);
    // Gives the time that many days from s_now, negative for the past, in the text form the tables
    // store.
    static QString at(int days) { return s_now.addDays(days).toString(ServerTime::kFormat); }
    // Read once per test in init(), so all times within a test differ by whole days exactly.
    // Static because at() is.
    static inline QDateTime s_now;
};

void TstLeaveEntry::init()
{
    WindowTest::init(u"op1"_s);
    s_now = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    auto &c = DBConn();
    // 009 left 30 days ago: the entry dialog must refuse this code, while the query still offers
    // it.
    c.exec(u"insert into Employee (EmpCode,EmpName,OutJobDate) values ('001','小王',null),('002','小李',null),"
           "('003','小张',null),('A01','阿一',null),('009','离职',?)"_s,
           {at(-30)});
    // With this mode at '0', threeTechnicians() expects a Lock_House_Emp row for each technician
    // saved.
    c.exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('钟房','技师考勤结束后的钟房排钟顺序处理模式','0')"_s);
    // Gives op1 a name, which the query shows in place of the code.
    c.exec(u"insert into Users (UserCode,ChineseName) values ('op1','操作员一')"_s);
}

void TstLeaveEntry::choose(const QString &code)
{
    // The old text is selected first so that typing replaces it. Return then does the same as the
    // choose button.
    w->codeBox()->setFocus();
    w->codeBox()->selectAll();
    typeText(w->codeBox(), code);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
}

void TstLeaveEntry::setReason(const QString &reason)
{
    // The box is editable: clearing its line and typing allows a reason that is not in the list,
    // such as O'病假.
    w->reasonBox()->lineEdit()->clear();
    typeText(w->reasonBox()->lineEdit(), reason);
}

void TstLeaveEntry::opening()
{
    DBConn().exec(u"insert into PersonHoliday (EmpCode,KindType,Sanction_User) values ('001','病假','王经理'),('002','休息',null),('003','病假','')"_s);
    open();
    QStringList reasons;
    for (int i = 0; i < w->reasonBox()->count(); ++i)
        reasons << w->reasonBox()->itemText(i);
    // The first four reasons are offered without being in any seeded entry except 休息. 病假 comes
    // from earlier entries, and a reason used twice or already listed appears once.
    QCOMPARE(reasons, (QStringList{u"报停"_s, u"休息"_s, u"请假"_s, u"旷工"_s, u"病假"_s}));
    // Only 王经理: the null and the empty handler are left out.
    QCOMPARE(w->handlerBox()->count(), 1);
    QCOMPARE(w->reasonBox()->currentText(), QString());
    // The pickers open at the same whole minute. A period has to be set before saving, as
    // defaultTimesRefused() shows.
    QCOMPARE(w->startPicker()->dateTime().time().second(), 0);
    QCOMPARE(w->startPicker()->dateTime(), w->endPicker()->dateTime());
    QCOMPARE(w->note()->text(), frmHoliday_Add::Note);
    QVERIFY(w->note()->text().startsWith(u"   原因包含“报停”"_s));
}

void TstLeaveEntry::choosing()
{
    open();
    choose(u"009"_s);
    QCOMPARE(Messages::lastText(), u"此工号不存在或已离职!"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Warning);
    QCOMPARE(w->list()->count(), 0);
    choose(u"001"_s);
    choose(u"a01"_s);   // the stored code is taken
    // a01 finds A01 whatever the case, and the list takes the code as it is stored.
    QCOMPARE(w->list()->count(), 2);
    QCOMPARE(w->list()->item(1)->text(), u"A01"_s);
    QCOMPARE(w->countLabel()->text(), u"已选择了2位技师"_s);
    // The typed code stays selected after choosing, so the next one overwrites it.
    QCOMPARE(w->codeBox()->selectedText(), u"a01"_s);
    // a click switches an entry; choosing it again makes it chosen
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, w->list()->visualItemRect(w->list()->item(0)).center());
    // The label counts the selected entries, not the listed ones: the first was just switched off,
    // but both remain in the list.
    QCOMPARE(w->countLabel()->text(), u"已选择了1位技师"_s);
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, w->list()->visualItemRect(w->list()->item(1)).center());
    QCOMPARE(w->countLabel()->text(), u"没有选择任何技师"_s);
    QTest::mouseClick(w->chooseButton(), Qt::LeftButton);   // "a01" still in the box
    // Choosing a code already listed adds no second entry, it only selects the existing one again.
    QCOMPARE(w->list()->count(), 2);
    QVERIFY(w->list()->item(1)->isSelected());
}

void TstLeaveEntry::defaultTimesRefused()
{
    open();
    choose(u"001"_s);
    setReason(u"病假"_s);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    // Equal times are refused as well as an end before the start; the defaults are equal.
    QCOMPARE(Messages::lastText(), u"结束时间不能小于或等于开始时间!"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Warning);
    QCOMPARE(Messages::shown().last().title, u"技师考勤登记"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from PersonHoliday"_s), QStringList{u"0"_s});
}

void TstLeaveEntry::refusals_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // Each row breaks one rule and meets the others, so the message can only come from that rule.
    // The icon differs between the rules and is compared as an int.
    QTest::newRow("nothing chosen") << false << "病假" << "1" << "请选择技师工号" << int(Messages::Information);
    QTest::newRow("no reason") << true << "" << "1" << "请输入（选择）原因!" << int(Messages::Warning);
    QTest::newRow("days text") << true << "病假" << "ab" << "输入天数为非数字格式，请重新输入！" << int(Messages::Information);
    QTest::newRow("negative days") << true << "病假" << "-1" << "天数不可以为负数" << int(Messages::Information);
}

void TstLeaveEntry::refusals()
{
    QFETCH(bool, chosen);
    QFETCH(QString, reason);
    QFETCH(QString, days);
    QFETCH(QString, message);
    QFETCH(int, icon);
    open();
    if (chosen)
        choose(u"001"_s);
    setReason(reason);
    // A valid period of one day, so that the check of the times does not get in first.
    w->endPicker()->setDateTime(w->startPicker()->dateTime().addDays(1));
    typeText(w->daysBox(), days);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(int(Messages::shown().last().icon), icon);
    // The focus goes back to the code box whichever field was wrong.
    QVERIFY(w->codeBox()->hasFocus());
    QCOMPARE(TestDb::rows(u"select count(*) from PersonHoliday"_s), QStringList{u"0"_s});
}

void TstLeaveEntry::threeTechnicians()
{
    open();
    // Chosen out of order on purpose: the rows are expected in the order of choosing, not of the
    // codes.
    for (const QString &c : {u"003"_s, u"001"_s, u"002"_s})
        choose(c);
    choose(u"A01"_s);
    // A01 is switched off again. It stays in the list but must not be saved.
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, w->list()->visualItemRect(w->list()->item(3)).center());
    setReason(u"O'病假"_s);
    w->endPicker()->setDateTime(w->startPicker()->dateTime().addDays(1));
    typeText(w->handlerBox()->lineEdit(), u"王经理"_s);
    typeText(w->remarkBox(), u"备注"_s);
    Messages::script({Messages::AnsYes});
    // Emptied first, so that the OK found below can only have been set by this save.
    g().FormParam = QString();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().at(0).text, u"是否确认当前的操作"_s);
    QCOMPARE(Messages::lastText(), u"操作成功！"_s);
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
    // The days were not typed: the 1 follows from the period of one day.
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,Holiday_Days,KindType,Sanction_User,ExPlain,UserCode from PersonHoliday order by ID"_s),
             (QStringList{u"003 小张 1 O'病假 王经理 备注 op1"_s, u"001 小王 1 O'病假 王经理 备注 op1"_s,
                          u"002 小李 1 O'病假 王经理 备注 op1"_s}));
    // All rows share one start, end and change time. A null in any of the three would make the
    // joined text null, which count(distinct) leaves out.
    QCOMPARE(TestDb::rows(u"select count(distinct StartTime || EndTime || ModiTime) from PersonHoliday"_s), QStringList{u"1"_s});
    QCOMPARE(TestDb::rows(u"select LockCode from Lock_House_Emp order by ID"_s), (QStringList{u"003"_s, u"001"_s, u"002"_s}));
}

void TstLeaveEntry::failureWritesNothing()
{
    // The trigger lets 001 in and stops 002. Empty tables afterwards show that the rows already
    // written were taken back together with the locks.
    DBConn().exec(u"create trigger NoSecond before insert on PersonHoliday when new.EmpCode='002' begin select raise(abort,'refused'); end"_s);
    open();
    choose(u"001"_s);
    choose(u"002"_s);
    setReason(u"病假"_s);
    w->endPicker()->setDateTime(w->startPicker()->dateTime().addDays(1));
    Messages::script({Messages::AnsYes});
    g().FormParam = QString();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(Messages::lastText().startsWith(u"系统出现错误，未能完成操作！原因：\n"_s));
    QVERIFY(Messages::lastText().contains(u"refused"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from PersonHoliday"_s), QStringList{u"0"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});
    // After a failure the dialog stays open and FormParam is left empty, so the caller does not
    // take it for a save.
    QVERIFY(w->isVisible());
    QCOMPARE(g().FormParam.toString(), QString());
    QCOMPARE(w->daysBox()->text(), u"1"_s);
}

void TstLeaveEntry::queryMedicalChecks()
{
    DBConn().exec(u"insert into PersonBody (EmpCode,EmpName,StartTime,KindName,Explain,UserCode,ModiTime) values ('001','小王',?,'血检','',"
                  "'op1',?)"_s, {at(-1), at(-1)});
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    QVERIFY(q);
    // The buttons by index: 0 leave, 1 assessment, 2 training, 3 medical check, 4 borrowed items.
    // Leave is the kind shown on opening.
    clickOption(q->kindButton(3));
    DataGrid *g = q->grid();
    QCOMPARE(g->columnCount(), 7);
    QCOMPARE(g->column(5).caption, u"操作员"_s);
    QCOMPARE(g->column(6).caption, u"修改时间"_s);
    QCOMPARE(g->caption(), u"体检登记表"_s);
    // The operator's name from Users appears, not the code op1.
    QCOMPARE(g->textAt(0, u"操作员"_s), u"操作员一"_s);
    // This kind shows the date alone, the first ten characters of the time; leave shows the full
    // time.
    QCOMPARE(g->textAt(0, u"体检日期"_s), at(-1).left(10));
    // the designed widths, wider where a caption or a value needs it
    QVERIFY(g->view()->columnWidth(5) >= 60);
    QVERIFY(g->view()->columnWidth(6) >= 120);
    QVERIFY(g->view()->columnWidth(2) >= 90);
    QVERIFY(g->view()->columnWidth(5) >= g->view()->horizontalHeader()->fontMetrics().horizontalAdvance(u"操作员"_s) + 12);
}

void TstLeaveEntry::queryLeaveKinds()
{
    DBConn().exec(u"insert into PersonHoliday (EmpCode,EmpName,StartTime,EndTime,KindType,ModiTime) values "
                  "('001','小王',?,?,'1',?),('002','小李',?,?,'病假',?),('003','小张',?,?,'7',?)"_s,
                  {at(-1), at(1), at(-1), at(-2), at(1), at(-2), at(-3), at(1), at(-3)});
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    DataGrid *g = q->grid();
    QCOMPARE(g->columnCount(), 8);
    // The stored number 1 is shown as 事假. A kind stored as text is shown unchanged, and so is a
    // number without a name, such as 7.
    QCOMPARE(g->textAt(0, u"类型"_s), u"事假"_s);
    QCOMPARE(g->textAt(1, u"类型"_s), u"病假"_s);
    QCOMPARE(g->textAt(2, u"类型"_s), u"7"_s);
    QCOMPARE(g->textAt(0, u"开始时间"_s), at(-1));
}

void TstLeaveEntry::queryFilters()
{
    auto &c = DBConn();
    // The KindType letters identify the rows in the lists below. The old one starts 40 days back,
    // outside the default period; since it ends tomorrow like the others, the start time decides.
    c.exec(u"insert into PersonHoliday (EmpCode,EmpName,StartTime,EndTime,KindType) values "
           "('001','小王',?,?,'a'),('002','小王',?,?,'b'),('003','O''K',?,?,'c'),('001','小王',?,?,'old')"_s,
           {at(-1), at(1), at(-2), at(1), at(-3), at(1), at(-40), at(1)});
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    auto listed = [q] {
        QStringList out;
        for (int r = 0; r < q->grid()->rowCount(); ++r)
            out << q->grid()->textAt(r, u"类型"_s);
        return out;
    };
    QCOMPARE(listed(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QVERIFY(q->codeBox()->findText(u"009"_s) >= 0);   // those who left too
    q->nameBox()->setEditText(u"小王"_s);
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    // Two technicians share this name, and both are found.
    QCOMPARE(listed(), (QStringList{u"a"_s, u"b"_s}));
    q->codeBox()->setEditText(u"002"_s);   // the code goes before the name
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    QCOMPARE(listed(), QStringList{u"b"_s});
    // The entry (全部) lifts the condition on the code, so that the name with the apostrophe is
    // searched for alone.
    q->codeBox()->setEditText(u"(全部)"_s);
    q->nameBox()->setEditText(u"O'K"_s);
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    QCOMPARE(listed(), QStringList{u"c"_s});
    q->nameBox()->setEditText(u"(全部)"_s);
    q->startDate()->setDate(s_now.date().addDays(-50));
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    // With the start moved 50 days back the old entry comes in as the fourth.
    QCOMPARE(listed().size(), 4);
}

// a technician deleted from the catalogue: the lists still offer the code and the name the registers
// record (of any kind), and choosing them picks out those rows
void TstLeaveEntry::queryOfAGoneTechnician()
{
    DBConn().exec(u"insert into PersonTrain (EmpCode,EmpName,StartTime,KindName) values ('G07','老周',?,'t1'),('001','小王',?,'t2')"_s,
                  {at(-1), at(-1)});
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    clickOption(q->kindButton(2));
    QCOMPARE(q->grid()->rowCount(), 2);
    const int code = q->codeBox()->findText(u"G07"_s), name = q->nameBox()->findText(u"老周"_s);
    // Index 0 is (全部), so a code or name really offered must have a higher one.
    QVERIFY2(code > 0 && name > 0, "the gone technician is not offered");
    q->codeBox()->setCurrentIndex(code);
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    QCOMPARE(q->grid()->rowCount(), 1);
    QCOMPARE(q->grid()->textAt(0, u"培训类型"_s), u"t1"_s);
    // Back to (全部), so that the name alone has to find the row.
    q->codeBox()->setCurrentIndex(0);
    q->nameBox()->setCurrentIndex(name);
    QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    QCOMPARE(q->grid()->rowCount(), 1);
    QCOMPARE(q->grid()->textAt(0, u"工号"_s), u"G07"_s);
}

void TstLeaveEntry::queryKindClicksAndSort()
{
    DBConn().exec(u"insert into PersonCheck (EmpCode,EmpName,StartTime,EndTime,KindName) values ('002','b',?,?,'x'),('001','a',?,?,'y')"_s,
                  {at(-1), at(1), at(-2), at(1)});
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    // Counted from here, as opening the window may already have run a query.
    const int before = q->queries();
    clickOption(q->kindButton(0));
    // Clicking the kind already shown runs no query; a change of kind runs exactly one.
    QCOMPARE(q->queries(), before);
    clickOption(q->kindButton(1));
    QCOMPARE(q->queries(), before + 1);
    QCOMPARE(q->grid()->caption(), u"考核登记表"_s);
    // 001 comes first although it was inserted second.
    QCOMPARE(q->grid()->textAt(0, u"工号"_s), u"001"_s);
    QCOMPARE(q->grid()->textAt(0, u"考核开始日期"_s), at(-2).left(10));
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        clickHeader(q->grid(), u"考核类型"_s);
        order << q->grid()->textAt(0, u"考核类型"_s);
    }
    // The first click sorts upwards, the second downwards, the third upwards again. Before the
    // clicks y was on top, so the first x already shows a change.
    QCOMPARE(order, (QStringList{u"x"_s, u"y"_s, u"x"_s}));
}

void TstLeaveEntry::queryFailureShowsCaptions()
{
    // Makes the query for this kind fail on a missing table.
    DBConn().exec(u"drop table PersonBorrow"_s);
    auto *q = open<frmQHoliday>(u"frmQHoliday"_s);
    clickOption(q->kindButton(4));
    QCOMPARE(q->grid()->rowCount(), 0);
    // The columns of the chosen kind are set up even without data, so the grid does not keep those
    // of the kind before, and no message appears.
    QCOMPARE(q->grid()->columnCount(), 8);
    QCOMPARE(q->grid()->column(3).caption, u"借领物品名称"_s);
    QCOMPARE(Messages::shown().size(), 0);
}

QB_TEST_MAIN(TstLeaveEntry)
#include "tst_leaveentry.moc"
