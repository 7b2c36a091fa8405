#include "main/TestMain.h"
#include "staff/A_EmpEnter.h"
#include "staff/StaffRecord.h"
#include "staff/StaffWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/CardNumberBox.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "core/ui/OptionalDateEdit.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The staff record editor: its modes, navigation, new records, the checks and writes of a save.
class TstEmpEnter : public QObject, public WindowTest<A_EmpEnter> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerStaffWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void age_data();
    void age();
    void proposal_data();
    void proposal();
    void modes_data();
    void modes();
    void navigation();
    void newRecordPreselects_data();
    void newRecordPreselects();
    void lockedRecords();
    void nullDateStaysNull();
    void saveChecks_data();
    void saveChecks();
    void addAndContinue();
    void leaving();
    void correctedSaveAfterRefusal();
    void noDepartmentsCloses();

private:
    static int staff(const QString &code, const QString &name, const QString &dept, const QString &extra = QString());
    // the list's hand-over as the staff list does it, then the editor shown
    void openOn(const QString &mode, const QString &code, const QString &filter = QString());
};

void TstEmpEnter::init()
{
    WindowTest::init(u"001"_s);
    Database &db = DBConn();
    db.exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','01','前厅','1'),('02','02','后厨','1')"_s);
    db.exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B0','01','按摩','B0'),('B0','02','足疗','B0'),"
            "('B1','01','初级','B1'),('B1','02','高级','B1')"_s);
}

int TstEmpEnter::staff(const QString &code, const QString &name, const QString &dept, const QString &extra)
{
    DBConn().exec(u"insert into S_Employee (CODE,Name,DEP_CODE,Kind_Code,LevelB,SEX,InJob_Date,Bron_Date) "
                  "values (?,?,?,'足疗','高级','女','2020-01-02','1990-05-06')"_s,
                  {code, name, dept});
    const int id = DBConn().scalar(u"select max(ID) from S_Employee"_s).toInt();
    if (!extra.isEmpty())
        DBConn().exec(u"update S_Employee set "_s + extra + u" where ID=?"_s, {id});
    return id;
}

void TstEmpEnter::openOn(const QString &mode, const QString &code, const QString &filter)
{
    Database &db = DBConn();
    Recordset list = db.queryEditable(u"select * from S_Employee where "_s + StaffRecord::inService(db.dialect())
                                          + u" order by CODE"_s,
                                      u"S_Employee"_s, u"ID"_s);
    if (!filter.isEmpty())
        list.setFilter(filter);
    list.moveFirst();
    if (!code.isEmpty())
        QVERIFY(list.find(u"CODE='%1'"_s.arg(code)));
    EditNavigation::handOver(list, mode, QVariant(), mode == u"AddNew"_s, u"ID"_s);
    g().StaffListFilter = filter.isEmpty() ? u"0"_s : filter;
    open();
}

void TstEmpEnter::age_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("age");
    QTest::newRow("birthday today") << QDate(2008, 6, 10) << 16;
    QTest::newRow("birthday tomorrow") << QDate(2008, 6, 11) << 15;
    QTest::newRow("born on 31 December") << QDate(2007, 12, 31) << 16;
    QTest::newRow("none") << QDate() << 0;
}

void TstEmpEnter::age()
{
    QFETCH(QDate, birth);
    QFETCH(int, age);
    QCOMPARE(StaffRecord::age(birth, QDate(2024, 6, 10)), age);
}

void TstEmpEnter::proposal_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QString() << u"001"_s;
    QTest::newRow("digits keep width") << u"009"_s << u"010"_s;
    QTest::newRow("one digit") << u"9"_s << u"10"_s;
    QTest::newRow("one letter") << u"A"_s << u"B"_s;
    QTest::newRow("letters and digits") << u"A09"_s << u"A10"_s;
}

void TstEmpEnter::proposal()
{
    QFETCH(QString, seed);
    QFETCH(QString, next);
    QCOMPARE(StaffRecord::proposedCode(seed), next);
}

void TstEmpEnter::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("saveText");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("leaveDate");
    QTest::addColumn<QString>("message");
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    QTest::newRow("Edit") << u"Edit"_s << true << u"保存"_s << true << false << QString() << QString();
    QTest::newRow("View") << u"View"_s << false << u"保存"_s << false << false << QString() << QString();
    QTest::newRow("Remove") << u"Remove"_s << true << u"离职处理"_s << false << true << today
                            << u"离职处理时, 请务必填写离职原因!"_s;
}

void TstEmpEnter::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, saveText);
    QFETCH(bool, address);
    QFETCH(bool, leave);
    QFETCH(QString, leaveDate);
    QFETCH(QString, message);
    staff(u"001"_s, u"张三"_s, u"前厅"_s);
    openOn(mode, u"001"_s);
    QCOMPARE(w->saveButton()->isEnabled(), saveEnabled);
    QCOMPARE(w->saveButton()->text(), saveText);
    QCOMPARE(w->addressGroup()->isEnabled(), address);
    QCOMPARE(w->leaveGroup()->isEnabled(), leave);
    QVERIFY(w->personGroup()->isEnabled());
    QCOMPARE(w->text(u"姓名"_s)->text(), u"张三"_s);
    QCOMPARE(w->leaveBox()->text(), leaveDate);
    QCOMPARE(Messages::lastText(), message);
    // cancelling asks, except in viewing
    Messages::clear();
    Messages::script({Messages::AnsNo});
    w->cancelButton()->click();
    QCOMPARE(w->isVisible(), mode != u"View"_s);
    QCOMPARE(Messages::lastText(), mode == u"View"_s ? QString() : u"是否立即取消本次编辑？"_s);
}

void TstEmpEnter::navigation()
{
    QList<int> ids;
    for (int i = 1; i <= 5; ++i)
        ids << staff(u"00%1"_s.arg(i), u"员工%1"_s.arg(i), u"前厅"_s);
    openOn(u"Edit"_s, u"002"_s);
    QCOMPARE(w->positionBox()->text(), u"2/5"_s);
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->positionBox()->text(), u"3/5"_s);
    QCOMPARE(w->text(u"姓名"_s)->text(), u"员工3"_s);
    QCOMPARE(g().StaffListRowID, ids.at(2));
    w->navButton(u"First"_s)->click();
    w->text(u"姓名"_s)->setText(u"改过"_s);
    w->navButton(u"Previous"_s)->click();   // stays, reloads nothing
    QCOMPARE(w->positionBox()->text(), u"1/5"_s);
    QCOMPARE(w->text(u"姓名"_s)->text(), u"改过"_s);
    w->navButton(u"Last"_s)->click();
    QCOMPARE(w->text(u"姓名"_s)->text(), u"员工5"_s);
    w->text(u"姓名"_s)->setText(u"改过"_s);
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->positionBox()->text(), u"5/5"_s);
    QCOMPARE(w->text(u"姓名"_s)->text(), u"改过"_s);
    // closing hands the shown record back to the list
    g().StaffListRowID = 0;
    w->close();
    QCOMPARE(g().StaffListRowID, ids.at(4));
}

void TstEmpEnter::newRecordPreselects_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("code");
    QTest::newRow("filtered") << u"DEP_CODE = '后厨'"_s << u"后厨"_s << u"按摩"_s << u"初级"_s << u"011"_s;
    QTest::newRow("unfiltered") << QString() << u"前厅"_s << QString() << QString() << u"021"_s;
}

void TstEmpEnter::newRecordPreselects()
{
    QFETCH(QString, filter);
    QFETCH(QString, dept);
    QFETCH(QString, kind);
    QFETCH(QString, level);
    QFETCH(QString, code);
    staff(u"010"_s, u"甲"_s, u"后厨"_s, u"Kind_Code='按摩',LevelB='初级'"_s);
    staff(u"020"_s, u"乙"_s, u"前厅"_s);
    openOn(u"AddNew"_s, QString(), filter);
    QVERIFY(!w->navigationBar()->isVisible());
    QCOMPARE(w->combo(u"部门名称"_s)->currentText(), dept);
    QCOMPARE(w->combo(u"工种"_s)->currentText(), kind);
    QCOMPARE(w->combo(u"员工级别"_s)->currentText(), level);
    QCOMPARE(w->text(u"编号"_s)->text(), code);
    QCOMPARE(w->ageBox()->text(), u"18"_s);
    QCOMPARE(w->date(u"合同终止日期"_s)->date(), QDate::currentDate().addYears(1));
}

void TstEmpEnter::lockedRecords()
{
    staff(u"001"_s, u"指纹"_s, u"前厅"_s, u"FINGER_NUM=2"_s);
    staff(u"002"_s, u"技师甲"_s, QString());
    openOn(u"Edit"_s, u"001"_s);
    QVERIFY(!w->text(u"编号"_s)->isEnabled());
    QVERIFY(w->personGroup()->isEnabled());
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->text(u"姓名"_s)->text(), u"技师甲"_s);
    QVERIFY(w->text(u"编号"_s)->isEnabledTo(w->personGroup()));
    QVERIFY(!w->personGroup()->isEnabled());
    // typed spaces never reach the code, name and identity boxes; a number box takes one point
    w->personGroup()->setEnabled(true);
    QTest::keyClicks(w->text(u"编号"_s), u" 9 9"_s);
    QCOMPARE(w->text(u"编号"_s)->text(), u"00299"_s);
    w->text(u"身高(米)"_s)->clear();
    QTest::keyClicks(w->text(u"身高(米)"_s), u"1.7a.5"_s);
    QCOMPARE(w->text(u"身高(米)"_s)->text(), u"1.75"_s);
}

void TstEmpEnter::nullDateStaysNull()
{
    staff(u"001"_s, u"甲"_s, u"前厅"_s, u"Contact_Date='2024-12-31'"_s);
    const int id = staff(u"002"_s, u"乙"_s, u"前厅"_s);
    openOn(u"Edit"_s, u"001"_s);
    QCOMPARE(w->date(u"合同终止日期"_s)->date(), QDate(2024, 12, 31));
    w->navButton(u"Next"_s)->click();
    QVERIFY(w->date(u"合同终止日期"_s)->isEmpty());
    Messages::script({Messages::AnsNo});   // not continue
    w->saveButton()->click();
    QVERIFY(!w->isVisible());
    QVERIFY(DBConn().scalar(u"select Contact_Date from S_Employee where ID=?"_s, {id}).isNull());
    QCOMPARE(g().StaffListRowID, id);
}

void TstEmpEnter::saveChecks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("technician level") << u"员工级别"_s << u"技师"_s << u"员工级别不能设为技师，请重新输入！"_s;
    QTest::newRow("code in service") << u"编号"_s << u"002"_s << u"员工编号:002 已经存在，不能重复！请重新输入。"_s;
    QTest::newRow("code of a leaver") << u"编号"_s << u"003"_s << QString();
    QTest::newRow("code of a copied technician") << u"编号"_s << u"004"_s
                                                 << u"员工编号:004 已经存在，不能重复！请重新输入。"_s;
    QTest::newRow("name with a quote") << u"姓名"_s << u"O'Neil"_s << QString();
    QTest::newRow("lone point") << u"身高(米)"_s << u"."_s << u"身高(米) 不是有效的数字，请重新输入！"_s;
    // measures above zero, held by their decimal(18,2) columns
    QTest::newRow("height 1e30") << u"身高(米)"_s << u"1e30"_s << u"身高(米)的数值过大，请重输！"_s;
    QTest::newRow("height zero") << u"身高(米)"_s << u"0"_s << u"身高(米)应为大于零的数字，请重输！"_s;
    QTest::newRow("weight negative") << u"体重(公斤)"_s << u"-5"_s << u"体重(公斤)应为大于零的数字，请重输！"_s;
    QTest::newRow("empty name") << u"姓名"_s << QString() << u"必须输入员工编号、员工姓名、部门名称、员工级别、工种名称！"_s;
}

void TstEmpEnter::saveChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    DBConn().exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B1','99','技师','B1')"_s);
    const int id = staff(u"001"_s, u"甲"_s, u"前厅"_s);
    staff(u"002"_s, u"乙"_s, u"前厅"_s);
    staff(u"003"_s, u"丙"_s, u"前厅"_s, u"Leave_Date='2023-01-01'"_s);
    staff(u"004"_s, u"技师丁"_s, QString(), u"Leave_Date='1900-01-01'"_s);
    openOn(u"Edit"_s, u"001"_s);
    if (auto *c = w->combo(box))
        c->setCurrentIndex(c->findText(typed));
    else
        w->text(box)->setText(typed);
    Messages::script({Messages::AnsNo});
    w->saveButton()->click();
    if (!message.isEmpty()) {
        QCOMPARE(Messages::lastText(), message);
        QVERIFY(w->isVisible());
        QCOMPARE(DBConn().scalar(u"select Name from S_Employee where ID=?"_s, {id}).toString(), u"甲"_s);
        return;
    }
    QCOMPARE(Messages::lastText(), u"员工信息保存完毕，是否继续编辑？"_s);
    QVERIFY(!w->isVisible());
    const QString column = box == u"编号"_s ? u"CODE"_s : u"Name"_s;
    QCOMPARE(DBConn().scalar(u"select %1 from S_Employee where ID=?"_s.arg(column), {id}).toString(), typed);
}

void TstEmpEnter::addAndContinue()
{
    openOn(u"AddNew"_s, QString());
    QCOMPARE(w->text(u"编号"_s)->text(), u"001"_s);
    w->text(u"编号"_s)->setText(u"009"_s);
    w->text(u"姓名"_s)->setText(u"新人"_s);
    w->combo(u"工种"_s)->setCurrentIndex(0);
    w->combo(u"员工级别"_s)->setCurrentIndex(0);
    w->cardBox()->setText(u"C9"_s);
    w->date(u"出生日期"_s)->setEmpty();
    Messages::script({Messages::AnsYes, Messages::AnsYes});   // the age question, then continue
    w->saveButton()->click();
    QCOMPARE(Messages::shown().at(0).text, u"该员工小于16岁或大于等于65岁，是否一定要保存该员工信息？"_s);
    QCOMPARE(TestDb::rows(u"select CODE, Name, DEP_CODE, CardNo, Bron_Date, Home_Relation from S_Employee"_s),
             QStringList{u"009 新人 前厅 C9 null "_s});
    QCOMPARE(w->text(u"编号"_s)->text(), u"010"_s);
    QVERIFY(w->text(u"姓名"_s)->text().isEmpty());
    QCOMPARE(w->combo(u"部门名称"_s)->currentIndex(), 0);
    QCOMPARE(w->combo(u"工种"_s)->currentIndex(), -1);
    QVERIFY(w->cardBox()->text().isEmpty());
}

void TstEmpEnter::leaving()
{
    const int id = staff(u"001"_s, u"甲"_s, u"前厅"_s);
    openOn(u"Remove"_s, u"001"_s);
    auto *reason = w->combo(u"离职原因"_s);
    w->text(u"姓名"_s)->setText(u"不写入"_s);
    const struct {
        const char *reason, *date, *message;
    } refusals[] = {{" ", "2024-01-01", "一定要填写离职原因，请重新输入！"},
                    {"辞职", "2024-13-01", "离职日期格式有误，请重新输入！"},
                    {"辞职", "2020-01-01", "离职日期不能早于入职日期，请重新输入！"}};
    for (const auto &r : refusals) {
        reason->setEditText(QString::fromUtf8(r.reason));
        w->leaveBox()->setText(QString::fromLatin1(r.date));
        w->saveButton()->click();
        QCOMPARE(Messages::lastText(), QString::fromUtf8(r.message));
    }
    // the hire day itself passes; No at the second question stops
    w->leaveBox()->setText(u"2020-01-02"_s);
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    w->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"请确认，不写入 是否于2020-01-02日离职？"_s);
    QVERIFY(w->isVisible());
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    w->saveButton()->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(TestDb::rows(u"select Name, substr(Leave_Date,1,10), Leave_Reason from S_Employee where ID=?"_s, {id}),
             QStringList{u"甲 2020-01-02 辞职"_s});
}

void TstEmpEnter::noDepartmentsCloses()
{
    DBConn().exec(u"delete from S_Depart"_s);
    EditNavigation::handOver(g().EditRecordset, u"AddNew"_s, QVariant(), true, u"ID"_s);
    create();
    QCOMPARE(Messages::shown().first().text, u"没有部门信息！"_s);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kLongWait);
    QCOMPARE(g().StaffListRowID, 0);
}

// a save refused for a character the database cannot hold leaves the row as read: the corrected save
// goes through, judged against what was read
void TstEmpEnter::correctedSaveAfterRefusal()
{
    const int id = staff(u"001"_s, u"甲"_s, u"前厅"_s);
    openOn(u"Edit"_s, u"001"_s);
    w->text(u"姓名"_s)->setText(u"\U0001F600王"_s);
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    QVERIFY2(Messages::lastText().endsWith(u"不能存入数据库，请修改！"_s), qPrintable(Messages::lastText()));
    QCOMPARE(DBConn().scalar(u"select Name from S_Employee where ID=?"_s, {id}).toString(), u"甲"_s);
    Messages::clear();
    w->text(u"姓名"_s)->setText(u"王"_s);
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"员工信息保存完毕，是否继续编辑？"_s);
    QCOMPARE(DBConn().scalar(u"select Name from S_Employee where ID=?"_s, {id}).toString(), u"王"_s);
}

QB_TEST_MAIN(TstEmpEnter)
#include "tst_empenter.moc"
