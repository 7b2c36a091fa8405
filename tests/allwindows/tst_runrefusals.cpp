#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowRun.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// The runs that meet one line of the demo month holding a figure past what money holds: each is refused
// as a whole, in words that name the column by the caption its window gives it and write the figure in
// full, and name each row by its own kind of code (a card as 卡号, never also as an item); then every
// print of the window prints nothing, saying that the figures were not computed.
class tst_RunRefusals : public QObject {
    Q_OBJECT

    static QAbstractButton *button(QWidget *w, const QString &caption)
    {
        for (QAbstractButton *b : MenuWindows::buttons(w, true))
            if (QString(MenuWindows::captionOf(b)).remove(u' ') == caption)
                return b;
        return nullptr;
    }
    static void press(QAbstractButton *b)
    {
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        MenuWindows::settle();
    }
    // the demo month with one line poisoned (its bounds bound) and the window of that menu item opened over
    // it, its period the month's; messages scripted and cleared
    static QPointer<QWidget> openOverPoisoned(std::unique_ptr<TestDb> &db, DialogCatcher &catcher, const QString &window,
                                              const QString &poison)
    {
        db = WindowRuns::demoMonth();
        if (!db)
            return nullptr;
        const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
        {
            const Database::EmbeddedOnly otherProgram;
            if (DBConn().exec(poison, {first.toString(u"yyyy-MM-dd"_s), first.addMonths(1).toString(u"yyyy-MM-dd"_s)}) != 1)
                return nullptr;
        }
        Messages::setScripted(true);
        catcher.expectSubject();
        QPointer<QWidget> w;
        for (const WindowRuns::Target &t : WindowRuns::menuTargets())
            if (t.name == window)
                w = t.open();
        if (!w)
            return nullptr;
        MenuWindows::settle();
        WindowRuns::demoPeriod(w);
        Messages::clear();
        return w;
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void refusedNamingTheColumnThenNothingPrinted_data()
    {
        QTest::addColumn<QString>("window");        // the menu item
        QTest::addColumn<QString>("poison");        // the one line given a figure past the range (the month's bounds bound)
        QTest::addColumn<QString>("run");           // the run's button
        QTest::addColumn<QString>("caption");       // the caption of the column the figure adds up to, a pattern
        QTest::addColumn<bool>("lines");            // the sum is refused, the line behind it listed to be mended
        const QString orderLine = u"update Orders set RecvMoney=10000000000154922 where OrderID=(select max(OrderID) from Orders"
                                  " where RecvTime>=? and RecvTime<?)"_s;
        const QString ledgerLine = u"update Card_UseList set Gain_Money=10000000000154922 where ID=(select max(ID) from Card_UseList"
                                   " where RecvTime>=? and RecvTime<?)"_s;
        QTest::newRow("结帐情况分项目统计表") << u"结帐情况分项目统计表"_s << orderLine << u"重新统计"_s << u"实收金额"_s << true;
        QTest::newRow("营业情况简明统计表") << u"营业情况简明统计表"_s << orderLine << u"重新统计"_s << u"本期实收"_s << true;
        // a sum the database adds up as it stages it
        QTest::newRow("项目明细统计表(入帐部门)") << u"项目明细统计表(入帐部门)"_s << orderLine << u"重新统计"_s << u"实收"_s << true;
        QTest::newRow("项目明细统计表(团体)") << u"项目明细统计表(团体)"_s << orderLine << u"重新统计"_s << u"散客金额"_s << true;
        QTest::newRow("按房间类别及项目部门统计") << u"按房间类别及项目部门统计"_s << orderLine << u"重新统计"_s << u"实收金额"_s
                                       << true;
        // a column for each day, captioned by its date
        QTest::newRow("营业情况月报表") << u"营业情况月报表"_s << orderLine << u"统计"_s << u"\\d\\d-\\d\\d"_s << true;
        // a card's figures: the card named once, by its number, never also as an item
        QTest::newRow("贵宾卡余额变更分析表") << u"贵宾卡余额变更分析表(期初/期末)"_s << ledgerLine << u"查询"_s << u"本期获取金额"_s
                                    << false;
    }

    void refusedNamingTheColumnThenNothingPrinted()
    {
        QFETCH(QString, window);
        QFETCH(QString, poison);
        QFETCH(QString, run);
        QFETCH(QString, caption);
        QFETCH(bool, lines);
        std::unique_ptr<TestDb> db;
        DialogCatcher catcher;
        const QPointer<QWidget> w = openOverPoisoned(db, catcher, window, poison);
        QVERIFY2(w, "the demo month could not be made, poisoned or shown in the window");
        QAbstractButton *b = button(w, run);
        QVERIFY2(b, qPrintable(u"no button "_s + run));
        press(b);
        QVERIFY2(w, qPrintable(u"the window closed: "_s + Messages::lastText()));
        QCOMPARE(Messages::shown().size(), 1);
        const QString told = Messages::shown().first().text;
        // the sum named by its column's caption and written in full, then the line behind it by its codes
        // and the same caption; or the card whose figure it is
        const QRegularExpression refused(
            lines ? u"(^|\\n)%1 \\d{17}\\.\\d\\d 超出金额能存放的范围[^\\n]*，请修改：\\n单号 \\d+ 项目 \\d+ 的%1 10000000000154922\\.00$"_s.arg(caption)
                  : u"(^|\\n)卡号 (\\d+) 的%1 10000000000154922\\.00 超出金额能存放的范围"_s.arg(caption));
        const QRegularExpressionMatch m = refused.match(told);
        QVERIFY2(m.hasMatch(), qPrintable(told));
        QVERIFY2(lines || !told.contains(u"项目 "_s + m.captured(2)), qPrintable(told));
        QVERIFY2(WindowRun::stopped(w), "the run is not known to have stopped");

        // every print of the window: nothing laid out, the figures not computed (a window that never ran
        // saying it has none; or the print off)
        QStringList printed;
        ReportEngine::setPreviewHook([&](const ReportEngine &r) { printed << r.templateFile().section(u'/', -1); });
        setGridPrintHook([&](const QTableView *, const GridPrint &) { printed << u"the grid"_s; });
        static const QRegularExpression print(u"打印|预览"_s);
        for (QAbstractButton *b : MenuWindows::buttons(w, true))
            if (print.match(MenuWindows::captionOf(b)).hasMatch()) {
                Messages::clear();
                press(b);
                const QString said = Messages::lastText();
                QVERIFY2(said.contains(WindowRun::stoppedText()) || said == ReportText::NoDataCannotPrint, qPrintable(said));
            }
        ReportEngine::setPreviewHook({});
        setGridPrintHook({});
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u", "_s)));
        w->close();
    }

    void refusalNamesRowsAndColumnsAsTheWindowShows_data()
    {
        QTest::addColumn<QString>("window");        // the menu item
        QTest::addColumn<QString>("poison");        // the one line given a figure past the range (the month's bounds bound)
        QTest::addColumn<QStringList>("presses");   // the buttons pressed in turn; the last one is refused
        QTest::addColumn<QString>("told");          // the refusal, a pattern
        QTest::addColumn<QString>("never");         // what it never says, a pattern
        // the card a checkout was paid with, named as the window's query names it
        QTest::newRow("结帐情况明细表's print") << u"结帐情况明细表"_s
            << u"update Bills set RecvMoney=10000000000000000 where BillID=(select max(BillID) from Bills"
               " where RecvTime>=? and RecvTime<? and coalesce(CardNo,'')<>'')"_s
            << QStringList{u"查询"_s, u"打印"_s}
            << u"^打印时出错，原因：\n卡号 \\d+ 单号 \\d+ 的实收金额 10000000000000000\\.00 超出金额能存放的范围"_s << u"项目"_s;
        // the template's item and the figure's column by the caption the window's grid shows
        QTest::newRow("技师钟数统计表's run") << u"技师钟数统计表"_s
            << u"update Orders set RecvMoney=10000000000000000 where OrderID=(select max(OrderID) from Orders"
               " where RecvTime>=? and RecvTime<? and coalesce(EmpCode,'')<>'' and coalesce(HandCode,'')<>'')"_s
            << QStringList{u"统计"_s}
            << u"^统计项目“实收额”时出错，原因：\r\n实收额 10000000000000000\\.00 超出金额能存放的范围[^\n]*，请修改：\n"
               "单号 \\d+ 技师 \\S+ 的实收额 10000000000000000\\.00"_s
            << u"M\\d|金额 "_s;
    }

    // A refusal names each row by its own kind of code (a card as 卡号, as the window's query names it) and
    // each figure's column by the caption its window shows; nothing is printed
    void refusalNamesRowsAndColumnsAsTheWindowShows()
    {
        QFETCH(QString, window);
        QFETCH(QString, poison);
        QFETCH(QStringList, presses);
        QFETCH(QString, told);
        QFETCH(QString, never);
        std::unique_ptr<TestDb> db;
        DialogCatcher catcher;
        const QPointer<QWidget> w = openOverPoisoned(db, catcher, window, poison);
        QVERIFY2(w, "the demo month could not be made, poisoned or shown in the window");
        QStringList printed;
        ReportEngine::setPreviewHook([&](const ReportEngine &r) { printed << r.templateFile().section(u'/', -1); });
        for (const QString &caption : presses) {
            Messages::clear();
            QAbstractButton *b = button(w, caption);
            QVERIFY2(b, qPrintable(u"no button "_s + caption));
            press(b);
            QVERIFY2(w, qPrintable(u"the window closed: "_s + Messages::lastText()));
        }
        ReportEngine::setPreviewHook({});
        const QString said = Messages::lastText();
        QVERIFY2(QRegularExpression(told).match(said).hasMatch(), qPrintable(said));
        QVERIFY2(!QRegularExpression(never).match(said).hasMatch(), qPrintable(said));
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u", "_s)));
        w->close();
    }
};

QB_TEST_MAIN(tst_RunRefusals)
#include "tst_runrefusals.moc"
