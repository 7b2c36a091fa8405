#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "staffattendance/PersonnelReportWindow.h"
#include "staffattendance/StaffAttendanceWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The department cross-tab of the personnel windows: columns, rows, pages and when it counts again.
class TstDeptCrossTab : public QObject, public WindowTest<PersonnelReportWindow> {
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
        WindowTest::cleanup();
    }
    void pages_data();
    void pages();
    void twoItems();
    void emptyItemOneWithItemTwo();
    void refusals();
    void reuseAndRebuild();
    void valueOfAnotherDepartment();
    void nullKeysAndQuotes();
    void valuesBeyondTheTwentieth();

private:
    enum Field { Rank = 0, Sex = 1, Missing = 2 };   // positions in the cross-item lists
    struct Run {
        QString file, selection, section;
        QStringList formulas;
        int rows = 0;
    };
    QList<Run> runs;
    PersonnelReportWindow *crossTab(int item1, int item2, const QString &cls = u"RepEmp"_s)
    {
        auto *x = open<PersonnelReportWindow>(cls);
        x->option(PersonnelReportWindow::CrossTab)->click();
        const int items[2] = {item1, item2};
        for (int i = 0; i < 2; ++i) {
            if (items[i] < 0)
                continue;
            x->itemCombo(i)->setCurrentIndex(items[i]);
            x->itemBox(i)->click();
        }
        return x;
    }
    static int finished()
    {
        int n = 0;
        for (const auto &m : Messages::shown())
            n += m.text == u"报表生成完毕，请查看！"_s;
        return n;
    }
    static void staff(const QVariant &dep, const QVariant &rank, const QVariant &sex, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            DBConn().exec(u"insert into S_Employee (CODE,DEP_CODE,LevelB,SEX) values (?,?,?,?)"_s,
                          {u"S%1"_s.arg(DBConn().scalar(u"select count(*) from S_Employee"_s).toInt()), dep, rank, sex});
    }
};

void TstDeptCrossTab::init()
{
    WindowTest::init(u"007"_s);
    Database &d = DBConn();
    d.exec(u"insert into S_Depart (Kind,Code,Name) values ('1','01','前厅'),('1','02','后厨')"_s);
    d.exec(u"insert into Z_disp ([table],Field,field_name,[check],id) values ('S_Employee','LevelB','职级',1,1),"
           "('S_Employee','SEX','性别',1,2),('S_Employee','NoSuch','无此',1,3),('S_Employee','CODE','编号',0,4),"
           "('Q_Salary','Name','姓名',1,5)"_s);
    runs.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        Run run{QFileInfo(r.templateFile()).fileName(), r.selectionFormula(), r.sectionFormat(0), {}, 0};
        for (int s = 0; s <= 80; ++s)
            run.formulas << r.formula(s);
        while (!run.formulas.isEmpty() && run.formulas.last().isEmpty())
            run.formulas.removeLast();
        run.rows = r.rows().recordCount();
        runs << run;
    });
}

void TstDeptCrossTab::pages_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("firstTotal");
    QTest::addColumn<QStringList>("secondTotal");
    const QStringList none;
    const auto total = [](int slot, int p) {
        Q_UNUSED(slot);
        return QStringList{u"xm%1='合　计'"_s.arg(p), u"sum%1={B_CrossTmp.Vsum}"_s.arg(p)};
    };
    QTest::newRow("nine") << 9 << 1 << total(23, 9) << none;
    QTest::newRow("ten") << 10 << 1 << none << none;
    QTest::newRow("eleven") << 11 << 2 << none << total(25 + 20 + 1 + 1, 1);
    QTest::newRow("nineteen") << 19 << 2 << none << total(25 + 20 + 9 + 1, 9);
    QTest::newRow("twenty") << 20 << 2 << none << none;
}

void TstDeptCrossTab::pages()
{
    QFETCH(int, values);
    for (int v = 0; v < values; ++v)
        staff(QString(u"前厅"_s), u"R%1"_s.arg(v, 2, 10, QChar(u'0')), u"男"_s, v == 0 ? 2 : 1);
    auto *x = crossTab(Rank, -1);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QFETCH(int, pages);
    QCOMPARE(runs.size(), pages);
    QCOMPARE(TestDb::rows(u"select VSum,V0,V%1 from B_CrossTmp"_s.arg(values - 1)), QStringList{u"%1 2 1"_s.arg(values + 1)});
    const QStringList first = runs.at(0).formulas;
    QCOMPARE(first.mid(0, 6), (QStringList{u"xmtj= ''"_s, u"bt='按部门职级统计表'"_s, u"ycczym= '007'"_s, QString(),
                                           u"xm0='R00'"_s, u"sum0={B_CrossTmp.V0}"_s}));
    QCOMPARE(runs.at(0).file, u"b_cross2.rpt"_s);
    QFETCH(QStringList, firstTotal);
    const int shown = std::min(values, 10);
    QCOMPARE(first.at(4 + 2 * shown), u"btxb=''"_s);
    QCOMPARE(first.mid(5 + 2 * shown), firstTotal);
    QFETCH(QStringList, secondTotal);
    if (pages == 2) {
        const QStringList second = runs.at(1).formulas.mid(first.size());
        QCOMPARE(second.value(1), u"sum0={B_CrossTmp.V10}"_s);
        QCOMPARE(second.value(20), u"xm0='R10'"_s);
        QCOMPARE(second.last(), u"btxb='(  续　页  )'"_s);
        if (!secondTotal.isEmpty())
            QCOMPARE(second.mid(second.size() - 3, 2), secondTotal);
        else
            QVERIFY(!second.join(u'|').contains(u"合　计"_s));
        QCOMPARE(Messages::lastText(), u"报表宽度超出范围，现分二页打印，请注意查阅！"_s);
        QCOMPARE(x->formulaSlots(), first.size() + second.size());
    }
}

void TstDeptCrossTab::twoItems()
{
    staff(QString(u"前厅"_s), u"主管"_s, u"男"_s, 2);
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    staff(QString(u"前厅"_s), u"员工"_s, u"女"_s, 3);
    staff(QString(u"后厨"_s), u"员工"_s, u"女"_s);
    auto *x = crossTab(Sex, Rank);
    QTest::mouseClick(x->printButton(1), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select DEP_CODE,def_item,V0,V1,VSum from B_CrossTmp order by DEP_CODE,def_item"_s),
             (QStringList{u"后厨 女 1 null 1"_s, u"前厅 男 1 2 3"_s, u"前厅 女 3 null 3"_s}));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).file, u"b_cross1.rpt"_s);
    QCOMPARE(runs.at(0).section, u"GF1;F;X;X;X;X;X;X"_s);
    QCOMPARE(runs.at(0).rows, 3);
    QCOMPARE(runs.at(0).formulas.mid(0, 2), (QStringList{u"xmtj= '性别'"_s, u"bt='按部门职级、性别统计表'"_s}));
    QCOMPARE(runs.at(0).selection,
             u"({B_CrossTmp.Prof_Name}='007' or isnull({B_CrossTmp.Prof_Name})) and (isnull({B_CrossTmp.Row_Kind}) or "
             "{B_CrossTmp.Row_Kind}='人事报表')"_s);
    QCOMPARE(finished(), 1);
}

void TstDeptCrossTab::emptyItemOneWithItemTwo()
{
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    auto *x = crossTab(-1, Rank);
    x->itemBox(0)->click();
    x->itemCombo(0)->setCurrentIndex(-1);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).file, u"b_cross2.rpt"_s);
    QCOMPARE(x->report().formula(1), u"bt='按部门职级统计表'"_s);
    QCOMPARE(runs.at(0).section, u"GF1;F;X;X;X;X;X;X"_s);   // the box alone, not the choice
    QCOMPARE(TestDb::rows(u"select DEP_CODE,V0 from B_CrossTmp"_s), QStringList{u"前厅 1"_s});
}

void TstDeptCrossTab::refusals()
{
    DBConn().exec(u"insert into B_CrossTmp (DEP_CODE,Prof_Name,Row_Kind) values ('旧','007','人事报表')"_s);
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    auto *x = crossTab(-1, -1);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(Messages::shown().value(0).text, u"没有选取交叉项目，不能打印交叉表！"_s);
    QCOMPARE(Messages::shown().value(0).title, u"打印前确认！"_s);
    x->itemCombo(1)->setCurrentIndex(Missing);
    x->itemBox(1)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QVERIFY(Messages::lastText().contains(u"NoSuch"_s));
    QCOMPARE(TestDb::rows(u"select DEP_CODE from B_CrossTmp"_s), QStringList{u"旧"_s});
    QVERIFY(runs.isEmpty());
    QCOMPARE(x->itemCombo(0)->count(), 3);   // the checked S_Employee fields only

    // no staff on the job in the department: the old rows go, nothing else happens
    x->itemCombo(1)->setCurrentIndex(Rank);
    x->itemBox(1)->click();
    x->itemBox(1)->click();
    DBConn().exec(u"update S_Employee set Leave_Date='2024-01-01'"_s);
    Messages::clear();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(runs.isEmpty());
    QCOMPARE(TestDb::rows(u"select count(*) from B_CrossTmp"_s), QStringList{u"0"_s});
    QVERIFY(x->crossDirty());
}

void TstDeptCrossTab::reuseAndRebuild()
{
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    staff(QString(u"后厨"_s), u"主管"_s, u"男"_s);
    auto *x = crossTab(Rank, -1);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finished(), 1);
    // a list in between leaves the cross-tab its own title; nothing changed: no count
    x->option(PersonnelReportWindow::OnTheJob)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    x->option(PersonnelReportWindow::CrossTab)->click();
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finished(), 1);
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(2).formulas, runs.at(0).formulas);
    QCOMPARE(TestDb::rows(u"select VSum from B_CrossTmp where DEP_CODE='前厅'"_s), QStringList{u"1"_s});

    // the department alone
    x->departmentBox()->setCurrentText(u"前厅"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finished(), 2);
    QCOMPARE(TestDb::rows(u"select DEP_CODE,VSum from B_CrossTmp"_s), QStringList{u"前厅 2"_s});

    // the change statistics in between
    x->option(PersonnelReportWindow::ChangeStats)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finished(), 3);
    x->option(PersonnelReportWindow::CrossTab)->click();
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(finished(), 4);
    QCOMPARE(TestDb::rows(u"select DEP_CODE,VSum from B_CrossTmp"_s), QStringList{u"前厅 2"_s});
}

void TstDeptCrossTab::valueOfAnotherDepartment()
{
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    staff(QString(u"后厨"_s), u"厨师"_s, u"男"_s);
    auto *x = crossTab(Rank, -1);
    x->departmentBox()->setCurrentText(u"前厅"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    // 厨师 sorts before 员工 by pinyin: column 0 is the other department's
    QVERIFY(runs.at(0).formulas.contains(u"xm0='厨师'"_s));
    QVERIFY(runs.at(0).formulas.contains(u"xm1='员工'"_s));
    QCOMPARE(TestDb::rows(u"select DEP_CODE,V0,V1,VSum from B_CrossTmp"_s), QStringList{u"前厅 null 1 1"_s});
}

void TstDeptCrossTab::nullKeysAndQuotes()
{
    DBConn().exec(u"insert into S_Depart (Kind,Code,Name) values ('1','03','O''Hara')"_s);
    staff(QString(u"O'Hara"_s), u"Chef's"_s, u"男"_s);
    staff(QVariant(), u"员工"_s, u"男"_s);
    staff(QString(u"前厅"_s), u"员工"_s, QVariant());
    staff(QString(u"前厅"_s), u"员工"_s, u"男"_s);
    auto *x = crossTab(Sex, Rank);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select COALESCE(DEP_CODE,'-'),COALESCE(def_item,'-'),VSum from B_CrossTmp order by DEP_CODE,def_item"_s),
             (QStringList{u"- 男 1"_s, u"O'Hara 男 1"_s, u"前厅 - 0"_s, u"前厅 男 1"_s}));
    QVERIFY(runs.at(0).formulas.contains(u"xm0='Chef''s'"_s));

    x->departmentBox()->setCurrentText(u"O'Hara"_s);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select DEP_CODE,V0 from B_CrossTmp"_s), QStringList{u"O'Hara 1"_s});
}

void TstDeptCrossTab::valuesBeyondTheTwentieth()
{
    for (int v = 0; v < 22; ++v)
        staff(QString(u"前厅"_s), u"R%1"_s.arg(v, 2, 10, QChar(u'0')), u"男"_s, v == 21 ? 2 : 1);
    auto *x = crossTab(Rank, -1);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select VSum from B_CrossTmp"_s), QStringList{u"20"_s});
    bool warned = false;
    for (const auto &m : Messages::shown())
        warned = warned || m.text.contains(u"有3名员工"_s);
    QVERIFY(warned);
}

QB_TEST_MAIN(TstDeptCrossTab)
#include "tst_deptcrosstab.moc"
