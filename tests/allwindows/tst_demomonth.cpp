#include "main/TestMain.h"
#include "allwindows/WindowRuns.h"

#include <QTest>

// The set-up steps of the every-window runs: the demo months, each made once per test run.
class tst_DemoMonth : public QObject {
    Q_OBJECT
private slots:
    void make() { QVERIFY(WindowRuns::makeDemoMonth(WindowRuns::demoMonthFile())); }
    void makeMid()
    {
        using WindowRuns::Month;
        QVERIFY(WindowRuns::makeDemoMonth(WindowRuns::demoMonthFile(Month::Mid), Month::Mid));
    }
};

QB_TEST_MAIN(tst_DemoMonth)
#include "tst_demomonth.moc"
