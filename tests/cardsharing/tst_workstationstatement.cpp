/*
 * Stages a day's operations into RptAllSum and checks the rows, the window that runs and prints
 * them, and the report templates that read them. The staging tests pass an Input from input() to
 * StageWorkstationStatement and read the table back through staged(). The window tests open the
 * form with openWindow(), click its buttons and judge by the last message, the button states and a
 * preview hook. Report folder and hook are set by static calls on ReportEngine and outlive a test,
 * so init() sets the folder and cleanup() resets both.
 */
#include "main/TestMain.h"
#include "cardsharing/CardSharingWindows.h"
#include "cardsharing/WorkstationStatement.h"
#include "cardsharing/frmRC_WKSum.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "support/CardSharingRows.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The statement staged from the fixture's operations, and its window's runs and prints.
class TstWorkstationStatement : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardSharingWindows(); }
    // Qt Test calls this before each test function and each data row. The operator code given
    // here, 001, is the UserCode that staged() filters on, so the two must change together.
    void init()
    {
        WindowTest::init(u"001"_s);
        CardSharingRows::fill();
        // The templates are read from the source tree. With BACKOFFICE_SOURCE_DIR unset the path
        // is relative and resolves against the working directory.
        ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    }
    void cleanup()
    {
        // The hooks of the window tests capture local variables by reference, so the hook must go
        // once a test returns, also when a failed check returned early.
        ReportEngine::setPreviewHook({});
        ReportEngine::setReportFolder(QString());
        WindowTest::cleanup();
    }
    void stagesBothKindsInOrder();
    void filters_data();
    void filters();
    void failedRunKeepsThePreviousRows();
    void windowRunsAndPrints();
    void restagedElsewhereIsNotPrinted();
    void templatesRender();

private:
    // Covers one whole day, from its first to its last second. The site list supplies the names
    // expected in Depart_Name; site and optType keep their defaults unless a test sets them.
    static WorkstationStatement::Input input(const QString &day)
    {
        WorkstationStatement::Input in;
        in.from = day + u" 00:00:00"_s;
        in.to = day + u" 23:59:59"_s;
        in.ownId = CardSharingRows::OwnId;
        in.sites = {{1, u"一号店"_s}, {2, u"二号店"_s}, {3, u"三号店"_s}};
        return in;
    }
    // Gives one string per staged row, the values parted by spaces and a null written as "null".
    // Ordering by ID makes the order of staging part of what is compared. The column list is
    // pasted into the SQL, so it must be plain column names.
    static QStringList staged(const QString &columns = u"BillID,PriceID,Tno,Depart_Name,CurrencyId,CurrencyName,"
                                                      "Group_Name,M0,M1,M2,M3,Remark"_s)
    {
        return TestDb::rows(u"select %1 from RptAllSum where UserCode='001' order by ID"_s.arg(columns));
    }
    // Returns null when the window could not be opened, which is why callers check the pointer
    // first. Picker 0 is the start of the period, picker 1 its end.
    frmRC_WKSum *openWindow(const QString &day)
    {
        auto *win = open<frmRC_WKSum>(u"frmRC_WKSum"_s);
        if (win) {
            win->periodPicker(0)->setDateTime(QDateTime::fromString(day + u" 00:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
            win->periodPicker(1)->setDateTime(QDateTime::fromString(day + u" 23:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
        }
        return win;
    }
};

void TstWorkstationStatement::stagesBothKindsInOrder()
{
    const WorkstationStatement::Result r = StageWorkstationStatement(input(u"2024-05-01"_s));
    QCOMPARE(r.rows, 3);
    QCOMPARE(r.title, u"2024-05-01 00:00:00 至 2024-05-01 23:59:59"_s);
    // the end second counts; the operation without a time does not; kind 1 before kind 2
    QCOMPARE(staged(), QStringList({u"1 A001 1 一号店 1 充值 充500送50 500 0 0 0 2024-05-01 10:00:00"_s,
                                    u"1 C001 3 三号店 3 消费 null 0 80 20 0 2024-05-01 23:59:59"_s,
                                    u"2 B001 1 一号店 3 消费 null 0 120 0 0 2024-05-01 12:00:00"_s}));
    // One distinct ModiTime over three rows: a run stamps its rows with a single time.
    QCOMPARE(TestDb::rows(u"select count(distinct ModiTime) from RptAllSum"_s), QStringList{u"1"_s});
    // a second run: the same rows once
    StageWorkstationStatement(input(u"2024-05-01"_s));
    // Three and not six, so a run replaces the operator's earlier rows instead of adding to them.
    QCOMPARE(staged().size(), 3);
    // a period that starts after it ends finds nothing
    WorkstationStatement::Input back = input(u"2024-05-01"_s);
    // The earlier three rows are gone afterwards too: a run that finds nothing still clears the
    // previous result.
    std::swap(back.from, back.to);
    QCOMPARE(StageWorkstationStatement(back).rows, 0);
    QVERIFY(staged().isEmpty());
}

// on 2024-05-03: kind 1 on site 1's card A010, kind 2 by site 3 on B010, codes 81 82 1 2 3 4 99 each
void TstWorkstationStatement::filters_data()
{
    QTest::addColumn<int>("optType");
    QTest::addColumn<int>("site");
    QTest::addColumn<bool>("noSites");
    QTest::addColumn<QStringList>("rows");   // BillID, CurrencyId, CurrencyName, Depart_Name
    // Shared by the cases where kind 2 passes unfiltered. Code 99 has no operation name, so its
    // row is staged with a null name instead of being dropped.
    const QStringList kind2{u"2 81 发行 三号店"_s, u"2 82 发行撤消 三号店"_s, u"2 1 充值 三号店"_s, u"2 2 充值撤消 三号店"_s,
                            u"2 3 消费 三号店"_s,  u"2 4 消费撤消 三号店"_s, u"2 99 null 三号店"_s};
    // A 0 in optType or site means "not set". Type 1 leaves one of the seven rows of kind 1, and
    // the seven of kind 2 stay: eight rows.
    QTest::newRow("type restricts kind 1 only") << 1 << 0 << false << (QStringList{u"1 1 充值 一号店"_s} + kind2);
    QTest::newRow("site 3: nothing of kind 1") << 0 << 3 << false << kind2;
    QTest::newRow("site 1: nothing of kind 2") << 4 << 1 << false << QStringList{u"1 4 消费撤消 一号店"_s};
    // With the list emptied the rows are still staged and just lose their names, so the list is a
    // lookup and not a filter.
    QTest::newRow("no site list") << 3 << 0 << true
                                  << QStringList({u"1 3 消费 null"_s, u"2 81 发行 null"_s, u"2 82 发行撤消 null"_s,
                                                  u"2 1 充值 null"_s, u"2 2 充值撤消 null"_s, u"2 3 消费 null"_s,
                                                  u"2 4 消费撤消 null"_s, u"2 99 null null"_s});
}

void TstWorkstationStatement::filters()
{
    QFETCH(int, optType);
    QFETCH(int, site);
    QFETCH(bool, noSites);
    QFETCH(QStringList, rows);
    WorkstationStatement::Input in = input(u"2024-05-03"_s);
    // Zero is not copied into the Input, so the member keeps its default and no filter on a
    // literal 0 is tried.
    if (optType)
        in.optType = optType;
    if (site)
        in.site = site;
    if (noSites)
        in.sites.clear();
    StageWorkstationStatement(in);
    QCOMPARE(staged(u"BillID,CurrencyId,CurrencyName,Depart_Name"_s), rows);
}

void TstWorkstationStatement::failedRunKeepsThePreviousRows()
{
    auto *win = openWindow(u"2024-05-01"_s);
    QVERIFY(win);
    win->runButton()->click();
    QCOMPARE(Messages::lastText(), u"统计完成"_s);
    const QStringList before = staged(u"ID,BillID,PriceID,ModiTime"_s);
    QCOMPARE(before.size(), 3);
    {
        Database::EmbeddedOnly own;   // a fault of the database: its third insert of a run is refused
        // The staging order is A001, C001, B001, so the abort comes after two inserts of the
        // second run have gone through. Those two and the removal of the old rows must all be
        // undone for the comparison below to hold.
        DBConn().exec(u"create trigger RefuseThird before insert on RptAllSum when new.PriceID='B001' "
                      "begin select raise(abort,'third row refused'); end"_s);
    }
    win->runButton()->click();
    QVERIFY2(Messages::lastText().contains(u"third row refused"_s), qPrintable(Messages::lastText()));
    // ID and ModiTime are part of the comparison, so rows staged anew under other IDs would show
    // up as a difference.
    QCOMPARE(staged(u"ID,BillID,PriceID,ModiTime"_s), before);
    // The old rows are still in the table, but printing them after a failed run is barred.
    QVERIFY(!win->summaryButton()->isEnabled() && !win->detailButton()->isEnabled());
}

void TstWorkstationStatement::windowRunsAndPrints()
{
    QString title;
    int previews = 0;
    // Counts the previews and keeps the title formula of the latest one, which lets the test see
    // what would be printed.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"SumTitle"_s);
        ++previews;
    });
    auto *win = openWindow(u"2024-05-02"_s);
    QVERIFY(win);
    QCOMPARE(win->operationBox()->count(), 7);
    QCOMPARE(win->siteBox()->count(), 4);
    QVERIFY(!win->summaryButton()->isEnabled() && !win->detailButton()->isEnabled());
    win->runButton()->click();   // only ID5, a local top-up at 00:00:00
    QCOMPARE(Messages::lastText(), u"统计完成"_s);
    QVERIFY(win->summaryButton()->isEnabled() && win->detailButton()->isEnabled());
    win->periodPicker(0)->setDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));   // after the run: not the title
    win->detailButton()->click();
    QCOMPARE(previews, 1);
    QCOMPARE(title, u"2024-05-02 00:00:00 至 2024-05-02 23:59:59"_s);

    // An empty folder stands in for a missing template. The expected text below is built after the
    // switch, so its path points into this folder as well.
    QTemporaryDir empty;
    ReportEngine::setReportFolder(empty.path());
    win->summaryButton()->click();
    QCOMPARE(previews, 1);
    QCOMPARE(Messages::lastText(),
             u"没有找到报表文件 "_s + ReportEngine::templatePath(WorkstationStatement::SummaryTemplate) + u",操作未完成"_s);

    // a run that finds nothing
    win->siteBox()->setCurrentIndex(win->siteBox()->findText(u"三号店"_s));
    win->runButton()->click();
    QCOMPARE(Messages::lastText(), u"没有找到数据"_s);
    // The first run had enabled this button; an empty run has to disable it again.
    QVERIFY(!win->summaryButton()->isEnabled());

    // 退 出 closes it, as its sibling statements' button does
    QPushButton *quit = nullptr;
    // The button is looked up by its caption, which has a space between the two characters.
    for (QPushButton *b : win->findChildren<QPushButton *>())
        if (b->text() == u"退 出"_s)
            quit = b;
    QVERIFY(quit && quit->isVisible());
    // Closing may delete the window. The QPointer then turns null, and either outcome counts as
    // closed.
    const QPointer<QWidget> open = win;
    quit->click();
    QVERIFY(!open || !open->isVisible());
}

void TstWorkstationStatement::restagedElsewhereIsNotPrinted()
{
    int previews = 0;
    ReportEngine::setPreviewHook([&](const ReportEngine &) { ++previews; });
    auto *win = openWindow(u"2024-05-01"_s);
    QVERIFY(win);
    win->runButton()->click();
    DBConn().exec(u"delete from RptAllSum where UserCode='001'"_s);   // another report window of the operator
    DBConn().exec(u"insert into RptAllSum (UserCode,PriceID,ModiTime) values ('001','X','2024-06-01 00:00:00')"_s);
    // The button is still enabled from the run, so the replacement is noticed at the click: no
    // preview, just the message.
    win->summaryButton()->click();
    QCOMPARE(previews, 0);
    QCOMPARE(Messages::lastText(), u"统计结果已被其他报表替换，请重新统计！"_s);
}

void TstWorkstationStatement::templatesRender()
{
    const WorkstationStatement::Result r = StageWorkstationStatement(input(u"2024-05-03"_s));
    // Seven operation codes for each of the two kinds.
    QCOMPARE(r.rows, 14);
    for (const QString &name : {WorkstationStatement::DetailTemplate, WorkstationStatement::SummaryTemplate}) {
        ReportEngine report;
        report.setTemplate(ReportEngine::templatePath(name));
        report.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
        // The title goes in as a quoted text literal of the formula. It holds just dates and 至, so
        // no quote inside it can end the literal early.
        report.setFormula(0, u"SumTitle='"_s + r.title + u'\'');
        report.run();
        QVERIFY2(report.text().contains(r.title), qPrintable(name));
        QCOMPARE(report.rows().recordCount(), 14);
    }
    ReportEngine summary;
    summary.setTemplate(ReportEngine::templatePath(WorkstationStatement::SummaryTemplate));
    summary.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    summary.run();
    QVERIFY(summary.text().contains(u"消费撤消"_s));
}

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it.
QB_TEST_MAIN(TstWorkstationStatement)
#include "tst_workstationstatement.moc"
