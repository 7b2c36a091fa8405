#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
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

using namespace Qt::StringLiterals;

// Every window over the demo month, each of its runs pressed once more after it finished, with every row
// a run stages refused as a lock would refuse it on the server, so that the run stops as a whole; then
// every print of the window (打印, 预览) is pressed: none lays out a print of staged rows (a template
// reading a staging table) or of the window's grid, each says that the figures were not computed or is
// off. A run is a press that staged rows and printed nothing (a print that stages its rows is no run).
// The list windows a press opens are gone over the same way (their queries and counts). A run the
// census could not stop, or whose window it could not press the prints of afterwards, fails it, with the
// reason.
//
// The windows are parted so that ctest runs the parts side by side (CensusParts).
class tst_StoppedRunCensus : public QObject {
    Q_OBJECT

    inline static const QString kRefused = u"Lock request time out period exceeded."_s;
    QStringList m_faults;
    QStringList m_staging;                 // the staging tables
    QHash<QString, bool> m_readsStaged;    // template file -> whether it reads a staging table
    QSet<QString> m_stopped;               // the runs that stopped, "<window> / <run>"
    int m_printPresses = 0;
    QString m_printing;                    // "<window> / <print>" while a print after a stopped run is pressed
    int m_depth = 0;
    QStringList m_before;                  // the staged rows before a press
    QString m_lastPressed;                 // the window's press before
    bool m_printedInPress = false;         // a print was laid out during the press (a print that stages its rows)

    static bool isPrint(const QString &caption)
    {
        static const QRegularExpression print(u"打印|预览"_s);
        return print.match(QString(caption).remove(u' ')).hasMatch();
    }
    static bool isBack(const QString &caption)
    {
        static const QRegularExpression back(u"^(取消|退出|关闭|返回|Cancel)"_s);
        return back.match(caption).hasMatch();
    }

    // the staging tables refuse every row written into them while the census refuses them (refusing())
    void refuseStagedRows()
    {
        QFile f(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src/core/data/schema/12_staging.tables"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList script{u"create table CensusRefusing (n integer)"_s};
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
    QStringList staged() const
    {
        QStringList out;
        const Database::EmbeddedOnly census;
        for (const QString &t : m_staging)
            out << TestDb::rows(u"select count(*), max(rowid), total(rowid) from %1"_s.arg(t)).join(u';');
        return out;
    }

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
            if (said.at(i).text.contains(kRefused))
                return true;
        return false;
    }

    // A press of the window that staged rows (a run that finished): pressed again with every staged row
    // refused, then the window's prints
    void stopRun(QWidget *window, const QString &caption, const QString &name)
    {
        QPointer<QWidget> w(window);
        const auto button = [&](const QString &c) {
            QAbstractButton *b = nullptr;
            for (QAbstractButton *x : MenuWindows::buttons(w, true))
                if (MenuWindows::captionOf(x) == c)
                    b = x;
            return b;
        };
        QAbstractButton *b = button(caption);
        // a run on a panel that closed with it: the press that opened the panel first
        if (!b && !m_lastPressed.isEmpty())
            if (QAbstractButton *opens = button(m_lastPressed)) {
                QMetaObject::invokeMethod(opens, "click", Qt::QueuedConnection);
                MenuWindows::settle();
                b = w ? button(caption) : nullptr;
            }
        if (!b) {
            m_faults << u"%1: not reached: the run is off once it has finished"_s.arg(name);
            return;
        }
        const qsizetype said = Messages::shown().size();
        refusing(true);
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        MenuWindows::settle();
        refusing(false);
        // the refusal told, in the database's words or the window's own
        const QList<Messages::Shown> all = Messages::shown();
        if (!runRefused(said) && all.size() == said) {
            m_faults << u"%1: not reached: pressed again with its rows refused, it said nothing"_s.arg(name);
            return;
        }
        if (w)
            pressPrints(w, name);
    }

    // presses every print of the window after its run stopped
    void pressPrints(QWidget *window, const QString &name)
    {
        QPointer<QWidget> w(window);
        m_stopped.insert(name);
        QStringList captions;
        for (QAbstractButton *b : MenuWindows::buttons(w, true))
            if (const QString c = MenuWindows::captionOf(b); isPrint(c) && !captions.contains(c))
                captions << c;
        for (const QString &caption : std::as_const(captions)) {
            if (!w || !w->isVisible()) {
                m_faults << u"%1: not reached: the window closed after its run stopped, before %2 was pressed"_s.arg(name, caption);
                return;
            }
            QAbstractButton *b = nullptr;
            for (QAbstractButton *c : MenuWindows::buttons(w, true))
                if (MenuWindows::captionOf(c) == caption)
                    b = c;
            if (!b)
                continue;   // off after the stopped run
            m_printing = name + u" / "_s + caption;
            ++m_printPresses;
            const qsizetype said = Messages::shown().size();
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
            MenuWindows::settle();
            const QList<Messages::Shown> all = Messages::shown();
            qInfo("after the run stopped, %s: %s", qPrintable(m_printing),
                  qPrintable(all.size() > said ? QString(all.last().text).replace(u'\n', u' ') : u"nothing said"_s));
            m_printing.clear();
        }
    }

    // a list window or dialog a press opened: its queries and counts pressed, each stopped run followed
    // by its prints; a dialog of a print pressed after a stopped run answered as an operator who goes on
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
        static const QRegularExpression reads(u"查询|统计|计算|汇总|刷新|确定|确认"_s);
        if (!m_printing.isEmpty()) {
            // a print's own choices: the first button that goes on
            for (QAbstractButton *b : MenuWindows::buttons(dialog, true))
                if (!isBack(MenuWindows::captionOf(b).remove(u' '))) {
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
                    MenuWindows::settle();
                    break;
                }
        } else if (qobject_cast<FunctionWindow *>(dialog) || qobject_cast<FormWindow *>(dialog)) {
            WindowRuns::demoPeriod(dialog);
            WindowRuns::pickInTrees(dialog);
            QStringList done;
            for (int n = 0; n < 12 && w && w->isVisible(); ++n) {
                QAbstractButton *next = nullptr;
                for (QAbstractButton *b : MenuWindows::buttons(w, true))
                    if (const QString c = MenuWindows::captionOf(b).remove(u' ');
                        !done.contains(c) && !isPrint(c) && reads.match(c).hasMatch()) {
                        next = b;
                        break;
                    }
                if (!next)
                    break;
                const QString caption = MenuWindows::captionOf(next);
                done << QString(caption).remove(u' ');
                const QStringList before = staged();
                m_printedInPress = false;
                QMetaObject::invokeMethod(next, "click", Qt::QueuedConnection);
                MenuWindows::settle();
                if (w && w->isVisible() && staged() != before && !m_printedInPress)
                    stopRun(w, caption, where + u" / "_s + caption);
            }
        }
        --m_depth;
    }

    // a print laid out after a stopped run
    void laidOut(const QString &what, const QList<PrintPage> &pages)
    {
        m_printedInPress = true;
        if (m_printing.isEmpty())
            return;
        QStringList first;
        for (const PrintText &t : pages.isEmpty() ? QList<PrintText>() : pages.first().texts)
            if (first.size() < 8 && !t.text.trimmed().isEmpty())
                first << t.text.trimmed();
        m_faults << u"%1: %2 printed after the run stopped: %3"_s.arg(m_printing, what, first.join(u" | "_s));
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void everyPrintAfterAStoppedRun()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        refuseStagedRows();
        if (QTest::currentTestFailed())
            return;
        CensusParts::Part part;
        // BACKOFFICE_CENSUS_ONLY: the menu items of that name alone (looking at one window)
        const QString only = qEnvironmentVariable("BACKOFFICE_CENSUS_ONLY");
        QList<WindowRuns::Target> targets;
        for (const WindowRuns::Target &t : only.isEmpty() ? part.of(WindowRuns::menuTargets()) : WindowRuns::menuTargets())
            if (only.isEmpty() || t.name == only)
                targets << t;
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            m_lastPressed.clear();
            WindowRuns::demoPeriod(w);
            WindowRuns::pickInTrees(w);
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
            if (w && w->isVisible() && !isPrint(caption) && staged() != m_before && !m_printedInPress)
                stopRun(w, caption, pressing);
            m_lastPressed = caption;
        };
        hooks.caught = [this](QWidget *d, const QString &pressing) { answer(d, pressing); };
        hooks.bodyButtons = true;
        hooks.laterEnabled = true;
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            if (readsStaged(r.templateFile()) || m_printing.isEmpty())
                laidOut(r.templateFile().section(u'/', -1), r.pages());
        });
        setGridPrintHook([this](const QTableView *, const GridPrint &p) { laidOut(u"the grid print"_s, p.pages); });
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        ReportEngine::setPreviewHook({});
        setGridPrintHook({});
        qInfo("%d windows, %d presses, %d runs stopped, %d prints pressed after one", int(targets.size()), run.pressed,
              int(m_stopped.size()), m_printPresses);
        m_faults << run.failures;
        if (only.isEmpty()) {
            part.reached(u"presses"_s, run.pressed);
            part.needs(u"runs stopped"_s, m_stopped, 12);
            part.needs(u"prints pressed after a stopped run"_s, m_printPresses, 6);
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
