#pragma once
// What the window benchmarks share: the busy month's copy, the month in a window's pickers, the
// manager's choices beside it, presses answered as a manager answers them, and a press timed to the
// rows painted.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class DialogCatcher;
class QAbstractButton;
class QDateTimeEdit;
class QWidget;
namespace MenuWindows {
struct Item;
}

namespace WindowBench {

// the captions of a query, blanks left out, in the order pressed: a run before the query that shows its rows
extern const QStringList kQueries;
constexpr double kTarget = 0.5;      // seconds on a quiet desktop: every press within half a second
// The machine's floor, measured in this run: the month's order lines read bare (plain SQLite calls into
// plain structs), a measure as long as a press's; read once after each run of a press (measure), so
// that a press and its floor meet the machine alike, else the best of three beside the line. A line's
// ratio is its time over the floor.
double floorSeconds(int runs = 3);
constexpr double kQuietFloor = 0.38;   // seconds: the floor on a quiet desktop
constexpr double kTargetRatio = kTarget / kQuietFloor;
constexpr double kEnough = 6.0;   // seconds of presses per measure; a press is repeated up to kRuns times within it
constexpr int kRuns = 7;          // a short press swings with the machine: the median of several runs holds

QString bare(QString caption);
double wallSeconds();

// the visible, enabled buttons in w of its own window (not of a window it holds) captioned as one of
// `captions`, in the order of `captions`
QList<QAbstractButton *> buttonsCaptioned(QWidget *w, const QStringList &captions);
QList<QDateTimeEdit *> pickers(QWidget *w);
// the month in the period pickers, as a manager sets it: a range's first box its first day (its
// business start where the box shows a time), its second box the last day (the next morning's end)
void setMonth(QWidget *w);
// what a manager sets beside the period for the month's figures: every cashier, the leave register
// by its leave period (the month), the first statistics template, counted by checkout time (which a
// template of amounts asks for)
void managersChoices(QWidget *w);
// the rows of the window's longest list, table or tree, or of the last report it laid out
int rowsShown(QWidget *w);
// a report laid out instead of previewed: its rows are what the press showed
void noteReportRows(int rows);
// answers the conditions a press asked for: the month, then the query or acceptance
void answerConditions(QWidget *conditions);
// presses the query; a panel of conditions it opens over the window is answered
void pressQuery(QWidget *w, const QPointer<QAbstractButton> &button);
// a window's pickers, buttons and choices, for --list
QString describe(QWidget *w);

struct Measure {
    double cpu = 1e9;
    double wall = 1e9;
    int rows = 0;
    int runs = 0;
    double floor = 1e9;   // the best of the floors read in turn with the runs
    double ratio = 0;     // the median of the runs' times each over the floor read after it (0: none read)
};
// the floor of a line: the one its measures read in turn, else one read now
double floorOf(const Measure &m);
// the line's ratio: the median of its runs' over their floors, else its time over floorOf
double ratioOf(const Measure &m);
// what `act` takes until its rows are painted, the best of up to kRuns runs within kEnough seconds,
// each followed by a read of the floor;
// `ready` (untimed) runs before each; a press whose result shows in a window it opens ends where
// markPainted() was last called during it
Measure measure(const QPointer<QWidget> &w, const std::function<void()> &act, const std::function<void()> &ready = {});
// the item's window opened again (every window closed first, untimed), up to kRuns times within kEnough
// seconds, each open followed by a read of the floor: the open of a window without a query, warm
Measure measureOpen(const MenuWindows::Item &item, DialogCatcher &catcher);
// called where a press's result has been painted in a window of its own (a second window, a preview)
void markPainted(int rows);
// while it lives, what runs (a second window gone through) marks nothing for the press being measured
class Aside {
public:
    Aside();
    ~Aside();
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;

private:
    bool m_measuring;
};

// every window registered, messages scripted, the report templates found, and a copy of the busy
// month (in dir) open with the first operator logged in: what the windows write (their staging, a
// run they start) leaves the month the other benchmarks read as it is
void openMonthCopy(const QString &dir);
// the menu item is one of those the words pick (by caption or menu name; all when there are none)
bool picked(const MenuWindows::Item &item, const QStringList &words);
// the item's window opened as the menu opens it and painted, kept by the catcher; null (and why
// printed) when it does not open; openCpu: what the open took
QPointer<QWidget> openItem(const MenuWindows::Item &item, DialogCatcher &catcher, double *openCpu = nullptr);
// every window closed and unloaded
void closeAll();

}
