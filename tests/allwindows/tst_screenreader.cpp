#include "main/TestMain.h"
#include "GridDriver.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/TableAccessible.h"
#include "core/ui/Windows.h"
#include "mainwindow/frmMain.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

// The program's side of the screen-reader run (screenreader.py reads it through AT-SPI): every menu
// window opens over the demo month in turn; for each, what a screen reader must read is written to
// standard output, and the next window opens once the reader answers on standard input.
//
//   WINDOW <title>
//   READ <role> <name> <text>      a drop-down's entry, a footer's, a total's or a value label's text
//   READY                          ... the reader answers "next"
class tst_ScreenReader : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    frmMain *m_main = nullptr;
    QFile m_in;
    QSocketNotifier *m_notifier = nullptr;
    bool m_answered = false;
    QEventLoop *m_wake = nullptr;

    static QString oneLine(QString t) { return t.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); }
    static void say(const QStringList &parts)
    {
        std::fputs((parts.join(u'\t') + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

    // the text the widget shows, independently of its accessible interface
    static QString shown(QWidget *w, QAccessibleInterface *a)
    {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->isEditable() ? c->lineEdit()->text() : c->currentText();
        if (auto *l = qobject_cast<QLabel *>(w))
            return Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText().simplified()
                                                  : l->text().simplified();
        return a->text(QAccessible::Value);
    }

    void describe(QWidget *window)
    {
        say({u"WINDOW"_s, oneLine(window->windowTitle())});
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible())
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Value).isEmpty())
                continue;
            const QAccessible::Role role = a->role();
            if (role != QAccessible::ComboBox && role != QAccessible::StaticText)
                continue;
            const QString text = shown(w, a);
            if (!text.isEmpty())
                say({u"READ"_s, role == QAccessible::ComboBox ? u"combo box"_s : u"label"_s,
                     oneLine(a->text(QAccessible::Name)), oneLine(text)});
        }
        say({u"READY"_s});
        // an event loop, not qWaitFor: its naps between rounds would hold every question of the reader
        m_answered = false;
        QEventLoop loop;
        m_wake = &loop;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        m_wake = nullptr;
        QVERIFY2(m_answered, "the reader did not answer");
    }

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("BACKOFFICE_SCREEN_READER"))
            QSKIP("run by screenreader.py");
        registerAllWindows();
        m_db = WindowRuns::demoMonth();
        QVERIFY(m_db);
        QVERIFY(m_in.open(stdin, QIODevice::ReadOnly));
        m_notifier = new QSocketNotifier(0, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            m_in.readLine();
            m_answered = true;
            if (m_wake)
                m_wake->quit();
        });
        m_main = new frmMain;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main, NeverEnds::ms()));
        MenuWindows::settle();
    }
    void cleanupTestCase()
    {
        Windows::unloadAll();
        delete m_main;
        m_db.reset();
    }

    // a long list read cell by cell through the bus as a screen reader reviews it, then its window
    // closed (screenreader.py ... longlist): the program keeps the cells of the rows read last, not the
    // list's (each of which the close would let go one by one over the bus), and none once it is closed
    //   LIST <title> <rows> <columns>  ... the reader reads every cell, then answers "close"
    //   CLOSED <ms>                    the window gone that many ms after it was closed (for the log)
    void longListRead()
    {
        if (!qEnvironmentVariableIsSet("BACKOFFICE_SCREEN_READER_LIST"))
            QSKIP("run by screenreader.py ... longlist");
        const int rows = 1500, columns = 20;
        const int before = tablePartsKept();   // (the bus asks for the list's first parts as it shows)
        QPointer<FunctionWindow> w = GridDriver::longListWindow(rows, columns);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        say({u"LIST"_s, w->windowTitle(), QString::number(rows), QString::number(columns)});
        m_answered = false;
        QEventLoop loop;
        m_wake = &loop;
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        m_wake = nullptr;
        QVERIFY2(m_answered, "the reader did not answer");
        const int kept = tablePartsKept() - before;
        QVERIFY2(kept > 0 && kept <= (kTableRowsKept + 1) * (columns + 1), qPrintable(QString::number(kept)));
        QElapsedTimer clock;
        clock.start();
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 900000);
        say({u"CLOSED"_s, QString::number(clock.elapsed())});
        QCOMPARE(tablePartsKept(), before);
    }

    // a window's exit pressed through the bus while the box its button opened shows (screenreader.py
    // ... closing); the window must stay until the box is answered, then close:
    //   BOX <title> <exit>             the box shows ... the reader presses the exit, answers "pressed"
    //   KEPT <0|1>                     the window still there under its box
    //   CLOSED <0|1>                   the window gone once the box was answered
    void exitUnderItsBox_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("button");
        QTest::newRow("message box") << u"减钟明细查询"_s << u"统计"_s;
        QTest::newRow("print preview") << u"合约单位消费统计表"_s << u"开始统计"_s;
    }
    void exitUnderItsBox()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, button);
        if (!qEnvironmentVariableIsSet("BACKOFFICE_SCREEN_READER_CLOSING"))
            QSKIP("run by screenreader.py ... closing");
        m_db->useSourceReports();
        QPointer<QWidget> w;
        for (const MenuWindows::Item &item : MenuWindows::all())
            if (item.caption == menuItem)
                w = MenuWindows::open(item);
        QVERIFY(w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        WindowRuns::demoPeriod(w);
        QAbstractButton *run = nullptr;
        for (QAbstractButton *b : MenuWindows::buttons(w, true))
            if (MenuWindows::captionOf(b).remove(u' ') == button)
                run = b;
        QVERIFY(run);
        Messages::setScripted(false);
        bool shown = false;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            QPointer<QWidget> box = QApplication::activeModalWidget();
            if (!box || box == w)
                return;
            watch.stop();
            shown = true;
            QTest::qWait(200);   // the box on the bus
            const QString title = w->windowTitle();
            say({u"BOX"_s, oneLine(title), u"退 出"_s});
            m_answered = false;
            QEventLoop loop;   // in the box's own loop, as the bus's press comes
            m_wake = &loop;
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
            m_wake = nullptr;
            QTest::qWait(300);
            say({u"KEPT"_s, w && w->isVisible() ? u"1"_s : u"0"_s});
            if (auto *d = qobject_cast<QDialog *>(box.data()))
                d->reject();
        });
        watch.start();
        run->click();
        watch.stop();
        Messages::setScripted(true);
        QVERIFY(shown);
        (void)QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 5000);
        say({u"CLOSED"_s, !w || !w->isVisible() ? u"1"_s : u"0"_s});
        if (QTest::currentDataTag() == QByteArray("print preview"))
            say({u"DONE"_s});
    }

    // a message longer than the screen holds (screenreader.py ... message): its text read whole through the
    // Text interface of the view that scrolls it, named 消息内容:
    //   WINDOW <box title> / READ text <name> <text> / READY   ... the reader answers "next"
    void longMessageRead()
    {
        if (!qEnvironmentVariableIsSet("BACKOFFICE_SCREEN_READER_MESSAGE"))
            QSKIP("run by screenreader.py ... message");
        QStringList lines{u"以下项目已被删除，其记录按原名称计算："_s};
        for (int i = 1; i <= 62; ++i)
            lines << u"项目 %1 精选汗蒸门票 已被删除，其 %2 条记录按原名称计算"_s.arg(i, 3, 10, QChar(u'0')).arg(i * 3);
        const QString text = lines.join(u'\n');
        Messages::setScripted(false);
        bool read = false;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            QPointer<QWidget> box = QApplication::activeModalWidget();
            if (!box)
                return;
            watch.stop();
            QTest::qWait(200);   // the box on the bus
            say({u"WINDOW"_s, oneLine(box->accessibleName())});
            say({u"READ"_s, u"text"_s, u"消息内容"_s, oneLine(text)});
            say({u"READY"_s});
            m_answered = false;
            QEventLoop loop;   // in the box's own loop, as the reader's questions come
            m_wake = &loop;
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
            m_wake = nullptr;
            read = m_answered;
            if (box)
                QTest::keyClick(box, Qt::Key_Escape);
        });
        watch.start();
        Messages::info(m_main, text, u"设置项目"_s);
        watch.stop();
        Messages::setScripted(true);
        QVERIFY2(read, "the reader did not answer");
        say({u"DONE"_s});
    }

    void everyWindowRead()
    {
        WindowRuns::visitWindows(WindowRuns::menuTargets(), [this](const WindowRuns::Target &, QWidget *w) {
            if (w)
                describe(w);
        });
        say({u"DONE"_s});
    }
};

QB_TEST_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
