/*
 * Drives three query windows (clock-queue log, requested-clock analysis, customer evaluations)
 * against rows seeded before each test. A test shows its window, sets the pickers to 1 May 2024,
 * runs the query, then reads the grid or the rows staged in RptAllSum for user 001. Prints end in
 * a preview hook that copies the template path and first formula into members, so the run has to
 * come before those checks. The seeded times differ on purpose, so that the log and the analysis
 * pick different rows from the same table.
 */
#include "main/TestMain.h"
#include "frontdesk/ClockQueries.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/frmQuery_EvaluateList.h"
#include "frontdesk/frmQuery_LockOptLog.h"
#include "frontdesk/frmRptDianZhong_Analyse.h"
#include "core/data/Database.h"
#include "core/report/ReportEngine.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The clock-queue log, the requested-clock analysis and the customer evaluations.
class TstClockQueries : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the first test, while init() and cleanup() run around each
    // one.
    void initTestCase() { registerFrontDeskWindows(); }
    void init();
    void cleanup();
    void recentPeriod_data();
    void recentPeriod();
    void operationLog();
    void requestedClocks();
    void evaluations();

private:
    // Takes ownership before the exposure check, so a window that fails to appear is still
    // destroyed by cleanup(). Showing a second window in the same test would delete the first.
    template <class W> W *show(W *x)
    {
        m_owned.reset(x);
        verifyExposed(x);
        return x;
    }
    // The end is the last second of the day, so a row at 10:00 on 1 May is inside the period and
    // one at 12:00 on 2 May is outside.
    static void setPeriod(QDateTimeEdit *start, QDateTimeEdit *end)
    {
        start->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        end->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
    }
    // Reads the staged report rows back as text, one string per row with the fields joined by a
    // bar.
    QStringList staged(const QString &columns) const;
    // Held as a plain QWidget because the tests show three different window classes.
    std::unique_ptr<QWidget> m_owned;
    QString m_template, m_title;
    int m_rows = -1;
};

void TstClockQueries::init()
{
    WindowTest::init(u"001"_s);
    m_rows = -1;
    // With the variable unset the path becomes relative to the working directory, and the
    // templates are then looked up there.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    // The hook captures this test object and outlives the test unless it is removed, which is why
    // cleanup() sets an empty one.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_template = r.templateFile();
        m_title = r.formula(0);
        m_rows = r.rows().recordCount();
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('001','张三'),('002','李四')"_s);
    c.exec(u"insert into Employee (EmpCode,EmpName) values ('T01','王芳')"_s);
    const QString log = u"insert into Lock_OptLog (OptType,HouseCode,EmpCode,UserCode,ModiTime,RequestUser,RequestTime) "
                        "values (?,?,?,?,?,?,?)"_s;
    const QVariant null;
    // Operator 009 has no Users row, and R99 occurs in this row alone, so the house filter can
    // single it out.
    c.exec(log, {u"上钟"_s, u"R99"_s, u"T01"_s, u"009"_s, u"2024-05-01 10:00:00"_s, null, null});
    // With the next row this gives technician T01 two requests by user 001, which the analysis
    // groups into one line with count 2.
    c.exec(log, {u"点钟"_s, u"R01"_s, u"T01"_s, u"001"_s, u"2024-05-01 10:00:00"_s, u"001"_s, u"2024-05-01 09:00:00"_s});
    c.exec(log, {u"点钟"_s, u"R01"_s, u"T01"_s, u"001"_s, u"2024-05-01 11:00:00"_s, u"001"_s, u"2024-05-01 10:00:00"_s});
    c.exec(log, {u"点钟"_s, u"R02"_s, u"T02"_s, u"001"_s, u"2024-05-01 12:00:00"_s, u"002"_s, u"2024-05-01 11:00:00"_s});
    // Changed on 2 May but requested on 1 May: the log, which goes by ModiTime, leaves it out,
    // while the analysis, which goes by RequestTime, counts it. Its Null requester is staged as a
    // blank name.
    c.exec(log, {u"点钟"_s, u"R02"_s, u"T02"_s, u"001"_s, u"2024-05-02 12:00:00"_s, null, u"2024-05-01 12:00:00"_s});
    c.exec(log, {u"下钟"_s, u"R02"_s, u"T02"_s, u"001"_s, u"2024-04-01 12:00:00"_s, null, null});   // before any period
    const QString ev = u"insert into Evaluation_List (HouseCode,EmpCode,EvGrade,EvTime) values (?,?,?,?)"_s;
    c.exec(ev, {u"R01"_s, u"T01"_s, 1, u"2024-05-01 10:00:00"_s});
    c.exec(ev, {u"R01"_s, u"T01"_s, 1, u"2024-05-01 10:30:00"_s});
    // Grades are 1 for 好评, 0 for 中评 and -1 for 差评. T01 thus has two good and one bad, T02 one
    // middling, T03 a Null grade, and the last row has an empty technician code.
    c.exec(ev, {u"R02"_s, u"T01"_s, -1, u"2024-05-01 11:00:00"_s});
    c.exec(ev, {u"R02"_s, u"T02"_s, 0, u"2024-05-01 11:00:00"_s});
    c.exec(ev, {u"R02"_s, u"T03"_s, null, u"2024-05-01 11:00:00"_s});
    c.exec(ev, {u"R02"_s, u""_s, 1, u"2024-05-01 11:00:00"_s});
}

void TstClockQueries::cleanup()
{
    // The window goes first, while the hook and the base fixture are still in place.
    m_owned.reset();
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

QStringList TstClockQueries::staged(const QString &columns) const
{
    QStringList out;
    // The user code matches the one init() passes to the base fixture, because the staging table
    // keeps its rows by user.
    Recordset rs = DBConn().query(u"select "_s + columns + u" from RptAllSum where UserCode='001'"_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r << rs.value(i).toString();
        out << r.join(u'|');
    }
    // The query has no order of its own, so sorting makes the comparison independent of the order
    // of rows. A blank sorts before a digit, so "T02| |1" comes before "T02|002 李四|1".
    out.sort();
    return out;
}

void TstClockQueries::recentPeriod_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Before noon the period reaches back to 23:00 of the previous day, and from the afternoon on
    // it starts at midnight of the same day. In both cases it ends with the last second of the
    // current day.
    QTest::newRow("before noon") << u"2024-05-02 11:20:00"_s << u"2024-05-01 23:00:00"_s << u"2024-05-02 23:59:59"_s;
    QTest::newRow("after noon") << u"2024-05-02 12:30:00"_s << u"2024-05-02 00:00:00"_s << u"2024-05-02 23:59:59"_s;
}

void TstClockQueries::recentPeriod()
{
    QFETCH(QString, now);
    QString start, end;
    // The current time is passed in as text, so the result does not depend on the clock of the
    // machine.
    ClockQueries::recentPeriod(now, start, end);
    QTEST(start, "start");
    QTEST(end, "end");
}

void TstClockQueries::operationLog()
{
    auto *x = show(new frmQuery_LockOptLog);
    QCOMPARE(x->grid()->rowCount(), 0);   // nothing at load
    // findText gives -1 when nothing matches and 0 for the first entry, so the test asks for a
    // place after the first. The one 下钟 row dates from April, outside the period.
    QVERIFY(x->kindBox()->findText(u"下钟"_s) > 0);   // the whole log's kinds
    setPeriod(x->picker(0), x->picker(1));
    x->QueryLockOptLog();
    // The four rows changed on 1 May: one 上钟 and three 点钟.
    QCOMPARE(x->grid()->rowCount(), 4);
    x->houseBox()->setEditText(u"R99"_s);
    x->QueryLockOptLog();
    QCOMPARE(x->grid()->rowCount(), 1);
    QCOMPARE(x->grid()->textAt(0, u"操作员"_s), u"009"_s);   // no Users row: the bare code
    // A quote in the filter has to reach the database as data. It matches no house, and the check
    // for no messages further down shows that the statement did not fail either.
    x->houseBox()->setEditText(u"R'9"_s);
    x->QueryLockOptLog();
    QCOMPARE(x->grid()->rowCount(), 0);
    // Index 0 lifts the house filter, so the kind filter alone decides the next result.
    x->houseBox()->setCurrentIndex(0);
    x->kindBox()->setCurrentIndex(x->kindBox()->findText(u"点钟"_s));
    x->QueryLockOptLog();
    QCOMPARE(x->grid()->rowCount(), 3);
    QCOMPARE(x->grid()->textAt(0, u"请求人"_s), u"001  张三"_s);
    QVERIFY(Messages::shown().isEmpty());

    // a failing query shows the database's text and keeps the list
    DBConn().exec(u"drop table Lock_OptLog"_s);
    x->QueryLockOptLog();
    QCOMPARE(x->grid()->rowCount(), 3);
    QCOMPARE(Messages::shown().size(), 1);
}

void TstClockQueries::requestedClocks()
{
    auto *x = show(new frmRptDianZhong_Analyse);
    QCOMPARE(x->compareBox()->currentText(), u"="_s);
    setPeriod(x->picker(0), x->picker(1));
    x->runButton()->click();
    // Of the four requests made on 1 May, T01 has two from user 001, and T02 has one from 002 and
    // one without a requester. T02 has no Employee row and appears as the bare code.
    QCOMPARE(staged(u"PayMentName,PriceName,M0"_s),
             QStringList({u"T01 王芳|001 张三|2"_s, u"T02| |1"_s, u"T02|002 李四|1"_s}));   // technicians named as the lists name them
    QVERIFY(m_template.endsWith(u"DianZhong_Analyse_SumUser.rpt"_s));

    x->compareBox()->setCurrentIndex(2);
    x->countBox()->setText(u"1"_s);
    x->groupOption(1)->click();
    x->runButton()->click();
    // With the bound 1 and this comparison the two T02 lines with count 1 stay, and the T01 line
    // with count 2 drops out.
    QCOMPARE(staged(u"PayMentName,PriceName,M0"_s), QStringList({u"T02| |1"_s, u"T02|002 李四|1"_s}));
    QVERIFY(m_template.endsWith(u"DianZhong_Analyse_SumEmp.rpt"_s));
    QCOMPARE(m_title, u"SumTitle='2024-05-01 00:00:00 至 2024-05-01 23:59:59'"_s);

    // a text that is no number compares as 0: nothing passes, the old rows are gone
    x->compareBox()->setCurrentIndex(1);
    x->countBox()->setText(u"abc"_s);
    x->runButton()->click();
    QCOMPARE(staged(u"M0"_s), QStringList());
    // nothing requested: the message, the rows stay
    DBConn().exec(u"insert into RptAllSum (UserCode,ItemName) values ('001','旧')"_s);
    // The quote also checks that the requester text does not break the statement. No user matches,
    // so the marker row inserted above has to survive.
    x->userBox()->setEditText(u"0'9"_s);
    x->runButton()->click();
    QCOMPARE(Messages::lastText(), u"没有找到数据"_s);
    QCOMPARE(staged(u"ItemName"_s), QStringList({u"旧"_s}));
}

void TstClockQueries::evaluations()
{
    auto *x = show(new frmQuery_EvaluateList);
    QCOMPARE(x->grid()->rowCount(), 0);
    setPeriod(x->picker(0), x->picker(1));
    x->QueryList();
    DataGrid *g = x->grid();
    QCOMPARE(g->rowCount(), 6);
    // A cell without a background gives an invalid QColor, which differs from the colours compared
    // below.
    auto colour = [g](int row, const QString &caption) {
        return g->model()->index(row, g->columnIndex(caption)).data(Qt::BackgroundRole).value<QColor>();
    };
    const int bad = rowOf(g, u"评价等级"_s, u"差评"_s);
    QCOMPARE(colour(bad, u"评价等级"_s), QColor(255, 192, 192));
    // The colour belongs to the grade cell and not to the whole row.
    QVERIFY(colour(bad, u"技师号"_s) != QColor(255, 192, 192));
    QCOMPARE(colour(rowOf(g, u"评价等级"_s, u"好评"_s), u"评价等级"_s), QColor(160, 218, 154));

    // the summary leaves out evaluations without a technician; a Null grade counts nowhere
    x->dispatchTool(x->toolAction(u"EmpSum"_s));
    // The columns are good, middling and bad. T01 has grades 1, 1 and -1, which gives 2|0|1.
    QCOMPARE(staged(u"PriceID,M1,M2,M3"_s), QStringList({u"T01|2|0|1"_s, u"T02|0|1|0"_s, u"T03|0|0|0"_s}));
    QVERIFY(m_template.endsWith(u"Evaluate_EmpSum.rpt"_s));

    // a Null grade is listed under "(全部)" only
    x->gradeBox()->setCurrentIndex(x->gradeBox()->findText(u"中评"_s));
    x->QueryList();
    // The match is T02's grade 0. T03's Null must not be taken for 0, or there would be two rows.
    QCOMPARE(g->rowCount(), 1);
    x->gradeBox()->setCurrentIndex(x->gradeBox()->findText(u"好评"_s));
    x->houseBox()->setEditText(u"R01"_s);
    x->empBox()->setText(u"T01"_s);
    // The title follows the boxes as they stand, without a query having been run since they were
    // changed.
    QVERIFY(x->sumTitle().endsWith(u" 等级:好评 房间:R01 技师:T01"_s));
    x->dispatchTool(x->toolAction(u"EmpSum"_s));
    // The house filter drops T01's bad evaluation from R02, leaving the two good ones from R01.
    QCOMPARE(staged(u"PriceID,M1,M2,M3"_s), QStringList({u"T01|2|0|0"_s}));
    QVERIFY(Messages::shown().isEmpty());
}

QB_TEST_MAIN(TstClockQueries)
#include "tst_clockqueries.moc"
