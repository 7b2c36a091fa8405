#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "staffattendance/PersonnelReports.h"
#include "staffattendance/RepEmp.h"
#include "staffattendance/RepEmpday.h"
#include "staffattendance/StaffAttendanceWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The personnel monthly and daily windows: their lists, the change statistics and the shared staging rows.
class TstPersonnelReports : public QObject, public WindowTest<PersonnelReportWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerStaffAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        ServerTime::setLocalClock({});
        WindowTest::cleanup();
    }
    void changeStatsWorkedExample();
    void changeStatsOwnRowPerMissingDepartment();
    void fallbackOperatorOwnsTheBuildOnly();
    void failedBuildKeepsTheOldRows();
    void defaultPeriods_data();
    void defaultPeriods();
    void upDowns_data();
    void upDowns();
    void periodBoxesShowTheirValues();
    void typedPeriodRefused_data();
    void typedPeriodRefused();
    void periodTypedWhereTheCaretWasPut_data();
    void periodTypedWhereTheCaretWasPut();
    void lists();
    void dailyListFormula();
    void noDepartmentCloses();

private:
    struct Printed {
        QString file, selection, title;
        QStringList formulas;
        QStringList rows;
    };
    QList<Printed> printed;
    void capture()
    {
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            Printed p{QFileInfo(r.templateFile()).fileName(), r.selectionFormula(), r.formulaValue(u"bt"_s), {}, {}};
            for (int s = 0; s <= 40; ++s)
                if (!r.formula(s).isEmpty())
                    p.formulas << u"%1 %2"_s.arg(s).arg(r.formula(s));
            Recordset rs = r.rows();
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                p.rows << rs.value(0).toString();
            printed << p;
        });
    }
    template <class X> X *window(const QString &cls) { return qobject_cast<X *>(open<PersonnelReportWindow>(cls)); }
    PersonnelReportWindow *monthly(const QString &y0, const QString &m0, const QString &y1, const QString &m1, int option)
    {
        auto *x = open<PersonnelReportWindow>(u"RepEmp"_s);
        x->yearBox(0)->edit()->setText(y0);
        x->monthBox(0)->edit()->setText(m0);
        x->yearBox(1)->edit()->setText(y1);
        x->monthBox(1)->edit()->setText(m1);
        x->option(option)->click();
        return x;
    }
    static int finishedMessages()
    {
        int n = 0;
        for (const auto &m : Messages::shown())
            n += m.text == u"报表生成完毕，请查看！"_s && m.title == u"查看报表"_s;
        return n;
    }
};

void TstPersonnelReports::init()
{
    WindowTest::init(u"007"_s);
    ServerTime::setLocalClock([] { return QDateTime(QDate(2024, 3, 31), QTime(10, 0)); });
    Database &d = DBConn();
    d.exec(u"insert into S_Depart (Kind,Code,Name) values ('1','01','前厅'),('1','02','O''Hara')"_s);
    d.exec(u"insert into S_Employee (CODE,Name,DEP_CODE,InJob_Date,Leave_Date,Leave_Reason) values "
           "('A','甲','前厅','2019-05-10',NULL,NULL),('B','乙','前厅','2023-12-01',NULL,NULL),"
           "('C','丙','前厅','2022-03-15','2024-01-20','转行'),('D','丁','前厅','2024-02-03','2024-02-25','回乡'),"
           "('E','戊','前厅','2021-07-01','2022-08-31',NULL)"_s);
    printed.clear();
    capture();
}

void TstPersonnelReports::changeStatsWorkedExample()
{
    Database &d = DBConn();
    d.exec(u"insert into B_CrossTmp (DEP_CODE,V0) values ('无主',9)"_s);
    d.exec(u"insert into B_CrossTmp (DEP_CODE,V0,Prof_Name,Row_Kind) values ('别人',9,'other','人事报表')"_s);
    d.exec(u"insert into B_CrossTmp (DEP_CODE,VSum,Row_Kind) values ('请求',7,'请求服务')"_s);
    d.exec(u"insert into B_CrossTmp (DEP_CODE,Prof_Name,Row_Kind) values ('请求2','007','请求服务')"_s);
    auto *x = monthly(u"2023"_s, u"11"_s, u"2024"_s, u"2"_s, PersonnelReportWindow::ChangeStats);
    QTest::mouseClick(x->printButton(1), Qt::LeftButton);
    const QString all = u"select DEP_CODE,V0,V1,V2,V3,Prof_Name,Row_Kind from B_CrossTmp order by DEP_CODE"_s;
    QCOMPARE(TestDb::rows(all), (QStringList{u"别人 9 null null null other 人事报表"_s, u"前厅 2 2 2 3 007 人事报表"_s,
                                             u"请求 null null null null null 请求服务"_s,
                                             u"请求2 null null null null 007 请求服务"_s}));
    QCOMPARE(finishedMessages(), 1);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.at(0).file, u"b_emp2.rpt"_s);
    QCOMPARE(printed.at(0).rows, QStringList{u"前厅"_s});   // the request summary's rows stay out
    QCOMPARE(printed.at(0).title, u"2023年11月 至 2024年2月 员工变化情况统计报表"_s);
    QVERIFY(printed.at(0).formulas.contains(u"1 ycczym= '007'"_s));
    QVERIFY(!x->changeDirty());

    // nothing changed: no count, no message, the same print
    d.exec(u"update S_Employee set Leave_Date='2024-02-01' where CODE='A'"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finishedMessages(), 1);
    QCOMPARE(TestDb::rows(u"select V0 from B_CrossTmp where DEP_CODE='前厅'"_s), QStringList{u"2"_s});
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(1).rows, QStringList{u"前厅"_s});

    // the twin window's change statistics make the next print count again
    auto *twin = open<PersonnelReportWindow>(u"RepEmpday"_s);
    twin->option(PersonnelReportWindow::ChangeStats)->click();
    QTest::mouseClick(twin->printButton(0), Qt::LeftButton);
    QCOMPARE(finishedMessages(), 2);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finishedMessages(), 3);
    QCOMPARE(TestDb::rows(u"select V0,V2 from B_CrossTmp where DEP_CODE='前厅'"_s), QStringList{u"1 3"_s});

    // a change of a period box counts again too
    x->monthBox(1)->stepUp();
    QVERIFY(x->changeDirty());
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finishedMessages(), 4);
}

void TstPersonnelReports::changeStatsOwnRowPerMissingDepartment()
{
    Database &d = DBConn();
    d.exec(u"insert into S_Employee (CODE,DEP_CODE,InJob_Date) values ('F',NULL,'2024-01-05'),('G','',NULL),"
           "('H','后厨','2010-01-01')"_s);
    auto *x = monthly(u"2024"_s, u"1"_s, u"2024"_s, u"1"_s, PersonnelReportWindow::ChangeStats);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select COALESCE(DEP_CODE,''),V0,V1,V2,V3 from B_CrossTmp order by DEP_CODE"_s),
             (QStringList{u" 2 1 0 0"_s, u"后厨 1 0 0 1"_s, u"前厅 2 0 1 4"_s}));
}

void TstPersonnelReports::fallbackOperatorOwnsTheBuildOnly()
{
    g().LoginUserCode = QVariant();
    auto *x = monthly(u"2024"_s, u"1"_s, u"2024"_s, u"1"_s, PersonnelReportWindow::ChangeStats);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select Prof_Name from B_CrossTmp"_s), QStringList{PersonnelReports::FallbackOperator});
    QVERIFY(printed.at(0).formulas.contains(u"1 ycczym= '%1'"_s.arg(PersonnelReports::FallbackOperator)));
    QVERIFY(g().LoginUserCode.toString().isEmpty());
    // the lists print no fallback code
    x->option(PersonnelReportWindow::OnTheJob)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QVERIFY(printed.last().formulas.contains(u"1 ycczym= ''"_s));
}

void TstPersonnelReports::failedBuildKeepsTheOldRows()
{
    Database &d = DBConn();
    d.exec(u"insert into B_CrossTmp (DEP_CODE,Prof_Name,Row_Kind) values ('旧','007','人事报表')"_s);
    {
        Database::EmbeddedOnly upkeep;
        d.exec(u"create trigger personnel_refuse before insert on B_CrossTmp begin select raise(abort,'refused here'); end"_s);
    }
    auto *x = monthly(u"2024"_s, u"1"_s, u"2024"_s, u"1"_s, PersonnelReportWindow::ChangeStats);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"refused here"_s));
    QCOMPARE(TestDb::rows(u"select DEP_CODE from B_CrossTmp"_s), QStringList{u"旧"_s});
    QVERIFY(printed.isEmpty());
    QVERIFY(x->changeDirty());
}

void TstPersonnelReports::defaultPeriods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("begin");
    QTest::newRow("31 March of a leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
    QTest::newRow("31 March") << QDate(2023, 3, 31) << QDate(2023, 2, 28);
    QTest::newRow("15 January") << QDate(2024, 1, 15) << QDate(2023, 12, 15);
}

void TstPersonnelReports::defaultPeriods()
{
    QFETCH(QDate, today);
    QFETCH(QDate, begin);
    ServerTime::setLocalClock([today] { return QDateTime(today, QTime(9, 0)); });
    auto *daily = open<PersonnelReportWindow>(u"RepEmpday"_s);
    QCOMPARE(daily->beginDate()->date(), begin);
    QCOMPARE(daily->endDate()->date(), today);
    QCOMPARE(daily->departmentBox()->currentText(), u"(全部)"_s);
    auto *monthlyWindow = open<PersonnelReportWindow>(u"RepEmp"_s);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(monthlyWindow->yearBox(i)->text(), QString::number(today.year()));
        QCOMPARE(monthlyWindow->monthBox(i)->text(), QString::number(today.month()));
    }
    QVERIFY(monthlyWindow->option(0)->isChecked());
    QVERIFY(!monthlyWindow->itemBox(0)->isEnabled());
}

void TstPersonnelReports::upDowns_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("result");
    QTest::newRow("1900 down") << true << u"1900"_s << false << u"1900"_s;
    QTest::newRow("2900 up") << true << u"2900"_s << true << u"2900"_s;
    QTest::newRow("empty year up") << true << u""_s << true << u"1900"_s;
    QTest::newRow("2023 up") << true << u"2023"_s << true << u"2024"_s;
    QTest::newRow("month 12 up") << false << u"12"_s << true << u"1"_s;
    QTest::newRow("month 1 down") << false << u"1"_s << false << u"12"_s;
    QTest::newRow("empty month down") << false << u""_s << false << u"12"_s;
    QTest::newRow("month 5 down") << false << u"5x"_s << false << u"4"_s;
}

void TstPersonnelReports::upDowns()
{
    QFETCH(bool, year);
    QFETCH(QString, text);
    QFETCH(bool, up);
    auto *x = open<PersonnelReportWindow>(u"RepEmp"_s);
    PeriodUpDown *box = year ? x->yearBox(1) : x->monthBox(1);
    box->edit()->setText(text);
    up ? box->stepUp() : box->stepDown();
    QTEST(box->text(), "result");
    QCOMPARE(x->yearBox(0)->text(), u"2024"_s);   // a wrapped month leaves the years alone
}

// the year and month boxes show the whole year and month, as opened and as typed
void TstPersonnelReports::periodBoxesShowTheirValues()
{
    auto *x = open<PersonnelReportWindow>(u"RepEmp"_s);
    QVERIFY(QTest::qWaitForWindowExposed(x, NeverEnds::ms()));
    const auto shown = [](PeriodUpDown *box) {
        const QLineEdit *line = box->edit();
        const QMargins cm = line->contentsMargins(), tm = line->textMargins();
        const int room = line->width() - cm.left() - cm.right() - tm.left() - tm.right() - 4;
        return line->fontMetrics().horizontalAdvance(line->text()) <= room;
    };
    for (int i = 0; i < 2; ++i) {
        for (PeriodUpDown *box : {x->yearBox(i), x->monthBox(i)})
            QVERIFY2(shown(box), qPrintable(box->accessibleName() + u": "_s + box->text()));
        x->yearBox(i)->edit()->selectAll();
        QTest::keyClicks(x->yearBox(i)->edit(), u"2025"_s);
        x->monthBox(i)->edit()->selectAll();
        QTest::keyClicks(x->monthBox(i)->edit(), u"11"_s);
        QCOMPARE(x->yearBox(i)->text(), u"2025"_s);
        QCOMPARE(x->monthBox(i)->text(), u"11"_s);
        for (PeriodUpDown *box : {x->yearBox(i), x->monthBox(i)})
            QVERIFY2(shown(box), qPrintable(box->accessibleName() + u": "_s + box->text()));
    }
}

void TstPersonnelReports::typedPeriodRefused_data()
{
    QTest::addColumn<QString>("startYear");
    QTest::addColumn<QString>("endMonth");
    QTest::addColumn<int>("option");
    QTest::newRow("letters, joined") << u"20a3"_s << u"2"_s << int(PersonnelReportWindow::Joined);
    QTest::newRow("empty year, left") << u""_s << u"2"_s << int(PersonnelReportWindow::Left);
    QTest::newRow("month 13, change") << u"2023"_s << u"13"_s << int(PersonnelReportWindow::ChangeStats);
    QTest::newRow("year 1899, joined") << u"1899"_s << u"2"_s << int(PersonnelReportWindow::Joined);
    QTest::newRow("formula text") << u"2023 or 1=1"_s << u"2"_s << int(PersonnelReportWindow::Joined);
}

void TstPersonnelReports::typedPeriodRefused()
{
    QFETCH(QString, startYear);
    QFETCH(QString, endMonth);
    QFETCH(int, option);
    auto *x = monthly(startYear, u"1"_s, u"2024"_s, endMonth, option);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"年份必须是1900至2900之间的整数，月份必须是1至12之间的整数！"_s);
    QVERIFY(printed.isEmpty());
    QCOMPARE(TestDb::rows(u"select count(*) from B_CrossTmp"_s), QStringList{u"0"_s});
}

// every digit typed into a period box counts wherever the caret was put: the number is typed over
// from its start, and typing goes on after the first digit and after a character deleted
void TstPersonnelReports::periodTypedWhereTheCaretWasPut_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("before");   // a key (Home, End, Backspace, Left, Up) or "click"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("Home, year") << true << u"Home"_s << u"2025"_s << u"2025"_s;
    QTest::newRow("End, year") << true << u"End"_s << u"2025"_s << u"2025"_s;
    QTest::newRow("click, year") << true << u"click"_s << u"2025"_s << u"2025"_s;
    QTest::newRow("Left, month") << false << u"Left"_s << u"11"_s << u"11"_s;
    QTest::newRow("End, Backspace, year") << true << u"End Backspace"_s << u"5"_s << u"2025"_s;
    QTest::newRow("Up, month") << false << u"Up"_s << u""_s << u"4"_s;
}

void TstPersonnelReports::periodTypedWhereTheCaretWasPut()
{
    QFETCH(bool, year);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    auto *x = open<PersonnelReportWindow>(u"RepEmp"_s);
    PeriodUpDown *box = year ? x->yearBox(0) : x->monthBox(0);
    box->edit()->setText(year ? u"2026"_s : u"3"_s);
    box->setFocus();
    const QHash<QString, Qt::Key> keys{{u"Home"_s, Qt::Key_Home}, {u"End"_s, Qt::Key_End}, {u"Left"_s, Qt::Key_Left},
                                       {u"Backspace"_s, Qt::Key_Backspace}, {u"Up"_s, Qt::Key_Up}};
    for (const QString &k : before.split(u' ')) {
        if (k == u"click"_s)
            QTest::mouseClick(box->edit(), Qt::LeftButton, {}, QPoint(box->edit()->width() / 3, box->edit()->height() / 2));
        else
            QTest::keyClick(box, keys.value(k));
    }
    QTest::keyClicks(box, typed);
    QTEST(box->text(), "result");
}

void TstPersonnelReports::lists()
{
    DBConn().exec(u"insert into S_Employee (CODE,DEP_CODE,InJob_Date,Leave_Date) values ('Q','O''Hara','2024-01-09',NULL)"_s);
    auto *x = monthly(u"2024"_s, u"1"_s, u"2024"_s, u"2"_s, PersonnelReportWindow::Left);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(printed.at(0).file, u"b_emp1.rpt"_s);
    QCOMPARE(printed.at(0).selection,
             u"year({S_Employee.Leave_Date})*12+month({S_Employee.Leave_Date})>=2024*12+1 and "
             "year({S_Employee.Leave_Date})*12+month({S_Employee.Leave_Date})<=2024*12+2"_s);
    QCOMPARE(printed.at(0).formulas, (QStringList{u"0 bt='2024年1月 至 2024年2月 离职员工基本情况一览表'"_s,
                                               u"1 ycczym= '007'"_s, u"2 xm0='离职日期'"_s, u"3 xm1='离职原因'"_s,
                                               u"4 fld0={S_Employee.Leave_Date}"_s, u"5 fld1={S_Employee.Leave_Reason}"_s}));
    QCOMPARE(printed.at(0).rows.size(), 2);   // C and D

    // the next joined list no longer carries the leave columns; a department with a quote
    x->option(PersonnelReportWindow::Joined)->click();
    x->departmentBox()->setCurrentText(u"O'Hara"_s);
    QTest::mouseClick(x->printButton(1), Qt::LeftButton);
    QCOMPARE(printed.at(1).file, u"b_empmap.rpt"_s);
    QVERIFY(printed.at(1).selection.endsWith(u" and {S_Employee.DEP_CODE}='O''Hara'"_s));
    QCOMPARE(printed.at(1).formulas.size(), 2);
    QCOMPARE(printed.at(1).rows.size(), 1);

    // on the job: the period does not apply
    x->option(PersonnelReportWindow::OnTheJob)->click();
    x->departmentBox()->setCurrentText(u"前厅"_s);
    x->yearBox(0)->edit()->setText(u"abc"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(printed.at(2).selection, u"isnull({S_Employee.Leave_Date}) and {S_Employee.DEP_CODE}='前厅'"_s);
    QCOMPARE(printed.at(2).title, u"在职员工基本情况一览表"_s);
    QCOMPARE(printed.at(2).rows.size(), 2);   // A and B
}

void TstPersonnelReports::dailyListFormula()
{
    auto *x = open<PersonnelReportWindow>(u"RepEmpday"_s);
    x->beginDate()->setDate(QDate(2024, 2, 1));
    x->endDate()->setDate(QDate(2024, 2, 3));
    x->option(PersonnelReportWindow::Joined)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(printed.at(0).selection,
             u"{S_Employee.InJob_Date}>=date(2024,2,1) and {S_Employee.InJob_Date}<= date(2024,2,3)"_s);
    // the days in the program's one date form
    QCOMPARE(printed.at(0).title, u"2024-02-01 至 2024-02-03 入职员工基本情况一览表"_s);
    QCOMPARE(printed.at(0).rows.size(), 1);   // D
}

void TstPersonnelReports::noDepartmentCloses()
{
    DBConn().exec(u"delete from S_Depart"_s);
    QPointer<QWidget> x = Windows::open(u"RepEmp"_s, Windows::NewNonModal);
    QVERIFY(x);
    QCOMPARE(Messages::shown().value(0).text, u"没有部门信息！"_s);
    QCOMPARE(Messages::shown().value(0).title, u"错误"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!x || !x->isVisible(), kLongWait);
}

QB_TEST_MAIN(TstPersonnelReports)
#include "tst_personnelreports.moc"
