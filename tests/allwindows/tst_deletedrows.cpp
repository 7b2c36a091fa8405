#include "main/TestMain.h"
#include "allwindows/HistoryReadings.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "checkoutreports/frmRptOrder.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QDateTimeEdit>
#include <QToolButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The checkout lines of the small demo month after its busiest item is deleted as the item window
// deletes it: the list of 结帐单明细表 and its print count every line of the month and every amount.
class tst_DeletedRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void checkoutLinesOfADeletedItem()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
        const QVariantList month{QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59))};
        const QStringList all = TestDb::rows(u"select count(*), sum(RecvMoney) from Orders where RecvTime>=? and RecvTime<=?"_s, month);
        const QString busiest = TestDb::rows(u"select PriceID from Orders group by PriceID order by count(*) desc, 1 desc"_s).value(0);
        QCOMPARE(DBConn().exec(u"delete from Prices where PriceID=?"_s, {busiest}), 1);
        const int lines = TestDb::rows(u"select count(*) from Orders where PriceID=? and RecvTime>=? and RecvTime<=?"_s,
                                       QVariantList{busiest} + month).value(0).toInt();
        QVERIFY(lines > 500);

        Messages::setScripted(true);
        int printed = -1;
        ReportEngine::setPreviewHook([&printed](const ReportEngine &r) { printed = r.rows().recordCount(); });
        auto *w = new frmRptOrder;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        WindowRuns::demoPeriod(w, first);
        w->QueryLines();
        QCOMPARE(QString::number(w->grid()->rowCount()) + u' ' + w->grid()->column(u"实收金额"_s).footerText.remove(u','),
                 all.value(0).section(u' ', 0, 0) + u' '
                     + QString::number(all.value(0).section(u' ', 1, 1).toDouble(), 'f', 2));
        int named = 0;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            named += w->grid()->textAt(r, u"PriceName"_s) == busiest;
        QCOMPARE(named, lines);
        w->toolButton(u"PrintReport"_s)->click();
        ReportEngine::setPreviewHook({});
        QCOMPARE(printed, w->grid()->rowCount());
        w->close();
    }
};

QB_TEST_MAIN(tst_DeletedRows)
#include "tst_deletedrows.moc"
