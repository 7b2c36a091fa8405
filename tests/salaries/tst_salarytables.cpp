/*
 * Drives the salary table dialog and the item editor the way an operator would, then reads S_Item
 * and S_Item_Rank back by SQL to see what was written. Input reaches the dialog through the
 * globals behind g(), and its outcome comes back through DialogOK and EditRecordID. Message
 * answers are queued with Messages::script before the click that raises the questions, since the
 * click runs the whole save before it returns. A refusal is checked twice over: by the text shown
 * and by the rows left as they were.
 */
#include "main/TestMain.h"
#include "salaries/B_S_Item.h"
#include "salaries/B_Set_Salary.h"
#include "salaries/SalariesWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "support/OtherStation.h"
#include "support/SalaryFixture.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Salary tables: the table dialog's new tables and renames, and the item editor's saves.
class TstSalaryTables : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalariesWindows(); }
    // QtTest runs this before each test function and again before each data row, so no row sees
    // what an earlier one saved. No salary table is added here: newTables and
    // failedInsertLeavesNothing count from none, and the other tests add their own.
    void init()
    {
        WindowTest::init(u"007"_s);
        SalaryFixture::addStaff();
        SalaryFixture::addCaptions();
    }
    void cleanup() { WindowTest::cleanup(); }
    void newTables();
    void rename();
    void failedInsertLeavesNothing();
    void itemSave_data();
    void itemSave();
    void itemTextTheDatabaseCannotHold_data();
    void itemTextTheDatabaseCannotHold();
    void itemSaveUnderAnotherStation();

private:
    // the dialog for table `edit` (-1: new) with the ranks ticked and the name typed, confirmed
    B_Set_Salary *confirmTable(int edit, const QString &name, const QStringList &ranks)
    {
        // Set before the dialog opens, which takes the table to edit from them. DialogOK is zeroed
        // so that a 1 found later can only come from this run.
        g().EditRecordID = edit;
        g().FindFormula = edit < 0 ? QString() : name;
        g().DialogOK = 0;
        auto *d = open<B_Set_Salary>();
        // Each rank is set one way or the other, so ticks the dialog brought along for an existing
        // table do not survive. A name in `ranks` that the list lacks is passed over without a
        // failure.
        for (int i = 0; i < d->rankList()->count(); ++i)
            d->rankList()->item(i)->setCheckState(ranks.contains(d->rankList()->item(i)->text()) ? Qt::Checked
                                                                                                : Qt::Unchecked);
        d->nameBox()->setText(name);
        // The dialog is returned whether the save went through or was refused; the caller has to
        // look at DialogOK or the rows.
        Messages::script({Messages::AnsYes});
        d->okButton()->click();
        return d;
    }
};

// Table numbers start at 0 and come back in EditRecordID, which went in as -1: the first table
// gets 0, the second 1.
void TstSalaryTables::newTables()
{
    confirmTable(-1, u"管理层"_s, {u"经理"_s});
    QCOMPARE(g().DialogOK, 1);
    QCOMPARE(g().EditRecordID, 0);
    confirmTable(-1, u"店员表"_s, {u"店员"_s});
    QCOMPARE(g().EditRecordID, 1);
    // TestDb::rows gives each row as one string, its columns parted by spaces and NULL written as
    // null. A new table has its 60 items at once, named or not.
    QCOMPARE(TestDb::rows(u"select ItemFlag, count(*) from S_Item group by ItemFlag"_s),
             (QStringList{u"0 60"_s, u"1 60"_s}));
    // A new item takes its own number as its order, here 7 for S7, with the print flag 0 and
    // neither formula nor carry-over.
    QCOMPARE(TestDb::rows(u"select S_Ord, S_DISP, S_CAL, Last_Code, S_RepName from S_Item where ItemFlag=1 and S_CODE='S7'"_s),
             QStringList{u"7 0 null null 店员表"_s});
    // the caption with the highest id names S38; S43 on stay unnamed
    QCOMPARE(TestDb::rows(u"select S_CODE, S_Name from S_Item where ItemFlag=0 and S_Name is not null order by id"_s),
             (QStringList{u"S38 考勤5"_s, u"S39 考勤4"_s, u"S40 考勤3"_s, u"S41 考勤2"_s, u"S42 考勤1"_s}));
    // confirmTable does not clear the message log, so the first entry belongs to the first table's
    // confirmation.
    QCOMPARE(Messages::shown().first().title, u"取消"_s);
    QCOMPARE(Messages::shown().first().icon, Messages::Warning);
}

void TstSalaryTables::rename()
{
    // The returned number is the table's ItemFlag, which the dialog expects in EditRecordID.
    const int n = SalaryFixture::addTable(u"管理层"_s, {u"经理"_s});
    // A named item with a formula, to show that a rename changes S_RepName alone and leaves the
    // items' own fields as they were.
    SalaryFixture::setItem(n, 3, u"奖金"_s, u"S1+S2"_s);
    // The quote in the new name would end an SQL text early if it were pasted in unescaped; in the
    // queries below it is doubled.
    auto *d = confirmTable(n, u"管理's层"_s, {u"店员"_s, u"经理"_s});
    QVERIFY(d->okButton()->isEnabled());
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item where S_RepName='管理''s层'"_s), QStringList{u"60"_s});
    QCOMPARE(TestDb::rows(u"select S_Name, S_CAL, S_Ord from S_Item where S_CODE='S3'"_s), QStringList{u"奖金 S1+S2 3"_s});
    // The ranks follow the ticks of this save: the table began with one rank and now has two, both
    // under the new name.
    QCOMPARE(TestDb::rows(u"select ItemFlag, Rank, S_Name from S_Item_Rank order by Rank"_s),
             (QStringList{u"0 店员 管理's层"_s, u"0 经理 管理's层"_s}));
    // no rank ticked: refused, nothing written
    Messages::clear();
    g().EditRecordID = n;
    g().FindFormula = u"x"_s;
    auto *e = open<B_Set_Salary>();
    for (int i = 0; i < e->rankList()->count(); ++i)
        e->rankList()->item(i)->setCheckState(Qt::Unchecked);
    // No answer is queued, as the refusal is expected to come without a question first.
    e->okButton()->click();
    QCOMPARE(Messages::lastText(), u"至少要选择一种适合本薪资表的员工级别！"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item_Rank"_s), QStringList{u"2"_s});
}

void TstSalaryTables::failedInsertLeavesNothing()
{
    // the rank rows are refused after the items were written
    {
        // The guard covers only the making of the trigger, which is written in SQLite's own
        // syntax; it is gone before the dialog runs its statements.
        Database::EmbeddedOnly own;
        DBConn().exec(u"create trigger refuse_rank before insert on S_Item_Rank begin select raise(abort, 'refused'); end"_s);
    }
    // The trigger aborts at the first rank row, when the 60 items are already in. Both counts can
    // be 0 only if items and ranks are undone together.
    auto *d = confirmTable(-1, u"新表"_s, {u"经理"_s});
    QVERIFY(d->isVisible());
    QCOMPARE(g().DialogOK, 0);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item"_s), QStringList{u"0"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item_Rank"_s), QStringList{u"0"_s});
}

// An empty message means the save goes through. `stored` is the formula, the carry-over and the
// order afterwards, with a dash for a blank one; a refused row expects "- - 4", the state itemSave
// sets up before it opens the window.
void TstSalaryTables::itemSave_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("carry");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // Two spaces count as a formula here, so together with S5 both boxes are filled and the save
    // is refused.
    QTest::newRow("blank formula beside a code") << u"  "_s << u"S5"_s << u"4"_s
                                                 << u"有计算公式的薪资项目，不能直接从上月继承！二者不能同时非空。"_s << u"- - 4"_s;
    QTest::newRow("letters") << QString() << QString() << u"ab"_s << u"排列顺序一定要为数字！请重输。"_s << u"- - 4"_s;
    QTest::newRow("empty order") << QString() << QString() << QString() << u"排列顺序一定要为数字！请重输。"_s
                                 << u"- - 4"_s;
    // Text is allowed where it is compared, and the doubled quote has to be stored just as typed.
    QTest::newRow("saved") << u"case when LevelB='a''b' then S0 end"_s << QString() << u"12"_s << QString()
                           << u"case when LevelB='a''b' then S0 end - 12"_s;
    // a text is no amount: the server would refuse or convert it
    QTest::newRow("text in arithmetic") << u"S0+'abc'"_s << QString() << u"5"_s << u"补贴的公式设置有误，请立即修改！"_s
                                        << u"- - 4"_s;
    QTest::newRow("a date as the figure") << u"'2025-03-01'"_s << QString() << u"5"_s << u"补贴的公式设置有误，请立即修改！"_s
                                          << u"- - 4"_s;
    QTest::newRow("carry-over") << QString() << u"S12"_s << u"3"_s << QString() << u"- S12 3"_s;
    QTest::newRow("subquery") << u"S0+(select max(S1) from S_Salary)"_s << QString() << u"5"_s
                              << u"补贴的公式设置有误，请立即修改！"_s << u"- - 4"_s;
    QTest::newRow("statement") << u"S0; delete from S_Item"_s << QString() << u"5"_s
                               << u"补贴的公式设置有误，请立即修改！"_s << u"- - 4"_s;
    // The carry-over box takes an item code alone; words after S0 are refused with the message
    // used for a bad formula.
    QTest::newRow("unknown code") << QString() << u"S0 from Users"_s << u"5"_s
                                  << u"补贴的公式设置有误，请立即修改！"_s << u"- - 4"_s;
}

void TstSalaryTables::itemSave()
{
    QFETCH(QString, formula);
    QFETCH(QString, carry);
    QFETCH(QString, order);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    const int n = SalaryFixture::addTable();
    // Gives S4 a known order, so that a refused save can be told from one that wrote the typed
    // order.
    DBConn().exec(u"update S_Item set S_Ord=4 where S_CODE='S4'"_s);
    auto *win = open<B_S_Item>();
    QCOMPARE(win->tableBox()->currentText(), u"管理层"_s);
    QCOMPARE(win->rankBox()->text(), u"经理"_s);
    QCOMPARE(win->grid()->rowCount(), 60);
    QCOMPARE(win->grid()->textAt(4, u"允许打印"_s), u"否"_s);   // the print flag in words
    win->grid()->setCurrentRow(4);
    QCOMPARE(win->codeLabel()->text(), u"S4"_s);
    // Save is off until something is changed; the name typed next switches it on.
    QVERIFY(!win->saveButton()->isEnabled());
    win->nameBox()->setText(u"补贴"_s);
    QVERIFY(win->saveButton()->isEnabled());
    win->formulaBox()->setPlainText(formula);
    win->carryBox()->setText(carry);
    win->orderBox()->setText(order);
    Messages::clear();
    // The same answer is queued for refused rows too. There the refusal is checked as the first
    // message shown, so it has to come ahead of any question.
    Messages::script({Messages::AnsYes});
    win->saveButton()->click();
    if (!message.isEmpty())
        QCOMPARE(Messages::shown().first().text, message);
    else
        QCOMPARE(win->grid()->value(u"S_CODE"_s).toString(), u"S4"_s);   // the row found again
    // NULL and an empty string both become a dash, so either form of blank passes.
    QCOMPARE(TestDb::rows(u"select case when coalesce(S_CAL,'')='' then '-' else S_CAL end, "
                                 "case when coalesce(Last_Code,'')='' then '-' else Last_Code end, S_Ord "
                                 "from S_Item where ItemFlag=? and S_CODE='S4'"_s, {n}),
             QStringList{stored});
    // The name typed was valid in each row, so a count of 0 shows that a refusal holds back the
    // good fields along with the bad one.
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item where S_Name is not null"_s),
             QStringList{message.isEmpty() ? u"1"_s : u"0"_s});
}

void TstSalaryTables::itemTextTheDatabaseCannotHold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // 26 characters of two bytes make 52, just over the 50 allowed; 25 would fill it exactly.
    QTest::newRow("26 double-byte characters")
        << QString(26, QChar(0x957F)) << u"“项目名称”最多只能输入50个字节（一个汉字占两个字节），请修改！"_s;
    // The emoji takes two QChars, and the message has to quote the whole character, not half of
    // it.
    QTest::newRow("emoji") << u"补贴\U0001F600"_s << u"“项目名称”中的字符“\U0001F600”不能存入数据库，请修改！"_s;
}

// the program's own message names the box and the width or the character; nothing is written
void TstSalaryTables::itemTextTheDatabaseCannotHold()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const int n = SalaryFixture::addTable();
    auto *win = open<B_S_Item>();
    win->grid()->setCurrentRow(4);
    win->nameBox()->setFocus();
    // One key event carries the whole text, so both halves of the emoji arrive together, and it
    // enters the box as typing does.
    QTest::sendKeyEvent(QTest::Click, win->nameBox(), Qt::Key_unknown, typed, Qt::NoModifier);
    // The box keeps the text uncut: the limit is applied at the save, not while typing.
    QCOMPARE(win->nameBox()->text(), typed);
    win->orderBox()->setText(u"4"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    win->saveButton()->click();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Item where ItemFlag=? and S_Name is not null"_s, {n}),
             QStringList{u"0"_s});
}

// Another station gives the item a formula while it is shown: the order typed here is saved, the
// formula stays, and nothing the operator did not type or the window did not read is written.
void TstSalaryTables::itemSaveUnderAnotherStation()
{
    const int n = SalaryFixture::addTable();
    SalaryFixture::setItem(n, 1, u"基本工资"_s);
    auto *win = open<B_S_Item>();
    win->grid()->setCurrentRow(1);
    QCOMPARE(win->nameBox()->text(), u"基本工资"_s);
    const QVariant id = win->grid()->value(u"id"_s);
    OtherStation other(db->path());
    // Written over a second connection to the same database file after the window has read the
    // row; 1 is the number of rows changed.
    QCOMPARE(other.exec(u"update S_Item set S_CAL='100*2' where id=?"_s, {id}), 1);
    win->orderBox()->setText(u"7"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    win->saveButton()->click();
    const QStringList stored{u"100*2 7 基本工资"_s};
    // Either outcome is accepted: saved at once beside the other station's formula, or refused and
    // saved at the second try. Both must end in the same row, checked again at the end.
    if (TestDb::rows(u"select S_CAL, S_Ord, S_Name from S_Item where id=?"_s, {id}) != stored) {
        // refused: the row read again, the typing kept, and the next save goes through
        QVERIFY2(Messages::lastText().contains(Recordset::conflictText()), qPrintable(Messages::lastText()));
        QCOMPARE(win->formulaBox()->toPlainText(), u"100*2"_s);
        QCOMPARE(win->orderBox()->text(), u"7"_s);
        Messages::clear();
        Messages::script({Messages::AnsYes});
        win->saveButton()->click();
    }
    QCOMPARE(TestDb::rows(u"select S_CAL, S_Ord, S_Name from S_Item where id=?"_s, {id}), stored);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included after it.
QB_TEST_MAIN(TstSalaryTables)
#include "tst_salarytables.moc"
