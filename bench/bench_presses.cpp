// What a manager presses after a window's query, over the busy demo month: every menu window opened
// and queried as bench_windows does it, then each of these timed from the press to its result painted
// (the best of up to seven presses in this thread's CPU time, the wall clock beside it):
//   - the root and the largest node (the one whose click lists the most rows) of each tree;
//   - a master row that fills a detail list (of the first rows, the one with the most detail rows);
//   - each button that opens a second window with its rows (明细, 汇总, 查看, 查阅 ...), each print's
//     preview to its first page painted, and each run (统计, 计算 ...).
// A second window a press opens is gone through the same way, once per window. One line per press,
// `presses_<menu item>_<press>`, each run judged beside the machine's floor read after it
// (WindowBench::floorSeconds); a line's target is its own (bench/targets), at most half a second on a
// quiet desktop.
//
//   bench_presses [WORD...]    only the windows whose caption or menu name holds a WORD
//   BENCH_ONLY=<line name>     only the presses on the way to that line (presses_ left off)
#include "BenchData.h"
#include "BenchResult.h"
#include "WindowBench.h"
#include "allwindows/MenuWindows.h"

#include "core/report/PagePreview.h"
#include "core/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace WindowBench;

namespace {

// what a manager presses after the query: a second window of rows, a print, a run
const QStringList kNext{u"明细"_s, u"汇总"_s, u"查看"_s, u"查阅"_s, u"打印"_s, u"预览"_s, u"报表"_s,
                        u"统计"_s, u"计算"_s, u"重置"_s};
constexpr int kMostDepth = 2;          // a second window's second window is gone through, no deeper
constexpr double kScanSeconds = 60;    // for finding a tree's largest node or a master's fullest row
constexpr int kMasterRows = 10;

int g_lines = 0, g_over = 0;
QSet<QString> g_goneThrough;   // windows gone through, by class and title
int g_depth = 0;
QString g_pressing;   // the press being measured: a window it opens is named after it

// names the press being measured while it lives
struct Pressing {
    QString outer;
    explicit Pressing(const QString &name) : outer(std::exchange(g_pressing, name)) {}
    ~Pressing() { g_pressing = outer; }
};

void explore(QWidget *w, QString name);

void report(const QString &name, const QString &what, const Measure &m)
{
    const QList<Messages::Shown> said = Messages::shown();
    const double floor = floorOf(m);
    std::printf("  %s: %s %.3f s (wall %.3f s, %d runs), %d rows%s; floor %.3f s\n", qPrintable(name), qPrintable(what),
                m.cpu, m.wall, m.runs, m.rows,
                said.isEmpty() ? "" : qPrintable(u", said \"%1\""_s.arg(said.last().text.simplified())), floor);
    const QByteArray line = "presses_" + name.toLatin1();
    ++g_lines;
    const double ratio = ratioOf(m);
    g_over += !benchResult(line.constData(), m.cpu, ratio, kTargetRatio);
}

// the rows of the longest list of w other than `beside`
int rowsBeside(QWidget *w, const QAbstractItemView *beside)
{
    int rows = 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v != beside && v->window() == w && v->isVisible() && v->model() && v->model() != beside->model())
            rows = std::max(rows, v->model()->rowCount());
    return rows;
}

// a name of letters and digits for the result line: the key of a toolbar button, else its place
QString keyOf(const QAbstractButton *b, int place)
{
    QString key = b->objectName();
    key.remove(QRegularExpression(u"^tool_"_s));
    key.remove(QRegularExpression(u"[^A-Za-z0-9]"_s));
    return key.isEmpty() ? u"b%1"_s.arg(place) : key;
}

// ---- trees

QList<QModelIndex> nodesOf(const QAbstractItemModel *m, const QModelIndex &parent = {})
{
    QList<QModelIndex> out;
    for (int r = 0; r < m->rowCount(parent) && out.size() < 500; ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        out << i << nodesOf(m, i);
    }
    return out;
}

void clickNode(QTreeView *v, const QPersistentModelIndex &i)
{
    if (!v || !i.isValid())
        return;
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}

void pressNodes(QWidget *w, QTreeView *tree, QString name)
{
    const QPointer<QTreeView> v(tree);
    const QList<QModelIndex> nodes = nodesOf(v->model());
    if (nodes.isEmpty())
        return;
    const QPersistentModelIndex root = nodes.first();
    // the largest node: each clicked once, the one whose click lists the most rows
    QPersistentModelIndex largest;
    int most = -1;
    const double until = wallSeconds() + kScanSeconds;
    for (const QModelIndex &i : nodes.mid(1)) {
        if (!v || !w || wallSeconds() > until)
            break;
        const QPersistentModelIndex node(i);
        if (i == nodes.at(1)) {
            // the first click after the window opened: it may read what the later ones filter
            Measure first;
            const double c0 = BenchData::cpuSeconds(), t0 = wallSeconds();
            clickNode(v, node);
            MenuWindows::settle();
            if (w)
                w->repaint();
            first.cpu = BenchData::cpuSeconds() - c0;
            first.wall = wallSeconds() - t0;
            first.runs = 1;
            first.rows = w && v ? rowsBeside(w, v) : 0;
            report(name + u"_first"_s, node.data().toString().simplified(), first);
        } else {
            clickNode(v, node);
            MenuWindows::settle();
        }
        if (const int rows = w && v ? rowsBeside(w, v) : 0; rows > most) {
            most = rows;
            largest = node;
        }
    }
    if (!v || !w)
        return;
    const auto other = [&](const QPersistentModelIndex &i) { return i == root ? largest : root; };
    for (const auto &[press, what] : {std::pair{root, u"root"_s}, std::pair{largest, u"largest"_s}}) {
        const QPersistentModelIndex node = press;
        if (!node.isValid() || !v)
            continue;
        Pressing pressing(name + u'_' + what);
        Measure m = measure(w, [&] { clickNode(v, node); }, [&] { clickNode(v, other(node)); });
        m.rows = w && v ? rowsBeside(w, v) : 0;
        report(name + u'_' + what, v ? node.data().toString().simplified() : QString(), m);
    }
}

// ---- master rows

void clickRow(QTableView *v, int row)
{
    if (!v || row < 0 || row >= v->model()->rowCount())
        return;
    // a cell that takes no tick: a click there only makes its row current
    int column = 0;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c) && !(v->model()->index(row, c).flags() & Qt::ItemIsUserCheckable)) {
            column = c;
            break;
        }
    const QModelIndex i = v->model()->index(row, column);
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}

// how often the lists of w other than v were filled anew while it lives
class Refills {
public:
    Refills(QWidget *w, QTableView *v)
    {
        for (QAbstractItemView *o : w->findChildren<QAbstractItemView *>())
            if (o->window() == w && o->model() && o->model() != v->model()) {
                QObject::connect(o->model(), &QAbstractItemModel::modelReset, &m_context, [this] { ++count; });
                QObject::connect(o->model(), &QAbstractItemModel::layoutChanged, &m_context, [this] { ++count; });
            }
    }
    int count = 0;

private:
    QObject m_context;
};

void pressMasterRows(QWidget *w, QTableView *table, QString name)
{
    const QPointer<QTableView> v(table);
    const int rows = v->model()->rowCount();
    {
        Refills refills(w, v);
        clickRow(v, 0);
        clickRow(v, 1);
        MenuWindows::settle();
        if (refills.count == 0 || !w || !v)
            return;   // no list follows its rows
    }
    int fullest = 0, most = -1;
    const double until = wallSeconds() + kScanSeconds;
    for (int r = 0; r < std::min(rows, kMasterRows) && v && w && wallSeconds() < until; ++r) {
        clickRow(v, r == 0 ? 1 : 0);
        clickRow(v, r);
        MenuWindows::settle();
        if (const int n = w && v ? rowsBeside(w, v) : 0; n > most) {
            most = n;
            fullest = r;
        }
    }
    if (!v || !w)
        return;
    Pressing pressing(name);
    Measure m = measure(w, [&] { clickRow(v, fullest); }, [&] { clickRow(v, fullest == 0 ? 1 : 0); });
    m.rows = w && v ? rowsBeside(w, v) : 0;
    report(name, u"row %1"_s.arg(fullest + 1), m);
}

// ---- buttons

bool isNext(const QString &caption)
{
    return std::any_of(kNext.begin(), kNext.end(), [&](const QString &k) { return caption.contains(k); });
}

void pressButtons(QWidget *w, QString name)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : MenuWindows::buttons(w))
        if (isNext(bare(MenuWindows::captionOf(b))))
            buttons << b;
    int place = 0;
    for (const QPointer<QAbstractButton> &b : std::as_const(buttons)) {
        ++place;
        if (!b || !w || !b->isEnabled())
            continue;
        const QString caption = bare(MenuWindows::captionOf(b));
        const QString key = keyOf(b, place);
        if (!qEnvironmentVariableIsEmpty("BENCH_ONLY") && !qEnvironmentVariable("BENCH_ONLY").startsWith(name + u'_' + key))
            continue;
        std::fprintf(stderr, "  (%s: pressing %s)\n", qPrintable(name), qPrintable(caption));
        Pressing pressing(name + u'_' + key);
        // a run asks before it starts (and may ask again): the manager answers yes
        const Measure m = measure(w, [&] {
            Messages::script(QList<Messages::Answer>(4, Messages::AnsYes));
            pressQuery(w, b);
        });
        report(name + u'_' + key, caption, m);
    }
}

// ---- a window

void explore(QWidget *w, QString name)
{
    const QPointer<QWidget> window(w);
    int n = 0;
    QList<QPointer<QTreeView>> trees;
    QList<QPointer<QTableView>> tables;
    QSet<const QAbstractItemModel *> models;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        if (v->window() != w || !v->isVisible() || !v->model() || models.contains(v->model()))
            continue;
        models << v->model();
        if (auto *t = qobject_cast<QTreeView *>(v); t && t->model()->rowCount() > 0)
            trees << t;
        else if (auto *t = qobject_cast<QTableView *>(v); t && t->model()->rowCount() > 1)
            tables << t;
    }
    for (const QPointer<QTreeView> &t : std::as_const(trees))
        if (t && window)
            pressNodes(window, t, name + u"_tree"_s + (trees.size() > 1 ? QString::number(++n) : QString()));
    n = 0;
    for (const QPointer<QTableView> &t : std::as_const(tables))
        if (t && window && t->isVisible())
            pressMasterRows(window, t, name + u"_master"_s + (tables.size() > 1 ? QString::number(++n) : QString()));
    if (window)
        pressButtons(window, name);
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;   // the month's copy, kept while the benchmark runs
    QApplication app(argc, argv);
    const QStringList words = app.arguments().mid(1);
    openMonthCopy(dir.path());

    DialogCatcher catcher;
    // a window a press opens: its conditions answered, its rows painted (the press's end), then,
    // the first time it shows, gone through as the menu's windows are
    catcher.onCaught([&](QWidget *caught) {
        answerConditions(caught);
        if (!caught || !caught->isVisible())
            return;
        caught->repaint();
        markPainted(rowsShown(caught));
        const auto *preview = qobject_cast<PagePreview *>(caught);
        std::fprintf(stderr, "  (%s opened %s \"%s\"%s)\n", qPrintable(g_pressing), caught->metaObject()->className(),
                     qPrintable(caught->windowTitle()),
                     preview ? qPrintable(u", %1 pages"_s.arg(preview->pageCount())) : "");
        const QString id = QString::fromLatin1(caught->metaObject()->className()) + u' ' + caught->windowTitle();
        // a preview, a print or file dialog or a message is answered as it is
        if (g_depth >= kMostDepth || g_goneThrough.contains(id) || g_pressing.isEmpty() || caught->inherits("PagePreview")
            || caught->inherits("QPrintDialog") || caught->inherits("QFileDialog") || caught->inherits("QMessageBox"))
            return;
        g_goneThrough << id;
        Aside aside;
        ++g_depth;
        explore(caught, g_pressing);
        --g_depth;
    });
    for (const MenuWindows::Item &item : MenuWindows::all()) {
        if (!picked(item, words))
            continue;
        const QPointer<QWidget> w = openItem(item, catcher);
        if (!w)
            continue;
        const QString control = QString::fromLatin1(item.entry->control);
        std::printf("%s (%s)\n", qPrintable(item.caption), qPrintable(control));
        setMonth(w);
        managersChoices(w);
        // the query as the manager presses it, untimed: the presses below go on from its rows
        for (QAbstractButton *b : buttonsCaptioned(w, kQueries))
            if (w)
                pressQuery(w, b);
        MenuWindows::settle();
        g_goneThrough.clear();
        if (w)
            explore(w, control);
        std::fflush(stdout);
        closeAll();
    }
    std::printf("%d presses measured, %d over their targets (each at most %.4f floors, half a second on a quiet desktop; "
                "the floor now %.4f s, %.4f s on a quiet desktop)\n",
                g_lines, g_over, kTargetRatio, floorSeconds(), kQuietFloor);
    return BenchData::planCheck() ? 0 : 1;
}
