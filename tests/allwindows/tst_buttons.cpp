#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/Database.h"
#include "support/PlanCheck.h"
#include "support/TestDb.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// an empty list whose 审 核 reads the current row; with the guard it does nothing without one
class EmptyList : public FunctionWindow {
public:
    explicit EmptyList(bool guarded) : FunctionWindow(u"空列表"_s)
    {
        addTool(u"affirm"_s, u"审 核"_s, [this] { (void)m_grid->value(u"ID"_s); });
        addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });
        m_grid = addGrid();
        m_grid->setColumns({GridColumn(u"ID"_s, u"ID"_s)});
        if (guarded)
            setToolNeedsRow(u"affirm"_s, m_grid);
        m_grid->setRecordset(DBConn().query(u"select ID from Emp_Penalty"_s));
    }

private:
    DataGrid *m_grid;
};
}

class tst_Buttons : public QObject {
    Q_OBJECT

    // planCheck: every statement the windows sent goes through the plan check (no full scan of a
    // busy table outside its allow-list)
    static void pressAll(std::unique_ptr<TestDb> db, bool planCheck = false)
    {
        QVERIFY2(db, "the demo month could not be made");
        const QList<WindowRuns::Target> targets = WindowRuns::menuTargets();
        QVERIFY(targets.size() > 30);
        Database::setStatementLog(planCheck);
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets);
        const auto statements = Database::loggedStatements();
        Database::setStatementLog(false);
        qInfo("%d windows, %d presses", int(targets.size()), run.pressed);
        for (const QString &r : run.refused)
            qInfo("refused to open: %s", qPrintable(r));
        QVERIFY2(run.failures.isEmpty(), qPrintable(u"\n"_s + run.failures.join(u'\n')));
        QVERIFY2(run.notCentred.isEmpty(), qPrintable(u"\n"_s + run.notCentred.join(u'\n')));
        QVERIFY2(run.screenFaults.isEmpty(), qPrintable(u"\n"_s + run.screenFaults.join(u'\n')));
        if (planCheck) {
            const QStringList scans = PlanCheck::fullScans(DBConn(), statements);
            qInfo("plan check: %d distinct statements", int(statements.size()));
            QVERIFY2(scans.isEmpty(), qPrintable(u"\n"_s + scans.join(u'\n')));
        }
    }

private slots:
    void initTestCase() { registerAllWindows(); }

    // a press that reads the current row of an empty list is listed, the guarded one is not
    void unguardedPressIsListed()
    {
        auto db = WindowRuns::emptyDatabase();
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton({
            {u"guarded"_s, [] { auto *w = new EmptyList(true); w->setAttribute(Qt::WA_DeleteOnClose); w->show(); return w; }},
            {u"unguarded"_s, [] { auto *w = new EmptyList(false); w->setAttribute(Qt::WA_DeleteOnClose); w->show(); return w; }},
        });
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures[0].startsWith(u"unguarded / 审 核: "_s), qPrintable(run.failures[0]));
        QCOMPARE(run.pressed, 4);
    }

    void everyButtonOnEmptyDatabase() { pressAll(WindowRuns::emptyDatabase()); }
    void everyButtonOnDemoMonth() { pressAll(WindowRuns::demoMonth(), true); }
};

QB_TEST_MAIN(tst_Buttons)
#include "tst_buttons.moc"
