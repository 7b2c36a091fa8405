#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "revenuereports/frmRptRecvMonth.h"
#include "support/PrintCheck.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Every print the windows make over the demo month, each printed to PDF through the preview: every
// template of the report folder, no value cut, broken over lines, elided or clipped, no text outside
// the page, no two texts over each other or run together. The run presses every button of every
// window (a query panel's too), answers the condition and print-choice dialogs of a print or query
// as an operator who goes on (each choice in turn) and takes each choice of a window in turn.
class tst_PrintCensus : public QObject {
    Q_OBJECT

    struct Print {
        QString name;   // "<window> / <template or grid print>"
        QList<PrintPage> pages;
        QPageLayout layout;
    };
    QList<Print> m_prints;
    QStringList m_faults;
    QString m_window;          // the window pressed
    QStringList m_broken;      // values the report being laid out printed broken
    QStringList m_refusals;    // what the presses of prints and queries were told
    QHash<QString, int> m_rounds;   // the choices a print dialog has taken, per press
    bool m_again = false;      // a print dialog has choices left: its press again

    // a press that prints or asks for a print's conditions
    static bool printing(const QString &caption)
    {
        static const QRegularExpression words(u"打印|报表|查询|查找|统计|条件|汇总|输出"_s);
        return words.match(QString(caption).remove(u' ')).hasMatch();
    }

    // the grid printed is one of the active window's: each of its cells printed as the print shows it
    void gridPrinted(const QList<PrintPage> &pages, const GridPrintSettings &settings)
    {
        const QString name = m_window + u" / 表格打印"_s;
        const QString printed = pagesText(pages);
        QWidget *window = QApplication::activeWindow();
        const QList<QTableView *> views = window ? window->findChildren<QTableView *>() : QList<QTableView *>();
        for (const QTableView *v : views) {
            if (!v->model())
                continue;
            const GridPrint print = gridPrint(v, settings);
            if (pagesText(print.pages) != printed)
                continue;
            m_prints.append({name, pages, print.layout()});
            QSet<QString> texts;
            for (const PrintPage &p : pages)
                for (const PrintText &t : p.texts)
                    texts.insert(t.text);
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                if (v->isColumnHidden(c))
                    continue;
                for (int r = 0; r < v->model()->rowCount(); ++r) {
                    const QString value = gridPrintText(v->model(), r, c, settings.numberFormat);
                    if (!value.isEmpty() && !texts.contains(value))
                        m_faults << name + u": \"%1\" not printed whole"_s.arg(value);
                }
            }
            return;
        }
        m_faults << name + u": the grid printed is not among the window's"_s;
        m_prints.append({name, pages, GridPrint{pages, settings}.layout()});
    }

    void watchPrints(bool on)
    {
        if (!on) {
            setGridPreviewHook({});
            ReportEngine::setPreviewHook({});
            ReportEngine::setCellHook({});
            return;
        }
        setGridPreviewHook([this](const QList<PrintPage> &p, const GridPrintSettings &s) { gridPrinted(p, s); });
        ReportEngine::setCellHook([this](const QString &value, const QString &printed, bool freeText) {
            if (!PrintCheck::printedWhole(value, printed, freeText))
                m_broken << u"\"%1\" printed \"%2\""_s.arg(value, QString(printed).replace(u'\n', u"⏎"_s));
        });
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            const QString name = m_window + u" / "_s + QFileInfo(r.templateFile()).fileName();
            m_prints.append({name, r.pages(), r.pageLayout()});
            m_broken.removeDuplicates();
            for (int i = 0; i < m_broken.size() && i < 5; ++i)
                m_faults << name + u": a value broken over lines: "_s + m_broken.at(i);
            m_broken.clear();
        });
    }

    // each print to PDF through the preview, its faults listed; answers the pages printed
    int checkPrints()
    {
        QTemporaryDir dir;
        int pages = 0;
        for (const Print &p : std::as_const(m_prints)) {
            pages += int(p.pages.size());
            const QStringList faults = PrintCheck::faults(PrintCheck::print(p.pages, p.layout, dir.filePath(u"p.pdf"_s)), p.layout);
            for (int i = 0; i < faults.size() && i < 5; ++i)
                m_faults << p.name + u": "_s + faults.at(i);
            if (faults.size() > 5)
                m_faults << p.name + u": and %1 more"_s.arg(faults.size() - 5);
        }
        m_faults.removeDuplicates();
        for (const QString &f : std::as_const(m_faults))
            qWarning("%s", qPrintable(f));
        return pages;
    }

    // a dialog a print or query opens: its period on the demo month, one combination of its choices a
    // press, and its first button that goes on
    void answer(QWidget *dialog, const QString &pressing)
    {
        if (!printing(pressing.section(u" / "_s, -1)))
            return;
        WindowRuns::demoPeriod(dialog);
        QMap<QWidget *, QList<QRadioButton *>> groups;
        for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
            if (r->isEnabled())
                groups[r->parentWidget()] << r;
        int round = m_rounds[pressing + u" | "_s + dialog->objectName()]++;
        int combinations = 1;
        for (const QList<QRadioButton *> &g : std::as_const(groups)) {
            g.at(round % g.size())->setChecked(true);
            round /= int(g.size());
            combinations *= int(g.size());
        }
        m_again = m_rounds.value(pressing + u" | "_s + dialog->objectName()) < std::min(combinations, 8);
        static const QRegularExpression back(u"^(取消|退出|关闭|返回|Cancel)$"_s);
        for (QAbstractButton *b : MenuWindows::buttons(dialog))
            if (!back.match(MenuWindows::captionOf(b).remove(u' ')).hasMatch()) {
                b->click();
                return;
            }
    }

    // after a press: a print dialog with choices left is opened again; what a print was told is kept
    void after(QWidget *window, const QString &pressing)
    {
        const QString caption = pressing.section(u" / "_s, -1);
        if (printing(caption))
            for (const Messages::Shown &m : Messages::shown())
                m_refusals << pressing + u": "_s + m.text.left(60);
        for (int i = 0; i < 8 && m_again && window; ++i) {
            m_again = false;
            for (QAbstractButton *b : MenuWindows::buttons(window, true))
                if (MenuWindows::captionOf(b) == caption) {
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
                    MenuWindows::settle();
                    break;
                }
        }
        m_again = false;
    }

private slots:
    void init()
    {
        m_prints.clear();
        m_faults.clear();
        m_broken.clear();
        m_refusals.clear();
        m_rounds.clear();
    }

    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void everyPrintOfTheMonth()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        watchPrints(true);
        WindowRuns::PressHooks hooks;
        hooks.opened = [](QWidget *w) { WindowRuns::demoPeriod(w); };
        hooks.before = [this](QWidget *w) { m_window = w->windowTitle(); };
        hooks.after = [this](QWidget *w, const QString &pressing) { after(w, pressing); };
        hooks.answer = [this](QWidget *d, const QString &pressing) { answer(d, pressing); };
        hooks.laterEnabled = true;
        hooks.bodyButtons = true;
        hooks.choices = [](const QString &caption) { return printing(caption); };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), hooks);
        watchPrints(false);
        QVERIFY2(run.failures.isEmpty(), qPrintable(u"\n"_s + run.failures.join(u'\n')));
        for (const QString &r : run.refused)
            qInfo("refused to open: %s", qPrintable(r));
        qInfo("%d presses", run.pressed);

        const int pages = checkPrints();
        QSet<QString> templates;
        QStringList names;
        for (const Print &p : std::as_const(m_prints)) {
            templates << p.name.section(u" / "_s, -1).toLower();
            names << p.name;
        }
        names.removeDuplicates();
        qInfo("%d prints, %d pages: %s", int(m_prints.size()), pages, qPrintable(names.join(u"; "_s)));
        QStringList unprinted;
        for (const QString &f : QDir(ReportEngine::reportFolder()).entryList({u"*.rpt"_s}))
            if (!templates.contains(f.toLower()))
                unprinted << f;
        m_refusals.removeDuplicates();
        if (!unprinted.isEmpty())
            qWarning("templates no press printed: %s\nwhat the prints and queries were told:\n%s",
                     qPrintable(unprinted.join(u", "_s)), qPrintable(m_refusals.join(u'\n')));
        QVERIFY2(unprinted.isEmpty(), qPrintable(u"%1 templates no press printed, listed above"_s.arg(unprinted.size())));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }

    // the month's business report over its 31 days: a column a day, printed across pages
    void monthReportOfTheMonth()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        auto *w = new frmRptRecvMonth;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->picker(0)->setDate(QDate(2025, 3, 1));
        w->picker(1)->setDate(QDate(2025, 3, 31));
        m_window = w->windowTitle();
        watchPrints(true);
        QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
        QTest::mouseClick(w->toolButton(u"Print"_s), Qt::LeftButton);
        watchPrints(false);
        w->close();
        QCOMPARE(m_prints.size(), 1);
        QVERIFY(m_prints.first().pages.size() > 1);
        checkPrints();
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }
};

QB_TEST_MAIN(tst_PrintCensus)
#include "tst_printcensus.moc"
