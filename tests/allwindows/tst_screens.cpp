#include "main/TestMain.h"
#include <algorithm>
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/Globals.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "clockstats/frmEmp_SumZS.h"
#include "core/ui/DataGrid.h"
#include "mainwindow/frmMain.h"
#include "support/Keystrokes.h"
#include "support/TestDb.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QHash>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QAbstractButton>
#include <QPointer>

using namespace Qt::StringLiterals;

// Every menu window on the screen the run was started with (the ctest entries give four sizes
// offscreen, and run the censuses on a desktop: an X server with a window manager, keys typed
// through the X server).
class tst_Screens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    frmMain *m_main = nullptr;

    static QSize screenSize() { return QGuiApplication::primaryScreen()->size(); }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        m_db = WindowRuns::demoMonth();
        QVERIFY(m_db);
        m_main = new frmMain;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main, NeverEnds::ms()));
        MenuWindows::settle();
        qInfo("screen %dx%d, main window %dx%d", screenSize().width(), screenSize().height(), m_main->width(),
              m_main->height());
    }
    void cleanupTestCase()
    {
        Windows::unloadAll();
        delete m_main;
        m_db.reset();
    }

    // and every spin, date and number box as wide as its longest value (a window that does not
    // open is listed)
    void everyWindowFits()
    {
        int boxes = 0;
        const QStringList faults = WindowRuns::screenRun(WindowRuns::menuTargets(), &boxes);
        for (const QString &f : faults)
            qWarning("%s", qPrintable(f));
        qInfo("%d spin, date and number boxes held to their longest values", boxes);
        QVERIFY(boxes > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }

    // the clock-count options stay in view before and after a run
    void clockStatsOptionsInView()
    {
        if (screenSize() != QSize(1024, 768))
            QSKIP("on 1024x768");
        auto *w = qobject_cast<frmEmp_SumZS *>(Windows::open(u"frmEmp_SumZS"_s, Windows::NonModal));
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        auto inView = [w] {
            QStringList out;
            for (QWidget *box : {static_cast<QWidget *>(w->dayBox()), static_cast<QWidget *>(w->zeroBox())})
                if (!box->isVisible() || !WindowRuns::wholeInView(box))
                    out << box->accessibleName();
            return out;
        };
        QCOMPARE(inView(), QStringList());
        QVERIFY(WindowRuns::screenFaults(w).isEmpty());
        w->toolButton(u"sum"_s)->click();
        MenuWindows::settle();
        QCOMPARE(inView(), QStringList());
        QVERIFY2(WindowRuns::screenFaults(w).isEmpty(), qPrintable(WindowRuns::screenFaults(w).join(u'\n')));
        Windows::unloadAll();
    }

    // the card list's counter and totals line are on the screen
    void cardListCounterAndTotals()
    {
        if (screenSize() != QSize(1024, 768))
            QSKIP("on 1024x768");
        g().FormParam = u"Edit"_s;
        auto *w = qobject_cast<FunctionWindow *>(Windows::open(u"frmCard"_s, Windows::ClosedFirst));
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        MenuWindows::settle();
        QVERIFY(w->counterLabel()->text().startsWith(u"记录: "_s));
        QVERIFY(WindowRuns::wholeInView(w->counterLabel()));
        const QLabel *totals = w->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *l : w->statusBar()->findChildren<QLabel *>())
            if (l->accessibleName() == u"合计"_s)
                totals = l;
        QVERIFY(totals && totals->accessibleName() == u"合计"_s);
        QVERIFY(!totals->text().isEmpty());
        QVERIFY(WindowRuns::wholeInView(totals));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w->frameGeometry()));
        Windows::unloadAll();
    }

    // the commission summary opens over the sheet window and shows at least 20 rows
    void commissionSummaryOverSheet()
    {
        if (screenSize() != QSize(1366, 768))
            QSKIP("on 1366x768");
        g().FormParam = 1;
        g().FormParam2 = u"子表"_s;
        auto *sheet = qobject_cast<FunctionWindow *>(Windows::open(u"frmEmpGongZi_List"_s, Windows::NonModal));
        QVERIFY(sheet && QTest::qWaitForWindowExposed(sheet, NeverEnds::ms()));
        MenuWindows::settle();
        sheet->activateWindow();
        (void)QTest::qWaitForWindowActive(sheet, 500);
        QRect summaryFrame;
        int rows = 0;
        QTimer::singleShot(0, this, [&] {
            QWidget *sum = Windows::instance(u"frmEmpGongZi_Sum"_s);
            QVERIFY(sum && QTest::qWaitForWindowExposed(sum, NeverEnds::ms()));
            MenuWindows::settle();
            summaryFrame = sum->frameGeometry();
            QTableView *view = sum->findChild<DataGrid *>()->view();
            rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
            sum->close();
        });
        sheet->toolButton(u"SumAll"_s)->click();
        QVERIFY(!summaryFrame.isEmpty());
        QVERIFY2(rows >= 20, qPrintable(QString::number(rows)));
        const QRect over = sheet->frameGeometry();
        const QString frames = u"summary %1,%2 %3x%4 over %5,%6 %7x%8"_s.arg(summaryFrame.x()).arg(summaryFrame.y())
                                   .arg(summaryFrame.width()).arg(summaryFrame.height()).arg(over.x()).arg(over.y())
                                   .arg(over.width()).arg(over.height());
        QVERIFY2((summaryFrame.center() - over.center()).manhattanLength() <= 4, qPrintable(frames));
        // at the sheet's size, as far as the main window's client area allows
        QVERIFY2(summaryFrame.width() >= over.width() * 9 / 10 && summaryFrame.height() >= over.height() * 8 / 10,
                 qPrintable(frames));
        Windows::unloadAll();
    }

    // the checkout list over the demo month: after the query every value shows whole, its footer and
    // its totals in view
    void checkoutListAfterQuery()
    {
        if (screenSize() != QSize(1024, 768))
            QSKIP("on 1024x768");
        auto *w = qobject_cast<FunctionWindow *>(Windows::open(u"frmRptBill"_s, Windows::ClosedFirst));
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        MenuWindows::settle();
        const QList<QDateTimeEdit *> period = w->findChildren<QDateTimeEdit *>();
        QVERIFY(period.size() >= 2);
        period.at(0)->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        period.at(1)->setDateTime(QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
        QWidget *query = w->toolBar()->widgetForAction(w->toolAction(u"view"_s));
        QTest::mouseClick(query, Qt::LeftButton);
        MenuWindows::settle();
        DataGrid *grid = w->findChild<DataGrid *>();
        QVERIFY(grid->rowCount() > 100);
        QCOMPARE(WindowRuns::gridFaults(w), QStringList());
        QCOMPARE(WindowRuns::screenFaults(w), QStringList());
        for (QLabel *l : w->statusBar()->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                QVERIFY2(WindowRuns::wholeInView(l), qPrintable(l->accessibleName()));
        Windows::unloadAll();
    }

    // the clock analysis's query rows re-wrap as an operator changes them: its buttons stay in view
    void queryRowsRewrapKeepButtons()
    {
        if (screenSize() != QSize(1024, 768) && screenSize() != QSize(800, 600))
            QSKIP("on 1024x768 and 800x600");
        auto *w = qobject_cast<FunctionWindow *>(Windows::open(u"frmRptDianZhong_Analyse"_s, Windows::ClosedFirst));
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        MenuWindows::settle();
        QComboBox *compare = nullptr;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            if (c->accessibleName() == u"操作次数"_s)
                compare = c;
        QVERIFY(compare);
        compare->setFocus();
        QTest::keyClick(compare, Qt::Key_Up);
        QCOMPARE(compare->currentText(), u">="_s);
        MenuWindows::settle();
        QCOMPARE(WindowRuns::screenFaults(w), QStringList());
        for (QPushButton *b : w->findChildren<QPushButton *>())
            QVERIFY2(b->isVisible() && WindowRuns::wholeInView(b), qPrintable(b->text()));
        Windows::unloadAll();
    }

    // every date-time and number box of every window, and of the windows their buttons open, keeps
    // what is typed into it as a keyboard types it, wherever the keys or a click put the caret; what
    // the presses open shows whole, leaves the main window's menu bar in view and, on a desktop, is
    // owned by the window pressed (last: the presses change the month's rows)
    void pressedWindowsTypedAndWhole()
    {
        if (screenSize() != QSize(1024, 768))
            QSKIP("on 1024x768");
        QStringList faults;
        int typed = 0;
        WindowRuns::PressHooks hooks;
        hooks.ownedByPressed = true;
        hooks.opened = [&](QWidget *w) { faults << WindowRuns::typingFaults(w, &typed); };
        hooks.caught = [&](QWidget *w, const QString &pressing) {
            for (const QString &f : WindowRuns::layoutFaults(w) + WindowRuns::typingFaults(w, &typed))
                faults << pressing + u": "_s + f;
        };
        CensusParts::Part part;   // run in parts side by side
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(part.of(WindowRuns::menuTargets()), hooks);
        qInfo("%d presses, %d date-time and number boxes typed into", run.pressed, typed);
        part.reached(u"presses"_s, run.pressed);
        part.needs(u"date-time and number boxes typed into"_s, typed, 50);
        faults << part.done();
        faults << run.screenFaults;
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }

    // every spin, date and number box of the windows the buttons open (editors, dialogs) as wide as
    // its longest value; a window a press does not open is listed (last: the presses change the
    // month's rows)
    void pressedWindowsBoxesWide()
    {
        if (screenSize() != QSize(1024, 768) && screenSize() != QSize(800, 600))
            QSKIP("on 1024x768 and 800x600");
        QStringList faults;
        int boxes = 0;
        WindowRuns::PressHooks hooks;
        hooks.caught = [&](QWidget *w, const QString &pressing) {
            for (const QString &f : WindowRuns::boxWidthFaults(w, &boxes))
                faults << pressing + u": "_s + f;
        };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), hooks);
        qInfo("%d presses, %d spin, date and number boxes of the windows they opened held to their longest values",
              run.pressed, boxes);
        QVERIFY(boxes > 20);
        faults << run.failures;
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }

    // on a desktop, a date-time box typed into through the X server as a keyboard types: at a
    // typist's pace and slowly, the digits from the keypad, a whole value pasted or typed
    void typedThroughTheXServer_data()
    {
        QTest::addColumn<QStringList>("keys");   // xdotool's commands after a click into the hours
        QTest::addColumn<QString>("shown");
        const QStringList kp{u"key"_s, u"--delay"_s, u"12"_s, u"KP_0"_s, u"KP_8"_s, u"colon"_s, u"KP_3"_s, u"KP_0"_s,
                             u"colon"_s, u"KP_1"_s, u"KP_5"_s};
        QTest::newRow("typist") << QStringList{u"type"_s, u"08:30:15"_s} << u"2024-05-06 08:30:15"_s;
        QTest::newRow("slowly") << QStringList{u"type"_s, u"--delay"_s, u"400"_s, u"08:30:15"_s} << u"2024-05-06 08:30:15"_s;
        QTest::newRow("keypad") << kp << u"2024-05-06 08:30:15"_s;
        QTest::newRow("pasted") << QStringList{u"key"_s, u"ctrl+v"_s} << u"2025-11-01 08:30:15"_s;
        // a whole value typed with the caret in the hours is the value, not hours, minutes and seconds of it
        QTest::newRow("whole value") << QStringList{u"type"_s, u"2025-11-05 12:34:04"_s} << u"2025-11-05 12:34:04"_s;
    }
    void typedThroughTheXServer()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        FormWindow w(u"时间"_s);
        auto *box = w.addField(u"开始时间"_s, new DateTimeBox(QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56))));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, NeverEnds::ms()));
        MenuWindows::settleFrame(&w);
        QCOMPARE(Keystrokes::activate(&w), QString());
        QGuiApplication::clipboard()->setText(u"2025-11-01 08:30:15"_s);
        QLineEdit *line = box->findChild<QLineEdit *>();
        box->setCurrentSection(QDateTimeEdit::HourSection);
        const QPoint at = line->mapToGlobal(QPoint(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3,
                                                    line->height() / 2));
        const QStringList click = Keystrokes::clickAt(at);
        const int presses = int(keys.filter(QRegularExpression(u"^(KP_|colon|ctrl)"_s)).size()
                                + (keys.first() == u"type"_s ? keys.last().size() : 0));
        QCOMPARE(Keystrokes::xdotool(&w, click + keys, presses), QString());
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), shown);
    }

    // on a desktop, a whole value typed while the box's calendar is open (its ▼ clicked) lands in the
    // box as typed into it, or is refused in the box's words; the calendar hands the box no day of its
    // own, also after its own typing would have timed out
    void typedOverTheOpenCalendar_data()
    {
        QTest::addColumn<QString>("menuItem");   // the menu's window whose box 时间 is typed into; empty: a form's box
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");     // empty: the kind's
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("date and time") << QString() << int(DateTimeBox::DateTime) << QString() << u"2024-06-07 08:09:10"_s
                                       << u"2024-06-07 08:09:10"_s << false;
        QTest::newRow("minutes") << QString() << int(DateTimeBox::DateTime) << u"yyyy-MM-dd HH:mm"_s
                                 << u"2024-06-07 08:09"_s << u"2024-06-07 08:09"_s << false;
        QTest::newRow("date") << QString() << int(DateTimeBox::Date) << QString() << u"2024-06-07"_s << u"2024-06-07"_s
                              << false;
        QTest::newRow("no such day") << QString() << int(DateTimeBox::DateTime) << QString() << u"2024-02-30 08:09:10"_s
                                     << u"2024-05-06 12:34:56"_s << true;
        // the checkout list's period, as a manager opens it from the menu
        QTest::newRow("checkout list") << u"结帐情况明细表"_s << int(DateTimeBox::DateTime) << QString()
                                       << u"2024-06-07 08:09:10"_s << u"2024-06-07 08:09:10"_s << false;
    }
    void typedOverTheOpenCalendar()
    {
        QFETCH(QString, menuItem);
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        FormWindow form(u"时间"_s);
        QWidget *w = &form;
        DateTimeBox *box = nullptr;
        if (menuItem.isEmpty()) {
            box = form.addField(u"开始时间"_s, new DateTimeBox(DateTimeBox::Kind(kind)));
            if (!format.isEmpty())
                box->setDisplayFormat(format);
            form.show();
        } else {
            m_main->activateWindow();
            m_main->choose(menuItem);
            for (const MenuWindows::Item &item : MenuWindows::all())
                if (item.caption == menuItem)
                    w = Windows::instance(item.className);
            QVERIFY2(w && w != &form, "the menu opened no window");
            for (DateTimeBox *b : w ? w->findChildren<DateTimeBox *>() : QList<DateTimeBox *>())
                if (b->accessibleName() == u"时间"_s)
                    box = b;
            QVERIFY2(box, "the window shows no box 时间");
        }
        QVERIFY(QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        MenuWindows::settleFrame(w);
        const QString name = box->accessibleName();
        Messages::setScripted(true);
        // tried again and again, as a manager would: each time the value typed, nothing else
        for (int attempt = 0; attempt < (menuItem.isEmpty() ? 1 : 3); ++attempt) {
            box->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56)));
            const QString held = box->text();
            Messages::clear();
            QCOMPARE(WindowRuns::openCalendar(box), QString());
            QCOMPARE(Keystrokes::xdotool(w, {u"type"_s, u"--delay"_s, u"12"_s, typed}, int(typed.size())), QString());
            // longer than the calendar's own typing waits before it takes what it read
            QTest::qWait(2500);
            const bool calendarOpen = box->calendarWidget()->isVisible();
            box->calendarWidget()->window()->hide();
            box->finishTyping();
            QCOMPARE(box->text(), refused ? held : shown);
            QVERIFY(!calendarOpen);
            QStringList said;
            for (const Messages::Shown &m : Messages::shown())
                said << m.text;
            QCOMPARE(said, refused ? QStringList{name + u"不是有效的日期，请重输！"_s} : QStringList());
        }
        Messages::setScripted(false);
        Windows::unloadAll();
        MenuWindows::settle();
    }

    // on a desktop, a window opened from the menu stays over the main window once the menu bar is
    // used, and the window opened from it stays over both: each is owned by the window it was opened
    // from on the X server, whatever the window manager raises
    void openedWindowsStayOverTheirOwners()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        m_main->activateWindow();
        m_main->choose(u"设置手牌"_s);
        auto *tags = qobject_cast<FunctionWindow *>(Windows::instance(u"frmSet_HandKeys"_s));
        QVERIFY(tags && QTest::qWaitForWindowExposed(tags, NeverEnds::ms()));
        MenuWindows::settleFrame(tags);
        QCOMPARE(WindowRuns::useMenuBar(u"查询统计"_s), QString());
        const QStringList first = WindowRuns::ownershipFaults(tags, m_main);
        QVERIFY2(first.isEmpty(), qPrintable(first.join(u'\n')));
        // the hand-tag types, opened from it (a modal window, answered from within its run)
        QStringList faults{u"the hand-tag types did not open"_s};
        QTimer::singleShot(0, this, [&] {
            QWidget *types = QApplication::activeModalWidget();
            if (!types || !QTest::qWaitForWindowExposed(types, NeverEnds::ms()))
                return;
            MenuWindows::settleFrame(types);
            faults = QStringList(WindowRuns::useMenuBar(u"查询统计"_s)).filter(QRegularExpression(u"."_s));
            faults << WindowRuns::ownershipFaults(types, tags) << WindowRuns::ownershipFaults(tags, m_main);
            types->close();
        });
        QAction *openTypes = nullptr;
        for (QAction *a : tags->toolBar()->actions())
            if (a->text() == u"设置手牌类型"_s)
                openTypes = a;
        QVERIFY(openTypes);
        QTest::mouseClick(tags->toolBar()->widgetForAction(openTypes), Qt::LeftButton);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        Windows::unloadAll();
        MenuWindows::settle();
    }

    // on a desktop, a window run modally from a window (its button pressed) lasts through its owner's
    // minimise, under a window manager that takes the whole program along, and the program stays once
    // it is closed after the program was brought back
    void ownedWindowClosedAfterItsOwnerMinimised_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("altTab");   // the program brought back with Alt+Tab, else as a task bar does
        QTest::newRow("template of the clock counts") << u"技师钟数统计表"_s << u"frmEmp_SumZS"_s << u"模板定义"_s << false;
        QTest::newRow("template, Alt+Tab") << u"技师钟数统计表"_s << u"frmEmp_SumZS"_s << u"模板定义"_s << true;
        QTest::newRow("item types") << u"设置消费项目"_s << u"frmSet_Price"_s << u"项目类别"_s << false;
        QTest::newRow("penalty entry (a dialog)") << u"技师罚款登记"_s << u"frmEMP_Penalty"_s << u"登记"_s << false;
    }
    void ownedWindowClosedAfterItsOwnerMinimised()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        QFETCH(QString, menuItem);
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(bool, altTab);
        Messages::setScripted(true);
        m_main->activateWindow();
        m_main->choose(menuItem);
        QPointer<QWidget> w = Windows::instance(window);
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        MenuWindows::settleFrame(w);
        QAbstractButton *press = nullptr;
        for (QAbstractButton *b : MenuWindows::buttons(w))
            if (MenuWindows::captionOf(b).remove(u' ') == button)
                press = b;
        QVERIFY(press);
        // one action at a time, as the operator's come (not from within the one before)
        QStringList faults;
        QPointer<QWidget> own;
        QString ownName;
        WindowRuns::Steps steps;
        const auto step = [&](const std::function<QString()> &act) {
            steps.add([&, act] {
                const QString fault = act();
                if (!fault.isEmpty())
                    faults << fault;
                return fault.isEmpty() && own;
            });
        };
        steps.add([&] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, NeverEnds::ms()))
                own = QApplication::activeModalWidget();
            if (!own) {
                faults << button + u" opened no window"_s;
                return false;
            }
            ownName = own->windowTitle();
            MenuWindows::settleFrame(own);
            return true;
        });
        step([&] { return WindowRuns::minimise(w); });
        step([&] { return WindowRuns::restore(altTab); });
        step([&] { return WindowRuns::ownershipFaults(own, w).join(u'\n'); });
        // (Alt+F4 as the operator closes it; its exit closes it alike)
        step([&] { return WindowRuns::closeByWindowManager(own); });
        steps.finally([&] {
            if (own)
                own->close();
        });
        steps.start();
        QTest::mouseClick(press, Qt::LeftButton);   // returns as its run ends
        QVERIFY(steps.wait(NeverEnds::ms()));
        MenuWindows::settle();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY2(w && w->isVisible() && !w->isMinimized(), qPrintable(window + u" did not stay once "_s + ownName + u" was closed"_s));
        Messages::setScripted(false);
        Windows::unloadAll();
        MenuWindows::settle();
    }

    // on a desktop, a minimised window comes back from its menu item un-minimised and over the main
    // window (the item pressed while the program is minimised, as a screen reader presses it): a window
    // the menu keeps one of, and the second instance an item keeps beside it
    void minimisedWindowBackFromItsMenuItem_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::newRow("hand tags") << u"设置手牌"_s;
        QTest::newRow("second instance") << u"技师奖励登记"_s;
    }
    void minimisedWindowBackFromItsMenuItem()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        QFETCH(QString, menuItem);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main, NeverEnds::ms()));
        m_main->choose(menuItem);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() && QApplication::activeWindow() != m_main; }, NeverEnds::ms()));
        QPointer<QWidget> w = QApplication::activeWindow();
        MenuWindows::settleFrame(w);
        QCOMPARE(WindowRuns::minimise(w), QString());
        m_main->choose(menuItem);
        QVERIFY2(QTest::qWaitFor([&] { return !w || !w->isMinimized(); }, NeverEnds::ms()), qPrintable(menuItem + u" stayed minimised"_s));
        QVERIFY(w && w->isVisible());
        MenuWindows::settleFrame(w);
        QVERIFY2(!m_main->isMinimized(), "the main window stayed minimised");
        const QStringList faults = WindowRuns::ownershipFaults(w, m_main);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(QTest::qWaitForWindowActive(w, NeverEnds::ms()));
        w->close();
        Windows::unloadAll();
        MenuWindows::settle();
    }

    // on a desktop, every menu window with its own windows minimised, brought back and closed in every
    // order through the window manager (WindowRuns::windowManagerFaults), and a window the menu keeps one
    // of minimised and its menu item pressed again: it comes back un-minimised over the main window; in parts
    void ownedWindowsSurviveTheWindowManager()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        CensusParts::Part part;
        QHash<QString, MenuTable::Open> how;
        for (const MenuWindows::Item &item : MenuWindows::all())
            how.insert(item.caption, item.entry->how);
        // an item the main window's menu shows, enabled, under a top menu that shows
        const auto shownInMenu = [this](const QString &caption) {
            QAction *a = m_main->action(caption);
            if (!a || !a->isVisible() || !a->isEnabled())
                return false;
            for (const QAction *top : m_main->menuBar()->actions())
                if (top->menu() && top->menu()->actions().contains(a))
                    return top->isVisible();
            return false;
        };
        // each told as it is found (a crash ends the run)
        QStringList faults;
        const auto fault = [&](const QString &f) {
            qWarning("%s", qPrintable(f));
            faults << f;
        };
        int windows = 0, fromMenu = 0;
        WindowRuns::visitWindows(part.of(WindowRuns::menuTargets()), [&](const WindowRuns::Target &t, QWidget *w) {
            if (!w) {
                fault(t.name + u": does not open"_s);
                return;
            }
            QPointer<QWidget> window(w);
            if (how.value(t.name) == MenuTable::Open::NonModal && shownInMenu(t.name)) {
                QStringList back{WindowRuns::minimise(window)};
                if (back.first().isEmpty()) {
                    m_main->choose(t.name);
                    if (!QTest::qWaitFor([&] { return !window || !window->isMinimized(); }, NeverEnds::ms()) || !window)
                        back << u"it stayed minimised once its menu item was pressed"_s << WindowRuns::restore();
                    else
                        back << WindowRuns::ownershipFaults(window, m_main);
                    ++fromMenu;
                }
                for (const QString &f : back.filter(QRegularExpression(u"."_s)))
                    fault(t.name + u": "_s + f);
            }
            const auto reopen = [&t]() -> QWidget * {
                QWidget *again = t.open();
                if (again)
                    again->setProperty(DialogCatcher::KeptByTest, true);
                MenuWindows::settle();
                return again;
            };
            if (window)
                for (const QString &f : WindowRuns::windowManagerFaults(window, reopen))
                    fault(t.name + u": "_s + f);
            ++windows;
        });
        qInfo("%d windows minimised, brought back and closed with their own windows, %d brought back by their menu item",
              windows, fromMenu);
        part.reached(u"windows minimised, brought back and closed"_s, windows);
        part.needs(u"windows brought back by their menu item"_s, fromMenu, 50);
        for (const QString &f : part.done())
            fault(f);
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }

    // a window larger than the screen is listed; a design size larger than the screen is clipped
    void tooLargeWindowIsListed()
    {
        const QSize past = screenSize() + QSize(200, 200);
        FunctionWindow designed(u"设计尺寸"_s);
        designed.setDesignSize(past.width() * 15, past.height() * 15);
        designed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designed, NeverEnds::ms()));
        QVERIFY2(WindowRuns::screenFaults(&designed).isEmpty(), qPrintable(WindowRuns::screenFaults(&designed).join(u'\n')));
        designed.setMinimumSize(past);   // a window that leaves the rule
        designed.resize(past);
        MenuWindows::settle();
        QVERIFY(!WindowRuns::screenFaults(&designed).isEmpty());
    }
};

QB_TEST_MAIN(tst_Screens)
#include "tst_screens.moc"
