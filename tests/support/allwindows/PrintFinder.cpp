/*
 * Learns which presses of a window print by pressing them over a demo month with the print path
 * hooked, and afterwards answers that question for any window. learn() takes each target's
 * findings from a JSON file when one fits, or has learnOne() drive the windows through Learning,
 * then merges them by window key. Learning keeps a stack of presses under way, so that a print
 * asked for inside a dialog is set against the dialog's press and the one that opened it is marked
 * as leading to prints. window(), prints() and isPrint() only look up what was merged, so they
 * answer with nothing before learn() has run.
 */
#include "allwindows/PrintFinder.h"
#include "allwindows/MenuWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/PrintPages.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// the buttons and entries the run cannot press over the demo month (window, by the start of its caption,
// and press), and why: none of them prints
QString keptUnpressed(const QString &window, const QString &press)
{
    static const QList<std::tuple<QString, QString, QString>> kept{
        {u"设置薪资项目"_s, u"保存"_s, u"enabled by an edit of the item"_s},
        {u"员工信息"_s, u"保存"_s, u"enabled by an edit of the staff member"_s},
        {u"查阅及设置薪资数据"_s, u"计算并保存"_s, u"enabled by a figure typed"_s},
        {u"代码维护"_s, u"确认"_s, u"enabled by a name typed"_s},
        {u"部门信息维护"_s, u"确认"_s, u"enabled by a name typed"_s},
        {u"批量新增贵宾卡"_s, u"新增确认"_s, u"enabled by a range of card numbers typed and counted"_s},
        {u"发行优惠券"_s, u"新增确认"_s, u"enabled by a range of coupon numbers typed and counted"_s},
        {u"贵宾卡照片编辑"_s, u"保 存"_s, u"enabled by a picture taken or loaded"_s},
        {u"贵宾卡初始化"_s, u"初始化确认"_s, u"enabled by a card read through the card reader"_s},
        {u"用户表维护"_s, u"读 卡"_s, u"a card read of the edit panel, which the panel's save or cancel pressed before it closes"_s},
        {u"定义报表项目"_s, u"报表操作 > 修改当前报表名"_s, u"its dialog closes at the entry pressed before it"_s},
        {u"定义报表项目"_s, u"报表操作 > 删除当前报表"_s, u"its dialog closes at the entry pressed before it"_s},
        {u"结帐单明细查询"_s, u"子系统单"_s, u"enabled on a line of another subsystem's checkout, which the demo month lacks"_s},
        {u"查询其它子系统结帐提交记录"_s, u"结帐明细"_s, u"enabled on a submission with a checkout, which the demo month lacks"_s}};
    // The window matches by the start of its title, the press by its whole caption, blanks
    // included: "保 存" and "保存" are different entries.
    for (const auto &[w, p, why] : kept)
        if (window.startsWith(w) && press == p)
            return why;
    // the query-only card register keeps its changing buttons off
    static const QStringList changing{u"新制卡"_s, u"登 记"_s, u"挂 失"_s, u"撤消挂失"_s, u"删 除"_s};
    // Here the whole title has to match, so a window whose title merely begins this way is not
    // excused.
    if (window == u"贵宾卡信息"_s && changing.contains(press))
        return u"the card register opened for queries keeps its changing buttons off"_s;
    // An empty answer means no excuse is known, and learn() then reports the press as a failure.
    return QString();
}

// every button and drop-down entry the window shows an operator, enabled or not
QSet<QString> shownPresses(QWidget *w)
{
    QSet<QString> out;
    // The text has to be put together exactly as menuEntries() does, "<owner> > <entry>", or a
    // pressed entry would not be found among the shown ones.
    auto entries = [&](const QString &owner, const QMenu *menu) {
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (!a->isSeparator() && a->isVisible())
                out.insert(owner + u" > "_s + a->text());
    };
    if (auto *f = qobject_cast<FunctionWindow *>(w)) {
        for (QAction *a : f->toolBar()->actions())
            if (auto *b = qobject_cast<QToolButton *>(f->toolBar()->widgetForAction(a)); b && !a->isSeparator() && a->isVisible()) {
                out.insert(MenuWindows::captionOf(b));
                entries(MenuWindows::captionOf(b), MenuWindows::dropDownOf(b, a));
            }
    } else if (auto *d = qobject_cast<FormWindow *>(w)) {
        for (int i = 0; i < d->buttonRow()->count(); ++i)
            if (auto *b = qobject_cast<QAbstractButton *>(d->buttonRow()->itemAt(i)->widget()); b && b->isVisible())
                out.insert(MenuWindows::captionOf(b));
    }
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->window() == w && b->isVisible()) {
            out.insert(MenuWindows::captionOf(b));
            entries(MenuWindows::captionOf(b), b->menu());
        }
    for (QMenuBar *bar : w->findChildren<QMenuBar *>())
        if (bar->window() == w && bar->isVisible())
            for (QAction *m : bar->actions())
                if (m->menu() && m->isVisible())
                    entries(QString(m->text()).remove(u'&'), m->menu());
    return out;
}

// Tells the classes by name, so private or unincluded ones can be recognised as well.
bool printWindow(const QWidget *w)
{
    return w->inherits("QAbstractPrintDialog") || w->inherits("QPrintPreviewDialog") || w->inherits("PagePreview");
}

// One target's learning: every press of it and of the windows its presses open, the print path watched
class Learning {
public:
    QHash<QString, PrintFinder::Window> windows;
    QStringList faults;

    Learning() : m_staging(PrintFinder::stagingTables()) {}

    void run(const WindowRuns::Target &target)
    {
        // The window is added to every press under way, not only the innermost; endPress() then
        // counts a print only where a press's own window was asked for. A press in a list that
        // opens a dialog which prints is therefore no print of the list.
        setPrintAskedHook([this](const QWidget *printedFor) {
            const QWidget *w = printedFor ? printedFor->window() : nullptr;
            if (m_presses.isEmpty())
                faults << u"a print asked for %1 outside any press"_s.arg(w ? w->windowTitle() : u"no window"_s);
            for (Press &p : m_presses)
                p.asked.insert(w);
        });
        // nothing laid out: the print path asked is all that is learned
        ReportEngine::setPreviewHook([](const ReportEngine &) {});
        setGridPrintHook([](const QTableView *, const GridPrint &) {});
        // The hooks are global and the first one captures this object, so they have to be cleared
        // before it goes, on any way out.
        const auto unhook = qScopeGuard([] {
            setPrintAskedHook({});
            ReportEngine::setPreviewHook({});
            setGridPrintHook({});
        });
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            WindowRuns::demoPeriod(w);
            WindowRuns::pickInTrees(w);
            noteShown(w);
        };
        // The caption is not known until the press is over; the after hook fills it in before
        // endPress() files the press under it.
        hooks.before = [this](QWidget *w) { beginPress(w, QString()); };
        hooks.after = [this](QWidget *w, const QString &pressing) {
            // The part after the last " / " is the caption: "A / B / 打印" gives "打印". last() is the
            // right press, because those of dialogs opened meanwhile have been taken off again.
            m_presses.last().caption = pressing.section(u" / "_s, -1);
            endPress();
            noteShown(w);
        };
        // Called while the press that opened the window is still on the stack, which is how
        // learnWindow() finds its opener.
        hooks.caught = [this](QWidget *d, const QString &) { learnWindow(d); };
        hooks.bodyButtons = true;
        hooks.laterEnabled = true;
        hooks.menuEntries = true;
        // a print a choice of the window lets print (a period ticked): each choice, then every press again
        hooks.choices = [](const QString &caption) { return !PrintFinder::isBack(caption); };
        const WindowRuns::ButtonRun done = WindowRuns::pressEveryButton({target}, hooks);
        faults << done.failures;
    }

private:
    // a press under way: its window, and the windows a print was asked for meanwhile
    struct Press {
        // Only compared, never followed: the press may have deleted the window by the time it
        // ends.
        const QWidget *window = nullptr;
        // Taken when the press begins, for the same reason: the window may no longer be there to
        // ask.
        QString key;
        QString caption;
        QStringList stagedBefore;
        QSet<const QWidget *> asked;
        bool opensPrints = false;   // it opened a window of prints
    };
    QList<Press> m_presses;   // innermost last
    QStringList m_staging;
    // How many learnWindow() calls are nested at the moment.
    int m_depth = 0;

    // the staged rows, per table
    QStringList staged() const { return PrintFinder::staged(m_staging); }
    void noteShown(QWidget *w)
    {
        // A press that closed its window leaves nothing to note.
        if (!w)
            return;
        PrintFinder::Window &l = windows[PrintFinder::keyOf(w)];
        // Added to what was shown before, so a button that appears only after some press is kept,
        // and one that disappears is not lost.
        l.shown.unite(shownPresses(w));
        l.title = w->windowTitle();
    }
    void beginPress(QWidget *w, const QString &caption) { m_presses.append({w, PrintFinder::keyOf(w), caption, staged(), {}}); }
    // the press ended: a print where the print path was asked for its window; a run where it staged
    // rows otherwise
    void endPress()
    {
        const Press p = m_presses.takeLast();
        PrintFinder::Window &l = windows[p.key];
        l.pressed.insert(p.caption);
        if (p.opensPrints && !l.opens.contains(p.caption))
            l.opens << p.caption;
        // A print comes first: a press that both prints and stages rows is listed under prints,
        // not runs.
        if (p.asked.contains(p.window)) {
            if (!l.prints.contains(p.caption))
                l.prints << p.caption;
        } else if (staged() != p.stagedBefore && !l.runs.contains(p.caption)) {
            l.runs << p.caption;
        }
    }
    // a list window or dialog a press opened: each of its buttons and entries pressed once (those a
    // press enables too), but those that close it
    void learnWindow(QWidget *dialog)
    {
        if (printWindow(dialog) || !(qobject_cast<FunctionWindow *>(dialog) || qobject_cast<FormWindow *>(dialog)))
            return;
        // Two levels are learned. A press opens A (depth 1), a press in A opens B (2); a window C
        // opened from B would be the third and is left alone. The count is put back before
        // returning.
        if (++m_depth > 2) {
            --m_depth;
            return;
        }
        QPointer<QWidget> w(dialog);
        // Needed after the loop, when the window may be gone.
        const QString key = PrintFinder::keyOf(dialog);
        // An index, not a pointer: the presses made below append to the list and may move its
        // elements. It is -1 when no press is under way.
        const qsizetype opener = m_presses.size() - 1;
        WindowRuns::demoPeriod(dialog);
        WindowRuns::pickInTrees(dialog);
        noteShown(dialog);
        QSet<QString> done;
        // The presses are read afresh each round, because the last one may have enabled, added or
        // removed some. A caption is pressed once, so of two buttons reading the same only the
        // first is tried; 40 rounds bound a window that keeps offering new ones.
        for (int n = 0; n < 40 && w && w->isVisible(); ++n) {
            QObject *next = nullptr;
            QString caption;
            for (const auto &[c, target] : MenuWindows::presses(w, true, true))
                if (!done.contains(c) && !PrintFinder::isBack(c)) {
                    next = target;
                    caption = c;
                    break;
                }
            if (!next)
                break;
            done.insert(caption);
            beginPress(w, caption);
            MenuWindows::pressLater(next);
            // The queued press runs in here, and so does the learning of any window it opens.
            // endPress() must come after it, or the print and the staged rows would be missed.
            MenuWindows::settle();
            endPress();
            noteShown(w);
        }
        // the press that opened it opens a window of prints
        if (const PrintFinder::Window &l = windows.value(key); opener >= 0 && (!l.prints.isEmpty() || !l.opens.isEmpty()))
            m_presses[opener].opensPrints = true;
        // Reached after the opener was marked. Since a window with opens marks its opener too, a
        // print two windows down is passed up to the first press.
        --m_depth;
    }
};

QJsonArray array(const QStringList &list) { return QJsonArray::fromStringList(list); }
QStringList list(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}
// A QSet has no fixed order; sorting gives the same file for the same findings.
QStringList sorted(const QSet<QString> &set)
{
    QStringList out(set.begin(), set.end());
    out.sort();
    return out;
}

// where the run keeps what was learned of each window: a folder named by the month made for the run
QString learnedFolder()
{
    const QString parts = qEnvironmentVariable("BACKOFFICE_CENSUS_DIR");
    const QString month = WindowRuns::demoMonthFile();
    // An empty answer turns keeping off: learn() then neither reads nor writes files.
    if (parts.isEmpty() || !QFileInfo::exists(month))
        return QString();
    // The month file's time of change is part of the name, so a month made again gets a new folder
    // and nothing learned from the older one is used.
    const QString name = u"printfinder-%1"_s.arg(QFileInfo(month).lastModified().toMSecsSinceEpoch());
    QDir dir(parts);
    // Folders of other months are removed, whichever run made them.
    for (const QString &old : dir.entryList({u"printfinder-*"_s}, QDir::Dirs))
        if (old != name)
            QDir(dir.filePath(old)).removeRecursively();
    dir.mkpath(name);
    return dir.filePath(name);
}
QString learnedFile(const QString &folder, const QString &target)
{
    // Target names may hold characters a file name cannot; the hash gives 40 hex digits instead.
    // The name itself is stored inside the file and compared on reading.
    return QDir(folder).filePath(QString::fromLatin1(QCryptographicHash::hash(target.toUtf8(), QCryptographicHash::Sha1).toHex())
                                 + u".json"_s);
}

}

QString PrintFinder::keyOf(const QWidget *w)
{
    // A window without an object name goes by its title, so if the title changes it becomes a
    // separate entry; windows sharing an object name share one.
    return w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
}

bool PrintFinder::isBack(const QString &caption)
{
    static const QRegularExpression back(u"^(取消|退出|关闭|返回|Cancel)"_s);
    // Blanks are dropped and only the beginning is compared: "取 消" counts, and so does "关闭窗口". The
    // match is case-sensitive, so "cancel" does not.
    return back.match(QString(caption).remove(u' ')).hasMatch();
}

QStringList PrintFinder::staged(const QStringList &tables)
{
    QStringList out;
    const Database::EmbeddedOnly census;
    for (const QString &t : tables)
        out << TestDb::rows(u"select count(*), max(rowid), total(rowid) from %1"_s.arg(t)).join(u';');
    return out;
}

QStringList PrintFinder::stagingTables()
{
    // Read once per process. If the file cannot be opened the list stays empty, staged() is then
    // the same before and after any press, and no press is taken for a run.
    static const QStringList tables = [] {
        QStringList out;
        QFile f(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src/core/data/schema/12_staging.tables"_s);
        if (f.open(QIODevice::ReadOnly))
            for (const BaseSchema::Table &t : BaseSchema::parse(QString::fromUtf8(f.readAll())))
                out << t.name;
        return out;
    }();
    return tables;
}

PrintFinder::Window PrintFinder::window(const QWidget *w) const
{
    // value() adds no entry for an unknown window, so asking leaves what was learned untouched.
    return w ? m_windows.value(keyOf(w)) : Window();
}

QList<std::pair<QString, QObject *>> PrintFinder::prints(QWidget *w) const
{
    QList<std::pair<QString, QObject *>> out;
    if (!w)
        return out;
    // Only presses enabled at this moment are answered, and their pointers hold only while the
    // window keeps its buttons and entries; ask again after a press.
    const QStringList known = window(w).prints;
    for (const auto &p : MenuWindows::presses(w, true, true))
        if (known.contains(p.first))
            out << p;
    return out;
}

bool PrintFinder::isPrint(const QWidget *w, const QString &caption) const
{
    return window(w).prints.contains(caption);
}

QHash<QString, PrintFinder::Window> PrintFinder::learnOne(const WindowRuns::Target &target, QStringList &failures)
{
    // a copy of the month of its own, the files its presses write in a folder of its own
    auto db = WindowRuns::demoMonth();
    // db has to stay in scope until the run is over: the presses work on this copy of the month.
    if (!db) {
        failures << target.name + u": the demo month could not be made"_s;
        return {};
    }
    QTemporaryDir folder;
    const QString wasCurrent = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // Declared after the temporary folder, so it runs first: the process has left the folder
    // before the folder is removed.
    const auto backHome = qScopeGuard([&] { QDir::setCurrent(wasCurrent); });
    Learning learning;
    learning.run(target);
    failures << learning.faults;
    return learning.windows;
}

// The same window may be reached from several targets. What each found is added up, the first
// title that is not empty stays, and captions already listed are not repeated.
void PrintFinder::merge(const QHash<QString, Window> &learned)
{
    for (auto it = learned.cbegin(); it != learned.cend(); ++it) {
        Window &w = m_windows[it.key()];
        if (w.title.isEmpty())
            w.title = it->title;
        for (const auto &[into, from] : {std::pair{&w.prints, &it->prints}, std::pair{&w.runs, &it->runs}, std::pair{&w.opens, &it->opens}})
            for (const QString &c : *from)
                if (!into->contains(c))
                    *into << c;
        w.pressed.unite(it->pressed);
        w.shown.unite(it->shown);
    }
}

QStringList PrintFinder::learn(const QList<WindowRuns::Target> &targets)
{
    QStringList failures;
    const QString folder = learnedFolder();
    for (const WindowRuns::Target &t : targets) {
        // A target already learned is passed over and its faults are not reported a second time,
        // while the check for unreached presses below covers every window learned so far.
        if (m_byTarget.contains(t.name))
            continue;
        QHash<QString, Window> learned;
        QStringList faults;
        const QString file = folder.isEmpty() ? QString() : learnedFile(folder, t.name);
        QFile kept(file);
        QJsonObject read;
        if (!file.isEmpty() && kept.open(QIODevice::ReadOnly))
            read = QJsonDocument::fromJson(kept.readAll()).object();
        // A missing or unreadable file gives an object without a target name, so the target is
        // learned anew, as it is when the file belongs to another name.
        if (read.value(u"target"_s).toString() == t.name) {
            // Faults are kept with the findings, so a run that reads the file reports them just as
            // the run that made it.
            faults = list(read.value(u"faults"_s));
            const QJsonObject windows = read.value(u"windows"_s).toObject();
            for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) {
                const QJsonObject o = it->toObject();
                Window &w = learned[it.key()];
                w.title = o.value(u"title"_s).toString();
                w.prints = list(o.value(u"prints"_s));
                w.runs = list(o.value(u"runs"_s));
                w.opens = list(o.value(u"opens"_s));
                const QStringList pressed = list(o.value(u"pressed"_s)), shown = list(o.value(u"shown"_s));
                w.pressed = QSet<QString>(pressed.begin(), pressed.end());
                w.shown = QSet<QString>(shown.begin(), shown.end());
            }
        } else {
            learned = learnOne(t, faults);
            if (!file.isEmpty()) {
                QJsonObject windows;
                for (auto it = learned.cbegin(); it != learned.cend(); ++it)
                    windows.insert(it.key(), QJsonObject{{u"title"_s, it->title}, {u"prints"_s, array(it->prints)},
                                                         {u"runs"_s, array(it->runs)}, {u"opens"_s, array(it->opens)},
                                                         {u"pressed"_s, array(sorted(it->pressed))},
                                                         {u"shown"_s, array(sorted(it->shown))}});
                // QSaveFile puts the file in place only at commit(), so a run that breaks off or
                // another reading meanwhile does not meet half a file.
                QSaveFile out(file);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(QJsonDocument(QJsonObject{{u"target"_s, t.name}, {u"faults"_s, array(faults)}, {u"windows"_s, windows}})
                                  .toJson(QJsonDocument::Compact));
                    out.commit();
                }
            }
        }
        m_byTarget.insert(t.name, learned);
        merge(learned);
        failures << faults;
    }
    // a button or entry shown that no press reached
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        // Checked after all targets are merged, because a button that is off when one target shows
        // the window may have been pressed under another.
        for (const QString &c : it->shown) {
            if (it->pressed.contains(c) || isBack(c))
                continue;
            if (const QString why = keptUnpressed(it->title, c); !why.isEmpty())
                qInfo("not pressed: %s / %s: %s", qPrintable(it->title), qPrintable(c), qPrintable(why));
            else
                failures << u"%1 / %2: not reached: off whenever the census came to it over the demo month"_s.arg(it->title, c);
        }
    }
    // Several targets can report the same fault; the first stays in its place.
    failures.removeDuplicates();
    return failures;
}
