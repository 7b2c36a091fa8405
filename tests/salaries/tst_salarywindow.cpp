/*
 * Drives the salary sheet window over a sheet for January 2024 with staff 001 and 002, and checks
 * the boxes, the grid, the stored S_Salary rows and what goes to print. Each test prepares items
 * and amounts in the database first and opens the window after that, handing it year, month and
 * table through the globals behind g(). For prints, an interceptor takes the place of the print
 * dialog and hooks on ReportEngine catch the report before anything is shown. Those hooks outlive
 * a test, so cleanup removes them.
 */
#include "main/TestMain.h"
#include "salaries/B_Salary.h"
#include "salaries/SalariesWindows.h"
#include "salaries/frmsalaPrint.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "support/PrintCheck.h"
#include "support/SalaryFixture.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The salary sheet window: item columns and boxes, paging, saves, deletes, the condition and prints.
class TstSalaryWindow : public QObject, public WindowTest<B_Salary> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerSalariesWindows();
        TestDb::useSourceReports();
    }
    // The order matters: the sheet rows need the number addTable returns, and the database has to
    // be set up by WindowTest::init before anything is added.
    void init()
    {
        WindowTest::init(u"007"_s);
        windowSize = {900, 650};
        SalaryFixture::addStaff();
        m_table = SalaryFixture::addTable();
        SalaryFixture::addSheetRows(2024, 1, m_table, {u"001"_s, u"002"_s});
    }
    void cleanup()
    {
        // The hooks hold references to locals of the test that set them. Left in place, the next
        // report would write into variables that no longer exist; clearing them here also covers a
        // test that a failed check ended early.
        ReportEngine::setPreviewHook({});
        ReportEngine::setCellHook({});
        WindowTest::cleanup();
    }
    void pages_data();
    void pages();
    void saveOnPage();
    void zeroDivisorsTold();
    void amountsToTheFen_data();
    void amountsToTheFen();
    void negativesAsTheItemSays();
    void viewModeAndDelete();
    void leaveDateInBlue();
    void findAndPrint();
    void sheetPrintsEveryFigureWhole_data();
    void sheetPrintsEveryFigureWhole();
    void sheetPrintPastMoney_data();
    void sheetPrintPastMoney();

private:
    // Opens the sheet with its condition in the globals: FindFilter is the year, FindFormula the
    // month as text, SelItemIndex the table and FindSortField its name. Items must be named and
    // amounts set before this call if the window is to show them.
    B_Salary *openSheet(const QString &mode = u"Edit"_s)
    {
        g().FormParam = mode;
        g().FindFilter = 2024;
        g().FindFormula = u"1"_s;
        g().SelItemIndex = m_table;
        g().FindSortField = u"管理层"_s;
        return open();
    }
    // Names every second item, so that a box's position and its item's code differ: 24 names fall
    // on S0, S2 and so on up to S46. `formulaItem` counts the named items, not the codes: 13 means
    // S26.
    void nameItems(int count, int formulaItem = -1)
    {
        for (int k = 0; k < count; ++k)
            SalaryFixture::setItem(m_table, k * 2, u"项%1"_s.arg(k * 2), k == formulaItem ? u"S0+1"_s : QString());
    }
    int m_table = 0;
};

// A page holds 12 boxes, and the page count is the number of named items divided by 12, rounded
// down, plus one. So 24 items give 3 pages, the last with no box in use, and 5 items give one page
// with 5.
void TstSalaryWindow::pages_data()
{
    QTest::addColumn<int>("named");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("shownOnLastPage");
    QTest::newRow("24 items") << 24 << u"1/3"_s << 0;
    QTest::newRow("5 items") << 5 << u"1/1"_s << 5;
}

void TstSalaryWindow::pages()
{
    QFETCH(int, named);
    QFETCH(QString, pages);
    QFETCH(int, shownOnLastPage);
    // The second named item, S2, gets the formula S0+1.
    nameItems(named, 1);
    DBConn().exec(u"update S_Salary set S0=3000 where EMPCODE='001'"_s);
    openSheet();
    // The hidden column is still found under its code S1, while a named one is found under its
    // name.
    QCOMPARE(w->pageBox()->text(), pages);
    // unnamed items have no column; named ones show under their names
    QVERIFY(!w->grid()->column(w->grid()->columnIndex(u"S1"_s)).visible);
    QVERIFY(w->grid()->column(w->grid()->columnIndex(u"项2"_s)).visible);
    w->grid()->setCurrentRow(rowOf(u"员工编号"_s, u"001"_s));
    QCOMPARE(w->itemLabel(1)->text(), u"项2"_s);
    QVERIFY(!w->itemBox(1)->isEnabled());   // a formula item
    QCOMPARE(w->itemBox(0)->text(), u"3000"_s);
    // The formula would give 3001, yet the box shows the stored NULL: opening the sheet calculates
    // nothing.
    QCOMPARE(w->itemBox(1)->text(), u"0"_s);   // NULL as 0
    if (named == 24) {
        w->page(u"Next"_s);
        QCOMPARE(w->itemLabel(0)->text(), u"项24"_s);
        QVERIFY(w->itemBox(11)->isVisibleTo(w));
        // From page 2 the first press reaches page 3 and the second has nowhere to go, so the box
        // stays at 3/3.
        w->page(u"Next"_s);
        w->page(u"Next"_s);
        QCOMPARE(w->pageBox()->text(), u"3/3"_s);
    }
    int shown = 0;
    // isVisibleTo asks whether a box would show within the window, so the count does not depend on
    // the window itself being on screen.
    for (int i = 0; i < B_Salary::kBoxes; ++i)
        shown += w->itemBox(i)->isVisibleTo(w) ? 1 : 0;
    QCOMPARE(shown, shownOnLastPage);
}

void TstSalaryWindow::saveOnPage()
{
    nameItems(24, 13);   // S26 has the formula S0+1
    openSheet();
    w->grid()->setCurrentRow(rowOf(u"员工编号"_s, u"002"_s));
    w->page(u"Next"_s);   // items S24 … S46
    // The box lets letters in; the save is what refuses them, quoting the text typed.
    QTest::keyClicks(w->itemBox(0), u"12abc"_s);
    QVERIFY(w->saveButton()->isEnabled());
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    QVERIFY(Messages::lastText().contains(u"12abc"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary where S24 is not null"_s), QStringList{u"0"_s});
    w->itemBox(0)->setText(u"12.5"_s);
    // Box 2 of this page is S28. Emptied, it is saved as 0 and not as NULL.
    w->itemBox(2)->clear();
    // Changes S0 behind the window's back, on a page not shown. The save must leave it at 41
    // instead of writing back the blank it had read, and S26 must be worked out from it: 41 + 1 =
    // 42.
    DBConn().exec(u"update S_Salary set S0=41 where EMPCODE='002'"_s);
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    // 001 keeps its NULLs, even in the formula item S26: a save calculates the row being saved and
    // no other.
    QCOMPARE(TestDb::rows(u"select EMPCODE, S0, S24, S26, S28 from S_Salary order by EMPCODE"_s),
             (QStringList{u"001 null null null null"_s, u"002 41 12.5 42 0"_s}));
    QCOMPARE(w->grid()->value(u"EmpCode"_s).toString(), u"002"_s);
}

// a zero divisor met by the calculation or a row's save is told in the end, and the figure is 0
void TstSalaryWindow::zeroDivisorsTold()
{
    // Four items in a chain: S2 divides S0 by S1, and S3 adds S2 to S0, so S2 has to be worked out
    // before S3.
    SalaryFixture::setItem(m_table, 0, u"基本"_s);
    SalaryFixture::setItem(m_table, 1, u"天数"_s);
    SalaryFixture::setItem(m_table, 2, u"补贴"_s, u"S0/S1"_s);
    SalaryFixture::setItem(m_table, 3, u"应发"_s, u"S0+S2"_s);
    // The 7s are stale results, so that a figure left uncalculated would show. 001 should come to
    // 3000/30 = 100 and 3000+100 = 3100, and 002, with S1 at 0, to 0 and 3000.
    DBConn().exec(u"update S_Salary set S0=3000, S1=30, S2=7, S3=7"_s);
    DBConn().exec(u"update S_Salary set S1=0 where EMPCODE='002'"_s);
    openSheet();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    // In this window the Edit tool recalculates the whole sheet.
    w->toolButton(u"Edit"_s)->click();
    QCOMPARE(Messages::lastText(), u"当前薪资数据重新计算完成！\n补贴：1 名员工的除数为零，已按 0 计算（002 李四）"_s);
    QCOMPARE(TestDb::rows(u"select EMPCODE, S2, S3 from S_Salary order by EMPCODE"_s),
             (QStringList{u"001 100 3100"_s, u"002 0 3000"_s}));
    // a save of 002's row computes its items again and says so
    w->grid()->setCurrentRow(rowOf(u"员工编号"_s, u"002"_s));
    w->itemBox(0)->clear();
    QTest::keyClicks(w->itemBox(0), u"2000"_s);
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    // The note on the divisor stands alone here; the line about the finished recalculation belongs
    // to the Edit tool.
    QCOMPARE(Messages::lastText(), u"补贴：1 名员工的除数为零，已按 0 计算（002 李四）"_s);
    QCOMPARE(TestDb::rows(u"select S0, S2, S3 from S_Salary where EMPCODE='002'"_s), QStringList{u"2000 0 2000"_s});
}

// a salary sheet keeps its amounts to the fen and within the money column: anything else is refused
// with the item's name, and nothing of the row is saved
void TstSalaryWindow::amountsToTheFen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("finer than a fen") << u"7283.123"_s << u"项0最多只能有2位小数，请重输！"_s;
    // This amount is both negative and too fine, and the message on decimals is the one expected.
    QTest::newRow("negative finer") << u"-0.001"_s << u"项0最多只能有2位小数，请重输！"_s;
    // Written with an exponent, the text still reads as a number, so it is the size that is
    // refused.
    QTest::newRow("beyond money") << u"1e20"_s << u"项0的数值过大，请重输！"_s;
    QTest::newRow("negative") << u"-50"_s << u"项0不能为负数，请重输！"_s;
}

void TstSalaryWindow::amountsToTheFen()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    nameItems(3, 2);   // S4 has the formula S0+1
    openSheet();
    w->grid()->setCurrentRow(rowOf(u"员工编号"_s, u"002"_s));
    // Box 1 gets a valid 5 beside the bad amount in box 0, to show that it is not saved on its
    // own. Selecting all first makes the typing replace the figure already in the box.
    for (const auto &[box, text] : {std::pair{0, typed}, {1, u"5"_s}}) {
        w->itemBox(box)->selectAll();
        QTest::keyClicks(w->itemBox(box), text);
    }
    QVERIFY(w->saveButton()->isEnabled());
    Messages::clear();
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().size(), 1);   // refused before the question, never after it is answered
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary where S0 is not null or S2 is not null or S4 is not null"_s),
             QStringList{u"0"_s});
    Messages::clear();
    // Only the refused box is typed again. The 5 is saved from what the window kept after the
    // refusal, and S4 follows as 7283.12 + 1 = 7284.12.
    w->itemBox(0)->selectAll();
    QTest::keyClicks(w->itemBox(0), u"7283.12"_s);
    Messages::script({Messages::AnsYes});
    w->saveButton()->click();
    QCOMPARE(TestDb::rows(u"select S0, S2, S4 from S_Salary where EMPCODE='002'"_s), QStringList{u"7283.12 5 7284.12"_s});
}

// a pay or a bonus is never below zero, and a deduction is typed as what it takes off; an item carried
// over from the month before holds what it gives, a balance below zero too
void TstSalaryWindow::negativesAsTheItemSays()
{
    SalaryFixture::setItem(m_table, 0, u"基本工资"_s);
    SalaryFixture::setItem(m_table, 1, u"奖金"_s);
    SalaryFixture::setItem(m_table, 2, u"扣款"_s);
    // The last argument names S5 as the item carried over, which is what lets this one go below
    // zero.
    SalaryFixture::setItem(m_table, 3, u"上月结余"_s, QString(), u"S5"_s);
    SalaryFixture::setItem(m_table, 4, u"实发"_s, u"S0+S1-S2+S3"_s);
    openSheet();
    w->grid()->setCurrentRow(rowOf(u"员工编号"_s, u"002"_s));
    // Box and item numbers agree here because S0 to S4 are named without gaps. Four texts fill S0
    // to S3, and S4 is left to its formula. The log is cleared before the save so that the count
    // of messages below covers that save alone.
    const auto type = [&](const QStringList &texts) {
        for (int box = 0; box < texts.size(); ++box) {
            w->itemBox(box)->selectAll();
            QTest::keyClicks(w->itemBox(box), texts.at(box));
        }
        Messages::clear();
        Messages::script({Messages::AnsYes});
        w->saveButton()->click();
    };
    // One amount is negative in each round and the rest are valid, so the item named in the
    // message can only be the one at fault.
    for (const auto &[texts, told] : {std::pair{QStringList{u"-50"_s, u"0"_s, u"0"_s, u"0"_s}, u"基本工资不能为负数，请重输！"_s},
                                     {QStringList{u"3000"_s, u"-50"_s, u"0"_s, u"0"_s}, u"奖金不能为负数，请重输！"_s},
                                     {QStringList{u"3000"_s, u"0"_s, u"-50"_s, u"0"_s}, u"扣款不能为负数，请重输！"_s}}) {
        type(texts);
        QCOMPARE(Messages::lastText(), told);
        QCOMPARE(Messages::shown().size(), 1);   // before the question
        QCOMPARE(TestDb::rows(u"select count(*) from S_Salary where S0 is not null or S4 is not null"_s), QStringList{u"0"_s});
    }
    // The result takes each sign as typed: 3000 + 200 - 50 + (-12.5) = 3137.5.
    type({u"3000"_s, u"200"_s, u"50"_s, u"-12.5"_s});
    QCOMPARE(TestDb::rows(u"select S0, S1, S2, S3, S4 from S_Salary where EMPCODE='002'"_s),
             QStringList{u"3000 200 50 -12.5 3137.5"_s});
}

// View mode locks the boxes and the Edit tool, while deleting still works and asks twice.
void TstSalaryWindow::viewModeAndDelete()
{
    nameItems(3);
    SalaryFixture::addSheetRows(2024, 1, m_table, {u"003"_s, u"004"_s, u"005"_s});
    openSheet(u"View"_s);
    QVERIFY(!w->frame()->isEnabled());
    QVERIFY(!w->toolAction(u"Edit"_s)->isEnabled());
    QCOMPARE(w->grid()->rowCount(), 5);
    w->grid()->setCurrentRow(1);
    // Both codes are read before the delete, as the rows below it move up afterwards.
    const QString gone = w->grid()->value(u"EmpCode"_s).toString();
    const QString third = w->grid()->valueAt(2, u"EmpCode"_s).toString();
    // Cancel at the second question has to leave all five rows.
    Messages::script({Messages::AnsOk, Messages::AnsCancel});
    w->toolButton(u"delete"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 5);
    Messages::script({Messages::AnsOk, Messages::AnsOk});
    w->toolButton(u"delete"_s)->click();
    // The log still holds the two questions of the cancelled attempt at 0 and 1, so index 2 is the
    // first question of this one.
    QCOMPARE(Messages::shown().at(2).title, u"确认删除"_s);
    QCOMPARE(w->grid()->rowCount(), 4);
    // absolutePosition counts from 1. With rows A B C D E and B deleted, A C D E remain and
    // position 3 is D: the cursor lands one past C, the row that moved into the gap, which is why
    // the code below must differ from `third`.
    QCOMPARE(w->grid()->recordset().absolutePosition(), 3);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary where EMPCODE=?"_s, {gone}), QStringList{u"0"_s});
    QVERIFY(w->grid()->value(u"EmpCode"_s).toString() != third);
    // The last of four rows: with nothing after it, the cursor settles on the new last row,
    // position 3.
    w->grid()->setCurrentRow(3);
    Messages::script({Messages::AnsOk, Messages::AnsOk});
    w->toolButton(u"delete"_s)->click();
    QCOMPARE(w->grid()->recordset().absolutePosition(), 3);
    QCOMPARE(w->grid()->rowCount(), 3);
}

void TstSalaryWindow::leaveDateInBlue()
{
    nameItems(1);
    DBConn().exec(u"update S_Salary set Prof_date='2025-11-05 10:00'"_s);   // a sheet made to the minute
    openSheet();
    const int r = rowOf(u"员工编号"_s, u"002"_s);
    const int other = rowOf(u"员工编号"_s, u"001"_s);
    // The same cells are compared in both rows, so the blue is shown to belong to the person's row
    // and not to the column.
    for (const QString &caption : {u"部门名称"_s, u"员工编号"_s, u"姓名"_s}) {
        const int c = w->grid()->columnIndex(caption);
        QCOMPARE(w->grid()->model()->index(r, c).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        QVERIFY(w->grid()->model()->index(other, c).data(Qt::ForegroundRole).value<QColor>() != QColor(0, 0, 255));
    }
    QCOMPARE(w->grid()->model()->index(other, w->grid()->columnIndex(u"姓名"_s)).data(Qt::BackgroundRole).value<QColor>(),
             QColor(112, 236, 240));
    // columnIndex takes the field name here and the caption in the line below; both lead to the
    // same column.
    QCOMPARE(w->grid()->column(w->grid()->columnIndex(u"Prof_date"_s)).caption, u"操作时间"_s);
    QCOMPARE(w->grid()->textAt(other, u"操作时间"_s), u"2025-11-05 10:00:00"_s);   // in the one form
}

void TstSalaryWindow::findAndPrint()
{
    nameItems(4);
    // S_DISP marks the items to print. S6 is named but not marked, so it must be absent from what
    // the report gets.
    DBConn().exec(u"update S_Item set S_DISP=1 where S_CODE in ('S0','S2','S4')"_s);
    // The print goes by S_Ord: at 10, S0 falls behind S2 and S4, which have their own numbers as
    // order.
    DBConn().exec(u"update S_Item set S_Ord=10 where S_CODE='S0'"_s);
    openSheet();
    // A bare widget stands in under the find dialog's name so that the class is known; the
    // interceptor answers for it.
    Windows::registerWindow(u"A_Find"_s, [] { return new QWidget; });
    intercept([](const QString &cls, Windows::Mode) {
        if (cls != u"A_Find"_s)
            return false;
        // The condition comes back in two forms: SQL for the grid and the report's field syntax
        // for the print. Both have to name the same rows.
        g().FindFilter = u"EmpCode='002'"_s;
        g().FindFormula = u"{Q_Salary.EmpCode}='002'"_s;
        g().FindSortField = u"name"_s;
        g().FindSortOrder = u"Desc"_s;
        return true;
    });
    w->toolButton(u"Find"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 1);
    QVERIFY(w->departmentBox()->currentText().isEmpty());
    QStringList handed;
    QString file, selection, group;
    // Set before the print is asked for. What is needed is copied out inside the call.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        file = r.templateFile();
        selection = r.selectionFormula();
        for (int i = 0; i <= 10; ++i)
            handed << r.formula(i);
    });
    Windows::setInterceptor({});
    intercept([](const QString &cls, Windows::Mode) {
        if (cls != u"frmsalaPrint"_s)
            return false;
        // The real dialog is made here and operated in code. Its buttons are found by position, so
        // a change in the order they are created would pick another choice.
        frmsalaPrint d;
        d.stubs()->setChecked(true);
        d.findChildren<QRadioButton *>().at(2)->setChecked(true);   // A4纸
        d.findChildren<QPushButton *>().first()->click();
        return true;
    });
    w->toolButton(u"Print"_s)->click();
    QVERIFY(file.endsWith(u"b_salatita4.rpt"_s));
    // The sheet's own year, month and table stay in force, and the find condition is added to
    // them.
    QCOMPARE(selection, u"{Q_Salary.year}=2024 and {Q_Salary.month}=1 and {Q_Salary.ItemFlag}=0 and {Q_Salary.EmpCode}='002'"_s);
    // After the title come pairs of name and field for each item in print order. Slots past the
    // three marked items get a field less itself, which is zero, and an empty name; the place of
    // the fourth name holds ycczym instead.
    QCOMPARE(handed, (QStringList{u"bt='管理层'"_s, u"xm0='项2'"_s, u"FLD0={Q_Salary.S2}"_s, u"xm1='项4'"_s,
                                 u"FLD1={Q_Salary.S4}"_s, u"xm2='项0'"_s, u"FLD2={Q_Salary.S0}"_s, u"ycczym='007'"_s,
                                 u"FLD3={Q_Salary.S0}-{Q_Salary.S0}"_s, u"xm4=''"_s, u"FLD4={Q_Salary.S0}-{Q_Salary.S0}"_s}));
    // a header click after the dialog drops its rows: the print follows the grid
    intercept([](const QString &cls, Windows::Mode) { return cls == u"A_Find"_s; });
    w->toolButton(u"Find"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 1);
    intercept([](const QString &cls, Windows::Mode) {
        // PrintChoice alone tells the window which template to use, so no dialog has to be made
        // for this print.
        g().PrintChoice = u"b_salary.rpt"_s;
        return cls == u"frmsalaPrint"_s;
    });
    // Emitting the signal stands in for a mouse click on the header; both rows come back, and the
    // print's selection must lose the find condition too.
    emit w->grid()->view()->horizontalHeader()->sectionClicked(1);
    QCOMPARE(w->grid()->rowCount(), 2);
    handed.clear();
    w->toolButton(u"Print"_s)->click();
    QCOMPARE(selection, u"{Q_Salary.year}=2024 and {Q_Salary.month}=1 and {Q_Salary.ItemFlag}=0"_s);
}

void TstSalaryWindow::sheetPrintsEveryFigureWhole_data()
{
    QTest::addColumn<bool>("stubs");
    QTest::addColumn<bool>("a4");
    QTest::addColumn<QString>("file");
    // Layout and paper are chosen apart from each other, and each pair has a template of its own.
    QTest::newRow("sheet on A4") << false << true << u"b_salarya4.rpt"_s;
    QTest::newRow("sheet on continuous paper") << false << false << u"b_salary.rpt"_s;
    QTest::newRow("stubs on A4") << true << true << u"b_salatita4.rpt"_s;
    QTest::newRow("stubs on continuous paper") << true << false << u"b_salatit.rpt"_s;
}

// 25 items of four-figure amounts: every figure and name printed whole on one line, the row labels on
// each page across, the totals once
void TstSalaryWindow::sheetPrintsEveryFigureWhole()
{
    QFETCH(bool, stubs);
    QFETCH(bool, a4);
    QFETCH(QString, file);
    const QStringList names{u"基本工资"_s, u"岗位津贴"_s, u"绩效奖金"_s, u"全勤奖"_s, u"加班费"_s};
    // Five names times five numbers give 25 different headings, from 基本工资1 at S0 to 加班费5 at S24.
    for (int k = 0; k < 25; ++k) {
        SalaryFixture::setItem(m_table, k, names.at(k % 5) + QString::number(k / 5 + 1));
        // The ends of each row are easy to check: 001 runs from 6696 to 6696 + 24 × 101.5 = 9132,
        // and 002 from 7870 to 7894.
        DBConn().exec(u"update S_Salary set S%1=? where EMPCODE='001'"_s.arg(k), {6696 + k * 101.5});
        DBConn().exec(u"update S_Salary set S%1=? where EMPCODE='002'"_s.arg(k), {7870 + k});
    }
    DBConn().exec(u"update S_Item set S_DISP=1 where ItemFlag=?"_s, {m_table});
    DBConn().exec(u"update S_Employee set Name='姚玲莉' where CODE='001'"_s);
    openSheet();
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"frmsalaPrint"_s)
            return false;
        frmsalaPrint d;
        // The dialog's radio buttons in order: 0 the sheet, 1 the stubs, 2 A4, 3 continuous paper.
        d.findChildren<QRadioButton *>().at(stubs ? 1 : 0)->setChecked(true);
        d.findChildren<QRadioButton *>().at(a4 ? 2 : 3)->setChecked(true);
        d.findChildren<QPushButton *>().first()->click();
        return true;
    });
    QList<PrintPage> pages;
    QPageLayout layout;
    QString printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        pages = r.pages();
        layout = r.pageLayout();
        printed = r.templateFile();
    });
    QStringList broken;
    // Faulty cells are collected here and checked after the print: a QVERIFY inside the lambda
    // would return from the lambda only and let the test run on.
    ReportEngine::setCellHook([&](const QString &value, const QString &shown, bool freeText) {
        if (!PrintCheck::printedWhole(value, shown, freeText))
            broken << value;
    });
    w->toolButton(u"Print"_s)->click();
    ReportEngine::setCellHook({});
    QVERIFY(printed.endsWith(file));
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u", "_s)));
    QTemporaryDir dir;
    // The captured pages are printed to a PDF for the check; the folder and the file go when `dir`
    // leaves scope.
    const QStringList faults = PrintCheck::faults(PrintCheck::print(pages, layout, dir.filePath(u"s.pdf"_s)), layout);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QStringList all;
    for (const PrintPage &p : std::as_const(pages)) {
        QStringList texts;
        for (const PrintText &t : p.texts)
            texts << t.text;
        QVERIFY2(texts.contains(u"姚玲莉"_s), qPrintable(texts.join(u' ')));   // the row labels on each page across
        all << texts;
    }
    // The first and last figures of 001 and the last of 002, where a column lost at the edge of a
    // page would show.
    for (const QString &figure : {u"6696.00"_s, u"9132.00"_s, u"7894.00"_s})
        QVERIFY2(all.contains(figure), qPrintable(figure));
    // a stub: its headings and all its items on the sheet of its name
    for (const PrintPage &p : std::as_const(pages)) {
        QStringList texts;
        // A heading may be broken over two lines, so line feeds are taken out before texts are
        // compared.
        for (const PrintText &t : p.texts)
            texts << QString(t.text).remove(u'\n');
        const bool first = texts.contains(u"001 姚玲莉"_s), second = texts.contains(u"002 李四"_s);
        if (!stubs)
            continue;
        // A page may hold one stub or both, so the last item's heading must appear once for each
        // name found on it.
        QCOMPARE(texts.count(u"加班费5"_s), int(first) + int(second));
        // The first and last figures stand on the page exactly when the name does, so a stub
        // cannot be split between pages.
        QCOMPARE(texts.contains(u"6696.00"_s) && texts.contains(u"9132.00"_s), first);
        QCOMPARE(texts.contains(u"7870.00"_s) && texts.contains(u"7894.00"_s), second);
    }
    // 6696 + 7870 = 14566. Stubs print no total, and a sheet running over several pages must not
    // repeat it.
    QCOMPARE(all.count(u"14566.00"_s), stubs ? 0 : 1);   // the first item's total: a sheet's totals once
}

void TstSalaryWindow::sheetPrintPastMoney_data()
{
    QTest::addColumn<QString>("figures");   // S0 of 001 and 002, as another program wrote them
    QTest::addColumn<QStringList>("told");
    QTest::newRow("a figure past the range") << u"1 1e16"_s
                                             << QStringList{u"员工 002 的基本工资 10000000000000000.00 超出金额能存放的范围"_s};
    // Each figure fits by itself and only the sum, 1.2e15, does not, so the message has to give
    // the total and the figures that make it up.
    QTest::newRow("figures whose sum is past it")
        << u"6e14 6e14"_s
        << QStringList{u"基本工资合计 1200000000000000.00 超出金额能存放的范围"_s, u"员工 001 的基本工资 600000000000000.00"_s,
                       u"员工 002 的基本工资 600000000000000.00"_s};
}

// The salary sheet's print (its first column the department) over a figure past what money holds: the
// print is refused naming the staff member by the code and the item by its name, never the
// department; nothing is printed
void TstSalaryWindow::sheetPrintPastMoney()
{
    QFETCH(QString, figures);
    QFETCH(QStringList, told);
    SalaryFixture::setItem(m_table, 0, u"基本工资"_s);
    DBConn().exec(u"update S_Item set S_DISP=1 where ItemFlag=?"_s, {m_table});
    {
        // For this block only, the amounts are written directly, since the window's own save would
        // refuse them. The guard ends before the window opens and reads the rows.
        const Database::EmbeddedOnly otherProgram;
        // The text goes into the statement as it stands, so that SQL reads 1e16 as a number.
        DBConn().exec(u"update S_Salary set S0=%1 where EMPCODE='001'"_s.arg(figures.section(u' ', 0, 0)));
        DBConn().exec(u"update S_Salary set S0=%1 where EMPCODE='002'"_s.arg(figures.section(u' ', 1, 1)));
    }
    openSheet();
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"frmsalaPrint"_s)
            return false;
        frmsalaPrint d;
        d.findChildren<QRadioButton *>().at(0)->setChecked(true);
        d.findChildren<QRadioButton *>().at(3)->setChecked(true);
        d.findChildren<QPushButton *>().first()->click();
        return true;
    });
    bool previewed = false;
    // The flag stays false only if no report gets as far as the preview.
    ReportEngine::setPreviewHook([&](const ReportEngine &) { previewed = true; });
    // With the log emptied, the text read below must come from this print.
    Messages::clear();
    w->toolButton(u"Print"_s)->click();
    QVERIFY(!previewed);
    const QString said = Messages::lastText();
    // All the parts are looked for in one message, the last one shown.
    for (const QString &t : told)
        QVERIFY2(said.contains(t), qPrintable(said));
    // 部门 is the caption of the sheet's first column, which must not be taken for the label of the
    // row at fault.
    QVERIFY2(!said.contains(u"部门"_s), qPrintable(said));
}

QB_TEST_MAIN(TstSalaryWindow)
#include "tst_salarywindow.moc"
