#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "revenuereports/frmRptRecvMonth.h"
#include "support/PrintCheck.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every print the windows make over the demo month, each printed to PDF through the preview: no
// value cut, elided or clipped, no text outside the page, no two texts over each other.
class tst_PrintCensus : public QObject {
    Q_OBJECT

    struct Print {
        QString name;   // "<window> / <template or grid print>"
        QList<PrintPage> pages;
        QPageLayout layout;
    };
    QList<Print> m_prints;
    QStringList m_faults;

    static QString windowName()
    {
        const QWidget *w = QApplication::activeWindow();
        return w ? w->windowTitle() : u"?"_s;
    }

    // the grid printed is one of the active window's: each of its cells printed as the grid shows it
    void gridPrinted(const QList<PrintPage> &pages, const GridPrintSettings &settings)
    {
        const QString name = windowName() + u" / 表格打印"_s;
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
            QMultiHash<QString, int> texts;
            for (const PrintPage &p : pages)
                for (const PrintText &t : p.texts)
                    texts.insert(t.text, 0);
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                if (v->isColumnHidden(c))
                    continue;
                for (int r = 0; r < v->model()->rowCount(); ++r) {
                    const QString value = v->model()->index(r, c).data().toString();
                    if (!value.isEmpty() && !texts.contains(QString(value).replace(u"\r\n"_s, u"\n"_s)))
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
            return;
        }
        setGridPreviewHook([this](const QList<PrintPage> &p, const GridPrintSettings &s) { gridPrinted(p, s); });
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            m_prints.append({windowName() + u" / "_s + QFileInfo(r.templateFile()).fileName(), r.pages(), r.pageLayout()});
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

private slots:
    void init()
    {
        m_prints.clear();
        m_faults.clear();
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
        // the period pickers on the demo month, so that the queries before a print find its rows
        const auto demoPeriod = [](QWidget *w) {
            const QList<QDateTimeEdit *> pickers = w->findChildren<QDateTimeEdit *>();
            for (int i = 0; i < pickers.size(); ++i)
                pickers.at(i)->setDateTime(i == 0 ? QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                                                  : QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
        };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), {.opened = demoPeriod, .laterEnabled = true});
        watchPrints(false);
        QVERIFY2(run.failures.isEmpty(), qPrintable(u"\n"_s + run.failures.join(u'\n')));
        for (const QString &r : run.refused)
            qInfo("refused to open: %s", qPrintable(r));
        qInfo("%d presses", run.pressed);

        const int pages = checkPrints();
        QSet<QString> templates;
        for (const Print &p : std::as_const(m_prints))
            templates << p.name.section(u" / "_s, -1);
        QStringList names;
        for (const Print &p : std::as_const(m_prints))
            names << p.name;
        names.removeDuplicates();
        qInfo("%d prints, %d pages: %s", int(m_prints.size()), pages, qPrintable(names.join(u"; "_s)));
        QStringList unprinted;
        for (const QString &f : QDir(ReportEngine::reportFolder()).entryList({u"*.rpt"_s}))
            if (!templates.contains(f))
                unprinted << f;
        qInfo("templates no press printed over the month: %s", qPrintable(unprinted.join(u", "_s)));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
        QVERIFY(m_prints.size() > 10);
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
