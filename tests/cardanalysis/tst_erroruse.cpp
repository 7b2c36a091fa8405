/*
 * Tests the rules that look for abnormal card use, first directly through ErrorUseRules and then
 * through their window. The direct tests build Params with only(), put ledger lines in with use(),
 * run the rules and read the operator's rows from RptAllSum with staged(). The window tests follow
 * the path from sys.ini into the condition panel, through the run, and back to sys.ini, the grid
 * and the print. The window reads sys.ini as it opens, so a test has to write the file, or put
 * something else in its place, before open().
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "cardanalysis/CardAnalysisWindows.h"
#include "cardanalysis/ErrorUseRules.h"
#include "cardanalysis/frmCard_ErrorUse.h"
#include "core/data/Database.h"
#include "core/data/PrivateProfile.h"
#include "core/ui/Messages.h"
#include "core/report/ReportEngine.h"
#include "core/ui/OverlayPanel.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The abnormal card use rules and their window with its sys.ini settings.
class TstErrorUse : public QObject, public WindowTest<frmCard_ErrorUse> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardAnalysisWindows(); }
    void init();
    void cleanup()
    {
        // The path may hold a folder or a file, depending on the test. rmdir takes away only an
        // empty folder and remove only a file, so the call that does not fit simply fails.
        QDir().rmdir(PrivateProfile::sysIniPath());
        QFile::remove(PrivateProfile::sysIniPath());
        WindowTest::cleanup();
    }
    void checks_data();
    void checks();
    void balanceRule();
    void sameCardWindows();
    void samePayerAndSameEmp();
    void noRegisteredCardKeepsRows();
    void settingsLoadAndSave();
    void uncheckedRuleDisablesBoxes();
    void runEndShowsRowsAndClosesPanel();
    void conditionPanelFocusAndTabOrder();
    void unwritableIniReportedOnce();
    void iniThatIsNotTextToldAndKept();

private:
    // Ticks a single rule by its index from 0 to 3 and sets the period to one whole day. The rows
    // a rule stages carry its index plus one as PMode, so rule 0 gives PMode 1. The hours and
    // counts are left to the caller.
    static ErrorUseRules::Params only(int rule)
    {
        ErrorUseRules::Params p;
        for (int i = 0; i < 4; ++i)
            p.rule[i] = i == rule;
        p.start = u"2024-03-01 00:00:00"_s;
        p.end = u"2024-03-01 23:59:59"_s;
        return p;
    }
    // Adds one use of a card on a bill. The amount is 0, so these lines never shift the balance
    // that rule 0 compares.
    static void use(const QString &card, int bill, const QString &time, const QString &user = u"001"_s)
    {
        DBConn().exec(u"Insert Into Card_UseList (CardNo,BillID,RecvTime,RecvUser,Use_CardMoney) Values (?,?,?,?,0)"_s,
                      {card, bill, time, user});
    }
    // Reads only the rows of operator 'op', whom init() logs in, ordered by rule and then by card.
    static QStringList staged()
    {
        return TestDb::rows(u"Select PriceID,PMode,Depart_Name,ItemName From RptAllSum Where UserCode='op' Order By PMode,PriceID"_s);
    }
};

void TstErrorUse::init()
{
    WindowTest::init(u"op"_s);
    // A sys.ini left behind by an aborted run would otherwise give the window its settings in
    // place of the defaults.
    QFile::remove(PrivateProfile::sysIniPath());
    Database &d = DBConn();
    d.exec(u"Insert Into CardTypes (CardType,CardName) Values ('01','金卡')"_s);
    d.exec(u"Insert Into Users (UserCode,ChineseName) Values ('003','小王')"_s);
    // ReplDay is what makes a card count as registered. V030 has no client name, and V050 has a
    // type without a row in CardTypes, so both gaps are met by the rules.
    d.exec(u"Insert Into Cards (CardNo,CardType,ClientName,RemainNum,GiftMoney,JiFen,ReplDay) Values "
           "('V020','01','张三',NULL,NULL,NULL,'2024-01-01'),('V030','01',NULL,NULL,NULL,NULL,'2024-01-01'),"
           "('V040','01','李四',NULL,NULL,NULL,'2024-01-01'),('V050','09','无类型',NULL,NULL,NULL,'2024-01-01')"_s);
}

void TstErrorUse::checks_data()
{
    // One character per rule, in the order of Params::rule: balance, same card, same cashier, same
    // technician.
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("counts");    // N2, N3 and N4
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");       // where the cursor goes
    // The hours and the last count are wrong as well, but the missing tick is reported first and
    // names no box.
    QTest::newRow("nothing ticked") << u"0000"_s << u"x"_s << u"2,3,1"_s << ErrorUseRules::NothingTicked << QString();
    // each count's refusal names its box
    QTest::newRow("unticked count") << u"1000"_s << u"12"_s << u"2,3,1"_s << u"同一技师次数必须要大于或等于2"_s
                                    << u"同一技师次数"_s;
    // A count that is no number is refused with the same message as one below 2.
    QTest::newRow("word count") << u"1000"_s << u"12"_s << u"2,3,abc"_s << u"同一技师次数必须要大于或等于2"_s
                                << u"同一技师次数"_s;
    QTest::newRow("same card") << u"1100"_s << u"12"_s << u"1,3,3"_s << u"同一张卡次数必须要大于或等于2"_s
                               << u"同一张卡次数"_s;
    QTest::newRow("same cashier") << u"1010"_s << u"12"_s << u"2,0,3"_s << u"同一收银次数必须要大于或等于2"_s
                                  << u"同一收银次数"_s;
    // The hours are checked too although the same card rule, which uses them, is not ticked.
    QTest::newRow("hours 0") << u"1000"_s << u"0"_s << u"2,3,3"_s << ErrorUseRules::HoursNotPositive << u"小时数"_s;
    // Half an hour is accepted, so the hours need not be whole, and a count of exactly 2 is
    // enough.
    QTest::newRow("fine") << u"1000"_s << u"0.5"_s << u"2,3,2"_s << QString() << QString();
}

void TstErrorUse::checks()
{
    QFETCH(QString, ticks);
    QFETCH(QString, hours);
    QFETCH(QString, counts);
    QFETCH(QString, message);
    QFETCH(QString, box);
    ErrorUseRules::Params p;
    for (int i = 0; i < 4; ++i)
        p.rule[i] = ticks.at(i) == u'1';
    p.hours = hours;
    // The order in the data column is same card, same cashier, same technician.
    const QStringList n = counts.split(u',');
    p.sameCardTimes = n.at(0);
    p.samePayerTimes = n.at(1);
    p.sameEmpTimes = n.at(2);
    const Check refused = ErrorUseRules::check(p);
    // Without a refusal value_or() gives an empty Refusal, whose empty message and box match the
    // row "fine".
    QCOMPARE(refused.value_or(Refusal()).message, message);
    QCOMPARE(refused.value_or(Refusal()).focus, box);
}

void TstErrorUse::balanceRule()
{
    Database &d = DBConn();
    // V020 will differ in money only: the card says 100 and the ledger 100 - 20 = 80, while gift 5
    // and points 2.5 agree.
    d.exec(u"Update Cards Set RemainNum=100,GiftMoney=5,JiFen=2.5 Where CardNo='V020'"_s);
    // V030 gets no ledger line, so its 50 stands against 0.
    d.exec(u"Update Cards Set RemainNum=50 Where CardNo='V030'"_s);
    // V040's money agrees, 100 - 0.5 = 99.5, and its points differ, 3 against 1.
    d.exec(u"Update Cards Set RemainNum=99.5,JiFen=3 Where CardNo='V040'"_s);
    // the whole ledger counts, whatever the period
    d.exec(u"Insert Into Card_UseList (CardNo,RecvTime,Gain_Money,Gain_GiftMoney,Gain_JiFen,Use_CardMoney) Values "
           "('V020','2023-01-01 10:00:00',100,5,2.5,20),('V040','2023-01-01 10:00:00',100,0,1,0.5),"
           "('V050','2023-01-01 10:00:00',1,0,0,0)"_s);
    const ErrorUseRules::Outcome o = ErrorUseRules::run(only(0));
    QVERIFY(!o.refusal);
    // V050 is missing although its ledger holds 1 that the card does not: its type 09 is unknown
    // to CardTypes.
    QCOMPARE(staged(), (QStringList{u"V020 1 余额与变更记录异常 金额出错(100:80)"_s,
                                    u"V030 1 余额与变更记录异常 金额出错(50:0)"_s,
                                    u"V040 1 余额与变更记录异常 积分出错(3:1)"_s}));
    // The card without a client name is still reported, with PayMentName left empty.
    QCOMPARE(TestDb::rows(u"Select PayMentName From RptAllSum Where PriceID='V030'"_s), QStringList{QString()});
}

void TstErrorUse::sameCardWindows()
{
    use(u"V020"_s, 1, u"2024-03-01 08:00:00"_s);
    use(u"V020"_s, 2, u"2024-03-01 19:30:00"_s);
    use(u"V020"_s, 3, u"2024-03-01 20:15:00"_s);
    use(u"V020"_s, 4, u"2024-03-01 12:00:00"_s);
    use(u"V020"_s, 4, u"2024-03-01 12:00:00"_s);
    ErrorUseRules::Params p = only(1);
    p.hours = u"12"_s;
    p.sameCardTimes = u"2"_s;
    QVERIFY(!ErrorUseRules::run(p).refusal);
    QCOMPARE(staged(), QStringList{u"V020 2 使用次数异常 2024-03-01(2次)"_s});
    // exactly H hours apart on whole minutes falls in one window
    DBConn().exec(u"Delete From Card_UseList"_s);
    // These are 59 minutes 11 seconds apart, but on whole minutes 08:00 and 09:00 are the full 60
    // minutes that hours 1 allows, so the limit itself counts as inside.
    use(u"V040"_s, 7, u"2024-03-01 08:00:59"_s);
    use(u"V040"_s, 8, u"2024-03-01 09:00:10"_s);
    p.hours = u"1"_s;
    ErrorUseRules::run(p);
    QCOMPARE(staged(), QStringList{u"V040 2 使用次数异常 2024-03-01(2次)"_s});
    // forty reported windows: the description stops at 500 characters
    DBConn().exec(u"Delete From Card_UseList"_s);
    // Forty pairs, one in each minute from 10:00 to 10:39, the two uses 30 seconds apart and under
    // bill numbers of their own, 100 to 179.
    for (int i = 0; i < 40; ++i) {
        use(u"V040"_s, 100 + 2 * i, u"2024-03-01 10:%1:00"_s.arg(i, 2, 10, QChar(u'0')));
        use(u"V040"_s, 101 + 2 * i, u"2024-03-01 10:%1:30"_s.arg(i, 2, 10, QChar(u'0')));
    }
    // 0.01 hours is 36 seconds: enough for the two uses within a minute, too little to reach the
    // pair of the next minute.
    p.hours = u"0.01"_s;
    ErrorUseRules::run(p);
    const QStringList text = TestDb::rows(u"Select ItemName From RptAllSum Where UserCode='op'"_s);
    QCOMPARE(text.size(), 1);
    // One window takes 14 characters and a separator, so forty would need 40 * 15 - 1 = 599; the
    // text is cut to 500.
    QCOMPARE(text.at(0).size(), 500);
    QVERIFY(text.at(0).startsWith(u"2024-03-01(2次)、2024-03-01(2次)"_s));
}

void TstErrorUse::samePayerAndSameEmp()
{
    // Three uses in a row with cashier 003, which just reaches the limit of 3 set below.
    for (int b = 1; b <= 3; ++b)
        use(u"V020"_s, b, u"2024-03-01 1%1:00:00"_s.arg(b), u"003"_s);
    use(u"V030"_s, 10, u"2024-03-01 10:00:00"_s, u"003"_s);
    use(u"V030"_s, 11, u"2024-03-01 11:00:00"_s, u"003"_s);
    // The change to cashier 004 ends V030's run at two, below the limit.
    use(u"V030"_s, 12, u"2024-03-01 12:00:00"_s, u"004"_s);
    for (int b = 21; b <= 24; ++b) {
        // Four bills with four different cashiers, 001 to 004, but one technician on all of them:
        // V040 must stay out of the cashier rule and be found by the technician rule.
        use(u"V040"_s, b, u"2024-03-01 0%1:00:00"_s.arg(b - 20), u"00%1"_s.arg(b - 20));
        DBConn().exec(u"Insert Into Orders (BillID,EmpCode,RecvTime) Values (?,'T07','2024-03-01 10:00:00')"_s, {b});
    }
    ErrorUseRules::Params p = only(2);
    p.samePayerTimes = u"3"_s;
    ErrorUseRules::run(p);
    // The name in brackets comes from the Users row of 003.
    QCOMPARE(staged(), QStringList{u"V020 3 同一收银连续使用 003(小王) 连续使用3次"_s});
    p = only(3);
    p.sameEmpTimes = u"3"_s;
    ErrorUseRules::run(p);
    QCOMPARE(staged(), QStringList{u"V040 4 同一技师连续使用 技师 T07 连续使用4次"_s});
    // a second technician on the card: no row
    DBConn().exec(u"Insert Into Orders (BillID,EmpCode,RecvTime) Values (21,'T08','2024-03-01 10:00:00')"_s);
    ErrorUseRules::run(p);
    // Bills 22 to 24 still have T07 alone and would reach the limit of 3, so a single bill shared
    // with another technician takes the whole card out. The empty result also shows that a run
    // removes the operator's earlier rows.
    QCOMPARE(staged(), QStringList());
}

void TstErrorUse::noRegisteredCardKeepsRows()
{
    DBConn().exec(u"Insert Into RptAllSum (PriceID,UserCode) Values ('OLD','op')"_s);
    // No card has a ReplDay any more, so the run finds none registered.
    DBConn().exec(u"Update Cards Set ReplDay=NULL"_s);
    const ErrorUseRules::Outcome o = ErrorUseRules::run(only(0));
    QCOMPARE(o.refusal.value_or(QString()), ErrorUseRules::NoCards);
    // The refusal must come before the earlier rows are deleted, so that the operator keeps the
    // last result.
    QCOMPARE(TestDb::rows(u"Select PriceID From RptAllSum Where UserCode='op'"_s), QStringList{u"OLD"_s});
}

void TstErrorUse::settingsLoadAndSave()
{
    const QString ini = PrivateProfile::sysIniPath();
    QVERIFY(PrivateProfile::writeString(frmCard_ErrorUse::IniSection, u"SameCard_Hour"_s, u"1.5"_s, ini));
    // A tick saved as 2 is read as unticked.
    QVERIFY(PrivateProfile::writeString(frmCard_ErrorUse::IniSection, u"SamePayer_Checked"_s, u"2"_s, ini));
    // Only the leading number of the text is kept, so the box shows 4.
    QVERIFY(PrivateProfile::writeString(frmCard_ErrorUse::IniSection, u"SameEmp_Times"_s, u"4次"_s, ini));
    QVERIFY(open());
    QCOMPARE(w->hoursBox()->text(), u"1.5"_s);
    QVERIFY(!w->ruleBox(2)->isChecked());
    QVERIFY(!w->samePayerTimesBox()->isEnabled());
    QCOMPARE(w->sameEmpTimesBox()->text(), u"4"_s);
    // This key is not in the file; the box shows the default 2.
    QCOMPARE(w->sameCardTimesBox()->text(), u"2"_s);
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    // An accepted run is what writes the settings back to sys.ini.
    QTest::mouseClick(w->sumButton(), Qt::LeftButton);
    const QString section = frmCard_ErrorUse::IniSection;
    QCOMPARE(PrivateProfile::getString(section, u"SameCard_Hour"_s, QString(), ini), u"1.5"_s);
    // The odd value 2 is replaced by the plain 0 of an unticked box.
    QCOMPARE(PrivateProfile::getString(section, u"SamePayer_Checked"_s, QString(), ini), u"0"_s);
    // The count is saved although its box is disabled, here with the default 3.
    QCOMPARE(PrivateProfile::getString(section, u"SamePayer_Times"_s, QString(), ini), u"3"_s);
    // Had no key in the file, so a rule is ticked by default.
    QCOMPARE(PrivateProfile::getString(section, u"ChangeListError_Checked"_s, QString(), ini), u"1"_s);
}

void TstErrorUse::uncheckedRuleDisablesBoxes()
{
    QVERIFY(PrivateProfile::writeString(frmCard_ErrorUse::IniSection, u"SameCard_Checked"_s, u"0"_s));
    QVERIFY(open());
    QVERIFY(!w->hoursBox()->isEnabled());
    QVERIFY(!w->sameCardTimesBox()->isEnabled());
    QVERIFY(w->sameEmpTimesBox()->isEnabled());
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    // Clicks near the left edge, on the tick mark: a check box reacts only over its mark and text,
    // and the middle of a wide one may lie beyond them.
    QTest::mouseClick(w->ruleBox(1), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(w->hoursBox()->isEnabled());
    // a refused run keeps the panel open and sys.ini as it was
    w->hoursBox()->setText(u"0"_s);
    QTest::mouseClick(w->sumButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().value(0).text, ErrorUseRules::HoursNotPositive);
    QVERIFY(w->conditionPanel()->isVisible());
    // The tick was set again in the window, but the refusal comes before the save, so the file
    // still has 0.
    QCOMPARE(PrivateProfile::getString(frmCard_ErrorUse::IniSection, u"SameCard_Checked"_s, QString()), u"0"_s);
}

// the panel opens in its first box, and Tab goes as the rows read: each tick before its boxes (Tab
// inside a date-time box moves between its parts, so the chain is followed from the first tick)
void TstErrorUse::conditionPanelFocusAndTabOrder()
{
    QVERIFY(open());
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    QVERIFY(w->conditionPanel()->isVisible());
    QCOMPARE(w->focusWidget(), w->picker(0));
    QCOMPARE(w->picker(0)->nextInFocusChain()->nextInFocusChain(), w->picker(1));   // past its line edit
    // Starts the walk at the first tick, past the two date-time boxes that were checked on their
    // own above.
    w->ruleBox(0)->setFocus();
    const QList<QWidget *> order{w->ruleBox(0), w->ruleBox(1), w->hoursBox(),
                                 w->sameCardTimesBox(), w->ruleBox(2), w->samePayerTimesBox(), w->ruleBox(3),
                                 w->sameEmpTimesBox(), w->sumButton(), w->cancelButton()};
    QCOMPARE(w->focusWidget(), order.first());
    // Starts at 1 because the first box already has the focus; one Tab must lead to each next
    // widget of the list.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        QVERIFY2(w->focusWidget() == order.at(i), qPrintable(w->focusWidget()->accessibleName()));
    }
}

void TstErrorUse::runEndShowsRowsAndClosesPanel()
{
    // Neither card has a ledger line, so both differ, 10 against 0, and the run ends with two
    // rows.
    DBConn().exec(u"Update Cards Set RemainNum=10 Where CardNo In ('V020','V040')"_s);
    QVERIFY(open());
    // With no row in the grid there is no card to show information on.
    QVERIFY(!w->toolAction(u"CardInfo"_s)->isEnabled());
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    QVERIFY(w->conditionPanel()->isVisible());
    // The grid behind the open panel must not take input; it may be disabled itself or through its
    // view.
    QVERIFY(!w->grid()->isEnabled() || !w->grid()->view()->isEnabled());
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QVERIFY(!w->conditionPanel()->isVisible());
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    // the run lets events through before rules 2 to 4: its buttons are off meanwhile
    QList<bool> buttonsOn;
    // Must be queued before the click, because the click returns only after the run. It fires when
    // the run lets events through and notes the buttons only while the progress bar is visible, so
    // firing at another time leaves the list empty and fails the comparison.
    QTimer::singleShot(0, this, [&] {
        if (w->progressBar()->isVisible())
            buttonsOn << (w->sumButton()->isEnabled() || w->cancelButton()->isEnabled());
    });
    QTest::mouseClick(w->sumButton(), Qt::LeftButton);
    QCOMPARE(buttonsOn, QList<bool>{false});
    QVERIFY(!w->conditionPanel()->isVisible());
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->textAt(1, u"卡号"_s), u"V040"_s);
    QCOMPARE(w->grid()->textAt(0, u"异常说明"_s), u"金额出错(10:0)"_s);
    QVERIFY(w->toolAction(u"CardInfo"_s)->isEnabled());
    QVERIFY(w->toolAction(u"PrintReport"_s)->isEnabled());
    QCOMPARE(w->reportTitle(), u"2024-03-01 00:00:00 至 2024-03-01 23:59:59"_s);
    QVERIFY(w->sumButton()->isEnabled());
    // printing takes the operator's rows under the period of the run
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    QString title;
    // -1 tells a preview that never came from one without rows.
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"SumTitle"_s);
        rows = r.rows().recordCount();
    });
    // A row of another operator, which must not be printed: the report is expected to hold the two
    // rows of 'op' only.
    DBConn().exec(u"Insert Into RptAllSum (PriceID,UserCode) Values ('V999','other')"_s);
    QTest::mouseClick(w->toolButton(u"PrintReport"_s), Qt::LeftButton);
    // The hook refers to locals of this test, and cleanup() here does not remove it, so it has to
    // go before the function ends.
    ReportEngine::setPreviewHook({});
    QCOMPARE(title, w->reportTitle());
    QCOMPARE(rows, 2);
}

void TstErrorUse::unwritableIniReportedOnce()
{
    DBConn().exec(u"Update Cards Set RemainNum=10 Where CardNo='V020'"_s);
    QVERIFY(QDir().mkdir(PrivateProfile::sysIniPath()));   // a folder in its place cannot be written
    QVERIFY(open());
    // told as the window reads it, then the save's refusal once, not once a key
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"不能读取文件 %1：已有同名的文件夹，各项设置按默认值处理。"_s
                                               .arg(QDir::toNativeSeparators(PrivateProfile::sysIniPath())));
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    QTest::mouseClick(w->sumButton(), Qt::LeftButton);
    // Several keys are saved in one run, yet the failed save adds just one message to the one
    // shown on opening.
    QCOMPARE(Messages::shown().size(), 2);
    QVERIFY(Messages::shown().at(1).text.startsWith(u"保存设置到 sys.ini 时出错，原因："_s));
    // The failed save does not stop the run: V020 is found and the panel closes as after any
    // finished run.
    QCOMPARE(w->grid()->rowCount(), 1);
    QVERIFY(!w->conditionPanel()->isVisible());
}

// A sys.ini that is no settings text (a NUL byte in it, as a database has) is told as the window opens,
// gives the defaults, and is kept byte for byte when the settings are saved.
void TstErrorUse::iniThatIsNotTextToldAndKept()
{
    const QString ini = PrivateProfile::sysIniPath();
    // The length is given because the text holds a NUL byte, at which a plain C string would end:
    // 22 bytes for the section line, 19 for the setting, 1 for the NUL and 2 for the last line
    // end.
    const QByteArray bytes("[CheckCard_ErrorUse]\r\nSameCard_Hour=1.5\r\n\0\r\n", 44);
    {
        // The inner block closes the file, so its bytes are written out before the window reads
        // them.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    QVERIFY(open());
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"不能读取文件 %1：不是设置文件（含有非文本的数据），各项设置按默认值处理。"_s
                                               .arg(QDir::toNativeSeparators(ini)));
    // The file does hold a readable 1.5 for this box, but nothing is taken from a file that was
    // rejected, so the default 12 shows.
    QCOMPARE(w->hoursBox()->text(), u"12"_s);
    QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton);
    QTest::mouseClick(w->sumButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), 2);
    QVERIFY2(Messages::shown().at(1).text.endsWith(u"不是设置文件（含有非文本的数据），已原样保留。"_s),
             qPrintable(Messages::shown().at(1).text));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The save was attempted and refused, and the file must still be the same 44 bytes.
    QCOMPARE(f.readAll(), bytes);
}

QB_TEST_MAIN(TstErrorUse)
#include "tst_erroruse.moc"
