/*
 * Tests the query conditions at two levels: the text building in FindConditions, called directly,
 * and the dialog, operated through its controls. A Question holding a table, a catalogue and up to
 * three rows becomes two texts, a filter for recordsets and a formula for reports, which must
 * select the same rows. The dialog takes its table from g().FindTable and leaves its results in
 * other globals, with DialogOK telling a confirmation from a cancel. The catalogue must therefore
 * be seeded and FindTable set before the dialog opens, which init() does.
 */
#include "main/TestMain.h"
#include "staff/A_Find.h"
#include "staff/FindConditions.h"
#include "staff/StaffWindows.h"

#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/Globals.h"
#include "core/report/ReportFormula.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// The query-condition dialog: its answers, its refusals and its life between openings.
class TstFind : public QObject, public WindowTest<A_Find> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerStaffWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void combine_data();
    void combine();
    void answers_data();
    void answers();
    void catalogue();
    void dateConditionSelects();
    void refusedValueChangesNothing();
    void keptBetweenOpenings();
    void valueListAndSort();

private:
    using Entry = FindConditions::Entry;
    // opens the dialog modally as a caller does and runs `act` on it while it is shown
    void withDialog(const std::function<void(A_Find *)> &act)
    {
        // A modal open blocks until the dialog closes, so the work is queued first and runs inside
        // the dialog's event loop. The flag catches the case where no such dialog came up and act
        // was never called.
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<A_Find *>(QApplication::activeModalWidget());
            if (!d)
                return;
            ran = true;
            act(d);
            // A dialog that act left open is cancelled, otherwise the modal open would not return.
            // Tests that do not confirm successfully therefore end with the effects of a cancel.
            if (d->isVisible())
                d->cancel();
        });
        Windows::open(u"A_Find"_s, Windows::Modal);
        QVERIFY(ran);
    }
    // Rows count from 0 here, while the messages to the user count from 1. The caption and
    // operator must exist in their boxes, because findText() gives -1 for an unknown text and that
    // deselects the entry.
    static void setRow(A_Find *d, int n, const QString &caption, const QString &op, const QString &value)
    {
        d->rowCheck(n)->setChecked(true);
        d->fieldBox(n)->setCurrentIndex(d->fieldBox(n)->findText(caption));
        d->operatorBox(n)->setCurrentIndex(d->operatorBox(n)->findText(op));
        d->valueBox(n)->setEditText(value);
    }
};

// The field catalogue is read from the database and FindTable decides which part of it applies, so
// both are prepared before any test opens the dialog.
void TstFind::init()
{
    WindowTest::init(u"001"_s);
    DbInit::seedFieldCatalogue(DBConn());
    g().FindTable = u"S_Employee"_s;
}

// An empty string stands for an unused row. With three rows the brackets follow the two joins:
// "and or" groups the last two, giving r1 and (r2 or r3), and "or and" groups the first two.
void TstFind::combine_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("firstAnd");
    QTest::addColumn<bool>("secondAnd");
    QTest::addColumn<QString>("result");
    const QStringList all{u"r1"_s, u"r2"_s, u"r3"_s};
    QTest::newRow("and and") << all << true << true << u"(r1 and r2) and r3"_s;
    QTest::newRow("and or") << all << true << false << u"r1 and (r2 or r3)"_s;
    QTest::newRow("or and") << all << false << true << u"(r1 or r2) and r3"_s;
    QTest::newRow("or or") << all << false << false << u"(r1 or r2 or r3)"_s;
    // With two rows only one flag counts: the first for rows 1 and 2, the second as soon as row 3
    // takes part. The other flag is set to the opposite in these cases, so using the wrong one
    // would fail.
    QTest::newRow("1 2 and") << QStringList{u"r1"_s, u"r2"_s, {}} << true << false << u"(r1 and r2)"_s;
    QTest::newRow("1 2 or") << QStringList{u"r1"_s, u"r2"_s, {}} << false << true << u"(r1 or r2)"_s;
    // The expected texts are compared exactly, including the double space here and the brackets
    // around a single r2 below. keptBetweenOpenings() meets the same double space through the
    // dialog.
    QTest::newRow("1 3 and") << QStringList{u"r1"_s, {}, u"r3"_s} << false << true << u"(r1 and  r3)"_s;
    QTest::newRow("1 3 or") << QStringList{u"r1"_s, {}, u"r3"_s} << true << false << u"(r1 or r3)"_s;
    QTest::newRow("2 3 and") << QStringList{{}, u"r2"_s, u"r3"_s} << false << true << u"(r2) and r3"_s;
    QTest::newRow("2 3 or") << QStringList{{}, u"r2"_s, u"r3"_s} << true << false << u"(r2 or r3)"_s;
    QTest::newRow("one") << QStringList{{}, u"r2"_s, {}} << false << false << u"r2"_s;
    QTest::newRow("none") << QStringList{{}, {}, {}} << true << true << QString();
}

void TstFind::combine()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, firstAnd);
    QFETCH(bool, secondAnd);
    QFETCH(QString, result);
    QCOMPARE(FindConditions::combine(rows.at(0), rows.at(1), rows.at(2), firstAnd, secondAnd), result);
}

// Each case gives the filter and the formula for the same question. Text values are quoted and
// numbers are not, and the formula puts the table name before each field.
void TstFind::answers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QStringList>("row1");   // field index, operator, value
    QTest::addColumn<QStringList>("row2");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("formula");
    const QStringList none;
    QTest::newRow("name and height") << u"S_Employee"_s << QString() << QStringList{u"0"_s, u"Like"_s, u"张*"_s}
                                     << QStringList{u"1"_s, u">="_s, u"1.70"_s}
                                     << u"([Name] LIKE '张*' and [Height]>=1.70)"_s
                                     << u"({S_Employee.Name} LIKE '张*' and {S_Employee.Height}>=1.70)"_s;
    // The formula turns a date into one number: 2024-01-01 becomes 2024*10000 + 1*100 + 1 =
    // 20240101. The filter compares the date as text in year-month-day order instead.
    QTest::newRow("hired from") << u"S_Employee"_s << QString() << QStringList{u"2"_s, u">="_s, u"2024-01-01"_s} << none
                                << u"Convert(Varchar(10),[InJob_Date],20) >= '2024-01-01'"_s
                                << u" (year({S_Employee.InJob_Date})*10000+month({S_Employee.InJob_Date})*100"
                                   "+day({S_Employee.InJob_Date}))>=20240101"_s;
    // A birthday of one part is a month and loses its leading zero, so 06 gives B_Mon=6. With two
    // parts, as in 06-10, the filter compares B_Day as text and the formula tests month 6 and day
    // 10 separately.
    QTest::newRow("birthday month") << u"S_Employee"_s << u"06"_s << none << none << u"B_Mon=6"_s
                                    << u"month({S_Employee.Bron_Date})=6"_s;
    QTest::newRow("empty birthday") << u"S_Employee"_s << u""_s << none << none << u"B_Mon=0"_s
                                    << u"month({S_Employee.Bron_Date})=0"_s;
    QTest::newRow("birthday day and rows") << u"S_Employee"_s << u"06-10"_s << QStringList{u"0"_s, u"Like"_s, u"张*"_s}
                                           << QStringList{u"1"_s, u">="_s, u"1.70"_s}
                                           << u"B_Day='06-10' and ([Name] LIKE '张*' and [Height]>=1.70)"_s
                                           << u"month({S_Employee.Bron_Date})=6 and day({S_Employee.Bron_Date})=10 and "
                                              "({S_Employee.Name} LIKE '张*' and {S_Employee.Height}>=1.70)"_s;
    // True is accepted for a number field and goes into both texts without quotes.
    QTest::newRow("number True") << u"S_Employee"_s << QString() << QStringList{u"1"_s, u"="_s, u"True"_s} << none
                                 << u"[Height]=True"_s << u"{S_Employee.Height}=True"_s;
    QTest::newRow("salary field") << u"Q_Salary"_s << QString() << QStringList{u"0"_s, u"="_s, u"前厅"_s} << none
                                  << u"[Name] = '前厅'"_s << u"{Q_Salary.Name} = '前厅'"_s;
}

void TstFind::answers()
{
    QFETCH(QString, table);
    QFETCH(QString, birthday);
    QFETCH(QStringList, row1);
    QFETCH(QStringList, row2);
    QFETCH(QString, filter);
    QFETCH(QString, formula);
    FindConditions::Question q;
    q.table = table;
    // The field index in a row refers to this order: 0 is the name, 1 the height, 2 the hire date.
    // The types are written with spaces and in mixed case on purpose here, and must still be
    // recognised.
    q.catalogue = {{u"Name"_s, u"姓名"_s, u" text "_s}, {u"Height"_s, u"身高"_s, u"NUM"_s},
                   {u"InJob_Date"_s, u"入职日期"_s, u"date"_s}};
    // A null text means that no birthday is asked for; an empty text that is not null still counts
    // as a birthday condition.
    q.birthday = !birthday.isNull();
    q.birthdayText = birthday;
    const QStringList rows[2] = {row1, row2};
    for (int n = 0; n < 2; ++n) {
        if (rows[n].isEmpty())
            continue;
        // The fields are the ticked state, the catalogue index, the operator and the value. Rows
        // not given keep their defaults and take no part.
        q.rows[n] = {true, rows[n].at(0).toInt(), rows[n].at(1), rows[n].at(2)};
    }
    const auto a = FindConditions::answer(q);
    QVERIFY(a.passed());
    QCOMPARE(a.value.filter, filter);
    QCOMPARE(a.value.formula, formula);
}

void TstFind::catalogue()
{
    // Two entries that must not be offered: the id field, and a column that the employee table
    // does not have.
    DBConn().exec(u"insert into Z_disp ([table],Field,field_name,filed_type) values ('S_Employee','id','ID','NUM'),"
                  "('S_Employee','NoSuchColumn','无','TEXT')"_s);
    const QList<Entry> c = FindConditions::catalogue(u"S_Employee"_s, 0);
    QStringList shown;
    for (const Entry &e : c)
        shown << e.column + u' ' + e.caption + u' ' + e.type;
    QVERIFY(shown.contains(u"Name 姓名 TEXT"_s));
    QVERIFY(shown.contains(u"Height 身高 NUM"_s));
    QVERIFY(shown.contains(u"InJob_Date 入职日期 DATE"_s));
    // Entries are joined as column, caption and type, so the id entry would read "id ID NUM" and
    // be caught by its caption.
    QCOMPARE(shown.filter(u"ID "_s, Qt::CaseSensitive).size(), 0);
    QVERIFY(!shown.join(u'|').contains(u"NoSuchColumn"_s));
}

void TstFind::dateConditionSelects()
{
    Database &db = DBConn();
    // The times of day test the edges: the evening of 2023-12-31 is still too early, the morning
    // of 2024-01-01 counts, and a missing hire date matches nothing. That leaves 2 and 3.
    db.exec(u"insert into S_Employee (CODE,Name,InJob_Date) values ('1','甲','2023-12-31 18:00:00'),"
            "('2','乙','2024-01-01 09:00:00'),('3','丙','2024-05-01 00:00:00'),('4','丁',null)"_s);
    FindConditions::Question q;
    q.table = u"S_Employee"_s;
    q.catalogue = FindConditions::catalogue(q.table, 0);
    // A row names its field by position in the catalogue, so the position of the hire date is
    // looked up instead of assumed.
    for (int i = 0; i < q.catalogue.size(); ++i)
        if (q.catalogue.at(i).column == u"InJob_Date"_s)
            q.rows[0] = {true, i, u">="_s, u"2024-01-01"_s};
    const auto a = FindConditions::answer(q);
    Recordset list = db.query(u"select * from S_Employee order by CODE"_s);
    list.setFilter(a.value.filter);
    QCOMPARE(list.recordCount(), 2);
    // the formula through the report grammar selects the same rows
    FormulaCompiler::Resolver r;
    // Turns a field such as {S_Employee.InJob_Date} into S_Employee.InJob_Date, so that the
    // compiled formula can serve as a where clause on the real table.
    r.field = [](const QString &table, const QString &field) {
        return SqlPiece{table + u'.' + field, {}, true};
    };
    const SqlPiece where = FormulaCompiler(db.dialect(), r).compile(a.value.formula);
    QCOMPARE(TestDb::rows(u"select CODE from S_Employee where "_s + where.text + u" order by CODE"_s, where.params),
             (QStringList{u"2"_s, u"3"_s}));
}

void TstFind::refusedValueChangesNothing()
{
    g().FindFilter = u"old"_s;
    withDialog([&](A_Find *d) {
        setRow(d, 0, u"姓名"_s, u"="_s, u"张三"_s);
        // The first row is valid and only the second contains a quote, so the message must name
        // item 2. One bad row holds up the whole confirmation and the dialog stays open.
        setRow(d, 1, u"姓名"_s, u"="_s, u"O'Neil"_s);
        d->confirmButton()->click();
        QVERIFY(d->isVisible());
    });
    QCOMPARE(Messages::shown().first().text, u"项目2 数据中含有引号，请修改后再确认！"_s);
    QCOMPARE(Messages::shown().first().title, u"数据格式有误！"_s);
    // Neither the refusal nor the cancel that follows in withDialog() may touch the filter that
    // was there before.
    QCOMPARE(g().FindFilter.toString(), u"old"_s);
    QCOMPARE(g().DialogOK, 0);
}

void TstFind::keptBetweenOpenings()
{
    withDialog([&](A_Find *d) {
        QVERIFY(d->birthdayCheck()->isVisible());
        // Rows 0 and 2 are used with row 1 left out, so the expected filter is the "1 3 and" form
        // from combine_data(). The sort is chosen by caption but must be handed over as the column
        // name CODE.
        setRow(d, 0, u"姓名"_s, u"Like"_s, u"张*"_s);
        setRow(d, 2, u"身高"_s, u">="_s, u"1.70"_s);
        d->sortCheck()->setChecked(true);
        d->sortBox()->setCurrentIndex(d->sortBox()->findText(u"员工编号"_s));
        d->descending()->setChecked(true);
        d->confirmButton()->click();
    });
    QCOMPARE(g().DialogOK, 1);
    const QString filter = u"([Name] LIKE '张*' and  [Height]>=1.70)"_s;
    QCOMPARE(g().FindFilter.toString(), filter);
    QCOMPARE(g().FindSortField.toString(), u"CODE"_s);
    QCOMPARE(g().FindSortOrder, u"Desc"_s);
    // Kept for comparison, since a later cancel must reset DialogOK without changing the filter or
    // the formula.
    const QString formula = g().FindFormula;
    withDialog([&](A_Find *d) {
        QVERIFY(d->rowCheck(2)->isChecked());
        QCOMPARE(d->valueBox(2)->currentText(), u"1.70"_s);
        d->cancelButton()->click();
    });
    QCOMPARE(g().DialogOK, 0);
    QCOMPARE(g().FindFilter.toString(), filter);
    QCOMPARE(g().FindFormula, formula);
    // confirming again without change gives the same answers, even after the caller set DialogOK
    g().DialogOK = 1;
    // Nothing is entered this time, so the same filter can only come from the rows the dialog
    // kept.
    withDialog([&](A_Find *d) { d->confirmButton()->click(); });
    QCOMPARE(g().FindFilter.toString(), filter);
    // another table: its catalogue, empty rows, no birthday
    g().FindTable = u"Q_Salary"_s;
    withDialog([&](A_Find *d) {
        QVERIFY(!d->birthdayCheck()->isVisible());
        QVERIFY(!d->rowCheck(0)->isChecked());
        QCOMPARE(d->fieldBox(0)->itemText(0), u"部门名称"_s);   // the salary view's fixed fields
    });
    // Closing only ends an opening and the dialog keeps its state, so it is unloaded explicitly to
    // make it go away.
    Windows::unload(u"A_Find"_s);
    QVERIFY(!Windows::instance(u"A_Find"_s));
}

void TstFind::valueListAndSort()
{
    // 前厅 occurs twice and 乙 has an empty department, so the value list must contain each name once
    // and no blank entry.
    DBConn().exec(u"insert into S_Employee (CODE,Name,DEP_CODE) values ('1','甲','前厅'),('2','乙',''),"
                  "('3','丙','前厅'),('4','丁','后厨')"_s);
    A_Find *d = open();
    QVERIFY(!d->sortBox()->isEnabled());
    d->rowCheck(0)->setChecked(true);
    QComboBox *field = d->fieldBox(0);
    QTest::mouseClick(field, Qt::LeftButton);
    field->setCurrentIndex(field->findText(u"部门名称"_s));
    // Setting the index does not emit activated(), so the user's choice is signalled by hand. It
    // has to fill the value box and carry the chosen field over to the sort box.
    Q_EMIT field->activated(field->currentIndex());
    QStringList values;
    for (int i = 0; i < d->valueBox(0)->count(); ++i)
        values << d->valueBox(0)->itemText(i);
    // Sorting the collected values keeps the comparison independent of the order in which the box
    // lists them.
    values.sort();
    QCOMPARE(values, (QStringList{u"前厅"_s, u"后厨"_s}));
    QCOMPARE(d->sortBox()->currentText(), u"部门名称"_s);
}

// The class with Q_OBJECT is declared in a source file, not a header, so its moc output has to be
// included at the end.
QB_TEST_MAIN(TstFind)
#include "tst_find.moc"
