#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "app/AllWindows.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The last entry of a census run in parts (BACKOFFICE_CENSUS_NAME): its parts together went over every
// menu window in each of their runs, and counted what the census needs.
class tst_CensusParts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyWindowWentOver()
    {
        const QStringList faults = CensusParts::wholeFaults();
        for (const QString &f : faults)
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }
};

QB_TEST_MAIN(tst_CensusParts)
#include "tst_censusparts.moc"
