/*
 * Checks the monthly salary sheet list and the dialog that creates a sheet, by driving the real
 * windows and then comparing the shown messages, the globals and the rows of S_Salary. Each test
 * starts with staff and one salary table, whose flag in m_table ties sheet rows to that table.
 * Answers to questions are scripted before the click that raises them. SalaryListChanged shows
 * whether the dialog reported a new sheet, so the refusal tests expect it to stay 0 along with an
 * unchanged row count.
 */
#include "main/TestMain.h"
#include "salaries/B_Proc_New.h"
#include "salaries/B_Procedure.h"
#include "salaries/SalariesWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "support/SalaryFixture.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The monthly sheet list and the new-sheet dialog.
class TstSalarySheets : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalariesWindows(); }
    // Qt Test runs this before each test function and again for each data row, so no sheet carries
    // over from one row to the next.
    void init()
    {
        WindowTest::init(u"007"_s);
        SalaryFixture::addStaff();
        m_table = SalaryFixture::addTable(u"管理层"_s, {u"经理"_s});
    }
    void cleanup() { WindowTest::cleanup(); }
    void createSheet();
    void proposal_data();
    void proposal();
    void upDowns();
    void refusedInput_data();
    void refusedInput();
    void noStaffInService();
    void listAndDelete();

private:
    // Fills in year and month only; the salary table is left as the dialog itself proposes it,
    // which is the one added in init.
    B_Proc_New *dialog(const QString &year, const QString &month)
    {
        auto *d = open<B_Proc_New>();
        d->yearBox()->setText(year);
        d->monthBox()->setText(month);
        return d;
    }
    // The button is found by its caption, so a changed caption would click nothing and the checks
    // after it would fail.
    static void confirm(B_Proc_New *d)
    {
        const auto buttons = d->findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            if (b->text() == u"确认"_s)
                b->click();
    }
    // Written to ItemFlag. The first table gets 0, as createSheet's expected row shows, so 0 is a
    // real flag here and not a sign of "no table".
    int m_table = 0;
};

void TstSalarySheets::createSheet()
{
    Messages::script({Messages::AnsYes});
    confirm(dialog(u"2024"_s, u"1"_s));
    QCOMPARE(g().SalaryListChanged, 1);
    QCOMPARE(Messages::shown().first().text, u"一定要新增2024年1月管理层薪资表吗？"_s);
    // One row only: of the staff, 001 alone belongs to this table. The length 16 is a date with
    // time to the minute, as in "2024-01-05 10:00".
    QCOMPARE(TestDb::rows(u"select year, month, EMPCODE, ItemFlag, Prof_Name, length(Prof_date) from S_Salary"_s),
             QStringList{u"2024 1 001 0 007 16"_s});
    g().SalaryListChanged = 0;
    Messages::clear();
    auto *again = dialog(u"2024"_s, u"1"_s);
    confirm(again);
    QCOMPARE(Messages::lastText(), u"2024年1月管理层薪资表已经存在，不能再次新建！"_s);
    QCOMPARE(g().SalaryListChanged, 0);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary"_s), QStringList{u"1"_s});
    // With January 2024 now stored, a freshly opened dialog proposes the month after it.
    auto *next = open<B_Proc_New>();
    QCOMPARE(next->yearBox()->text() + u'/' + next->monthBox()->text(), u"2024/2"_s);
}

void TstSalarySheets::proposal_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("december") << 2024 << 12 << u"2025/1"_s;
    QTest::newRow("june") << 2023 << 6 << u"2023/7"_s;
    // Year 0 marks the case without sheets, where the current month is proposed.
    QTest::newRow("none") << 0 << 0 << QDate::currentDate().toString(u"yyyy/M"_s);
}

void TstSalarySheets::proposal()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, proposed);
    if (year > 0) {
        SalaryFixture::addSheetRows(year, month, m_table, {u"001"_s});
        // An older sheet, added last: for 2024/12 it is 2023/3, so a proposal going by insertion
        // order would give 2023/4 instead of 2025/1.
        SalaryFixture::addSheetRows(year - 1, 3, m_table, {u"001"_s});
    }
    auto *d = open<B_Proc_New>();
    QCOMPARE(d->yearBox()->text() + u'/' + d->monthBox()->text(), proposed);
}

// The year stops at 1900 and 2900, while the month wraps round without carrying into the year:
// 2900/12 becomes 2900/1, and 1900/1 becomes 1900/12.
void TstSalarySheets::upDowns()
{
    auto *d = dialog(u"2900"_s, u"12"_s);
    d->stepYear(1);
    d->stepMonth(1);
    QCOMPARE(d->yearBox()->text() + u'/' + d->monthBox()->text(), u"2900/1"_s);
    d->yearBox()->setText(u"1900"_s);
    d->stepYear(-1);
    d->stepMonth(-1);
    QCOMPARE(d->yearBox()->text() + u'/' + d->monthBox()->text(), u"1900/12"_s);
}

void TstSalarySheets::refusedInput_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::newRow("month 13") << u"2024"_s << u"13"_s;
    QTest::newRow("month 0") << u"2024"_s << u"0"_s;
    QTest::newRow("text year") << u"abc"_s << u"1"_s;
    QTest::newRow("year 1899") << u"1899"_s << u"1"_s;
}

void TstSalarySheets::refusedInput()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    // A Yes stands ready, yet exactly one message may appear, the error: bad input is refused
    // before the question is asked.
    Messages::script({Messages::AnsYes});
    confirm(dialog(year, month));
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().title, u"错误"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary"_s), QStringList{u"0"_s});
    QCOMPARE(g().SalaryListChanged, 0);
}

void TstSalarySheets::noStaffInService()
{
    // Leaving in 2020 puts the table's only employee out of service before March 2024, so there is
    // nobody to make a sheet for.
    DBConn().exec(u"update S_Employee set Leave_Date='2020-01-01' where CODE='001'"_s);
    Messages::script({Messages::AnsYes});
    confirm(dialog(u"2024"_s, u"3"_s));
    QVERIFY(Messages::lastText().startsWith(u"管理层"_s));
    QCOMPARE(g().SalaryListChanged, 0);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Salary"_s), QStringList{u"0"_s});
}

void TstSalarySheets::listAndDelete()
{
    // Two more ranks under the same table: the list must still show one line per sheet, three in
    // all, not one per rank.
    DBConn().exec(u"insert into S_Item_Rank (Rank,S_Name,ItemFlag) values ('店员','管理层',?),('x','管理层',?)"_s,
                  {m_table, m_table});
    const int other = SalaryFixture::addTable(u"店员表"_s, {u"店员"_s});
    SalaryFixture::addSheetRows(2024, 1, m_table, {u"001"_s, u"003"_s});
    SalaryFixture::addSheetRows(2024, 2, m_table, {u"001"_s});
    SalaryFixture::addSheetRows(2024, 1, other, {u"003"_s});
    auto *list = open<B_Procedure>();
    QCOMPARE(list->grid()->rowCount(), 3);
    QCOMPARE(list->grid()->textAt(0, u"月份"_s), u"2"_s);
    list->grid()->setCurrentRow(rowOf(list->grid(), u"薪资表名称"_s, u"店员表"_s));
    const QString question = u"一定要删除2024年1月之店员表吗？"_s;
    // Two questions guard the deletion; No at the first or at the second leaves all four rows.
    for (const QList<Messages::Answer> &answers : {QList{Messages::AnsNo}, QList{Messages::AnsYes, Messages::AnsNo}}) {
        Messages::clear();
        Messages::script(answers);
        list->toolButton(u"Delete"_s)->click();
        QCOMPARE(Messages::shown().first().text, question);
        QCOMPARE(TestDb::rows(u"select count(*) from S_Salary"_s), QStringList{u"4"_s});
    }
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    list->toolButton(u"Delete"_s)->click();
    QCOMPARE(Messages::shown().at(1).icon, Messages::Warning);
    // Only the other table's January row is gone; the sheet of the same month for m_table stays.
    QCOMPARE(TestDb::rows(u"select year, month, ItemFlag, EMPCODE from S_Salary order by month, EMPCODE"_s),
             (QStringList{u"2024 1 0 001"_s, u"2024 1 0 003"_s, u"2024 2 0 001"_s}));
    QCOMPARE(list->grid()->rowCount(), 2);
    // a sheet is handed to the sheet window through the globals
    intercept([](const QString &cls, Windows::Mode) { return cls == u"B_Salary"_s; });
    // The newest month comes first, so row 1 is January of the remaining table.
    list->grid()->setCurrentRow(1);
    list->toolButton(u"View"_s)->click();
    QCOMPARE(Windows::openLog(), QStringList{u"B_Salary"_s});
    QCOMPARE(g().FormParam.toString(), u"View"_s);
    // Year and month travel in separate globals: 2024 * 100 + 1 = 202401.
    QCOMPARE(g().FindFilter.toInt() * 100 + g().FindFormula.toInt(), 202401);
    QCOMPARE(g().FindSortField.toString(), u"管理层"_s);
}

QB_TEST_MAIN(TstSalarySheets)
#include "tst_salarysheets.moc"
