/*
 * Runs the copy of technicians into the staff register from the window's OutPut button and
 * compares the register, item codes, rota kinds and clock punches with what is expected. The init
 * method seeds technicians with gaps on purpose, and the copy helper scripts the two confirmations
 * and clicks. The order matters: items come before staff rows, and punches are handled only when
 * no technician was held back, since they are stored against the staff row's ID. Further cases
 * make single statements or codes fail, and the last one queries the archive of former technicians
 * in its own window.
 */
#include "main/TestMain.h"
#include "technicians/TechnicianWindows.h"
#include "technicians/frmEmpLoy_OutJob_List.h"
#include "technicians/frmEmploy.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The copy of the technicians into the staff register, and the leaving archive query.
class TstTechStaff : public QObject, public WindowTest<frmEmploy> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerTechnicianWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void copyLeavesAStaffCodeThenCompletes();
    void copyKeepsCodesAsTheDatabase_data();
    void copyKeepsCodesAsTheDatabase();
    void copyRefusedRotaKindIdIsDropped();
    void copyAsksTwice();
    void copyStopsAtRefusedStatement();
    void copyRefusesAnItemCodeHeld();
    void archiveQuery();

private:
    QString rows(const QString &sql) const { return TestDb::rows(sql).join(u'|'); }
    // Clearing first means that the message checks after a run see that run's messages alone. By
    // default both confirmations are answered Yes.
    void copy(QList<Messages::Answer> answers = {Messages::AnsYes, Messages::AnsYes})
    {
        Messages::clear();
        Messages::script(answers);
        w->toolButton(u"OutPut"_s)->click();
    }
};

void TstTechStaff::init()
{
    WindowTest::init(u"008"_s);
    Database &db = DBConn();
    db.exec(u"insert into JobKind (JobCode,JobName) values ('01','技师')"_s);
    // The second kind has no IsWeekRoll, which the copy is expected to turn into 0.
    db.exec(u"insert into C_Rolls (RollId,RollName,IsWeekRoll) values (1,'早班',1),(2,'晚班',NULL)"_s);
    // 001 is complete, 002 has a job code missing from JobKind, and 003 has neither job, sex nor
    // rota. These gaps lead to the fallback values expected below.
    db.exec(u"insert into Employee (EmpCode,EmpName,JobCode,Sex,RollId,BirthDay,Explain) values "
            "('001','O''Neil','01',1,2,'1990-05-06',NULL),('002','乙','99',0,NULL,NULL,'备'),('003','丙',NULL,NULL,NULL,NULL,NULL)"_s);
    db.exec(u"update Employee set OutJobDate='2024-01-31' where EmpCode='003'"_s);
    // Three sorts of punch: 001 with both times, 999 belonging to no technician, and 002 with no
    // time at all.
    db.exec(u"insert into CheckWork (EmpCode,WorkStartTime,WorkEndTime) values "
            "('001','2024-02-01 08:00:00','2024-02-01 20:00:00'),('999','2024-02-01 08:00:00',NULL),('002',NULL,NULL)"_s);
}

// a technician whose code a staff member in service holds is not copied, the others are, and the warning
// says which; the punches wait for the run after the code is mended
void TstTechStaff::copyLeavesAStaffCodeThenCompletes()
{
    // A member of staff with the code of technician 002, recognisable by a department and a post
    // that the copy does not write.
    DBConn().exec(u"insert into S_Employee (CODE,NAME,DEP_CODE,POST) values ('002','员工','前厅','服务员')"_s);
    open();
    QVERIFY(w->toolButton(u"OutPut"_s)->isVisible());
    copy();
    const QString held = u"已经存在工号为002的员工！请修改该员工工号后（不允许重复），再重新导出技师信息。\n"
                         "没有导出的技师：002（在职员工 002“员工”）；其他 2 名技师已导出。"_s;
    QCOMPARE(Messages::lastText(), held);
    QCOMPARE(Messages::shown().last().title, u"不允许员工及技师的工号重复！"_s);
    // Staff member 002 is untouched. For the copied rows, sex 1 gives 男 and 0 or null gives 女, a
    // missing job gives an empty Kind_Code, a missing rota gives 0, and the department is an empty
    // text rather than null.
    QCOMPARE(rows(u"select CODE, Name, SEX, DEP_CODE, LevelB, POST, Kind_Code, ROLL_CODE, Free_Arr, substr(Bron_Date,1,10), "
                  "substr(Leave_Date,1,10) from S_Employee order by ID"_s),
             u"002 员工 null 前厅 null 服务员 null null null null null|001 O'Neil 男  技师 技师 技师 2 0 1990-05-06 null|"
             "003 丙 女  技师 技师  0 0 null 2024-01-31"_s);
    // As one technician was held back, even the punches of 001, who was copied, are still waiting.
    QCOMPARE(rows(u"select count(*) from CheckWork"_s), u"3"_s);
    QCOMPARE(w->windowTitle(), u"技师信息"_s);
    QVERIFY(w->progressBar()->isHidden());
    QCOMPARE(rows(u"select Kind, Code, Name, CodeLevel from MS_Code order by Kind"_s), u"B0 99 技师 B0|B1 99 技师 B1"_s);
    QCOMPARE(rows(u"select RollId, RollName, IsWeekRoll from C_Rolls_K order by RollId"_s), u"1 早班 1|2 晚班 0"_s);

    // the staff code changed, the copy completes: updates, no duplicates, the punches handled
    DBConn().exec(u"update S_Employee set CODE='102' where CODE='002'"_s);
    // Free_Arr is 0 after a first copy. Setting it to 1 by hand shows that a repeated copy updates
    // the row without resetting this column.
    DBConn().exec(u"update S_Employee set Free_Arr=1 where CODE='001'"_s);
    copy();
    QCOMPARE(rows(u"select count(*) from S_Employee where CODE='001'"_s), u"1"_s);
    // 002 now goes in. Its job code 99 has no name in JobKind, so the code itself stands in
    // Kind_Code, where 001 has the name 技师.
    QCOMPARE(rows(u"select CODE, Kind_Code, SEX, Free_Arr, Other, substr(Leave_Date,1,10) from S_Employee where CODE<>'102' order by CODE"_s),
             u"001 技师 男 1  null|002 99 女 0 备 null|003  女 0  2024-01-31"_s);
    const QString id001 = rows(u"select ID from S_Employee where CODE='001'"_s);
    // One CheckWork row becomes two log entries, one for the start and one for the end, both under
    // the staff row's ID instead of the code.
    QCOMPARE(rows(u"select Empid, ChkTime from C_CheckLog order by ChkTime"_s),
             u"%1 2024-02-01 08:00:00|%1 2024-02-01 20:00:00"_s.arg(id001));
    // Handled punches are removed, including the one of 002 that held no time and made no log
    // entry. 999 stays because no staff row has that code.
    QCOMPARE(rows(u"select EmpCode from CheckWork"_s), u"999"_s);
    QCOMPARE(Messages::shown().at(Messages::shown().size() - 2).text, u"导出技师信息顺利完成"_s);
    QCOMPARE(Messages::lastText(), u"考勤记录信息顺利完成"_s);
    QCOMPARE(rows(u"select count(*) from MS_Code"_s), u"2"_s);
    QCOMPARE(rows(u"select count(*) from C_Rolls_K"_s), u"2"_s);
    // a staff member with an empty department is a clash too, not overwritten
    DBConn().exec(u"update S_Employee set POST='服务员' where CODE='002'"_s);
    copy();
    // The clash text is the same except for the name, now 乙. Replacing 员工 together with its
    // quotation marks leaves the other places where the word occurs alone.
    QCOMPARE(Messages::lastText(), QString(held).replace(u"“员工”"_s, u"“乙”"_s));
    QCOMPARE(rows(u"select POST from S_Employee where CODE='002'"_s), u"服务员"_s);
}

// Each row pairs a technician's code with a staff member A01. The first two count as the same code
// and are held back; the last two are copied, one because the staff member has left, the other
// because the leading blank makes a different code.
void TstTechStaff::copyKeepsCodesAsTheDatabase_data()
{
    QTest::addColumn<QString>("technician");   // a fourth technician's code, beside a staff member A01
    QTest::addColumn<bool>("staffLeft");        // the staff member has left
    QTest::addColumn<bool>("copied");
    QTest::newRow("full width") << u"Ａ01"_s << false << false;
    QTest::newRow("other case") << u"a01"_s << false << false;
    QTest::newRow("a leaver's code") << u"A01"_s << true << true;
    QTest::newRow("a leading blank") << u" A01"_s << false << true;
}

// codes compared as the database compares them: letter case and width aside, a leading blank counted;
// kept apart among the staff in service only. A technician copied takes its own punches.
void TstTechStaff::copyKeepsCodesAsTheDatabase()
{
    QFETCH(QString, technician);
    QFETCH(bool, staffLeft);
    QFETCH(bool, copied);
    // A null Leave_Date marks the staff member as still in service.
    DBConn().exec(u"insert into S_Employee (CODE,NAME,DEP_CODE,POST,Leave_Date) values ('A01','甲','前厅','服务员',?)"_s,
                  {staffLeft ? QVariant(u"2023-12-31 00:00:00"_s) : QVariant()});
    DBConn().exec(u"insert into Employee (EmpCode,EmpName) values (?,'戊')"_s, {technician});
    DBConn().exec(u"insert into CheckWork (EmpCode,WorkStartTime) values (?,'2024-02-02 09:00:00')"_s, {technician});
    open();
    copy();
    // one staff member in service answers to A01 whatever was copied
    QCOMPARE(rows(u"select count(*) from S_Employee where CODE='A01' and Leave_Date is null"_s), u"1"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Employee where Name='戊'"_s).value(0), copied ? u"1"_s : u"0"_s);
    // Copied technicians have an empty department and the staff member has 前厅, so this counts the
    // three from init plus the fourth if it was copied.
    QCOMPARE(TestDb::rows(u"select count(*) from S_Employee where DEP_CODE=''"_s).value(0), copied ? u"4"_s : u"3"_s);
    if (!copied) {
        // The text gives the technician's code as it was typed and the staff member's as stored,
        // so the two may differ in case or width.
        QCOMPARE(Messages::lastText(),
                 u"已经存在工号为%1的员工！请修改该员工工号后（不允许重复），再重新导出技师信息。\n"
                 "没有导出的技师：%1（在职员工 A01“甲”）；其他 3 名技师已导出。"_s.arg(technician));
        QCOMPARE(rows(u"select count(*) from CheckWork"_s), u"4"_s);
        return;
    }
    QCOMPARE(Messages::lastText(), u"考勤记录信息顺利完成"_s);
    // Joining on the ID shows whose row received the punch, and the brackets make a leading blank
    // visible, as in [ A01].
    QCOMPARE(TestDb::rows(u"select '[' || s.CODE || ']' from C_CheckLog c join S_Employee s on s.ID=c.Empid "
                          "where c.ChkTime='2024-02-02 09:00:00'"_s),
             QStringList{u"["_s + technician + u"]"_s});
}

// When the table refuses a given RollId, the copy must go on without the id and match the kinds by
// name.
void TstTechStaff::copyRefusedRotaKindIdIsDropped()
{
    // a database that numbers the rota kinds itself
    DBConn().exec(u"drop table C_Rolls_K"_s);
    // The check accepts nothing but null in RollId, so a statement that supplies an id fails.
    DBConn().exec(u"create table C_Rolls_K (ID integer primary key, RollId int check (RollId is null), RollName varchar(30), IsWeekRoll int)"_s);
    DBConn().exec(u"insert into C_Rolls_K (RollName,IsWeekRoll) values ('晚班',1)"_s);
    DBConn().exec(u"insert into C_Rolls (RollId,RollName) values (3,'中班')"_s);
    open();
    copy();
    // 晚班 existed with IsWeekRoll 1 and is updated to 0 in place, keeping the lowest ID; the other
    // two are added after it.
    QCOMPARE(rows(u"select RollId, RollName, IsWeekRoll from C_Rolls_K order by ID"_s), u"null 晚班 0|null 早班 1|null 中班 0"_s);
    QCOMPARE(Messages::lastText(), u"考勤记录信息顺利完成"_s);
}

// Both questions need a Yes. The first run refuses at the second question, the next one has no
// scripted answer at all, and neither may write anything.
void TstTechStaff::copyAsksTwice()
{
    open();
    copy({Messages::AnsYes, Messages::AnsNo});
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).text, u"请再次确认，要立即将技师信息导出到员工信息表中吗？"_s);
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
    copy({});   // No is the default
    QCOMPARE(rows(u"select count(*) from S_Employee"_s), u"0"_s);
    QCOMPARE(rows(u"select count(*) from MS_Code"_s), u"0"_s);
}

// The copy of the staff rows is not undone as a whole: 001, written before the refused 002,
// remains, and 003 is not reached. The punches are left alone, and the window's title and progress
// bar return to their resting state.
void TstTechStaff::copyStopsAtRefusedStatement()
{
    // the staff register refuses the second technician's row
    DBConn().exec(u"drop table S_Employee"_s);
    // The check on CODE turns away 002 and nothing else, which places the failure between two
    // valid technicians.
    DBConn().exec(u"create table S_Employee (ID integer primary key, CODE varchar(20) check (CODE<>'002'), Name varchar(30), "
                  "LastName varchar(30), SEX varchar(4), Bron_Date datetime, IDCARD varchar(30), DEP_CODE varchar(50), "
                  "LevelB varchar(30), POST varchar(30), Kind_Code varchar(30), ROLL_CODE int, InJob_Date datetime, "
                  "Leave_Date datetime, Leave_Reason varchar(100), Now_Address varchar(100), Now_Tele varchar(50), "
                  "CardNo varchar(20), Free_Arr int, Home_Relation varchar(50), Photo varchar(200), Other varchar(200))"_s);
    open();
    copy();
    QVERIFY(Messages::lastText().startsWith(u"导出技师信息出错\n"_s));
    QCOMPARE(rows(u"select CODE from S_Employee"_s), u"001"_s);
    QCOMPARE(w->windowTitle(), u"技师信息"_s);
    QVERIFY(w->progressBar()->isHidden());
    QCOMPARE(rows(u"select count(*) from CheckWork"_s), u"3"_s);
}

// the item 技师 goes in as code 99: where another job kind holds 99 (in another letter case or with a
// blank), the copy is refused in words naming it, and nothing is written
void TstTechStaff::copyRefusesAnItemCodeHeld()
{
    DBConn().exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B0','99 ','足疗','B0')"_s);
    open();
    copy();
    // The message has two blanks after the first 99 because it quotes the stored code with its own
    // trailing blank.
    QCOMPARE(Messages::lastText(),
             u"导出技师信息出错\n已有代码为 B0 / 99  的信息代码“足疗”，与输入的“B0 / 99”相同（代码不区分大小写和全半角，末尾的空格不计），"
             "代码不能重复，请输入其他代码！"_s);
    QCOMPARE(rows(u"select Kind, Code, Name from MS_Code"_s), u"B0 99  足疗"_s);
    // The item codes are dealt with before the staff rows, so this refusal leaves the register
    // empty.
    QCOMPARE(rows(u"select count(*) from S_Employee"_s), u"0"_s);
    QCOMPARE(w->windowTitle(), u"技师信息"_s);
}

// Filters stay set from one View click to the next, which is why the name box is cleared before
// the search by birth date.
void TstTechStaff::archiveQuery()
{
    Database &db = DBConn();
    const int year = QDate::currentDate().year();
    // The birth years lie 21, 22 and 30 years back, so the later search for 30 finds just 001-10.
    // Being reckoned from the current year, this holds in whatever year the test runs. The second
    // person's DearName differs from the EmpName, which lets the name search show that it looks at
    // DearName.
    for (int i : {1, 2, 10})
        db.exec(u"insert into EmpLoyee_OutJob_List (Source_EmpCode,EmpCode,EmpName,DearName,OutJobDate,BirthDay) values ('001',?,?,?,'2024-01-31',?)"_s,
                {u"001-%1"_s.arg(i), u"张%1"_s.arg(i), i == 2 ? u"小红"_s : u"张%1"_s.arg(i), u"%1-07-09"_s.arg(year - 20 - i)});
    // Without a leaving date or birthday, this row must not turn up in the results below.
    db.exec(u"insert into EmpLoyee_OutJob_List (Source_EmpCode,EmpCode,EmpName) values ('002','002-1','无日期')"_s);
    auto *a = open<frmEmpLoy_OutJob_List>(u"frmEmpLoy_OutJob_List"_s);
    QVERIFY(a);
    QCOMPARE(a->grid()->rowCount(), 0);   // nothing until asked
    auto listed = [a] {
        QStringList out;
        for (int r = 0; r < a->grid()->rowCount(); ++r)
            out << a->grid()->textAt(r, u"当前工号"_s);
        return out;
    };
    a->toolButton(u"View"_s)->click();
    // Codes are sorted as text, so 001-10 comes before 001-2.
    QCOMPARE(listed(), QStringList({u"001-1"_s, u"001-10"_s, u"001-2"_s}));
    a->stateBox()->setCurrentIndex(2);
    a->toolButton(u"View"_s)->click();
    QCOMPARE(listed().size(), 3);
    a->nameBox()->setText(u"小红"_s);
    a->toolButton(u"View"_s)->click();
    QCOMPARE(listed(), QStringList({u"001-2"_s}));
    a->nameBox()->clear();
    QTest::keyClicks(a->birthBox(), u"30"_s);
    a->toolButton(u"View"_s)->click();
    QCOMPARE(listed(), QStringList({u"001-10"_s}));
    // A month and day without a year matches the birthday in any year, so the three dated rows are
    // found again.
    a->birthBox()->setText(u"07-09"_s);
    a->toolButton(u"View"_s)->click();
    QCOMPARE(listed().size(), 3);
    QVERIFY(Messages::shown().isEmpty());
    a->close();
}

QB_TEST_MAIN(TstTechStaff)
#include "tst_techstaff.moc"
