#pragma once
// The every-window runs: every window pressed button by button, every window held to the screen.
#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DataGrid;
class QDateTimeEdit;
class QWidget;
class TestDb;

namespace WindowRuns {

// a window a run opens: its name in the failure list and how it opens (nullptr: it did not)
struct Target {
    QString name;
    std::function<QWidget *()> open;
};
// every window the menu reaches
QList<Target> menuTargets();
// those, and every registered window no menu item opens (one a press opens: a catalogue's type list),
// opened by its class name; such a window opened without what its opener gives it reads nothing the
// opener would give: what the statement guard finds while it opens is no fault of the window (it then
// shows no list)
QList<Target> everyWindow();
// the menu item's window, shown and framed; nullptr when nothing opened
QWidget *menuWindow(const QString &caption);
// a detail list takes rows only under a written row of its master: the master's rows made current in
// turn until one is
void masterRowFor(DataGrid *grid);
// A window a manager reaches from a menu item through presses: the item's window opened, then each
// press on the window the one before opened, a window a press opens modally opened non-modally
// instead (so that the run drives it; the windows on the way stay open). A press is a button's
// caption (read without its blanks), or a grid's cell button as "<column>@<text>": the column's
// button on the first row that shows the text in a cell. The target opens nothing (nullptr) where a
// press is not found or opens no window.
Target reachedThrough(const QString &menuItem, const QStringList &presses);

// the window a press in opener opens, a modal one opened modeless so that the test goes on with it;
// null where the press was not made (press gives false) or opened nothing
QWidget *openedBy(QWidget *opener, const std::function<bool()> &press, bool keptByTest = false);

// closes every open window but the main window, and lets what that queues run
void closeAll();

struct ButtonRun {
    QStringList failures;     // "<window> / <button>: <what went wrong>"
    QStringList notCentred;   // windows opened by a press and not placed over the window pressed
    QStringList screenFaults; // what the windows opened by a press break of the screen rules
    QStringList refused;      // "<window>: <message>": closed as it opened, telling why (no data it needs)
    int pressed = 0;
};
// opens each target, presses each enabled button of it in turn (opening the window again when a
// press closed it) while every message takes its default answer and every window that opens is
// declined; a press fails when an exception escaped to the application, a message it showed is in
// English (englishSentence) or the window did not open
// (a window that closes as it opens after an information or warning message is refused, not failed)
// what a run does around each press (all optional): opened, on each window as it opens, before the
// presses (a period to query); before a press, once its messages are cleared; after it, once what it
// started has settled ("<window> / <button>" names the press); laterEnabled: the buttons a press
// enabled are pressed next, each once
struct PressHooks {
    std::function<void(QWidget *window)> opened;
    std::function<void(QWidget *window)> before;
    std::function<void(QWidget *window, const QString &pressing)> after;
    // on each window a press opens, once it has placed itself and before it is answered
    std::function<void(QWidget *window, const QString &pressing)> caught;
    bool laterEnabled = false;
    bool bodyButtons = false;   // also the push buttons of a window's body (MenuWindows::buttons)
    // also the entries of its drop-down menus, pressed as "<button> > <entry>" (MenuWindows::menuEntries)
    bool menuEntries = false;
    // on a desktop, each window a press opens checked as owned by the window pressed (ownershipFaults,
    // without the stacking: nothing has been raised over it), what is not listed with the screen faults
    bool ownedByPressed = false;
    // then each radio button and check box of the window not checked as it opened, checked in turn (a
    // print choice), and the buttons whose caption `choices` accepts pressed again
    std::function<bool(const QString &caption)> choices;
    // a run of a window parted over several runs (a window whose every choice prints much): part k of n
    // presses the window's buttons when k is 0, and takes the choices k, k + n, ...
    int choicePart = 0, choiceParts = 1;
};
ButtonRun pressEveryButton(const QList<Target> &targets, const PressHooks &hooks = {});
// the first sentence of English words in a text (three words or more of letters only: the database's
// or the recordset's own text, "Either BOF or EOF is True"); empty where there is none. A press that
// shows one fails.
QString englishSentence(const QString &text);

// what breaks the screen rules on an open window: its frame outside the screen's available area,
// its status bar or toolbar outside it or hidden, a visible input or button cut off (outside the
// window, its parent or the window's view of its content; an input inside a list scrolls with it) or
// squeezed below its minimum size, and the grids' faults
QStringList screenFaults(QWidget *window);
// what the window's grids break: fewer than 15 rows in view or a sideways scroll where the screen has
// room for more, a column narrower than its caption or its widest loaded value (up to a third of the grid)
QStringList gridFaults(QWidget *window);
// every spin, date and number box of the window as wide as its longest value at its font: the value
// it shows, and the longest it may show (a date box's latest date, a spin box's bounds, the longest
// value an own up-down box is given); an own spin box that gives no longest value is listed too.
// `measured` counts the boxes held to it
QStringList boxWidthFaults(QWidget *window, int *measured = nullptr);
// the widget shows whole: its window, its parents and the window's content area do not cut it
bool wholeInView(const QWidget *w);
// what the window shows cut or out of place: a grid footer narrower than its text, a status text
// narrower than its text or hidden by a message, a label parted from its box (a query row that
// wraps between a caption and what it names), the window over the main window's menu bar, and
// a form that scrolls while the screen has room beside it
QStringList layoutFaults(QWidget *window);

// the period boxes of a window on the demo month (demoPeriod), then the window's query tool
// pressed when it has one (a report's 统计)
void queryDemoMonth(QWidget *window);
// what an operator does to see a window's rows of the demo month: its period pickers set to the
// month and each of its query buttons pressed (and those a press shows); answers the rows its lists
// then show (a grid's records, a tree's or list's rows)
int showMonthRows(QWidget *window);
// the menu items whose windows hold no list of the month's rows (statements seen only in print,
// choices of their own buttons, forms)
bool holdsNoList(const QString &menuItem);

// every date-time box of the window typed into as an operator types (through the X server with
// xdotool where the run has one, else with Qt key events, Shift pressed and released around a ":"),
// over a value of 12:34:56, and read back: the whole value over the selected text, after a click into
// its first section, after Home (from its last section), after End then Home, after Shift+Tab from
// the control after it (unless that is a note box, which keeps Tab as text), while its calendar is
// open (its ▼ clicked; the calendar closed by it), after a click into each of its other parts; the
// time typed into its hours; the month (a time's minutes) after Home and the
// arrow keys into it; a value that makes no date after a click into its second part, and a day before
// 1753 over its text, each refused in words naming the box, which keeps what it held (a box that takes
// days before 1753 is listed). Every number box (a
// spin box of another kind) typed over with a number it may hold after a click, Home and End.
// "<box>: typed .. shows .." for each that does not keep what was typed (the boxes get back what
// they held)
QStringList typingFaults(QWidget *window, int *typedInto = nullptr);

// where a date box's calendar button (its ▼) is, in global coordinates
QPoint calendarButton(const QDateTimeEdit *box);
// opens the box's calendar as a manager does: a click on its ▼, through the X server where the run
// has one; answers why it did not open
QString openCalendar(QDateTimeEdit *box);

// On a desktop (an X server with a window manager): the manager uses the main window's menu bar
// (g().MainForm's): a click on the title of its top menu `caption` (the first one shown when empty)
// through the X server, then Escape once its menu shows (under a modal window the click alone, which
// the window manager still takes); answers why it could not
QString useMenuBar(const QString &caption = QString());
// what the X server holds against the window's ownership: WM_TRANSIENT_FOR not naming `owner`'s
// window, or (`stacking`) the window not stacked over it and over the main window; empty when all is
// right
QStringList ownershipFaults(QWidget *window, QWidget *owner, bool stacking = true);

// An operator's actions one at a time: each step runs from the event loop that runs then (a modal run's,
// or the caller's once that run has ended), never from within the step before, as an operator's clicks
// come. A step answering false ends the steps; `finally` runs once they have ended.
//
//   WindowRuns::Steps steps;
//   steps.add([&] { return WindowRuns::minimise(owner).isEmpty(); });
//   steps.finally([&] { if (own) own->close(); });
//   steps.start();
//   QTest::mouseClick(button, Qt::LeftButton);   // a modal run, driven by the steps from within
//   QVERIFY(steps.wait(NeverEnds::ms()));
class Steps {
public:
    void add(std::function<bool()> step);
    void finally(std::function<void()> then);
    void start();
    // waits until the steps have ended; past `ms` the rest are left undone (false)
    bool wait(int ms);

private:
    struct State {
        QList<std::function<bool()>> steps;
        std::function<void()> then;
        qsizetype at = 0;
        bool done = false;
        void end();
    };
    static void next(const std::shared_ptr<State> &s);
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// On a desktop, what an operator does to the program's windows through the window manager; each answers
// what went wrong, empty when nothing did:
// the window minimised as its title bar's button does (the window manager asked to iconify it), once the
// program has it minimised
QString minimise(QWidget *window);
// the program brought back as a task bar does (its main window activated), or with Alt+Tab, once no
// window of the program that shows is minimised any more
QString restore(bool altTab = false);
// Alt+F4 on the window (made active first), once it is gone from the screen
QString closeByWindowManager(QWidget *window);
// The window (open over the main window) with an own window of each kind the program opens (a list window
// and a dialog each run modally, a window shown beside it), minimised, brought back and closed in every
// order: the window or its own one minimised (under a window manager that takes the owner along, the
// program with them), the program brought back, the own window closed first, or the window first (the
// own window then minimised and brought back alone). The program stays, a modal run lasts until its
// window is closed, a window that comes back is owned by and stacked over the window it was opened from
// (the main window's once that is gone), and no window stays minimised once the program is brought
// back. `reopen` opens the window again (an order closes it); answers what went wrong, each named by
// the own window and the order
QStringList windowManagerFaults(QWidget *window, const std::function<QWidget *()> &reopen);

// opens each target over the main window (g().MainForm, shown, made active first), hands it to
// `visit` (nullptr when it did not open) and closes every window but the main one after it
void visitWindows(const QList<Target> &targets, const std::function<void(const Target &, QWidget *)> &visit);
// opens each target over the main window (g().MainForm, shown) and lists what breaks the screen
// rules (screenFaults), and every dialog not centred over the main window; then, after the window's
// query over the demo month (queryDemoMonth), what it shows cut or out of place (layoutFaults); the
// boxes narrower than their values (boxWidthFaults) before and after the query, counted in `boxes`.
// On a desktop, then: the menu bar used, a second window opened from the window and the menu bar used
// again, each window owned by and stacked over the one it was opened from (ownershipFaults)
QStringList screenRun(const QList<Target> &targets, int *boxes = nullptr);

// the window's period pickers on a month, in pairs from its first day to its last (a window's query
// and its summary panel each have theirs), a month box on the month, so that its queries find the
// month's rows, and the
// choices its query needs (demoChoices); the month demoMonth() opened last (the small one at first)
// unless told
void demoPeriod(QWidget *window, QDate first = QDate());
// a row picked in each tree of the window, as a manager clicks it: the last branch's first leaf (a
// sub-table, a technician)
void pickInTrees(QWidget *window);
// the choices a window's query needs to count the demo month: the month's clock-statistics template
// counts the money received, which counts by checkout time only
void demoChoices(QWidget *window);

// the demo months of the runs: the small one (March 2025, seed 1), which every run goes over, and
// a mid-sized one (November 2025, seed 3) for the runs that look at what a busier month prints
enum class Month { Small, Mid };
// the month's first day
QDate firstDay(Month month);
// a database for the runs: a demo month made once for the test run (copied into the fixture's
// folder), or an empty one; the operator is logged in
std::unique_ptr<TestDb> emptyDatabase();
std::unique_ptr<TestDb> demoMonth(Month month = Month::Small);
// the month the run's set-up step makes (BACKOFFICE_DEMO_DB or BACKOFFICE_DEMO_MID_DB, else beside
// the tests)
QString demoMonthFile(Month month = Month::Small);
// makes the file when it is missing or older than the run (the set-up step)
bool makeDemoMonth(const QString &path, Month month = Month::Small);

}
