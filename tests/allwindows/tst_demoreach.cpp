#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "support/TestDb.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

// Over the small demo month every menu window shows rows once its query has run: the period pickers
// set to the month, each query button pressed (and those a press shows), the lists then read.
class tst_DemoReach : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyWindowShowsRows()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList empty;
        int windows = 0;
        WindowRuns::visitWindows(WindowRuns::menuTargets(), [&](const WindowRuns::Target &t, QWidget *opened) {
            ++windows;
            QPointer<QWidget> w = opened;
            if (!w) {
                empty << t.name + u": does not open"_s;
                return;
            }
            if (WindowRuns::showMonthRows(w) == 0 && !WindowRuns::holdsNoList(t.name))
                empty << t.name;
        });
        qInfo("%d windows", windows);
        QVERIFY(windows > 30);
        QVERIFY2(empty.isEmpty(), qPrintable(u"windows showing no rows:\n"_s + empty.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_DemoReach)
#include "tst_demoreach.moc"
