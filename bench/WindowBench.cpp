/*
 * Drives the program's windows as a user at the screen would, on a copy of the busy month, and
 * times what they cost. openMonthCopy has to run first, since the windows and the floor both read
 * through DBConn(). measureOpen then times the opening of a menu item, and measure times an act on
 * a window already open; both set a run's CPU time beside a floor read right after it. Two
 * file-wide values carry results back to them: g_mark holds when a result was painted in a window
 * of its own, g_reportRows how many rows a report said it had.
 */
#include "WindowBench.h"

#include "BenchData.h"
#include "allwindows/MenuWindows.h"
#include "app/AllWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/Windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace WindowBench {

const QStringList kQueries{u"重新统计"_s, u"开始统计"_s, u"统计"_s, u"开始查询"_s, u"查询明细"_s, u"查询"_s, u"刷新"_s};

namespace {
// what a condition window's query or acceptance is captioned, in the order looked for
const QStringList kAccept{u"确定"_s, u"统计"_s, u"开始统计"_s, u"重新统计"_s, u"查询"_s, u"确认"_s};

// -1 while no report has noted its rows since rowsShown last took the number.
int g_reportRows = -1;

// the boxes a manager ticks: every cashier; the leave register's period, which its summary asks for
const QStringList kManagersTicks{u"全部收银"_s, u"考勤时间"_s};

// where the press being measured showed its result in a window of its own
struct Mark {
    // True within a run of measure, except while an Aside lives; markPainted does nothing when it
    // is false.
    bool measuring = false;
    // Once true, measure ends its run at the readings below instead of at its own.
    bool set = false;
    // Clock readings, not spans: measure subtracts the run's start from them.
    double cpu = 0, wall = 0;
    int rows = 0;
};
Mark g_mark;

bool showsTime(const QDateTimeEdit *p)
{
    return p->displayedSections() & (QDateTimeEdit::HourSection | QDateTimeEdit::MinuteSection);
}
}

QString bare(QString caption)
{
    // Blanks used to space a caption out and the mnemonic mark both go, so "查 询" and "&查询" compare
    // equal to "查询".
    caption.remove(QRegularExpression(u"\\s|&"_s));
    return caption;
}

double wallSeconds()
{
    // Of use only as the difference of two readings; a change of the system's date does not
    // disturb it.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

QList<QAbstractButton *> buttonsCaptioned(QWidget *w, const QStringList &captions)
{
    QList<QAbstractButton *> found;
    // findChildren also reaches into dialogs parented to w, so a button must belong to w's own
    // window to count.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->window() == w->window() && b->isVisible() && b->isEnabled()
            && captions.contains(bare(MenuWindows::captionOf(b))))
            found << b;
    // The first button is the one whose caption stands earliest in `captions`, wherever it sits in
    // the window: with kAccept, 确定 comes before 查询 even if 查询 was found first. Buttons of equal
    // caption keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [&](QAbstractButton *a, QAbstractButton *b) {
        return captions.indexOf(bare(MenuWindows::captionOf(a))) < captions.indexOf(bare(MenuWindows::captionOf(b)));
    });
    return found;
}

QList<QDateTimeEdit *> pickers(QWidget *w)
{
    QList<QDateTimeEdit *> out;
    for (QDateTimeEdit *p : w->findChildren<QDateTimeEdit *>())
        if (p->window() == w->window() && p->isVisible() && p->isEnabled())
            out << p;
    return out;
}

void setMonth(QWidget *w)
{
    if (!w)
        return;
    const QList<QDateTimeEdit *> ps = pickers(w);
    // Pickers are taken in pairs in the order found, the start and then the end of a period; a
    // lone or odd last one gets the start.
    for (int i = 0; i < ps.size(); ++i) {
        QDateTimeEdit *p = ps.at(i);
        const bool first = i % 2 == 0;
        // The business period ends on 1 April at 07:59:59, so a picker without a time takes the
        // day before, 31 March; 1 April would take in a whole day too many.
        if (showsTime(p))
            p->setDateTime(first ? BenchData::MonthStart : BenchData::MonthEnd);
        else
            p->setDate(first ? BenchData::MonthStart.date() : BenchData::MonthEnd.date().addDays(-1));
    }
}

void managersChoices(QWidget *w)
{
    bool ticked = false;
    for (QCheckBox *c : w->findChildren<QCheckBox *>())
        if (kManagersTicks.contains(c->accessibleName()) && c->isVisible() && c->isEnabled() && !c->isChecked()) {
            // A real click, so that handlers of clicked run as well as those of toggled. Half the
            // height in from the left lands near the box, while the middle of a wide check box may
            // lie beyond its label.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->height() / 2, c->height() / 2));   // on its box
            ticked = true;
        }
    // the period boxes a tick enabled take the month too
    if (ticked)
        setMonth(w);
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->accessibleName() == u"统计模板"_s && c->currentIndex() < 0 && c->count() > 0)
            c->setCurrentIndex(0);
        else if (c->accessibleName() == u"时间类别"_s && c->findText(u"结帐时间"_s, Qt::MatchContains) >= 0)
            c->setCurrentIndex(c->findText(u"结帐时间"_s, Qt::MatchContains));
        else if (c->accessibleName() == u"月度:"_s && c->isEditable()) {
            // a monthly report's month, typed as the list offers months
            c->setEditText(BenchData::MonthStart.date().toString(u"yyyy年MM月"_s));
            // setEditText does not emit activated as a user's choice would, so it is emitted by
            // hand for the handlers that wait for it.
            emit c->activated(c->currentIndex());
        }
}

double floorSeconds(int runs)
{
    // The month's orders read in plain SQLite calls, in CPU time: the unit in which the windows'
    // costs are expressed.
    return BenchData::Floor::read(u"select * from Orders where RecvTime>=? and RecvTime<=?"_s,
                                  {BenchData::MonthStart, BenchData::MonthEnd}, true, runs);
}

double floorOf(const Measure &m)
{
    // A floor of 1e9 or more means that none has been read yet, so one is read now.
    return m.floor < 1e9 ? m.floor : floorSeconds();
}

double ratioOf(const Measure &m)
{
    // The median of the runs' own ratios goes first; without one, the best CPU time is divided by
    // the floor.
    return m.ratio > 0 ? m.ratio : m.cpu / floorOf(m);
}

void noteReportRows(int rows)
{
    g_reportRows = rows;
}

int rowsShown(QWidget *w)
{
    // Taken and reset in one step, so that a report's count cannot be credited to the next window.
    // With 40 rows noted and 12 in the largest view the answer is 40; with neither, -1 becomes 0.
    int rows = std::exchange(g_reportRows, -1);
    // Only views whose window is w itself count, so w has to be a top-level window.
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->window() == w && v->isVisible() && v->model())
            rows = std::max(rows, v->model()->rowCount());
    return std::max(rows, 0);
}

void answerConditions(QWidget *conditions)
{
    if (!conditions)
        return;
    setMonth(conditions);
    managersChoices(conditions);
    // Looked up after the choices are made, since buttons that are disabled at that moment are
    // left out.
    const QList<QAbstractButton *> accept = buttonsCaptioned(conditions, kAccept);
    if (!accept.isEmpty())
        QTest::mouseClick(accept.first(), Qt::LeftButton);
}

void pressQuery(QWidget *w, const QPointer<QAbstractButton> &button)
{
    if (!button)
        return;
    // The panels shut before the press are remembered, so that one open afterwards is known to
    // have been opened by it; a panel that was already open is left alone.
    QList<OverlayPanel *> shut;
    for (OverlayPanel *p : w->findChildren<OverlayPanel *>())
        if (!p->isOpen())
            shut << p;
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();   // in the overflow of a narrow toolbar
    for (OverlayPanel *p : std::as_const(shut))
        if (w && p->isOpen())
            answerConditions(p);
}

void markPainted(int rows)
{
    if (!g_mark.measuring)
        return;
    // A later painting in the same run overwrites an earlier one, so the last one ends the run.
    g_mark.set = true;
    g_mark.cpu = BenchData::cpuSeconds();
    g_mark.wall = wallSeconds();
    g_mark.rows = rows;
}

// Keeps the former state, so that Asides may nest: the inner one saves and restores false, and the
// outer one then restores true.
Aside::Aside() : m_measuring(std::exchange(g_mark.measuring, false)) {}
Aside::~Aside() { g_mark.measuring = m_measuring; }

namespace {
// a run counted, and the floor read after it: each run beside its own floor, so that a slow spell of the
// machine falls on both alike
void noteRun(Measure &m, std::vector<double> &ratios, double cpu)
{
    ++m.runs;
    const double floor = floorSeconds(1);
    // The lowest floor is kept for floorOf, but the ratio uses this run's own: 0.30 s over 0.10 s
    // and, in a slow spell, 0.60 s over 0.20 s both give 3.
    m.floor = std::min(m.floor, floor);
    ratios.push_back(cpu / floor);
}
}

Measure measureOpen(const MenuWindows::Item &item, DialogCatcher &catcher)
{
    Measure m;
    double spent = 0;
    std::vector<double> ratios;
    // The limits are tested before a run, so a slow window may pass kEnough by one opening.
    // Closing what is open stays outside the timing.
    while (m.runs < kRuns && spent < kEnough) {
        closeAll();
        const double t0 = wallSeconds();
        double cpu = 0;
        const QPointer<QWidget> w = openItem(item, catcher, &cpu);
        const double t = wallSeconds() - t0;
        spent += t;
        if (!w)
            break;
        m.rows = rowsShown(w);
        m.cpu = std::min(m.cpu, cpu);
        m.wall = std::min(m.wall, t);
        noteRun(m, ratios, cpu);
    }
    m.ratio = BenchData::median(ratios);
    return m;
}

Measure measure(const QPointer<QWidget> &w, const std::function<void()> &act, const std::function<void()> &ready)
{
    Measure m;
    double spent = 0;
    std::vector<double> ratios;
    // The mark of a measure already under way is set aside and put back at the end, so that one
    // measure may run inside another's act.
    const Mark outer = std::exchange(g_mark, Mark{});
    while (m.runs < kRuns && spent < kEnough && w) {
        if (ready)
            ready();
        // `ready` may have destroyed the window, which empties the pointer.
        if (!w)
            break;
        Messages::clear();
        // A fresh mark for this run: one left from the run before would end it at a time before it
        // began.
        g_mark = Mark{true};
        const double c0 = BenchData::cpuSeconds(), t0 = wallSeconds();
        act();
        MenuWindows::settle();
        // Painted at once, within the timing; a paint left to the event loop could fall after the
        // clocks are read.
        if (w)
            w->repaint();
        double c = BenchData::cpuSeconds() - c0, t = wallSeconds() - t0;
        // The whole run counts towards kEnough, even when a mark shortens the time reported below.
        spent += t;
        // Called even when the mark's rows will replace its answer, since it also clears the count
        // a report noted.
        const int rows = w ? rowsShown(w) : 0;
        if (g_mark.set) {   // shown in a window of its own
            c = g_mark.cpu - c0;
            t = g_mark.wall - t0;
        }
        m.rows = g_mark.set ? g_mark.rows : rows;
        m.cpu = std::min(m.cpu, c);
        m.wall = std::min(m.wall, t);
        noteRun(m, ratios, c);
    }
    g_mark = outer;
    m.ratio = BenchData::median(ratios);
    return m;
}

QString describe(QWidget *w)
{
    // Pickers stand in square brackets, buttons in angle brackets and combo boxes in braces, as in
    // {统计模板: name}. Disabled buttons are listed too, but disabled pickers are not, as pickers()
    // leaves them out.
    QStringList parts;
    for (QDateTimeEdit *p : pickers(w))
        parts << u"[%1 %2 \"%3\"]"_s.arg(QString::fromLatin1(p->metaObject()->className()), p->accessibleName(),
                                         p->displayFormat());
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->window() == w && b->isVisible() && !MenuWindows::captionOf(b).isEmpty())
            parts << u"<%1>"_s.arg(MenuWindows::captionOf(b));
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->window() == w && c->isVisible())
            parts << u"{%1: %2}"_s.arg(c->accessibleName(), c->currentText());
    return parts.join(u' ');
}

namespace {
QString copyOfMonth(const QString &month, const QString &dir)
{
    const QString copy = QDir(dir).filePath(u"windows.db"_s);
    Database::configureEmbedded();   // SQLite used here first: as the program uses it
    sqlite3 *from = nullptr, *to = nullptr;
    // Read-only, because later runs open the same month again.
    sqlite3_open_v2(month.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(copy.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    // -1 copies all pages in one step, and success is then SQLITE_DONE, not SQLITE_OK. When the
    // backup cannot start, b is null and the error lies with the destination.
    const int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(to);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "copying the month: %s\n", sqlite3_errmsg(to));
        std::exit(1);
    }
    sqlite3_close(from);
    sqlite3_close(to);
    return copy;
}
}

void openMonthCopy(const QString &dir)
{
    registerAllWindows();
    Messages::setScripted(true);
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    // Making a missing month uses DBConn() and closes it, so this has to be done before the copy
    // is opened there.
    const QString month = BenchData::busyMonth();
    DBConn().openSqlite(copyOfMonth(month, dir));
    g().reset();
    g().LoginUserCode = u"001"_s;
}

bool picked(const MenuWindows::Item &item, const QStringList &words)
{
    const QString control = QString::fromLatin1(item.entry->control);
    // No words pick everything; otherwise one match is enough, in the caption with case respected
    // or in the control's name without.
    return words.isEmpty() || std::any_of(words.begin(), words.end(), [&](const QString &wd) {
               return item.caption.contains(wd) || control.contains(wd, Qt::CaseInsensitive);
           });
}

QPointer<QWidget> openItem(const MenuWindows::Item &item, DialogCatcher &catcher, double *openCpu)
{
    catcher.expectSubject();
    const double c0 = BenchData::cpuSeconds();
    // Held by a QPointer because the events handled in settle may destroy the window again.
    QPointer<QWidget> w = MenuWindows::open(item);
    MenuWindows::settle();
    if (w)
        w->repaint();
    // Covers opening, settling and the first paint, and is written even when the window turns out
    // not to be open.
    if (openCpu)
        *openCpu = BenchData::cpuSeconds() - c0;
    // A window that did not come up is reported with the last message shown, if there was one, and
    // what it left open is closed before null is returned.
    if (!w || !w->isVisible()) {
        const QList<Messages::Shown> said = Messages::shown();
        std::printf("%s (%s): does not open%s%s\n", qPrintable(item.caption), item.entry->control,
                    said.isEmpty() ? "" : ": ", said.isEmpty() ? "" : qPrintable(said.last().text));
        closeAll();
        return nullptr;
    }
    catcher.keep(w);
    return w;
}

void closeAll()
{
    Windows::unloadAll();
    // Takes the top-level windows still visible after the unloading.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            t->close();
    MenuWindows::settle();
}

}
