/*
 * Drives the penalty and reward entry dialog and the statistics window through typed keys and
 * clicks, then checks messages, focus and the rows in Emp_Penalty. Mode and record pass to the
 * dialog through the globals PenaltyMode and FormParam, and FormParam comes back as "OK" after a
 * successful save. Answers to questions are queued with Messages::script before the click that
 * raises them. Seeded rows carry the user op0 and the dialog saves as op1, which tells the two
 * apart.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "techattendance/TechAttendanceWindows.h"
#include "techattendance/frmEMP_Penalty_Add.h"
#include "techattendance/frmEMP_Penalty_Print.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The penalty and reward entry dialog and the statistics by technician and reason.
class TstPenaltyEntry : public QObject, public WindowTest<frmEMP_Penalty_Add> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first init, so the registration is not repeated for each
    // test.
    void initTestCase()
    {
        registerTechAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void newEntry_data();
    void newEntry();
    void refusals_data();
    void refusals();
    void moneyBoxKeys();
    void rewardMode();
    void tooLongTextWritesNothing();
    void editWritesTheResultOnly();
    void editOfAChangedEntry_data();
    void editOfAChangedEntry();
    void enterMovesOn();
    void statisticsEmptyPeriod();
    void statisticsRows();
    void statisticsPrint();

private:
    frmEMP_Penalty_Add *openDialog(int mode, const QVariant &param);
    void fill(const QString &code, const QString &money, const QString &score, const QString &reason);
    // The whole check, question and save sequence runs inside this click, so answers must be
    // scripted beforehand.
    void confirm() { QTest::mouseClick(w->okButton(), Qt::LeftButton); }
    static qint64 add(const QString &code, int type, double money, double score, const QString &reason,
                      const QString &date, const QVariant &affirmed = {}, const QVariant &cancelled = {});
    frmEMP_Penalty_Print *openStatistics(int mode);
    // A QPointer turns null when the window is destroyed elsewhere, so the deletes in cleanup and
    // openStatistics cannot hit a dangling pointer.
    QPointer<frmEMP_Penalty_Print> m_stats;
};

qint64 TstPenaltyEntry::add(const QString &code, int type, double money, double score, const QString &reason,
                            const QString &date, const QVariant &affirmed, const QVariant &cancelled)
{
    // Returns the new row's id, which the edit tests hand to the dialog. The handler is the same
    // in every row, and the given date serves as both entry date and time of last change.
    return DBConn().insertIdentity(u"insert into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Score,Penalty_Reason,"
                                   "Sanction_User,Penalty_Date,UserCode,ModiTime,Affirm_ModiTime,Cancel_ModiTime) values (?,?,?,?,?,'王经理',?,'op0',?,?,?)"_s,
                                   {code, type, money, score, reason, date, date, affirmed, cancelled});
}

void TstPenaltyEntry::init()
{
    WindowTest::init(u"op1"_s);
    // Technician 001 is in service and 009 has just left, which gives the entry checks one code to
    // accept and one to refuse.
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,OutJobDate) values ('001','小王',null),('009','离职',?)"_s,
                  {GetServerTime()});
}

void TstPenaltyEntry::cleanup()
{
    delete m_stats;
    // The hook set in statisticsPrint captures that test's local variables by reference, so it
    // must not outlive the test.
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

frmEMP_Penalty_Add *TstPenaltyEntry::openDialog(int mode, const QVariant &param)
{
    // Both globals have to be set before open(). An empty parameter means a new entry, a number or
    // a numeric text the id of the entry to edit.
    g().PenaltyMode = short(mode);
    g().FormParam = param;
    return open();
}

frmEMP_Penalty_Print *TstPenaltyEntry::openStatistics(int mode)
{
    // Mode 0 gives the penalty statistics and 1 the reward statistics; the window reads it from
    // the global, so it is set before construction.
    g().PenaltyMode = short(mode);
    delete m_stats;
    m_stats = new frmEMP_Penalty_Print;
    m_stats->resize(1000, 500);
    verifyExposed(m_stats);
    return m_stats;
}

void TstPenaltyEntry::fill(const QString &code, const QString &money, const QString &score, const QString &reason)
{
    typeText(w->codeBox(), code);
    typeText(w->moneyBox(), money);
    typeText(w->scoreBox(), score);
    // The reason is an editable combo box, so the text is typed into its inner line edit.
    typeText(w->reasonBox()->lineEdit(), reason);
}

void TstPenaltyEntry::newEntry_data()
{
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("stored");
    // A box left empty is stored as 0, and one of the two values being above zero is enough.
    QTest::newRow("money only") << "50" << "" << "50 0";
    QTest::newRow("score only") << "" << "2" << "0 2";
    QTest::newRow("typed decimal") << "12.5" << "0" << "12.5 0";
}

void TstPenaltyEntry::newEntry()
{
    QFETCH(QString, money);
    QFETCH(QString, score);
    QFETCH(QString, stored);
    openDialog(0, QString());
    QCOMPARE(w->windowTitle(), u"登记员工罚款"_s);
    // The apostrophe in the reason would break a statement built by pasting text together; it has
    // to arrive in the table unchanged.
    fill(u"001"_s, money, score, u"O'迟到"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    // The first message is the question and the last one the success note, so both are checked by
    // position.
    QCOMPARE(Messages::shown().at(0).text, u"是否确认对此技师的罚款登记？"_s);
    QCOMPARE(Messages::lastText(), u"处理完成！"_s);
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
    QCOMPARE(TestDb::rows(u"select Penalty_Money,Penalty_Score from Emp_Penalty"_s), QStringList{stored});
    QCOMPARE(TestDb::rows(u"select PenaltyType,EmpCode,Penalty_Reason,UserCode from Emp_Penalty"_s),
             QStringList{u"0 001 O'迟到 op1"_s});
}

// The focus column names the box that must have the focus after the refusal; an empty one leaves
// the focus unchecked. Each row is meant to fail for one cause only, so the other fields hold
// valid values.
void TstPenaltyEntry::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("left") << "009" << "" << "1" << "迟到" << "此工号不存在或已离职，请重新输入！" << "code";
    // The quote in the code must lead to the ordinary "not found" message and not to a database
    // error.
    QTest::newRow("unknown") << "x'y" << "" << "1" << "迟到" << "此工号不存在或已离职，请重新输入！" << "code";
    QTest::newRow("score letters") << "001" << "" << "ab" << "迟到" << "输入的分数非法，请重新输入!" << "score";
    QTest::newRow("score negative") << "001" << "" << "-1" << "迟到" << "输入的金额或分数不能为负数!" << "";
    QTest::newRow("both empty") << "001" << "" << "" << "迟到" << "金额与分数不能同时为0!" << "";
    // A typed 0 is treated like an empty box, so together with the empty amount it is refused as
    // well.
    QTest::newRow("both zero") << "001" << "" << "0" << "迟到" << "金额与分数不能同时为0!" << "";
    QTest::newRow("no reason") << "001" << "" << "1" << "" << "原因不能为空!" << "reason";
    // what the columns cannot hold is refused before the question, never after it is answered
    QTest::newRow("money past its column") << "001" << "99999999999999999999" << "" << "迟到"
                                           << "金额的数值过大，请重输！" << "money";
    // Too many decimals are refused with a message and not rounded, which would turn 0.00001 into
    // an entry of zero points.
    QTest::newRow("score finer than its column") << "001" << "" << "0.00001" << "迟到"
                                                 << "扣分数最多只能有2位小数，请重输！" << "score";
    // a fine to the fen, points to the hundredth
    QTest::newRow("money finer than a fen") << "001" << "0.001" << "" << "迟到" << "金额最多只能有2位小数，请重输！" << "money";
    QTest::newRow("score finer than counted") << "001" << "" << "0.001" << "迟到"
                                              << "扣分数最多只能有2位小数，请重输！" << "score";
}

void TstPenaltyEntry::refusals()
{
    QFETCH(QString, code);
    QFETCH(QString, money);
    QFETCH(QString, score);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openDialog(0, QString());
    fill(code, money, score, reason);
    // The Yes is there in case a question is asked. It would then be answered and counted, and the
    // size check below would fail instead of the test waiting for an answer.
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::shown().size(), 1);   // the refusal alone: no question asked before it
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    // The combo box may hand its focus on to the inner line edit, so for the reason either of the
    // two is accepted.
    if (focus == u"code"_s)
        QVERIFY(w->codeBox()->hasFocus());
    else if (focus == u"money"_s)
        QVERIFY(w->moneyBox()->hasFocus());
    else if (focus == u"score"_s)
        QVERIFY(w->scoreBox()->hasFocus());
    else if (focus == u"reason"_s)
        QVERIFY(w->reasonBox()->hasFocus() || w->reasonBox()->lineEdit()->hasFocus());
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty"_s), QStringList{u"0"_s});
    // A caller reads "OK" as saved, so after a refusal the parameter has to stay empty.
    QVERIFY(g().FormParam.toString().isEmpty());
}

void TstPenaltyEntry::moneyBoxKeys()
{
    openDialog(0, QString());
    // The minus, the letter, the second point and the last character are dropped while typing,
    // which leaves 12.50.
    typeText(w->moneyBox(), u"-1a2.5.0元"_s);
    QCOMPARE(w->moneyBox()->text(), u"12.50"_s);
    // The filter must let editing keys through, or a typing error could not be corrected.
    QTest::keyClick(w->moneyBox(), Qt::Key_Backspace);
    QCOMPARE(w->moneyBox()->text(), u"12.5"_s);
    // pasted text is not filtered; the check refuses it
    w->moneyBox()->setText(u"5x"_s);
    // Code and reason are filled in so that the amount is the only thing left to refuse.
    typeText(w->codeBox(), u"001"_s);
    typeText(w->reasonBox()->lineEdit(), u"迟到"_s);
    confirm();
    QCOMPARE(Messages::lastText(), u"输入的金额非法，请重新输入!"_s);
    QVERIFY(w->moneyBox()->hasFocus());
}

void TstPenaltyEntry::rewardMode()
{
    // One penalty and one reward with different reasons are seeded, so a reason list of one entry
    // shows that only reasons of the dialog's own kind are offered.
    add(u"001"_s, 0, 1, 0, u"迟到"_s, GetServerTime());
    add(u"001"_s, 1, 1, 0, u"好评"_s, GetServerTime());
    openDialog(1, QString());
    QCOMPARE(w->windowTitle(), u"登记技师奖励"_s);
    QCOMPARE(w->reasonBox()->count(), 1);
    QCOMPARE(w->reasonBox()->itemText(0), u"好评"_s);
    // Both seeded rows name the same handler, who must appear only once.
    QCOMPARE(w->handlerBox()->count(), 1);
    QCOMPARE(w->fieldLabel(w->scoreBox())->text(), u"奖励分数："_s);
    fill(u"001"_s, u"20"_s, QString(), u"好评"_s);
    // A No writes nothing and leaves the dialog open with its values, so the second confirm below
    // saves without typing again.
    Messages::script({Messages::AnsNo});
    confirm();
    QCOMPARE(Messages::lastText(), u"是否确认对此技师的奖励登记？"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty"_s), QStringList{u"2"_s});
    Messages::script({Messages::AnsYes});
    confirm();
    // The filter on op1 leaves out the two seeded rows, which belong to op0.
    QCOMPARE(TestDb::rows(u"select PenaltyType,Penalty_Money from Emp_Penalty where UserCode='op1'"_s), QStringList{u"1 20"_s});
}

void TstPenaltyEntry::tooLongTextWritesNothing()
{
    openDialog(0, QString());
    fill(u"001"_s, u"5"_s, QString(), u"迟到"_s);
    typeText(w->disposalBox(), QString(26, u'罚'));   // 52 bytes for a column of 50
    Messages::script({Messages::AnsYes});
    QStringList found;   // what the guard would report of a statement the server refuses
    // Replaces the harness's reporter for this one click. It is put back before the first check,
    // because a failing check returns from the test at once and would leave a lambda that refers
    // to the dead local list.
    Database::setGuardReporter([&](const QString &f, const SourceWhere &) { found << f; });
    confirm();
    TestDb::installGuardReporter();
    QVERIFY(found.isEmpty());   // refused before any statement is sent
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QCOMPARE(Messages::lastText(), u"“处理结果”最多只能输入50个字节（一个汉字占两个字节），请修改！"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty"_s), QStringList{u"0"_s});
    // The dialog stays open after the refusal, so the text can be shortened without entering the
    // rest again.
    QVERIFY(w->isVisible());
    QVERIFY(g().FormParam.toString().isEmpty());
}

void TstPenaltyEntry::editWritesTheResultOnly()
{
    const qint64 id = add(u"001"_s, 0, 30, 0, u"迟到"_s, u"2016-09-06 10:00:00"_s);
    // A NULL score is shown as 0 in the box, but saving must not turn it into a stored 0.
    DBConn().exec(u"update Emp_Penalty set Penalty_Score=null"_s);
    // The id arrives here as a double, in the next test as a text and as an int, so the dialog has
    // to accept all three.
    openDialog(0, double(id));
    QCOMPARE(w->recordId(), id);
    // Opening empties the parameter, otherwise a cancelled edit would hand the id back to the
    // caller as if it were a result.
    QVERIFY(g().FormParam.toString().isEmpty());
    QCOMPARE(w->scoreBox()->text(), u"0"_s);
    QCOMPARE(w->datePicker()->dateTime().toString(ServerTime::kFormat), u"2016-09-06 10:00:00"_s);
    // Code and reason are locked for an existing entry while the result stays open to change.
    QVERIFY(!w->codeBox()->isEnabled());
    QVERIFY(!w->reasonBox()->isEnabled());
    QVERIFY(w->disposalBox()->isEnabled());
    typeText(w->disposalBox(), u"已扣工资"_s);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::shown().at(0).text, u"是否保存更改？"_s);
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
    // Apart from the result text only the user differs from the seeded row, op1 in place of op0.
    // The score is still NULL.
    QCOMPARE(TestDb::rows(u"select EmpCode,Penalty_Money,COALESCE(Penalty_Score,'null'),Penalty_Reason,Penalty_Date,DisposeTxt,UserCode from Emp_Penalty"_s),
             QStringList{u"001 30 null 迟到 2016-09-06 10:00:00 已扣工资 op1"_s});
    // The row was seeded with its own date as ModiTime, so a later value shows that saving renewed
    // it.
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty where ModiTime>'2016-09-06 10:00:00'"_s), QStringList{u"1"_s});
}

// Each change is a statement run while the dialog is already open, paired with the message that
// saving must then give.
void TstPenaltyEntry::editOfAChangedEntry_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted") << "delete from Emp_Penalty" << "未找到记录，操作无效！";
    QTest::newRow("audited") << "update Emp_Penalty set Affirm_ModiTime='2016-09-06 11:00:00'" << "已审核，不能再更改！";
    QTest::newRow("voided") << "update Emp_Penalty set Cancel_ModiTime='2016-09-06 11:00:00'" << "已作废，不可以操作！";
}

void TstPenaltyEntry::editOfAChangedEntry()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    const qint64 id = add(u"001"_s, 0, 30, 0, u"迟到"_s, u"2016-09-06 10:00:00"_s);
    openDialog(0, QString::number(id));
    typeText(w->disposalBox(), u"x"_s);
    // The entry is still valid when the dialog opens and changes only now, so the state has to be
    // read again at saving; a check on opening alone would overwrite an audited or void entry.
    DBConn().exec(change);
    Messages::script({Messages::AnsYes});
    confirm();
    QCOMPARE(Messages::lastText(), message);
    QVERIFY(g().FormParam.toString().isEmpty());
    QCOMPARE(TestDb::rows(u"select count(*) from Emp_Penalty where DisposeTxt is not null"_s), QStringList{u"0"_s});

    // an id that is gone when the dialog opens
    openDialog(0, 99999);
    QCOMPARE(Messages::lastText(), u"未找到记录，操作无效！"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    // With no record to edit, the OK button is disabled, so nothing can be saved from this dialog.
    QVERIFY(!w->okButton()->isEnabled());
}

void TstPenaltyEntry::enterMovesOn()
{
    openDialog(0, QString());
    w->codeBox()->setFocus();
    // The score box is not in the chain: Return in the amount box goes straight on to the reason.
    const QList<QWidget *> chain = {w->moneyBox(), w->reasonBox(), w->handlerBox(), w->disposalBox(), w->datePicker()};
    for (QWidget *next : chain) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QWidget *f = w->focusWidget();
        // Combo boxes and the date box can hold the focus in an inner editor, so a focused child
        // of the expected box counts too.
        QVERIFY2(f == next || (f && f->parentWidget() == next), f ? f->metaObject()->className() : "none");
    }
}

void TstPenaltyEntry::statisticsEmptyPeriod()
{
    auto *s = openStatistics(0);
    QCOMPARE(s->windowTitle(), u"技师罚款统计"_s);
    // The statistics start with audited entries selected, which the first run in statisticsRows
    // depends on.
    QCOMPARE(s->stateBox()->currentText(), u"已审核"_s);
    QTest::mouseClick(s->runButton(), Qt::LeftButton);
    QCOMPARE(s->grid()->rowCount(), 0);
    // A period without entries still shows totals, as zeros, and does not leave the label blank.
    QCOMPARE(s->totalsLabel()->text(), u"有效金额：0.00  有效分数：0   已作废金额：0.00  已作废分数：0"_s);
    QCOMPARE(s->counterLabel()->text(), u"0/0"_s);
}

void TstPenaltyEntry::statisticsRows()
{
    auto *s = openStatistics(0);
    // Entries dated at the last second of the period must be included, so the end is a closed
    // bound.
    const QString in = s->periodPicker(1)->dateTime().toString(ServerTime::kFormat);   // the end, to the second
    const QString audited = in;
    // This entry and the next share technician and reason and become one line, 10 + 5 = 15.00 with
    // 1 point; the different reason below them gets a line of its own.
    add(u"001"_s, 0, 10, 1, u"迟到"_s, in, audited);
    add(u"001"_s, 0, 5, 0, u"迟到"_s, in, audited);
    add(u"001"_s, 0, 20, 2, u"早退"_s, in, audited);
    add(u"002"_s, 0, 7, 0, u"迟到"_s, in);                      // not audited
    add(u"003"_s, 0, 9, 3, u"迟到"_s, in, audited, audited);     // void
    add(u"004"_s, 1, 9, 3, u"好评"_s, in, audited);              // a reward
    QTest::mouseClick(s->runButton(), Qt::LeftButton);
    QStringList rows;
    for (int r = 0; r < s->grid()->rowCount(); ++r)
        rows << s->grid()->textAt(r, u"技师工号"_s) + u' ' + s->grid()->textAt(r, u"事由"_s) + u' '
                    + s->grid()->textAt(r, u"金额"_s) + u' ' + s->grid()->textAt(r, u"分数"_s);
    // Sorting makes the comparison independent of the order in which the grid lists the groups.
    rows.sort();
    QCOMPARE(rows, (QStringList{u"001 早退 20.00 2"_s, u"001 迟到 15.00 1"_s}));
    QCOMPARE(s->grid()->view()->columnWidth(0), 133);
    // Valid amounts are 10 + 5 + 20 = 35.00 with 1 + 0 + 2 = 3 points. The void entry appears only
    // in the second pair, and neither the unaudited one nor the reward is counted at all.
    QCOMPARE(s->totalsLabel()->text(), u"有效金额：35.00  有效分数：3   已作废金额：9.00  已作废分数：3"_s);
    // The second state selects the entries not yet audited, which leaves the one of technician
    // 002.
    s->stateBox()->setCurrentIndex(1);
    QTest::mouseClick(s->runButton(), Qt::LeftButton);
    QCOMPARE(s->grid()->rowCount(), 1);
    // Both sides are cut to their last 77 characters. The literal has 84, so its first seven, "
    // and Is", are not compared.
    QCOMPARE(s->selectionFormula().right(77),
             u" and Isnull({Emp_Penalty.Cancel_ModiTime}) and isnull({Emp_Penalty.Affirm_ModiTime})"_s.right(77));
}

void TstPenaltyEntry::statisticsPrint()
{
    auto *s = openStatistics(1);
    QCOMPARE(s->windowTitle(), u"技师奖励统计"_s);
    // This time the entry lies exactly on the start of the period, which must be included like the
    // end.
    const QString in = s->periodPicker(0)->dateTime().toString(ServerTime::kFormat);
    add(u"001"_s, 1, 10, 1, u"好评"_s, in, in);
    add(u"001"_s, 1, 10, 1, u"好评"_s, u"2001-01-01 00:00:00"_s, u"2001-01-01 00:00:00"_s);   // another period
    QString title;
    int rows = -1;
    // The hook receives the report engine when the preview is due, so title and row count can be
    // read there. If it never ran, rows would stay at -1.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"RTitle"_s);
        rows = r.rows().recordCount();
    });
    // printed before a run: the period's statistics run first
    QTest::mouseClick(s->printButton(), Qt::LeftButton);
    QVERIFY(s->hasRun());
    // Only the entry on the period's start is printed; the one from 2001 has the same kind and
    // reason but lies outside.
    QCOMPARE(rows, 1);
    QCOMPARE(title, s->periodPicker(0)->dateTime().toString(ServerTime::kFormat) + u" 至 "_s
                        + s->periodPicker(1)->dateTime().toString(ServerTime::kFormat) + u"统计技师奖励报表"_s);
    // Mode 1 has to reach the report's own filter as well, not just the window title.
    QVERIFY(s->selectionFormula().contains(u"{Emp_Penalty.PenaltyType}=1"_s));
}

QB_TEST_MAIN(TstPenaltyEntry)
#include "tst_penaltyentry.moc"
