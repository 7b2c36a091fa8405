/*
 * Drives the register window with real clicks and typed text and checks what it lists, sums,
 * stores, refuses and prints. A test puts rows into Emp_Penalty with add(), opens the window
 * through openMode(), narrows the list with setPeriod() and the state box, and clicks "view"
 * before reading the grid, the message log or the table. The kind of the window, penalty or
 * reward, comes from the global PenaltyMode and has to be set before the window opens. Questions
 * get their answers from a script laid down before the click. Printed output is caught by a
 * preview hook, which cleanup() takes away again.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "techattendance/PenaltyRules.h"
#include "techattendance/TechAttendanceWindows.h"
#include "techattendance/frmEMP_Penalty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The penalty and reward register through its widgets.
class TstPenaltyRegister : public QObject, public WindowTest<frmEMP_Penalty> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerTechAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void selectionFormula();
    void listAndTotals_data();
    void listAndTotals();
    void untypedRowsArePenalties();
    void refusals();
    void auditStampsAndColours();
    void voidOfAnAuditedEntry();
    void changedMeanwhile();
    void disposeFindsTheEntryAgain();
    void rewardBesidePenalty();
    void printTitleAndFoot();
    void printWithoutRows_data();
    void printWithoutRows();
    void printNamesTheQuery_data();
    void printNamesTheQuery();

private:
    frmEMP_Penalty *openMode(int mode);
    void setPeriod(frmEMP_Penalty *r, const QString &from, const QString &to);
    void click(frmEMP_Penalty *r, const QString &key) { QTest::mouseClick(r->toolButton(key), Qt::LeftButton); }
    // Type 0 is a penalty, 1 a reward. The two times are easy to swap: date is when the penalty
    // applies and is what the period filters on, entered is the registration time that orders the
    // list. An affirmed or cancelled left out is stored as null, which means not audited or not
    // void. Returns the ID of the new row.
    static qint64 add(const QString &code, int type, double money, double score, const QString &date,
                      const QString &entered, const QVariant &affirmed = {}, const QVariant &cancelled = {});
    // Reads from the top row down, so one comparison checks both which entries are listed and
    // their order.
    static QStringList codes(frmEMP_Penalty *r)
    {
        QStringList out;
        for (int i = 0; i < r->grid()->rowCount(); ++i)
            out << r->grid()->textAt(i, u"工号"_s);
        return out;
    }
};

qint64 TstPenaltyRegister::add(const QString &code, int type, double money, double score, const QString &date,
                               const QString &entered, const QVariant &affirmed, const QVariant &cancelled)
{
    // The reason and the registering user are fixed in the text, so ten columns take eight bound
    // values; a new column needs its place in both lists.
    return DBConn().insertIdentity(u"insert into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Score,Penalty_Reason,"
                                   "Penalty_Date,UserCode,ModiTime,Affirm_ModiTime,Cancel_ModiTime) values (?,?,?,?,'迟到',?,'op1',?,?,?)"_s,
                                   {code, type, money, score, date, entered, affirmed, cancelled});
}

// Qt Test calls this before each data row, not just once per test function. The listing tests
// insert the same codes for each row and compare whole lists, so they rely on starting without
// entries of the row before.
void TstPenaltyRegister::init()
{
    // The user named here is the one later expected in Affirm_UserCode and Cancel_UserCode.
    WindowTest::init(u"op1"_s);
    windowSize = QSize(1200, 600);
}

void TstPenaltyRegister::cleanup()
{
    // The hooks capture local variables of a test by reference. Qt Test runs cleanup() after a
    // failed test too, so no hook outlives the variables it writes to.
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

frmEMP_Penalty *TstPenaltyRegister::openMode(int mode)
{
    // Set before open(), because the window takes its kind from this global while opening.
    g().PenaltyMode = short(mode);
    return open();
}

void TstPenaltyRegister::setPeriod(frmEMP_Penalty *r, const QString &from, const QString &to)
{
    // The texts must have the form of kFormat, as in "2016-09-06 08:00:00"; fromString() gives an
    // invalid time for any other form.
    r->periodPicker(0)->setDateTime(QDateTime::fromString(from, ServerTime::kFormat));
    r->periodPicker(1)->setDateTime(QDateTime::fromString(to, ServerTime::kFormat));
}

// The formula joins the period, the kind, the code, the state and, while its box is ticked, the
// registration time, in that order. PenaltyMode 0 shows up as PenaltyType}=0. Comparing the whole
// text also pins the spelling and the spacing of each part.
void TstPenaltyRegister::selectionFormula()
{
    auto *r = openMode(0);
    setPeriod(r, u"2016-09-06 08:00:00"_s, u"2016-09-07 07:59:59"_s);
    typeText(r->codeBox(), u"003"_s);
    // Entry 1 asks for entries that are audited and not void, hence both the Isnull on
    // Cancel_ModiTime and the lower bound on {%AMT}.
    r->stateBox()->setCurrentIndex(1);
    click(r, u"view"_s);
    QCOMPARE(r->selectionFormula(),
             u"{%PMT}>='2016-09-06 08:00:00' and {%PMT}<='2016-09-07 07:59:59' And {Emp_Penalty.PenaltyType}=0"
             " and {Emp_Penalty.EmpCode}='003' and Isnull({Emp_Penalty.Cancel_ModiTime}) and {%AMT}>='1900-01-01 00:00:00'"_s);
    r->codeBox()->clear();
    // The quote in the code has to come out doubled, so that x'; delete... stays inside the quoted
    // value and does not end it.
    typeText(r->codeBox(), u"x'; delete from Emp_Penalty"_s);
    QTest::mouseClick(r->entryBox(), Qt::LeftButton);
    r->entryPicker(0)->setDateTime(QDateTime::fromString(u"2016-09-01 00:00:00"_s, ServerTime::kFormat));
    r->entryPicker(1)->setDateTime(QDateTime::fromString(u"2016-09-02 00:00:00"_s, ServerTime::kFormat));
    // Entry 3 tests the void time alone and says nothing of the audit, so the Isnull part of the
    // first formula is gone.
    r->stateBox()->setCurrentIndex(3);
    click(r, u"view"_s);
    QCOMPARE(r->selectionFormula(),
             u"{%PMT}>='2016-09-06 08:00:00' and {%PMT}<='2016-09-07 07:59:59' And {Emp_Penalty.PenaltyType}=0"
             " and {Emp_Penalty.EmpCode}='x''; delete from Emp_Penalty' and {%CMt}>='1900-01-01 00:00:00'"
             " and {%Mt}>='2016-09-01 00:00:00' and {%Mt}<='2016-09-02 00:00:00'"_s);
}

void TstPenaltyRegister::listAndTotals_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("totals");
    // Entries 001, 002 and 004 are valid: 50 + 30 + 0.5 = 80.50 and 2 + 1 + 0 = 3. Entry 003 is
    // void and gives 20.00 and 1. The two audit states below narrow the rows but keep these sums
    // over the whole period.
    const QString all = u"有效金额：80.50  有效分数：3   已作废金额：20.00  已作废分数：1"_s;
    QTest::newRow("none") << QString() << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s} << all;
    // 003 carries an audit time as well, but it is void and so belongs to neither audit state.
    QTest::newRow("已审核") << u"已审核"_s << QStringList{u"002"_s} << all;
    QTest::newRow("未审核") << u"未审核"_s << QStringList{u"001"_s, u"004"_s} << all;
    // The two void states narrow the sums along with the rows: with 003 alone the valid part drops
    // to 0.00 and 0, and without it the void part does.
    QTest::newRow("已作废") << u"已作废"_s << QStringList{u"003"_s}
                         << u"有效金额：0.00  有效分数：0   已作废金额：20.00  已作废分数：1"_s;
    QTest::newRow("未作废") << u"未作废"_s << QStringList{u"001"_s, u"002"_s, u"004"_s}
                         << u"有效金额：80.50  有效分数：3   已作废金额：0.00  已作废分数：0"_s;
}

void TstPenaltyRegister::listAndTotals()
{
    QFETCH(QString, state);
    QFETCH(QStringList, codes);
    QFETCH(QString, totals);
    // listed by registration time, not by penalty time
    add(u"004"_s, 0, 0.5, 0, u"2016-09-06 09:00:00"_s, u"2016-09-06 12:00:00"_s);
    // Inserted after 004 but registered at 09:00, so it comes first. Its penalty time of 11:00 is
    // the latest of the listed entries, so sorting by penalty time would put it last.
    add(u"001"_s, 0, 50, 2, u"2016-09-06 11:00:00"_s, u"2016-09-06 09:00:00"_s);
    add(u"002"_s, 0, 30, 1, u"2016-09-06 10:00:00"_s, u"2016-09-06 10:00:00"_s, u"2016-09-06 10:30:00"_s);
    add(u"003"_s, 0, 20, 1, u"2016-09-06 10:00:00"_s, u"2016-09-06 11:00:00"_s, u"2016-09-06 10:30:00"_s, u"2016-09-06 11:30:00"_s);
    add(u"005"_s, 1, 99, 9, u"2016-09-06 10:00:00"_s, u"2016-09-06 11:00:00"_s);   // a reward
    // Registered inside the period, but the penalty time of 8 September is past its end. The
    // amount of 99 and the score of 9, here and in the reward above, would show in the totals if
    // either entry slipped in.
    add(u"006"_s, 0, 99, 9, u"2016-09-08 10:00:00"_s, u"2016-09-06 11:00:00"_s);   // outside
    auto *r = openMode(0);
    setPeriod(r, u"2016-09-06 08:00:00"_s, u"2016-09-07 07:59:59"_s);
    // findText() gives -1 for a text the box does not hold, and setCurrentIndex(-1) then leaves
    // nothing chosen.
    r->stateBox()->setCurrentIndex(r->stateBox()->findText(state));
    click(r, u"view"_s);
    // The fetched variable codes hides the helper of the same name, hence the class name in front
    // of the call.
    QCOMPARE(TstPenaltyRegister::codes(r), codes);
    QCOMPARE(r->totalsLabel()->text(), totals);
}

// An entry whose type is null counts as a penalty. Opening the window is enough to list it, and
// the null is replaced by 0 in the table itself, not just in the list. The entry is stamped with
// the server time, so it must also lie in the period the window starts with.
void TstPenaltyRegister::untypedRowsArePenalties()
{
    DBConn().exec(u"insert into Emp_Penalty (EmpCode,PenaltyType,Penalty_Date,ModiTime) values ('001',null,?,?)"_s,
                  {GetServerTime(), GetServerTime()});
    auto *r = openMode(0);
    QCOMPARE(codes(r), QStringList{u"001"_s});
    QCOMPARE(r->counterLabel()->text(), u"1/1"_s);
    QCOMPARE(TestDb::rows(u"select PenaltyType from Emp_Penalty"_s), QStringList{u"0"_s});
}

// An audited entry can be neither changed nor audited again, and a void one can be neither voided
// again nor changed. lastText() gives just the latest message, so each check directly follows its
// click.
void TstPenaltyRegister::refusals()
{
    const QString now = GetServerTime();
    add(u"001"_s, 0, 10, 0, now, now, now);          // audited
    add(u"002"_s, 0, 10, 0, now, now, {}, now);      // void
    auto *r = openMode(0);
    r->grid()->setCurrentRow(0);
    click(r, u"dispose"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不能再更改！"_s);
    click(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不可以重复审核！"_s);
    // Moves to the void entry. Both rows have the same registration time and are expected in the
    // order they were inserted.
    clickCell(r->grid(), 1, u"工号"_s);
    click(r, u"cancel"_s);
    QCOMPARE(Messages::lastText(), u"此记录已作废，当前操作无效！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Warning);
    click(r, u"dispose"_s);
    QCOMPARE(Messages::lastText(), u"已作废，不可以操作！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    // A refused change must stop before its dialog: the log of opened windows holds no
    // frmEMP_Penalty_Add.
    QCOMPARE(Windows::openLog().filter(u"frmEMP_Penalty_Add"_s).size(), 0);
}

void TstPenaltyRegister::auditStampsAndColours()
{
    const QString now = GetServerTime();
    const qint64 id = add(u"001"_s, 0, 10, 0, now, now);
    auto *r = openMode(0);
    // The first answer is No and must leave the entry without an audit time; the same click with
    // Yes then writes the time and the user.
    Messages::script({Messages::AnsNo});
    click(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"是否要审核此记录？一经审核将不可以弃审。"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty where Affirm_ModiTime is null"_s), QStringList{u"1"_s});
    Messages::script({Messages::AnsYes});
    click(r, u"affirm"_s);
    QCOMPARE(TestDb::rows(u"select Affirm_UserCode from Emp_Penalty where ID=? and Affirm_ModiTime is not null"_s, {id}),
             QStringList{u"op1"_s});
    // Asks the model again on each call, so the same lambda sees the colour after the audit and
    // after the voiding.
    auto background = [r] { return r->grid()->model()->data(r->grid()->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(); };
    QCOMPARE(background(), QColor(172, 200, 168));
    // The entry is audited by now, and voiding an audited entry asks two questions, so two answers
    // are needed. The row then turns from the green of an audited entry to the red of a void one.
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(r, u"cancel"_s);
    QCOMPARE(background(), QColor(255, 140, 140));
}

void TstPenaltyRegister::voidOfAnAuditedEntry()
{
    const QString now = GetServerTime();
    add(u"001"_s, 0, 10, 0, now, now, now);
    auto *r = openMode(0);
    // Yes to the question about the audit leads on to the usual question, and No there still
    // leaves the entry valid. Both have to be answered Yes before the void time is written.
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    click(r, u"cancel"_s);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"该记录已审核还要作废吗？"_s);
    QCOMPARE(Messages::shown().at(1).text, u"是否要将此记录作废吗？"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty where Cancel_ModiTime is null"_s), QStringList{u"1"_s});
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(r, u"cancel"_s);
    QCOMPARE(TestDb::rows(u"select Cancel_UserCode from Emp_Penalty where Cancel_ModiTime is not null"_s), QStringList{u"op1"_s});
}

// The grid still holds the rows read on opening when the table changes behind it. The audit
// therefore has to go by the stored entry: it refuses, leaves op9 as the auditor and reads the
// list again, so the deleted row disappears and the new auditor shows.
void TstPenaltyRegister::changedMeanwhile()
{
    const QString now = GetServerTime();
    const qint64 a = add(u"001"_s, 0, 10, 0, now, now);
    add(u"002"_s, 0, 10, 0, now, now);
    auto *r = openMode(0);
    // another station audits the first entry and deletes the second
    DBConn().exec(u"update Emp_Penalty set Affirm_ModiTime=?,Affirm_UserCode='op9' where ID=?"_s, {now, a});
    DBConn().exec(u"delete from Emp_Penalty where ID<>?"_s, {a});
    Messages::script({Messages::AnsYes});
    click(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不可以重复审核！"_s);
    QCOMPARE(TestDb::rows(u"select Affirm_UserCode from Emp_Penalty"_s), QStringList{u"op9"_s});
    QCOMPARE(r->grid()->rowCount(), 1);
    QCOMPARE(r->grid()->textAt(0, u"审核人"_s), u"op9"_s);
}

void TstPenaltyRegister::disposeFindsTheEntryAgain()
{
    const QString now = GetServerTime();
    add(u"001"_s, 0, 10, 0, now, now);
    const qint64 b = add(u"002"_s, 0, 10, 0, now, now);
    auto *r = openMode(1);   // the dialog works on the register's kind
    // Both entries were added as penalties and become rewards here, so a window opened in mode 1
    // lists them after "view".
    DBConn().exec(u"update Emp_Penalty set PenaltyType=1"_s);
    click(r, u"view"_s);
    clickCell(r->grid(), 1, u"工号"_s);
    // Puts the global on the other kind, as a second register would. The window has to set it back
    // to its own kind before it opens the dialog, which reads it.
    g().PenaltyMode = 0;
    QVariant seenParam, seenMode;
    // Takes the place of the entry dialog: it notes the globals at the moment of opening and
    // answers through FormParam with "OK". Returning false leaves other windows alone.
    intercept([&](const QString &name, Windows::Mode) {
        if (name != u"frmEMP_Penalty_Add"_s)
            return false;
        seenParam = g().FormParam;
        seenMode = g().PenaltyMode;
        g().FormParam = u"OK"_s;
        return true;
    });
    click(r, u"dispose"_s);
    QCOMPARE(seenParam.toLongLong(), b);
    QCOMPARE(seenMode.toInt(), 1);
    // The entry worked on is still the current one afterwards; falling back to the first row would
    // give 0.
    QCOMPARE(r->grid()->currentRow(), 1);
}

// Two registers of different kinds are open together and share one PenaltyMode. Each must keep the
// kind it was opened with and write it back to the global when used: after both are open the
// global is 1, "view" in the penalty window makes it 0, and "view" in the reward window makes it 1
// again.
void TstPenaltyRegister::rewardBesidePenalty()
{
    const QString now = GetServerTime();
    add(u"001"_s, 0, 10, 0, now, now);
    add(u"002"_s, 1, 10, 0, now, now);
    g().PenaltyMode = 0;
    auto *penalty = qobject_cast<frmEMP_Penalty *>(Windows::open(u"frmEMP_Penalty"_s, Windows::NewNonModal));
    g().PenaltyMode = 1;
    auto *reward = qobject_cast<frmEMP_Penalty *>(Windows::open(u"frmEMP_Penalty"_s, Windows::NewNonModal));
    // qobject_cast gives null if no window of this class came back, so this stands before the
    // first use of either pointer.
    QVERIFY(penalty && reward);
    verifyExposed(penalty);
    verifyExposed(reward);
    QCOMPARE(penalty->windowTitle(), u"技师罚款登记"_s);
    QCOMPARE(reward->windowTitle(), u"技师奖励登记"_s);
    QCOMPARE(reward->periodLabel()->text(), u"奖励时间"_s);
    QCOMPARE(reward->grid()->column(2).caption, u"奖励分数"_s);
    QCOMPARE(codes(penalty), QStringList{u"001"_s});
    QCOMPARE(codes(reward), QStringList{u"002"_s});
    click(penalty, u"view"_s);
    QCOMPARE(int(g().PenaltyMode), 0);
    QCOMPARE(codes(penalty), QStringList{u"001"_s});
    click(reward, u"view"_s);
    QCOMPARE(int(g().PenaltyMode), 1);
}

void TstPenaltyRegister::printTitleAndFoot()
{
    add(u"001"_s, 0, 12.5, 1, u"2016-09-06 09:00:00"_s, u"2016-09-06 09:00:00"_s);
    // Registered on the 6th but dated the 8th, so it stays out of the printed rows and out of the
    // sums: 12.50 and 1, not 19.50 and 2.
    add(u"002"_s, 0, 7, 1, u"2016-09-08 09:00:00"_s, u"2016-09-06 09:00:00"_s);
    auto *r = openMode(0);
    setPeriod(r, u"2016-09-06 08:00:00"_s, u"2016-09-07 07:59:59"_s);
    click(r, u"view"_s);
    QString title, foot;
    // No record count can be -1, so a hook that was never called does not pass for an empty print.
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        title = e.formulaValue(u"RTitle"_s);
        foot = e.formulaValue(u"FootRemark"_s);
        rows = e.rows().recordCount();
    });
    click(r, u"print"_s);
    QCOMPARE(title, u"2016-09-06 08:00:00 至 2016-09-07 07:59:59 技师罚款登记表"_s);
    QCOMPARE(foot, u"有效金额：12.50  有效分数：1   已作废金额：0.00  已作废分数：0"_s);
    QCOMPARE(rows, 1);
}

// A list that shows no row while the period holds entries (the state 已审核 over entries none of which is
// audited) prints its totals line under its title, without a table of no rows; a period of no entry,
// whose totals are all 0, prints nothing and says so
void TstPenaltyRegister::printWithoutRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<QString>("printed");   // the totals line; empty: nothing printed
    // The valid 50 with score 2 and the void 50 with score 1 come from the two entries added
    // below. The line reads the same for both kinds.
    QTest::newRow("penalties") << 0 << true << u"有效金额：50.00  有效分数：2   已作废金额：50.00  已作废分数：1"_s;
    QTest::newRow("rewards") << 1 << true << u"有效金额：50.00  有效分数：2   已作废金额：50.00  已作废分数：1"_s;
    QTest::newRow("no entry") << 0 << false << QString();
}

void TstPenaltyRegister::printWithoutRows()
{
    QFETCH(int, mode);
    QFETCH(bool, entries);
    QFETCH(QString, printed);
    if (entries) {
        add(u"001"_s, mode, 50, 2, u"2016-09-06 09:00:00"_s, u"2016-09-06 09:00:00"_s);
        add(u"002"_s, mode, 50, 1, u"2016-09-06 10:00:00"_s, u"2016-09-06 10:00:00"_s, {}, u"2016-09-06 11:00:00"_s);
    }
    // 1 - mode turns 0 into 1 and 1 into 0. In the case without entries this is the sole row, so
    // the period counts as empty although the table is not; in the others its 80 and 5 must stay
    // out of the totals.
    add(u"003"_s, 1 - mode, 80, 5, u"2016-09-06 09:00:00"_s, u"2016-09-06 09:00:00"_s);   // of the other kind
    auto *r = openMode(mode);
    setPeriod(r, u"2016-09-06 08:00:00"_s, u"2016-09-07 07:59:59"_s);
    r->stateBox()->setCurrentText(u"已审核"_s);
    click(r, u"view"_s);
    // Makes sure of the premise: the state filter has emptied the list before anything is printed.
    QCOMPARE(r->grid()->rowCount(), 0);
    QStringList lines;
    bool laidOut = false;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        laidOut = true;
        lines = e.text().split(u'\n');
    });
    // Empties the log, so that the message checked below comes from the print click.
    Messages::clear();
    click(r, u"print"_s);
    if (printed.isEmpty()) {
        QVERIFY(!laidOut);
        QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
        return;
    }
    QVERIFY2(laidOut, qPrintable(Messages::lastText()));
    QCOMPARE(lines.value(0), u"2016-09-06 08:00:00 至 2016-09-07 07:59:59 技师%1登记表"_s.arg(mode == 1 ? u"奖励"_s : u"罚款"_s));
    QVERIFY2(lines.contains(printed), qPrintable(lines.join(u" | "_s)));
    // Neither the column heading nor the sum line of a table may appear.
    QVERIFY2(!lines.contains(u"工号"_s) && !lines.contains(u"合计"_s), qPrintable(lines.join(u" | "_s)));
}

// The print names the query its rows come from under its title: the code and the state chosen, the
// registration time while ticked, the period queried where the pickers have moved since (the title
// shows them as they stand)
void TstPenaltyRegister::printNamesTheQuery_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("byEntry");
    QTest::addColumn<bool>("moved");        // the period pickers moved after the query
    QTest::addColumn<QString>("named");     // the line under the title; empty: none
    // The parts stand in a fixed order, registration time, then code, then state, and a part that
    // was not used is left out together with its label.
    QTest::newRow("code and state") << u"001"_s << u"未审核"_s << false << false << u"员工号：001  状态：未审核"_s;
    QTest::newRow("state alone") << QString() << u"未作废"_s << false << false << u"状态：未作废"_s;
    // The end is picked as 00:00:00 and named with its seconds at 59, while the start keeps 00.
    // The entry (全部) adds no state part.
    QTest::newRow("registration time") << u"001"_s << u"(全部)"_s << true << false
                                       << u"登记时间：2016-09-01 00:00:00至2016-09-10 00:00:59  员工号：001"_s;
    QTest::newRow("period moved") << QString() << u"(全部)"_s << false << true
                                  << u"罚款时间：2016-09-06 08:00:00至2016-09-07 07:59:59"_s;
    QTest::newRow("nothing but the period") << QString() << u"(全部)"_s << false << false << QString();
}

void TstPenaltyRegister::printNamesTheQuery()
{
    QFETCH(QString, code);
    QFETCH(QString, state);
    QFETCH(bool, byEntry);
    QFETCH(bool, moved);
    QFETCH(QString, named);
    add(u"001"_s, 0, 12.5, 1, u"2016-09-06 09:00:00"_s, u"2016-09-06 09:00:00"_s);
    auto *r = openMode(0);
    setPeriod(r, u"2016-09-06 08:00:00"_s, u"2016-09-07 07:59:59"_s);
    typeText(r->codeBox(), code);
    r->stateBox()->setCurrentText(state);
    if (byEntry) {
        QTest::mouseClick(r->entryBox(), Qt::LeftButton);
        r->entryPicker(0)->setDateTime(QDateTime::fromString(u"2016-09-01 00:00:00"_s, ServerTime::kFormat));
        r->entryPicker(1)->setDateTime(QDateTime::fromString(u"2016-09-10 00:00:00"_s, ServerTime::kFormat));
    }
    click(r, u"view"_s);
    // Each case is laid out to match entry 001, which is neither audited nor void and was
    // registered on 6 September, inside the 1st to the 10th. A wrong filter would show here,
    // before the print.
    QCOMPARE(r->grid()->rowCount(), 1);
    // Moved without another click on "view": the rows still come from the old period, so the title
    // shows the 8th and the line under it names the 6th.
    if (moved)
        setPeriod(r, u"2016-09-08 08:00:00"_s, u"2016-09-09 07:59:59"_s);
    QStringList lines;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) { lines = e.text().split(u'\n'); });
    click(r, u"print"_s);
    QVERIFY2(!lines.isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(lines.value(0), moved ? u"2016-09-08 08:00:00 至 2016-09-09 07:59:59 技师罚款登记表"_s
                                   : u"2016-09-06 08:00:00 至 2016-09-07 07:59:59 技师罚款登记表"_s);
    // With nothing to name, the table heading follows the title directly.
    if (named.isEmpty())
        QCOMPARE(lines.value(1), u"工号"_s);
    else
        QCOMPARE(lines.value(1), named);
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QB_TEST_MAIN(TstPenaltyRegister)
#include "tst_penaltyregister.moc"
