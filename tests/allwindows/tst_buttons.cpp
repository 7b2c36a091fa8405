/*
 * Opens windows, presses their buttons through WindowRuns::pressEveryButton and checks what the
 * run reports. Three small windows with known behaviour first prove what the runner lists and what
 * it passes over, and a table of texts tests how English is found in a message. The last two tests
 * press through the menu windows, once on an empty database and once on a demo month with the plan
 * check. initTestCase registers the windows before any of them runs.
 */
#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"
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
        // The guard is the only difference between the two variants, so any difference in their
        // messages comes from it.
        if (guarded)
            setToolNeedsRow(u"affirm"_s, m_grid);
        m_grid->setRecordset(DBConn().query(u"select ID from Emp_Penalty"_s));
    }

private:
    DataGrid *m_grid;
};

// a list whose 保 存 tells a failure in the database's own words
class EnglishList : public FunctionWindow {
public:
    EnglishList() : FunctionWindow(u"英文列表"_s)
    {
        // Messages::error puts the reason on a line of its own below the Chinese lead, as the
        // expected text in the test shows.
        addTool(u"save"_s, u"保 存"_s, [this] { Messages::error(this, u"保存时出错，原因："_s, u"no such table: Foo"_s); });
        addGrid()->setColumns({GridColumn(u"ID"_s, u"ID"_s)});
    }
};

// Wraps a window class as a target that builds a new window at each call. The arguments are
// captured by value because the call comes after this function has returned. The window deletes
// itself when closed.
template <class W, class... A>
WindowRuns::Target shown(const QString &name, A... args)
{
    return {name, [=] {
                auto *w = new W(args...);
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->show();
                return static_cast<QWidget *>(w);
            }};
}
}

class tst_Buttons : public QObject {
    Q_OBJECT

    // planCheck: every statement the windows sent goes through the plan check (no full scan of a
    // busy table outside its allow-list)
    static void pressAll(std::unique_ptr<TestDb> db, bool planCheck = false)
    {
        // db is owned here, so the database lasts until the run and its checks are over. A failing
        // QVERIFY leaves only pressAll, which suffices because the callers do nothing after it.
        QVERIFY2(db, "the demo month could not be made");
        const QList<WindowRuns::Target> targets = WindowRuns::menuTargets();
        // Without a lower bound, an empty target list would pass with nothing pressed.
        QVERIFY(targets.size() > 30);
        // The log covers just the presses. It is read and switched off before the first check that
        // could return early, so a failure does not leave it on for the next test.
        Database::setStatementLog(planCheck);
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets);
        const auto statements = Database::loggedStatements();
        Database::setStatementLog(false);
        qInfo("%d windows, %d presses", int(targets.size()), run.pressed);
        // Windows that refuse to open are printed but do not fail the test.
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

    // a press that reads the current row of an empty list says so in words, the guarded one does
    // nothing; a message in the database's English is listed
    void pressWithoutARowAndEnglishTexts()
    {
        auto db = WindowRuns::emptyDatabase();
        QStringList said;
        WindowRuns::PressHooks hooks;
        // The exact comparison below relies on shown() holding only the messages of the press just
        // made; older ones would appear twice.
        hooks.after = [&](QWidget *, const QString &pressing) {
            for (const Messages::Shown &m : Messages::shown())
                said << pressing + u": "_s + m.text;
        };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(
            {shown<EmptyList>(u"guarded"_s, true), shown<EmptyList>(u"unguarded"_s, false), shown<EnglishList>(u"english"_s)},
            hooks);
        QCOMPARE(said, (QStringList{u"unguarded / 审 核: 当前没有选中的记录！"_s,
                                    u"english / 保 存: 保存时出错，原因：\nno such table: Foo"_s}));
        // The failure line has a blank where the message has its line break, so the two expected
        // texts differ there.
        QCOMPARE(run.failures, QStringList{u"english / 保 存: says in English: 保存时出错，原因： no such table: Foo"_s});
        // Two buttons on each EmptyList and one on EnglishList: 2 + 2 + 1. The guarded press
        // counts although it does nothing.
        QCOMPARE(run.pressed, 5);
    }

    // Each row pairs a message with the English expected from it, and an empty result means none.
    // The sentence ends before its closing full stop or colon, so the constraint message yields
    // "UNIQUE constraint failed" without the column name. Paths, codes and single words must not
    // count, even a path with blanks in it.
    void englishSentence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("the recordset's") << u"操作未完成，原因：\nEither BOF or EOF is True, or the current record has been deleted."_s
                                         << u"Either BOF or EOF is True, or the current record has been deleted"_s;
        QTest::newRow("the database's") << u"保存时出错，原因：\nUNIQUE constraint failed: Prices.PriceID"_s
                                        << u"UNIQUE constraint failed"_s;
        QTest::newRow("a file's path") << u"没有找到报表文件 /opt/my back office/report/Cards.rpt ,不可以打印"_s << QString();
        QTest::newRow("codes and a page") << u"已有代码为 A 的付款方式“现金”，Page: 3 of AB"_s << QString();
        QTest::newRow("Chinese") << u"当前没有选中的记录！"_s << QString();
    }
    void englishSentence()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        QCOMPARE(WindowRuns::englishSentence(text), sentence);
    }

    void everyButtonOnEmptyDatabase() { pressAll(WindowRuns::emptyDatabase()); }
    // Only this run has the plan check on.
    void everyButtonOnDemoMonth() { pressAll(WindowRuns::demoMonth(), true); }
};

QB_TEST_MAIN(tst_Buttons)
#include "tst_buttons.moc"
