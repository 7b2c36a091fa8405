/*
 * Drives the technician editor through its save and cancel buttons and then reads the tables back,
 * so the cases check both the messages shown and the rows left behind. A typical case seeds the
 * database, calls openOn to hand over a list and a mode, scripts the answers to the coming
 * questions, clicks and compares. Answers must be scripted before the click, because the click
 * runs the whole save, questions included, before it returns. The leaving checks are the exception
 * and call the rule directly without a window, while the last case works the register grids on the
 * editor's second tab.
 */
#include "main/TestMain.h"
#include "technicians/PersonRegisters.h"
#include "technicians/TechnicianRecord.h"
#include "technicians/TechnicianWindows.h"
#include "technicians/frmEmp_Edit.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// What the editor's save does in each mode: new, edit, leaving, re-entry under the same or a new name.
class TstTechSave : public QObject, public WindowTest<frmEmp_Edit> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first case, whereas init and cleanup run around each case
    // and each data row.
    void initTestCase() { registerTechnicianWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void leavingChecks_data();
    void leavingChecks();
    void leavingStoresTheDay();
    void reEntryUnderNewName();
    void reEntryBlockedByOpenOrders_data();
    void reEntryBlockedByOpenOrders();
    void reEntryRollsBackWhole();
    void reEntrySameNameUndoesLeaving();
    void addNewAndEdit();
    void cancelAsks();
    void registers();

private:
    void openOn(const QString &mode, const QString &code);
    void seedFormerPerson();
    // Rows are joined with a bar. Within a row the columns are separated by a blank and a database
    // null prints as the word null, so an expected text that ends in a blank has an empty last
    // column.
    QString rows(const QString &sql) const { return TestDb::rows(sql).join(u'|'); }
};

// The 008 given here comes back as UserCode in the rows the saves write, and job code 01 is the
// one the seeded technicians carry.
void TstTechSave::init()
{
    WindowTest::init(u"008"_s);
    DBConn().exec(u"insert into JobKind (JobCode,JobName) values ('01','技师'),('02','按摩师')"_s);
}

// Places the list on the wanted technician, then hands list and mode over; this has to happen
// before open(). An empty code, as used for AddNew, leaves the list on its first row.
void TstTechSave::openOn(const QString &mode, const QString &code)
{
    Recordset list = DBConn().query(u"select *, 0 AS EmpOld from Employee order by EmpCode"_s);
    list.moveFirst();
    if (!code.isEmpty())
        QVERIFY(list.find(u"EmpCode='%1'"_s.arg(code)));
    EditNavigation::handOver(list, mode, QVariant(), mode == u"AddNew"_s, u"ID"_s);
    open();
}

// The rows are judged against the entry day 2020-01-02 fixed in leavingChecks. A reason of two
// blanks counts as empty, 2024-02-30 fits the pattern but is no calendar day, 2020-01-01 is one
// day too early, and the entry day itself is still allowed.
void TstTechSave::leavingChecks_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank reason") << "  " << "2024-02-01" << "一定要填写离职原因，请重新输入！";
    QTest::newRow("no date") << "辞职" << "2024-02-30" << "离职日期格式有误，请重新输入！";
    QTest::newRow("before entry") << "辞职" << "2020-01-01" << "离职日期不能早于入职日期，请重新输入！";
    QTest::newRow("entry day passes") << "辞职" << "2020-01-02" << "";
}

void TstTechSave::leavingChecks()
{
    QFETCH(QString, reason);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QString day;
    const Check c = TechnicianRecord::leavingCheck(reason, date, QDate(2020, 1, 2), &day);
    // A check that passes returns no message object, which is compared here as the empty text of
    // the last data row.
    QCOMPARE(c ? c->message : QString(), message);
}

// Saves twice in Remove mode: the first time the final question is answered No and nothing may be
// written, the second time Yes and the leaving is stored.
void TstTechSave::leavingStoresTheDay()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,JobCode,InJobDate) values ('002','乙','01','2020-01-02')"_s);
    openOn(u"Remove"_s, u"002"_s);
    // Slashes and a month without its leading zero are accepted. The question repeats the date as
    // typed, 2024/3/5, while the table receives 2024-03-05.
    w->leaveBox()->setText(u"2024/3/5"_s);
    w->reasonBox()->setEditText(u" 辞职 "_s);
    w->box(u"姓名"_s)->setText(u"别的名字"_s);   // ignored by the leaving
    Messages::clear();
    // Two questions come up. Yes passes the first, and No refuses the one naming the code and the
    // date, so OutJobDate must still be null afterwards.
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"请确认，002 是否于2024/3/5日离职？"_s);
    QCOMPARE(Messages::shown().last().title, u"保存"_s);
    QVERIFY(DBConn().scalar(u"select OutJobDate from Employee"_s).isNull());
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    // The name is still 乙 although the box was changed. The double blanks around 辞职 show that the
    // reason is stored with the blanks it was typed with.
    QCOMPARE(rows(u"select EmpName, substr(OutJobDate,1,10), OutReason, UserCode from Employee"_s),
             u"乙 2024-03-05  辞职  008"_s);
    QVERIFY(!w->isVisible());
}

// Builds a technician who has left, with one or more rows in each table that a re-entry may or may
// not move to the archive code. The re-entry cases depend on these exact values.
void TstTechSave::seedFormerPerson()
{
    Database &db = DBConn();
    db.exec(u"insert into Employee (ID,EmpCode,EmpName,JobCode,Sex,InJobDate,OutJobDate,OutReason,Tele) "
            "values (7,'001','张三','01',1,'2020-01-02','2024-01-31','辞职','123')"_s);
    // Ten archive codes make the next suffix 11. This catches a search for the highest code by
    // text order: that would find 001-9 and propose 001-10, which is already taken.
    for (int i = 1; i <= 10; ++i)
        db.exec(u"insert into EmpLoyee_OutJob_List (Source_EmpCode,EmpCode) values ('001',?)"_s, {u"001-%1"_s.arg(i)});
    db.exec(u"insert into Orders (EmpCode,Empname,RecvTime) values ('001','张三','2024-01-05 10:00:00')"_s);
    // The second row has no RecvTime, and the re-entry is expected to leave it under 001.
    db.exec(u"insert into XiaoFei (EmpCode,RecvTime) values ('001','2024-01-05 10:00:00'),('001',NULL)"_s);
    db.exec(u"insert into Center_Orders (EmpCode,OrderID,ModiTime) values ('001',55,'2024-01-05 10:00:00')"_s);
    db.exec(u"insert into Emp_Penalty (EmpCode) values ('001')"_s);
    db.exec(u"insert into Photos (ItemType,ItemCode) values ('Employee','001')"_s);
}

// A changed name in InJob mode means a new person takes over the code: the former one is archived
// as 001-11, the dated history follows to that code, and the Employee row is reused.
void TstTechSave::reEntryUnderNewName()
{
    seedFormerPerson();
    openOn(u"InJob"_s, u"001"_s);
    w->box(u"姓名"_s)->setText(u"李四"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text,
             u"你改变了技师姓名，此操作代表新技师的入职登记，本工号之前的开单记录将会用“001-11”代替，是否继续？"_s);
    QCOMPARE(Messages::shown().at(1).text, u"技师入职成功！"_s);
    // DearName was not seeded, yet the archive row is expected to hold 张三 there, the same as
    // EmpName.
    QCOMPARE(rows(u"select Source_EmpCode, EmpCode, EmpName, DearName, OutReason, Tele, substr(OutJobDate,1,10) "
                  "from EmpLoyee_OutJob_List where EmpCode='001-11'"_s),
             u"001 001-11 张三 张三 辞职 123 2024-01-31"_s);
    // ID 7 and code 001 stay with the new person. The leaving date becomes null, but the reason
    // becomes an empty text, hence the blank at the end.
    QCOMPARE(rows(u"select ID, EmpCode, EmpName, OutJobDate, OutReason from Employee"_s), u"7 001 李四 null "_s);
    QCOMPARE(rows(u"select EmpCode, Empname from Orders"_s), u"001-11 张三"_s);
    // SQLite sorts nulls first, so the leading 001 is the row without a time, which stays, and
    // 001-11 is the dated row, which moved.
    QCOMPARE(rows(u"select EmpCode from XiaoFei order by RecvTime"_s), u"001|001-11"_s);
    QCOMPARE(rows(u"select EmpCode from Center_Orders"_s), u"001-11"_s);
    QCOMPARE(rows(u"select EmpCode from Emp_Penalty"_s), u"001-11"_s);
    // The photo is not part of the history that moves; it remains under the code now in use.
    QCOMPARE(rows(u"select ItemCode from Photos"_s), u"001"_s);
    QVERIFY(!w->isVisible());
}

// The times are computed from the current clock because the guard looks back 48 hours from now:
// one hour ago falls inside that span and three days, 72 hours, outside it. An Orders row with no
// RecvTime blocks as well, although the seeded XiaoFei row without one does not.
void TstTechSave::reEntryBlockedByOpenOrders_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("blocked");
    const QString hourAgo = QDateTime::currentDateTime().addSecs(-3600).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    const QString daysAgo = QDateTime::currentDateTime().addDays(-3).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    QTest::newRow("recent service order")
        << u"insert into Center_Orders (EmpCode,OrderID,ModiTime) values ('001',NULL,'%1')"_s.arg(hourAgo) << true;
    QTest::newRow("older service order")
        << u"insert into Center_Orders (EmpCode,OrderID,ModiTime) values ('001',0,'%1')"_s.arg(daysAgo) << false;
    QTest::newRow("unsettled order line")
        << u"insert into Orders (EmpCode,RecvTime) values ('001',NULL)"_s << true;
}

// Tries the same change of name with one extra order row. The seeded orders are old or settled
// enough not to block, so the outcome depends on the added statement alone.
void TstTechSave::reEntryBlockedByOpenOrders()
{
    QFETCH(QString, statement);
    QFETCH(bool, blocked);
    seedFormerPerson();
    DBConn().exec(statement);
    openOn(u"InJob"_s, u"001"_s);
    w->box(u"姓名"_s)->setText(u"李四"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    const QString guard = u"该技师48小时内开的单有未结帐记录，但由于你更改的技师姓名，所以不可以入职处理！"_s;
    if (blocked) {
        QCOMPARE(Messages::lastText(), guard);
        QCOMPARE(rows(u"select EmpName from Employee"_s), u"张三"_s);
        QCOMPARE(rows(u"select count(*) from EmpLoyee_OutJob_List"_s), u"10"_s);
        // Comparing the count under 001 with the count of the whole table shows that no row was
        // moved, however many the data row added.
        QCOMPARE(rows(u"select count(*) from Center_Orders where EmpCode='001'"_s),
                 QString::number(DBConn().scalar(u"select count(*) from Center_Orders"_s).toInt()));
    } else {
        QCOMPARE(Messages::lastText(), u"技师入职成功！"_s);
        // Both the seeded order and the added older one must have gone to the archive code.
        QCOMPARE(rows(u"select count(*) from Center_Orders where EmpCode='001'"_s), u"0"_s);
    }
}

// The re-entry writes to several tables in one transaction, so a failure near its end must undo
// the archive row, the technician's row and the orders already moved.
void TstTechSave::reEntryRollsBackWhole()
{
    seedFormerPerson();
    // the penalties' move, after the technician's row is written, fails (a lock timeout on the server)
    DBConn().execScript(u"create trigger NoMove before update on Emp_Penalty begin select raise(abort, 'lock timeout'); end"_s);
    openOn(u"InJob"_s, u"001"_s);
    w->box(u"姓名"_s)->setText(u"李四"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().startsWith(u"操作未能完成!请检查每一项的值是否合法。\n原因:"_s));
    QCOMPARE(rows(u"select count(*) from EmpLoyee_OutJob_List"_s), u"10"_s);
    QCOMPARE(rows(u"select EmpName, substr(OutJobDate,1,10) from Employee"_s), u"张三 2024-01-31"_s);
    QCOMPARE(rows(u"select EmpCode from Orders"_s), u"001"_s);
    QCOMPARE(rows(u"select EmpCode from Center_Orders"_s), u"001"_s);
    // The window stays open with the typed name, which lets the user press save again without
    // entering anything anew.
    QVERIFY(w->isVisible());
    QCOMPARE(w->box(u"姓名"_s)->text(), u"李四"_s);

    // the fault gone, the same save again writes the whole re-entry
    DBConn().execScript(u"drop trigger NoMove"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"技师入职成功！"_s);
    // The suffix is again 11 and not 12, because the rolled back attempt left no archive row
    // behind to be counted.
    QCOMPARE(rows(u"select EmpCode, EmpName from EmpLoyee_OutJob_List where EmpCode='001-11'"_s), u"001-11 张三"_s);
    QCOMPARE(rows(u"select EmpName, OutJobDate, OutReason from Employee"_s), u"李四 null "_s);
    QCOMPARE(rows(u"select EmpCode from Emp_Penalty"_s), u"001-11"_s);
    QCOMPARE(rows(u"select EmpCode from Center_Orders"_s), u"001-11"_s);
}

// With the name unchanged, InJob mode takes back the leaving instead of registering a new person:
// date and reason are cleared, and the orders stay under 001.
void TstTechSave::reEntrySameNameUndoesLeaving()
{
    seedFormerPerson();
    openOn(u"InJob"_s, u"001"_s);
    w->box(u"联系电话"_s)->setText(u"999"_s);   // ignored by the undo
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"撤消离职成功！"_s);
    QCOMPARE(rows(u"select EmpName, OutJobDate, OutReason, Tele from Employee"_s), u"张三 null  123"_s);
    QCOMPARE(rows(u"select EmpCode from Orders"_s), u"001"_s);
    // an emptied name is a changed name; it must still be filled
    DBConn().exec(u"update Employee set OutJobDate='2024-01-31'"_s);
    openOn(u"InJob"_s, u"001"_s);
    w->box(u"姓名"_s)->clear();
    Messages::clear();
    // No answer is scripted because the required fields are expected to stop the save before any
    // question about the changed name.
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"必须输入技师编号、技师姓名、工种名称！"_s);
    QCOMPARE(rows(u"select EmpName from Employee"_s), u"张三"_s);
}

// Corrects one box at a time so that each click gets past the previous refusal and meets the next:
// missing name, card already given out, code already used, code too long. After that the new row
// is saved and an existing one is edited.
void TstTechSave::addNewAndEdit()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,JobCode,CardNo) values ('001','甲','01','C1')"_s);
    DBConn().exec(u"insert into Photos (ItemType,ItemCode) values ('Employee','001')"_s);
    DBConn().exec(u"insert into Orders (EmpCode,RecvTime) values ('001','2024-01-05 10:00:00')"_s);
    openOn(u"AddNew"_s, QString());
    // The proposed code follows the highest one present, here 001.
    QCOMPARE(w->box(u"工号"_s)->text(), u"002"_s);
    Messages::clear();
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"必须输入技师编号、技师姓名、工种名称！"_s);
    // The apostrophe would end a text literal if the name were pasted into the SQL unescaped; the
    // saved row is compared with it further down.
    w->box(u"姓名"_s)->setText(u"O'Neil"_s);
    w->box(u"卡号"_s)->setText(u"C1"_s);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"该卡已发给 001 号技师"_s);
    w->box(u"卡号"_s)->clear();
    w->box(u"工号"_s)->setText(u"001"_s);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"技师编号:001 已经存在，不能重复！请重新输入。"_s);
    // a code wider than its column is told in the box's name, never the table's and column's
    w->box(u"工号"_s)->setText(u"-99999999999999999999"_s);
    Messages::clear();
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"“工号”最多只能输入20个字节（一个汉字占两个字节），请修改！"_s);
    // Still just the seeded technician: none of the refused saves has inserted a row.
    QCOMPARE(rows(u"select count(*) from Employee"_s), u"1"_s);
    w->box(u"工号"_s)->setText(u"002"_s);
    // Yes to the closing question keeps the window open for another new technician, while the No
    // in the edit further down closes it.
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"技师信息保存完毕，是否继续新增其它技师信息？"_s);
    // HelpTxt is expected to equal the code and DearName to be empty, though the case fills in
    // neither.
    QCOMPARE(rows(u"select EmpName, JobCode, HelpTxt, UserCode, DearName from Employee where EmpCode='002'"_s),
             u"O'Neil 01 002 008 "_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"003"_s);   // going on with the next one
    // an edit moving the code takes the photo along, not the orders
    openOn(u"Edit"_s, u"001"_s);
    w->box(u"工号"_s)->setText(u"009"_s);
    Messages::clear();
    Messages::script({Messages::AnsNo});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"技师信息保存完毕，是否继续编辑？"_s);
    QCOMPARE(rows(u"select EmpCode from Employee order by EmpCode"_s), u"002|009"_s);
    QCOMPARE(rows(u"select ItemCode from Photos"_s), u"009"_s);
    QCOMPARE(rows(u"select EmpCode from Orders"_s), u"001"_s);
    QVERIFY(!w->isVisible());
}

// Answering No must leave the editor open for the second click; Yes closes it and discards the
// typed name.
void TstTechSave::cancelAsks()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,JobCode) values ('001','甲','01')"_s);
    openOn(u"Edit"_s, u"001"_s);
    w->box(u"姓名"_s)->setText(u"乙"_s);
    Messages::clear();
    Messages::script({Messages::AnsNo});
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"是否立即取消本次编辑？"_s);
    QCOMPARE(Messages::shown().last().title, u"取消"_s);
    QVERIFY(w->isVisible());
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(rows(u"select EmpName from Employee"_s), u"甲"_s);
}

void TstTechSave::registers()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,JobCode) values ('001','甲','01')"_s);
    // Three assessments under one code, but the grid is to list two: the row with the technician's
    // name and the one with no name. The row naming 乙 belongs to another holder of the code.
    DBConn().exec(u"insert into PersonCheck (EmpCode,EmpName,KindName,StartTime) values "
                  "('001','甲','月考','2024-01-01'),('001',NULL,'季考','2024-02-01'),('001','乙','别人','2024-03-01')"_s);
    openOn(u"Edit"_s, u"001"_s);
    w->tabs()->setCurrentIndex(1);
    PersonRegisters *r = w->registers();
    DataGrid *grid = r->grid();
    // The new and save buttons belong to the first tab; the registers store their rows through the
    // grid itself.
    QVERIFY(!w->newButton()->isVisible());
    QVERIFY(!w->saveButton()->isVisible());
    QCOMPARE(grid->caption(), u"001 - 甲  考核登记情况"_s);
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(r->option(0)->isHidden());
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // the assessment: both dates today, code, name and stamp filled
    QVERIFY(GridDriver::typeInto(grid, 2, u"考核类型"_s, u"年考"_s));
    QCOMPARE(grid->text(u"考核开始日期"_s), today);
    QCOMPARE(grid->text(u"考核结束日期"_s), today);
    QCOMPARE(grid->text(u"工号"_s), u"001"_s);
    // Moving to another row is what stores the typed one, so the query has to come after this
    // click.
    GridDriver::clickCell(grid, 0, u"考核类型"_s);
    QCOMPARE(rows(u"select EmpCode, EmpName, substr(StartTime,1,10), substr(EndTime,1,10), UserCode from PersonCheck where KindName='年考'"_s),
             u"001 甲 %1 %1 008"_s.arg(today));
    // the medical check and the borrowed items fill no end date
    QTest::mouseClick(r->option(3), Qt::LeftButton);
    QCOMPARE(grid->caption(), u"001 - 甲  体检登记情况"_s);
    QCOMPARE(r->counter()->text(), u"记录: 0/0"_s);
    QVERIFY(GridDriver::typeInto(grid, 0, u"体检项目"_s, u"血常规"_s));
    QCOMPARE(grid->text(u"体检日期"_s), today);
    // Switching to another register also stores the pending row, as the query on PersonBody shows.
    QTest::mouseClick(r->option(4), Qt::LeftButton);
    QCOMPARE(rows(u"select EmpCode, KindName from PersonBody"_s), u"001 血常规"_s);
    QVERIFY(GridDriver::typeInto(grid, 0, u"借领物品名称"_s, u"钥匙"_s));
    QCOMPARE(grid->text(u"借领日期"_s), today);
    QCOMPARE(grid->text(u"归还日期"_s), QString());
    // back on the first tab the buttons show again
    w->tabs()->setCurrentIndex(0);
    QCOMPARE(rows(u"select KindName, EndTime from PersonBorrow"_s), u"钥匙 null"_s);
    QVERIFY(w->saveButton()->isVisible());
    // a technician not yet saved takes no rows
    openOn(u"AddNew"_s, QString());
    w->tabs()->setCurrentIndex(1);
    QVERIFY(!w->registers()->grid()->allowAdd());
}

QB_TEST_MAIN(TstTechSave)
#include "tst_techsave.moc"
