#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/PrintFinder.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbWords.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/PrintPages.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

// Every window over the demo month, every print of it pressed in each state that leaves it no rows to
// print: as the window opens, before any run; after each run pressed again over a month that holds
// nothing; after each run pressed once more with every row it stages refused as a lock would refuse it
// on the server, so that the run stops as a whole. A print is found by what it does, whatever its
// caption: the census first presses every button and drop-down entry of every window (and of the
// windows a press opens) over the demo month, and a press during which the one print path was asked
// for its window is a print. No print lays out a page of nothing (a template that selects no row, a
// grid print of a grid without rows, a print holding no figure other than 0), nor after a run over a
// month that holds nothing a page of zeros; after a stopped run none lays out a print of staged rows (a
// template reading a staging table) or of the window's grid either; a print that prints nothing says
// so. A run is a press that staged rows and printed nothing (a print that stages its rows is no run).
// The list windows and dialogs a press opens are gone over the same way. A button or entry the census
// could not press, a window of prints it did not go over, a run or a print it could not reach in one
// of the states fails it, with the reason.
//
// The windows are parted so that ctest runs the parts side by side (CensusParts).
class tst_StoppedRunCensus : public QObject {
    Q_OBJECT

    enum State { NeverRun, FoundNothing, Stopped };
    static QString stateText(State s)
    {
        switch (s) {
        case NeverRun: return u"before any run"_s;
        case FoundNothing: return u"after a run over a month that holds nothing"_s;
        case Stopped: return u"after the run stopped"_s;
        }
        return QString();
    }
    // a print being pressed
    struct Printing {
        QString name;   // "<window> / <print>"
        State state;
        bool laidOut = false;    // a print was laid out
        bool answered = false;   // a window of the print's showed
    };

    PrintFinder m_finder;   // what the presses of each window do over the demo month
    QSet<QString> m_visited;   // the windows whose prints were looked for in a state, by caption

    inline static const QString kRefused = u"Lock request time out period exceeded."_s;
    QStringList m_faults;
    QStringList m_staging;                 // the staging tables
    QHash<QString, bool> m_readsStaged;    // template file -> whether it reads a staging table
    QSet<QString> m_stopped;               // the runs that stopped, "<window> / <run>"
    QSet<QString> m_foundNothing;          // the runs pressed over the month that holds nothing
    int m_printPresses[3] = {0, 0, 0};     // the prints pressed in each state
    std::optional<Printing> m_printing;
    int m_depth = 0;
    QStringList m_before;                  // the staged rows before a press
    QString m_lastPressed;                 // the window's press before
    bool m_printedInPress = false;         // a print was laid out during the press (a print that stages its rows)

    static bool isBack(const QString &caption) { return PrintFinder::isBack(caption); }
    // the prints whose windows' rules have them do nothing where they have nothing to print, and why
    static QString keptSilent(const QString &name)
    {
        static const QList<std::pair<QString, QString>> kept{
            {u"设置薪资表 / 打印"_s, u"(a button of no action)"_s},
            {u"查询团体消费明细及领队提成统计 / 打印明细"_s, u"(does nothing without a current booking, as the window's other buttons)"_s}};
        for (const auto &[print, why] : kept)
            if (name == print || name.endsWith(u" > "_s + print))
                return why;
        return QString();
    }
    // a month before the demo data's first rows (its ledger goes back a year)
    static QDate emptyMonth() { return WindowRuns::firstDay(WindowRuns::Month::Small).addYears(-2); }
    static QString keyOf(const QWidget *w) { return PrintFinder::keyOf(w); }
    QList<std::pair<QString, QObject *>> prints(QWidget *w) const { return m_finder.prints(w); }
    QObject *printOf(QWidget *w, const QString &caption) const
    {
        for (const auto &p : prints(w))
            if (p.first == caption)
                return p.second;
        return nullptr;
    }

    // the staging tables refuse every row written into them while the census refuses them (refusing())
    void refuseStagedRows()
    {
        QFile f(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src/core/data/schema/12_staging.tables"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList script{u"create table CensusRefusing (n integer)"_s};
        m_staging.clear();
        for (const BaseSchema::Table &t : BaseSchema::parse(QString::fromUtf8(f.readAll()))) {
            m_staging << t.name;
            script << u"create trigger Refused%1 before insert on %1 when exists (select 1 from CensusRefusing) "
                      "begin select raise(abort, '%2'); end"_s.arg(t.name, kRefused);
        }
        QVERIFY(m_staging.size() >= 8);
        const Database::EmbeddedOnly own;
        DBConn().execScript(script.join(u";\n"_s));
    }
    static void refusing(bool on)
    {
        const Database::EmbeddedOnly own;
        DBConn().exec(on ? u"insert into CensusRefusing values (1)"_s : u"delete from CensusRefusing"_s);
    }
    // the staged rows, per table
    QStringList staged() const { return PrintFinder::staged(m_staging); }

    // whether the template reads staged rows: its table or a join a staging table
    bool readsStaged(const QString &templateFile)
    {
        if (const auto it = m_readsStaged.constFind(templateFile); it != m_readsStaged.constEnd())
            return *it;
        QFile f(ReportEngine::resolveTemplate(templateFile));
        bool staged = false;
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            QStringList tables{o.value(u"from"_s).toString()};
            for (const QJsonValue &j : o.value(u"joins"_s).toArray())
                tables << j.toObject().value(u"table"_s).toString();
            for (const QString &t : tables)
                staged = staged || m_staging.contains(t, Qt::CaseInsensitive);
        }
        m_readsStaged.insert(templateFile, staged);
        return staged;
    }

    // a press that a run refused: the failure of a staged row told
    static bool runRefused(qsizetype from)
    {
        const QList<Messages::Shown> said = Messages::shown();
        for (qsizetype i = from; i < said.size(); ++i)
            if (said.at(i).text.contains(DbWords::said(kRefused)))   // as the manager reads it
                return true;
        return false;
    }

    static void press(QObject *target)
    {
        MenuWindows::pressLater(target);
        MenuWindows::settle();
    }

    // every button and entry of the windows pressed over the demo month (and of the windows the presses
    // open), the presses that ask the print path learned; a button or entry no press reached listed
    void learn(const QList<WindowRuns::Target> &targets)
    {
        m_faults << m_finder.learn(targets);
        int prints = 0;
        for (auto it = m_finder.windows().constBegin(); it != m_finder.windows().constEnd(); ++it) {
            prints += int(it->prints.size());
            if (!it->prints.isEmpty())
                qInfo("%s: prints %s", qPrintable(it->title), qPrintable(it->prints.join(u", "_s)));
        }
        qInfo("learned over the demo month: %d windows, %d prints", int(m_finder.windows().size()), prints);
    }

    // ---- the states

    // the window's run button of the caption; a run on a panel that closed with it: the press that opened
    // the panel first
    QObject *runButton(QPointer<QWidget> &w, const QString &caption)
    {
        const auto button = [&](const QString &c) {
            QObject *b = nullptr;
            for (const auto &[x, target] : w ? MenuWindows::presses(w, true, true) : QList<std::pair<QString, QObject *>>())
                if (x == c)
                    b = target;
            return b;
        };
        QObject *b = button(caption);
        if (!b && w && !m_lastPressed.isEmpty())
            if (QObject *opens = button(m_lastPressed)) {
                press(opens);
                b = w ? button(caption) : nullptr;
            }
        return b;
    }

    // A press of the window that staged rows (a run that finished): pressed once more with every staged row
    // refused, then the window's prints; then pressed again over a month that holds nothing, then the
    // window's prints; the window back on the month
    void runStates(QWidget *window, const QString &caption, const QString &name)
    {
        QPointer<QWidget> w(window);
        QObject *b = runButton(w, caption);
        if (!b) {
            m_faults << u"%1: not reached: the run is off once it has finished"_s.arg(name);
            return;
        }
        const qsizetype said = Messages::shown().size();
        refusing(true);
        press(b);
        refusing(false);
        // the refusal told, in the database's words or the window's own
        const QList<Messages::Shown> all = Messages::shown();
        if (!runRefused(said) && all.size() == said) {
            m_faults << u"%1: not reached: pressed again with its rows refused, it said nothing"_s.arg(name);
            return;
        }
        if (!w)
            return;
        pressPrints(w, name, Stopped);

        b = runButton(w, caption);
        if (!b) {
            m_faults << u"%1: not reached: the run is off after it stopped"_s.arg(name);
            return;
        }
        WindowRuns::demoPeriod(w, emptyMonth());
        press(b);
        if (!w || !w->isVisible()) {
            m_faults << u"%1: not reached: the window closed after a run over a month that holds nothing"_s.arg(name);
            return;
        }
        m_foundNothing.insert(name);
        pressPrints(w, name, FoundNothing);
        if (w)
            WindowRuns::demoPeriod(w);
    }

    // presses every print of the window in the state
    void pressPrints(QWidget *window, const QString &name, State state)
    {
        QPointer<QWidget> w(window);
        m_visited.insert(keyOf(window));
        if (state == Stopped)
            m_stopped.insert(name);
        // a panel the run left open over the window locks its prints: closed as an operator closes it
        for (OverlayPanel *panel : w->findChildren<OverlayPanel *>())
            if (panel->isVisible())
                for (QPushButton *b : panel->findChildren<QPushButton *>())
                    if (b->isVisible() && b->isEnabled() && isBack(MenuWindows::captionOf(b).remove(u' '))) {
                        press(b);
                        break;
                    }
        QStringList captions;
        for (const auto &p : prints(w))
            if (!captions.contains(p.first))
                captions << p.first;
        for (const QString &caption : std::as_const(captions)) {
            if (!w || !w->isVisible()) {
                m_faults << u"%1: not reached: the window closed %2, before %3 was pressed"_s.arg(name, stateText(state), caption);
                return;
            }
            QObject *target = printOf(w, caption);
            if (!target)
                continue;   // off
            m_printing = Printing{name + u" / "_s + caption, state};
            ++m_printPresses[state];
            const qsizetype said = Messages::shown().size();
            press(target);
            const QList<Messages::Shown> all = Messages::shown();
            const QString told = all.size() > said ? QString(all.last().text).replace(u'\n', u' ') : QString();
            qInfo("%s, %s: %s", qPrintable(stateText(state)), qPrintable(m_printing->name),
                  qPrintable(m_printing->laidOut ? u"laid out"_s : told.isEmpty() ? u"nothing said"_s : told));
            if (!m_printing->laidOut && !m_printing->answered && told.isEmpty()) {
                if (const QString why = keptSilent(m_printing->name); !why.isEmpty())
                    qInfo("kept as its window's rule asks: %s %s", qPrintable(m_printing->name), qPrintable(why));
                else
                    m_faults << u"%1, %2: printed nothing and said nothing"_s.arg(stateText(state), m_printing->name);
            }
            m_printing.reset();
        }
    }

    // a list window or dialog a press opened: its prints pressed, then its runs (as learned), each
    // followed by its states; a dialog of a print pressed answered as an operator who goes on
    void answer(QWidget *dialog, const QString &pressing)
    {
        if (dialog->inherits("QAbstractPrintDialog") || dialog->inherits("QPrintPreviewDialog") || dialog->inherits("PagePreview"))
            return;
        if (++m_depth > 2) {
            --m_depth;
            return;
        }
        QPointer<QWidget> w(dialog);
        const QString where = pressing + u" > "_s + dialog->windowTitle();
        if (m_printing) {
            m_printing->answered = true;
            // a print's own choices: the first button that goes on
            for (QAbstractButton *b : MenuWindows::buttons(dialog, true))
                if (!isBack(MenuWindows::captionOf(b).remove(u' '))) {
                    press(b);
                    break;
                }
        } else if (qobject_cast<FunctionWindow *>(dialog) || qobject_cast<FormWindow *>(dialog)) {
            WindowRuns::demoPeriod(dialog);
            WindowRuns::pickInTrees(dialog);
            pressPrints(dialog, where, NeverRun);
            // its runs, and its presses that open windows of prints
            const PrintFinder::Window learned = m_finder.window(dialog);
            for (const QString &caption : learned.runs + learned.opens) {
                if (!w || !w->isVisible())
                    break;
                QObject *next = nullptr;
                for (const auto &[c, target] : MenuWindows::presses(w, true, true))
                    if (c == caption)
                        next = target;
                if (!next)
                    continue;   // off
                const QStringList before = staged();
                m_printedInPress = false;
                press(next);
                if (w && w->isVisible() && staged() != before && !m_printedInPress)
                    runStates(w, caption, where + u" / "_s + caption);
            }
        }
        --m_depth;
    }

    // a print laid out: of `rows` rows, of staged rows or of a grid
    void laidOut(const QString &what, const QList<PrintPage> &pages, qsizetype rows, bool stagedRows, bool grid)
    {
        m_printedInPress = true;
        if (!m_printing)
            return;
        m_printing->laidOut = true;
        // the figures printed, and whether one is other than 0
        bool figures = false, held = false;
        for (const PrintPage &p : pages)
            for (const PrintText &t : p.texts)
                if (t.figure && !t.text.trimmed().isEmpty()) {
                    figures = true;
                    static const QRegularExpression number(u"\\d+(\\.\\d+)?"_s);
                    for (auto it = number.globalMatch(t.text); it.hasNext() && !held;)
                        held = it.next().captured().toDouble() != 0;
                }
        QString fault;
        if (rows == 0 && !held)
            fault = u"a page printed of nothing"_s;
        else if (m_printing->state == Stopped && (stagedRows || grid))
            fault = u"printed"_s;
        else if (m_printing->state == FoundNothing && figures && !held)
            fault = u"a page of zeros printed"_s;
        if (fault.isEmpty())
            return;
        QStringList first;
        for (const PrintText &t : pages.isEmpty() ? QList<PrintText>() : pages.first().texts)
            if (first.size() < 8 && !t.text.trimmed().isEmpty())
                first << t.text.trimmed();
        m_faults << u"%1, %2: %3 %4 (%5 pages): %6"_s.arg(stateText(m_printing->state), m_printing->name, what, fault)
                        .arg(pages.size()).arg(first.join(u" | "_s));
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void everyPrintWithNothingToPrint()
    {
        CensusParts::Part part;
        // BACKOFFICE_CENSUS_ONLY: the menu items of that name alone (looking at one window)
        const QString only = qEnvironmentVariable("BACKOFFICE_CENSUS_ONLY");
        QList<WindowRuns::Target> targets;
        for (const WindowRuns::Target &t : only.isEmpty() ? part.of(WindowRuns::menuTargets()) : WindowRuns::menuTargets())
            if (only.isEmpty() || t.name == only)
                targets << t;
        learn(targets);
        if (QTest::currentTestFailed())
            return;

        // the states, over the demo month afresh
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        refuseStagedRows();
        if (QTest::currentTestFailed())
            return;
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            m_lastPressed.clear();
            WindowRuns::demoPeriod(w);
            WindowRuns::pickInTrees(w);
            pressPrints(w, w->windowTitle(), NeverRun);
        };
        hooks.before = [this](QWidget *) {
            m_before = staged();
            m_printedInPress = false;
        };
        hooks.after = [this](QWidget *w, const QString &pressing) {
            if (qEnvironmentVariableIsSet("BACKOFFICE_CENSUS_ONLY"))
                for (const Messages::Shown &m : Messages::shown())
                    qInfo("%s: %s", qPrintable(pressing), qPrintable(m.text));
            const QString caption = pressing.section(u" / "_s, -1);
            if (w && w->isVisible() && !m_finder.isPrint(w, caption) && staged() != m_before
                && !m_printedInPress)
                runStates(w, caption, pressing);
            m_lastPressed = caption;
        };
        hooks.caught = [this](QWidget *d, const QString &pressing) { answer(d, pressing); };
        hooks.bodyButtons = true;
        hooks.laterEnabled = true;
        hooks.menuEntries = true;
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            laidOut(r.templateFile().section(u'/', -1), r.pages(), r.rows().recordCount(), readsStaged(r.templateFile()), false);
        });
        setGridPrintHook([this](const QTableView *v, const GridPrint &p) {
            laidOut(u"the grid print"_s, p.pages, gridDataRows(v), false, true);
        });
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        ReportEngine::setPreviewHook({});
        setGridPrintHook({});
        // every window of prints gone over in a state
        for (auto it = m_finder.windows().constBegin(); it != m_finder.windows().constEnd(); ++it)
            if (!it->prints.isEmpty() && !m_visited.contains(it.key()))
                m_faults << u"%1: its prints (%2) not reached: the window was gone over in no state"_s.arg(it->title, it->prints.join(u", "_s));
        qInfo("%d windows, %d presses, %d prints pressed before any run, %d runs over a month that holds nothing and "
              "%d prints pressed after one, %d runs stopped and %d prints pressed after one",
              int(targets.size()), run.pressed, m_printPresses[NeverRun], int(m_foundNothing.size()),
              m_printPresses[FoundNothing], int(m_stopped.size()), m_printPresses[Stopped]);
        m_faults << run.failures;
        if (only.isEmpty()) {
            part.reached(u"presses"_s, run.pressed);
            part.needs(u"prints pressed before any run"_s, m_printPresses[NeverRun], 60);
            part.needs(u"runs over a month that holds nothing"_s, m_foundNothing, 12);
            part.needs(u"prints pressed after a run that found nothing"_s, m_printPresses[FoundNothing], 4);
            part.needs(u"runs stopped"_s, m_stopped, 12);
            part.needs(u"prints pressed after a stopped run"_s, m_printPresses[Stopped], 6);
            m_faults << part.done();
        }
        m_faults.removeDuplicates();
        for (const QString &f : std::as_const(m_faults))
            qInfo("fault: %s", qPrintable(QString(f).replace(u'\n', u" | "_s)));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }
};

QB_TEST_MAIN(tst_StoppedRunCensus)
#include "tst_stoppedruncensus.moc"
