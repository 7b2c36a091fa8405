/*
 * Checks the window that builds and prints a monthly grid of leave, penalties or rewards per
 * technician. openWith() sets the globals that choose among the three and then opens the window;
 * the "New" button builds the rows into C_Mon_Report, from where the grid and the print take them.
 * Rows are kept apart by a user code with a suffix for the mode: op1_H for leave, op1_P for
 * penalties and op1_R for rewards. init() gives each test a fresh settings file and a fixed clock,
 * since the month list, the start shown and the captions depend on them.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/Messages.h"
#include "techattendance/TechAttendanceWindows.h"
#include "techattendance/frmRealWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The monthly day grid window through its widgets.
class TstRealWork : public QObject, public WindowTest<frmRealWork> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerTechAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void opening_data();
    void opening();
    void rewardsBuild();
    void startFromSettings_data();
    void startFromSettings();
    void settingsWritten();
    void noMonth();
    void findTechnician();
    void printBeforeBuild();

private:
    frmRealWork *openWith(const QString &param, int penaltyMode = 0);
    void clickTool(const QString &key);
    QString ini(const QString &key) const;
    // The folder of the settings file. A new one for each test means no key is stored at the
    // start; resetting the pointer deletes the folder from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstRealWork::init()
{
    WindowTest::init(u"op1"_s);
    m_dir = std::make_unique<QTemporaryDir>();
    frmRealWork::setIniFile(m_dir->filePath(u"sys.ini"_s));
    // With the clock at 20 May 2024 the current month is 2024年05月, which the expected months,
    // starts and periods below are worked out from.
    ServerTime::setLocalClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
    windowSize = QSize(1100, 600);
    Database &d = DBConn();
    // Each employee has a part in the search test: 7 gets a row in the grid, 8 is known but gets
    // none, and O'Brien has a quote in the code, doubled here for SQL.
    d.exec(u"insert into Employee (EmpCode,EmpName) values ('7','张三'),('8','李四'),('O''Brien','奥')"_s);
}

void TstRealWork::cleanup()
{
    // Hook, clock and settings path are set outside the test object and would carry over into the
    // next test.
    ReportEngine::setPreviewHook({});
    ServerTime::setLocalClock({});
    frmRealWork::setIniFile({});
    WindowTest::cleanup();
    m_dir.reset();
    g().PenaltyMode = 0;
}

// Both globals must be set before open(). "Holiday" gives the leave grid; "Penalty" gives
// penalties with mode 0 and rewards with mode 1.
frmRealWork *TstRealWork::openWith(const QString &param, int penaltyMode)
{
    g().FormParam = param;
    g().PenaltyMode = short(penaltyMode);
    return open();
}

void TstRealWork::clickTool(const QString &key)
{
    QToolButton *b = w->toolButton(key);
    // When this fails it leaves clickTool() alone; the calling test is marked as failed but runs
    // on.
    QVERIFY2(b, qPrintable(key));
    QTest::mouseClick(b, Qt::LeftButton);
}

QString TstRealWork::ini(const QString &key) const
{
    // The default "none" tells a key that was never written from one stored with a value.
    return PrivateProfile::getString(frmRealWork::kSection, key, u"none"_s, frmRealWork::iniFile());
}

void TstRealWork::opening_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<int>("penaltyMode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<QString>("start");
    // The leave grid starts on the 2nd at 09:00 unless a setting says otherwise, the other two on
    // the 1st at 00:00. The two check boxes belong to the leave grid alone.
    QTest::newRow("leave") << u"Holiday"_s << 0 << u"技师考勤月汇总报表"_s << true << u"05-02 09:00"_s;
    QTest::newRow("penalties") << u"Penalty"_s << 0 << u"技师罚款月汇总报表"_s << false << u"05-01 00:00"_s;
    QTest::newRow("rewards") << u"Penalty"_s << 1 << u"技师奖励月汇总报表"_s << false << u"05-01 00:00"_s;
}

void TstRealWork::opening()
{
    QFETCH(QString, param);
    QFETCH(int, penaltyMode);
    QFETCH(QString, caption);
    QFETCH(bool, boxes);
    QFETCH(QString, start);
    openWith(param, penaltyMode);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->birthdayBox()->isVisible(), boxes);
    QCOMPARE(w->inServiceBox()->isVisible(), boxes);
    QVERIFY(!w->inServiceBox()->isChecked());
    QCOMPARE(w->startPicker()->dateTime().toString(u"MM-dd HH:mm"_s), start);
    QCOMPARE(w->monthBox()->currentText(), u"2024年05月"_s);
    QStringList months;
    for (int i = 0; i < w->monthBox()->count(); ++i)
        months << w->monthBox()->itemText(i);
    // The entry for all months comes first, then the current month and the five before it, which
    // takes the list across the turn of the year to December 2023.
    QCOMPARE(months, (QStringList{u"(全部)"_s, u"2024年05月"_s, u"2024年04月"_s, u"2024年03月"_s, u"2024年02月"_s,
                                  u"2024年01月"_s, u"2023年12月"_s}));
    for (const QString &key : {u"New"_s, u"Print"_s, u"Find"_s, u"close"_s})
        QVERIFY2(w->toolButton(key), qPrintable(key));
}

void TstRealWork::rewardsBuild()
{
    Database &d = DBConn();
    // One reward and one penalty on the same day: the reward grid must take the first and leave
    // out employee 8 altogether.
    d.exec(u"insert into Emp_Penalty (EmpCode,PenaltyType,Penalty_Reason,Penalty_Money,Penalty_Date,Affirm_ModiTime) values"
           " ('7',1,'好评',30,'2024-05-11 10:00:00','2024-05-11 10:00:00'),"
           " ('8',0,'迟到',10,'2024-05-11 10:00:00','2024-05-11 10:00:00')"_s);
    openWith(u"Penalty"_s, 1);
    clickTool(u"New"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    // The column is the day of the month, 11 May, and the cell holds the reason, a line break and
    // the amount with one decimal.
    QCOMPARE(w->grid()->textAt(0, u"D11"_s), u"好评\r\n30.0"_s);
    QCOMPARE(w->grid()->textAt(0, u"累计"_s), u"30.0"_s);
    QCOMPARE(TestDb::rows(u"select UserCode from C_Mon_Report"_s), QStringList{u"op1_R"_s});
    QVERIFY(!w->progressBar()->isVisible());
    QCOMPARE(w->windowTitle(), u"技师奖励月汇总报表"_s);
    // a month chosen: the caption names rewards, the rows stay those of the build
    w->monthBox()->setFocus();
    QTest::keyClick(w->monthBox(), Qt::Key_Down);
    QTest::keyClick(w->monthBox(), Qt::Key_Down);
    QCOMPARE(w->windowTitle(), u"奖励记录 2024年04月 按月汇总表"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
}

void TstRealWork::startFromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // The stored month is ignored: 01-15 shows in the current month as 05-15. For April the period
    // runs from the 15th to one month later less a day: 15 April plus a month is 15 May, less a
    // day is 14 May, at the same time of day.
    QTest::newRow("15th") << u"01-15 08:00"_s << u"05-15 08:00"_s << u"2024年04月"_s << u"2024-04-15 08:00:00"_s
                          << u"2024-05-14 08:00:00"_s;
    // A text that is not of the form 01-15 08:00 falls back to the default start of the 2nd at
    // 09:00.
    QTest::newRow("not a start") << u"1月15日"_s << u"05-02 09:00"_s << u"2024年04月"_s << u"2024-04-02 09:00:00"_s
                                 << u"2024-05-01 09:00:00"_s;
    // a day the month lacks shows and builds as its last day
    QTest::newRow("31st") << u"01-31 09:00"_s << u"05-31 09:00"_s << u"2024年04月"_s << u"2024-04-30 09:00:00"_s
                          << u"2024-05-29 09:00:00"_s;
}

void TstRealWork::startFromSettings()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, month);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Written before the window opens, because the start is read while opening.
    PrivateProfile::writeString(frmRealWork::kSection, u"考勤起始日"_s, stored, frmRealWork::iniFile());
    // 1 May lies in all three periods. In the second it is the last day, and the leave begins at
    // 09:00, exactly where the period ends.
    DBConn().exec(u"insert into PersonHoliday (EmpCode,EmpName,KindType,StartTime,EndTime) values"
                  " ('7','张三','休息','2024-05-01 09:00:00','2024-05-01 18:00:00')"_s);
    openWith(u"Holiday"_s);
    QCOMPARE(w->startPicker()->dateTime().toString(u"MM-dd HH:mm"_s), shown);
    w->monthBox()->setFocus();
    w->monthBox()->lineEdit()->selectAll();
    // Typed into the edit field and taken over when the focus moves on to the code box, hence the
    // order of these steps.
    typeText(w->monthBox()->lineEdit(), month);
    w->codeBox()->setFocus();
    clickTool(u"New"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    // D01 stands for the 1st of the month and not for the first day of the period: in the period
    // from 15 April, 1 May is the 17th day.
    QCOMPARE(TestDb::rows(u"select StartDay,EndDay,D01 from C_Mon_Report"_s), QStringList{from + u' ' + to + u" 休(1)"_s});
    // the month left reruns the mode switch: its caption
    QCOMPARE(w->windowTitle(), u"考勤记录 "_s + month + u" 按月汇总表"_s);
}

// The settings are written at different moments: the birthday box at the click, the leave start
// not yet when the picker changes but by the time the window is closed. Leave and penalties keep
// their starts under separate keys.
void TstRealWork::settingsWritten()
{
    openWith(u"Holiday"_s);
    QTest::mouseClick(w->birthdayBox(), Qt::LeftButton);
    QCOMPARE(ini(u"区分生日休假"_s), u"1"_s);
    QCOMPARE(ini(u"考勤起始日"_s), u"none"_s);   // loading writes nothing
    w->startPicker()->setFocus();
    w->startPicker()->setCurrentSection(QDateTimeEdit::DaySection);
    // Up in the day section turns 05-02 into 05-03, which must not reach the file before the
    // window closes.
    QTest::keyClick(w->startPicker(), Qt::Key_Up);
    QCOMPARE(ini(u"考勤起始日"_s), u"none"_s);
    w->close();
    QCOMPARE(ini(u"考勤起始日"_s), u"05-03 09:00"_s);

    // the penalty start, written when the picker loses the focus
    openWith(u"Penalty"_s);
    QCOMPARE(ini(u"罚款起始日"_s), u"none"_s);
    w->startPicker()->setFocus();
    w->startPicker()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(w->startPicker(), Qt::Key_Up);
    w->codeBox()->setFocus();
    QCOMPARE(ini(u"罚款起始日"_s), u"05-01 01:00"_s);
}

void TstRealWork::noMonth()
{
    // A row left from an earlier build under the leave code. The grid shows it on opening, and
    // neither of the two failed builds below may remove it.
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_H','技师','old')"_s);
    openWith(u"Holiday"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    // Entry 0 stands for all months, which the build refuses; it asks for a month and puts the
    // current one into the box as 2024-05.
    w->monthBox()->setCurrentIndex(0);
    Messages::script({Messages::AnsOk});
    clickTool(u"New"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"请选择特定的月份后再打印月报表！"_s);
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
    QCOMPARE(w->monthBox()->currentText(), u"2024-05"_s);
    QCOMPARE(TestDb::rows(u"select EmpName from C_Mon_Report"_s), QStringList{u"old"_s});

    // a failing read: the database's text as a warning, the bar hidden, the rows whole
    w->monthBox()->setEditText(u"2024年05月"_s);
    // Makes the build fail while reading its source.
    DBConn().exec(u"drop table PersonHoliday"_s);
    Messages::script({Messages::AnsOk});
    clickTool(u"New"_s);
    // The log was not emptied, so the count includes the message about the month, and the new one
    // is at index 1.
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).icon, Messages::Warning);
    QCOMPARE(Messages::shown().at(1).title, u"提示"_s);
    QVERIFY(Messages::shown().at(1).text.contains(u"PersonHoliday"_s));
    QVERIFY(!w->progressBar()->isVisible());
    QCOMPARE(w->windowTitle(), u"技师考勤月汇总报表"_s);
    QCOMPARE(TestDb::rows(u"select EmpName from C_Mon_Report"_s), QStringList{u"old"_s});
}

void TstRealWork::findTechnician()
{
    DBConn().exec(u"insert into PersonHoliday (EmpCode,EmpName,KindType,StartTime,EndTime) values"
                  " ('7','张三','休息','2024-05-10 09:00:00','2024-05-10 18:00:00'),"
                  " ('O''Brien','奥','休息','2024-05-11 09:00:00','2024-05-11 18:00:00')"_s);
    openWith(u"Holiday"_s);
    clickTool(u"New"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    w->grid()->setCurrentRow(0);
    // The cell holds the code padded on the left to four characters, a line break and the name.
    // The grid has two rows, so 1 - row7 below is the row of O'Brien.
    const int row7 = rowOf(u"EmpName"_s, u"   7\r\n张三"_s);
    QVERIFY(row7 >= 0);

    // The code box empties itself when it gains the focus. Moving to the grid first makes sure it
    // does gain it; otherwise a new code would be added to the old one.
    w->grid()->view()->setFocus();
    w->codeBox()->setFocus();
    QTest::keyClicks(w->codeBox(), u"7"_s);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(w->grid()->currentRow(), row7);
    QVERIFY(Messages::shown().isEmpty());

    // a code with a quote is found like any other
    w->grid()->view()->setFocus();
    w->codeBox()->setFocus();
    QTest::keyClicks(w->codeBox(), u"O'Brien"_s);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(w->grid()->currentRow(), 1 - row7);

    // a technician without a row: the message, the previous row current again
    w->grid()->view()->setFocus();
    w->codeBox()->setFocus();
    QCOMPARE(w->codeBox()->text(), QString());   // emptied on focus
    QTest::keyClicks(w->codeBox(), u"8"_s);
    Messages::script({Messages::AnsOk});
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    // Employee 8 exists but has no row, which brings a message. Code 99 further down is no
    // employee at all, and the count staying at 1 shows that it is passed over in silence.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"当前数据列表中没有员工:8！"_s);
    QCOMPARE(Messages::shown().at(0).title, u"查找"_s);
    QCOMPARE(w->grid()->currentRow(), 1 - row7);

    // an unknown code: no message
    w->grid()->view()->setFocus();
    w->codeBox()->setFocus();
    QTest::keyClicks(w->codeBox(), u"99"_s);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(Messages::shown().size(), 1);
}

// Printing works on stored rows without a build. Of the three rows inserted, one has both the
// department 技师 and the code op1_P; the others differ in mode or department, so one record is
// printed.
void TstRealWork::printBeforeBuild()
{
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName,D01) values ('op1_P','技师',?,'x'),"
                  "('op1_H','技师','other mode',''),('op1_P','员工','staff','')"_s,
                  {u"   7\r\n张三"_s});
    openWith(u"Penalty"_s);
    QString selection, ycczym, title, conditions;
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        conditions = e.subject().conditions;
        selection = e.selectionFormula();
        ycczym = e.formulaValue(u"ycczym"_s);
        title = e.formulaValue(u"MakeTitle"_s);
        rows = e.rows().recordCount();
    });
    clickTool(u"Print"_s);
    QCOMPARE(selection, u"{C_Mon_Report.Depart_Name}='技师' and  {C_Mon_Report.UserCode}='op1_P'"_s);
    // The report gets the plain user code, without the suffix of the mode.
    QCOMPARE(ycczym, u"op1"_s);
    QCOMPARE(title, u"技师罚款月汇总报表"_s);
    QCOMPARE(rows, 1);
    QVERIFY(Messages::shown().isEmpty());
    // the month by its month; the start by its day and time alone, not the picker's month
    const QString start = u"每月%1日 %2"_s.arg(w->findChild<DateTimeBox *>()->date().day())
                              .arg(w->findChild<DateTimeBox *>()->time().toString(u"hh:mm"_s));
    // The text between the two labels is left open; what is checked is that the month comes first
    // and the start, as a day and a time, last.
    QVERIFY2(conditions.startsWith(u"月度："_s) && conditions.endsWith(u"起始日："_s + start), qPrintable(conditions));
}

// The moc file has to be included below, since the class with Q_OBJECT is declared in this source
// file.
QB_TEST_MAIN(TstRealWork)
#include "tst_realwork.moc"
