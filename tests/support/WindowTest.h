#pragma once
// How to write a window test
// --------------------------
// Derive the test class from QObject and WindowTest<TheWindow> (QObject first), call the fixture's init()
// and cleanup() from the slots of the same name, and drive the window as an operator does:
//
//     class TstPayments : public QObject, public WindowTest<frmSet_Payment> {
//         Q_OBJECT
//     private Q_SLOTS:
//         void initTestCase() { registerCatalogueBaseWindows(); }
//         void init() { WindowTest::init(u"007"_s); /* a few rows of its own */ }
//         void cleanup() { WindowTest::cleanup(); }
//         void cashRow() { QVERIFY(open()); QCOMPARE(w->grid()->textAt(rowOf(u"代码"_s, u"A"_s), u"名称"_s), ...); }
//     };
//
// - init() gives each test a fresh database (`db`), scripted and cleared messages, no window interceptor,
//   an empty open log and the logged-in operator; cleanup() closes every window and drops the database.
// - open() creates the window itself (`w`, at `windowSize` when the test sets one); open<X>(name) opens one
//   through the Windows service as the menu does (a new instance unless a mode is given). Both show it and
//   wait until it is on screen (a failed check when not); expose() does the same for a window of the test's.
//   create(args...) builds `w` from arguments without showing it; showUntil(w, ready) then shows it and
//   waits for what its showing starts (the login window's handshake).
// - rowOf() finds a grid row by the text of a column, offered() reads a drop-down column's entries,
//   tick()/ticked() select and read the code lists of the pick-list panels.
// - Message boxes are answered by Messages::script() and read back by Messages::shown(); opens of other
//   windows are seen and answered by intercept(); type and click in grids only through GridDriver.
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/NeverEnds.h"
#include "support/TestDb.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class QListWidget;

// How long a test waits for what a timer, a socket or another thread brings about
inline const int kLongWait = NeverEnds::ms();

class WindowTestBase {
public:
    // shows a widget and waits until it is exposed; false when it never was
    static bool expose(QWidget *widget);
    // the same, and a failed check of the running test when it never was
    static void verifyExposed(QWidget *widget);
    // shows a widget and waits until it is exposed and `ready` holds (a window that works after it
    // is shown, as the login's handshake); false when either never happens within the time
    static bool showUntil(QWidget *widget, const std::function<bool()> &ready, int timeoutMs = kLongWait);
    // selects exactly the rows of a panel list whose code (Qt::UserRole) is given, clicking as the operator does
    static void tick(QListWidget *list, const QStringList &codes);
    // the codes of the selected rows of a panel list
    static QStringList ticked(const QListWidget *list);
    // the texts a drop-down column offers
    static QStringList offered(DataGrid *grid, const QString &captionOrField);
    // the first row whose cell in that column (caption or field) shows the text; -1 when none
    static int rowOf(const DataGrid *grid, const QString &captionOrField, const QString &text);

protected:
    // a fresh database, scripted messages and the operator logged in
    void init(const QString &operatorCode = defaultOperator());
    static QString defaultOperator();
    // closes every window, drops the interceptor and the database
    void cleanup();
    // every open of a window goes to `f` first (true: answered, not shown); dropped at cleanup
    static void intercept(Windows::Interceptor f);

    std::unique_ptr<TestDb> db;
};

template <class W = QWidget>
class WindowTest : public WindowTestBase {
protected:
    void cleanup()
    {
        delete w;
        w = nullptr;
        WindowTestBase::cleanup();
    }

    // the window under test (a W, or an X derived from it), created here, shown at `size` (else at
    // windowSize when set) and exposed; deleted at cleanup or at the next open()
    template <class X = W> X *open(QSize size = {})
    {
        delete w;
        auto *x = new X;
        w = x;
        if (!size.isValid())
            size = windowSize;
        if (size.isValid())
            x->resize(size);
        verifyExposed(x);
        return x;
    }

    // the window under test built with these arguments and not shown (for windows whose showing
    // starts their work, which the test then waits for); deleted at cleanup or at the next open()
    template <class X = W, class... A> X *create(A &&...args)
    {
        delete w;
        auto *x = new X(std::forward<A>(args)...);
        w = x;
        return x;
    }

    // a window of a registered class, opened through the Windows service (a new instance unless `mode`
    // says otherwise), exposed; nullptr when it did not open (or is no X); unloaded at cleanup
    template <class X = W> X *open(const QString &className, Windows::Mode mode = Windows::NewNonModal)
    {
        auto *x = qobject_cast<X *>(Windows::open(className, mode));
        if (x)
            verifyExposed(x);
        return x;
    }

    using WindowTestBase::rowOf;
    // the row of the window's own grid (grid()) whose column shows the text
    int rowOf(const QString &captionOrField, const QString &text) const { return rowOf(w->grid(), captionOrField, text); }

    QPointer<W> w;
    // the size open() gives the window when the test names none (set in init)
    QSize windowSize;
};
