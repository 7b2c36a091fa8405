// Every menu window over the busy demo month: opened as the menu opens it, its period set to the
// month, its query pressed, and the time from the press to the rows shown (painted) measured: the
// best of up to three presses in this thread's CPU time, which a busy machine disturbs less than
// the wall clock (printed beside it). A window without a query shows its rows as it opens: the
// open is its measure. Target: one second.
//
//   bench_windows [--list] [WORD...]    only the windows whose caption or menu name holds a WORD;
//                                        --list prints each window's pickers and buttons instead
#include "BenchData.h"
#include "BenchResult.h"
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
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// the captions of a query, blanks left out, in the order pressed: a run before the query that shows its rows
const QStringList kQueries{u"重新统计"_s, u"开始统计"_s, u"统计"_s, u"开始查询"_s, u"查询明细"_s, u"查询"_s, u"刷新"_s};
// what a condition window's query or acceptance is captioned, in the order looked for
const QStringList kAccept{u"确定"_s, u"统计"_s, u"开始统计"_s, u"重新统计"_s, u"查询"_s, u"确认"_s};
constexpr double kTarget = 1.0;
constexpr double kEnough = 6.0;   // seconds of presses per window; a press is repeated up to three times within it

QString bare(QString caption)
{
    caption.remove(QRegularExpression(u"\\s|&"_s));
    return caption;
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// the visible, enabled buttons in w of its own window (not of a window it holds) captioned as one of
// `captions`, in the order of `captions`
QList<QAbstractButton *> buttonsCaptioned(QWidget *w, const QStringList &captions)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->window() == w->window() && b->isVisible() && b->isEnabled()
            && captions.contains(bare(MenuWindows::captionOf(b))))
            found << b;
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

bool showsTime(const QDateTimeEdit *p)
{
    return p->displayedSections() & (QDateTimeEdit::HourSection | QDateTimeEdit::MinuteSection);
}

// the month in the period pickers, as a manager sets it: a range's first box its first day (its
// business start where the box shows a time), its second box the last day (the next morning's end)
void setMonth(QWidget *w)
{
    if (!w)
        return;
    const QList<QDateTimeEdit *> ps = pickers(w);
    for (int i = 0; i < ps.size(); ++i) {
        QDateTimeEdit *p = ps.at(i);
        const bool first = i % 2 == 0;
        if (showsTime(p))
            p->setDateTime(first ? BenchData::MonthStart : BenchData::MonthEnd);
        else
            p->setDate(first ? BenchData::MonthStart.date() : BenchData::MonthEnd.date().addDays(-1));
    }
}

// what a manager sets beside the period for the month's figures: every cashier, the first statistics
// template, counted by checkout time (which a template of amounts asks for)
void managersChoices(QWidget *w)
{
    for (QCheckBox *c : w->findChildren<QCheckBox *>())
        if (c->accessibleName() == u"全部收银"_s && c->isVisible() && !c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->height() / 2, c->height() / 2));   // on its box
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->accessibleName() == u"统计模板"_s && c->currentIndex() < 0 && c->count() > 0)
            c->setCurrentIndex(0);
        else if (c->accessibleName() == u"时间类别"_s && c->findText(u"结帐时间"_s, Qt::MatchContains) >= 0)
            c->setCurrentIndex(c->findText(u"结帐时间"_s, Qt::MatchContains));
}

// the rows of the window's longest list, table or tree, or of the last report it laid out
int g_reportRows = -1;
int rowsShown(QWidget *w)
{
    int rows = std::exchange(g_reportRows, -1);
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->window() == w && v->isVisible() && v->model())
            rows = std::max(rows, v->model()->rowCount());
    return std::max(rows, 0);
}

// answers the conditions a press asked for: the month, then the query or acceptance
void answerConditions(QWidget *conditions)
{
    setMonth(conditions);
    const QList<QAbstractButton *> accept = buttonsCaptioned(conditions, kAccept);
    if (!accept.isEmpty())
        QTest::mouseClick(accept.first(), Qt::LeftButton);
}

// presses the query; a panel of conditions it opens over the window is answered
void pressQuery(QWidget *w, const QPointer<QAbstractButton> &button)
{
    if (!button)
        return;
    QList<OverlayPanel *> shut;
    for (OverlayPanel *p : w->findChildren<OverlayPanel *>())
        if (!p->isOpen())
            shut << p;
    QTest::mouseClick(button, Qt::LeftButton);
    for (OverlayPanel *p : std::as_const(shut))
        if (w && p->isOpen())
            answerConditions(p);
}

struct Measure {
    double cpu = 1e9;
    double wall = 1e9;
    int rows = 0;
    int runs = 0;
};

// what `act` takes until its rows are painted, the best of up to three runs within kEnough seconds
Measure measure(const QPointer<QWidget> &w, const std::function<void()> &act)
{
    Measure m;
    double spent = 0;
    while (m.runs < 3 && spent < kEnough && w) {
        Messages::clear();
        const double c0 = BenchData::cpuSeconds(), t0 = wallSeconds();
        act();
        MenuWindows::settle();
        if (w)
            w->repaint();
        const double c = BenchData::cpuSeconds() - c0, t = wallSeconds() - t0;
        m.cpu = std::min(m.cpu, c);
        m.wall = std::min(m.wall, t);
        spent += t;
        ++m.runs;
        if (w)
            m.rows = rowsShown(w);
    }
    return m;
}

QString describe(QWidget *w)
{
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

// a copy of the month, so that what the windows write (their staging, a run they start) leaves the
// month the other benchmarks read as it is
QString copyOfMonth(const QString &month, const QString &dir)
{
    const QString copy = QDir(dir).filePath(u"windows.db"_s);
    Database::configureEmbedded();   // SQLite used here first: as the program uses it
    sqlite3 *from = nullptr, *to = nullptr;
    sqlite3_open_v2(month.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(copy.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;   // outlives the application: the plan check runs as it ends
    QApplication app(argc, argv);
    QStringList words = app.arguments().mid(1);
    const bool list = words.removeAll(u"--list"_s) > 0;
    registerAllWindows();
    Messages::setScripted(true);
    // a report is shown as laid out: its rows are what the press shows
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    ReportEngine::setPreviewHook([](const ReportEngine &r) { g_reportRows = r.rows().recordCount(); });
    const QString month = BenchData::busyMonth();
    DBConn().openSqlite(copyOfMonth(month, dir.path()));
    g().reset();
    g().LoginUserCode = u"001"_s;

    DialogCatcher catcher;
    // a window a press opens asks for its conditions: the month, then its query or acceptance
    catcher.onCaught(answerConditions);
    int over = 0, measured = 0;
    for (const MenuWindows::Item &item : MenuWindows::all()) {
        const QString control = QString::fromLatin1(item.entry->control);
        if (!words.isEmpty()
            && std::none_of(words.begin(), words.end(), [&](const QString &wd) {
                   return item.caption.contains(wd) || control.contains(wd, Qt::CaseInsensitive);
               }))
            continue;
        catcher.expectSubject();
        const double c0 = BenchData::cpuSeconds();
        QPointer<QWidget> w = MenuWindows::open(item);
        MenuWindows::settle();
        if (w)
            w->repaint();
        const double openCpu = BenchData::cpuSeconds() - c0;
        if (!w || !w->isVisible()) {
            const QList<Messages::Shown> said = Messages::shown();
            std::printf("%s (%s): does not open%s%s\n", qPrintable(item.caption), qPrintable(control),
                        said.isEmpty() ? "" : ": ", said.isEmpty() ? "" : qPrintable(said.last().text));
            Windows::unloadAll();
            MenuWindows::settle();
            continue;
        }
        catcher.keep(w);
        if (list) {
            std::printf("%s (%s, %s): %s\n", qPrintable(item.caption), qPrintable(control), qPrintable(item.className),
                        qPrintable(describe(w)));
        } else {
            setMonth(w);
            managersChoices(w);
            const QList<QAbstractButton *> queries = buttonsCaptioned(w, kQueries);
            QStringList figures;
            // a window without a query shows its rows as it opens
            double worst = openCpu;
            if (queries.isEmpty())
                figures << u"opened %1 s, %2 rows"_s.arg(openCpu, 0, 'f', 3).arg(rowsShown(w));
            else
                worst = 0;
            for (QAbstractButton *b : queries) {
                const QString caption = bare(MenuWindows::captionOf(b));
                QPointer<QAbstractButton> button(b);
                const Measure m = measure(w, [&] { pressQuery(w, button); });
                figures << u"%1 %2 s (wall %3 s, %4 runs), %5 rows"_s.arg(caption).arg(m.cpu, 0, 'f', 3)
                               .arg(m.wall, 0, 'f', 3).arg(m.runs).arg(m.rows);
                if (!Messages::shown().isEmpty())
                    figures.last() += u", said \"%1\""_s.arg(Messages::shown().last().text.simplified());
                worst = std::max(worst, m.cpu);
                if (!w)
                    break;
            }
            std::printf("%s (%s): %s\n", qPrintable(item.caption), qPrintable(control), qPrintable(figures.join(u"; "_s)));
            const QByteArray name = "windows_" + control.toLatin1();
            benchResult(name.constData(), worst, worst / kTarget, 1.0);
            ++measured;
            over += worst > kTarget;
        }
        Windows::unloadAll();
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible())
                t->close();
        MenuWindows::settle();
    }
    if (!list)
        std::printf("%d windows measured, %d over %.0f s\n", measured, over, kTarget);
    return 0;
}
