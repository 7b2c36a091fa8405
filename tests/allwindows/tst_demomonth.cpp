#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"

#include <QTest>

// The set-up step of the every-window runs: the small demo month, made once per test run.
class tst_DemoMonth : public QObject {
    Q_OBJECT
private slots:
    void make() { QVERIFY(WindowRuns::makeDemoMonth(WindowRuns::demoMonthFile())); }
};

QB_TEST_MAIN(tst_DemoMonth)
#include "tst_demomonth.moc"
