#include "main/TestMain.h"
#include "allwindows/HistoryReadings.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "checkoutreports/frmRptOrder.h"
#include "salesreports/ItemSummaries.h"
#include "salesreports/RoomItemSummary.h"
#include "support/OtherStation.h"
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

// The small demo month after catalogue rows its history names are deleted as their windows delete
// them: the list of 结帐单明细表 and its print count every line of the month and every amount; the
// room type summary stages a room type without a row under its own label; the department summary
// keeps a department on a deleted item's rows; and a deletion by another station while the group
// summary reads leaves it whole.
class tst_DeletedRows : public QObject {
    Q_OBJECT

    static QVariantList monthOf(const QDate &first)
    {
        return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59))};
    }
    static QString text(const QVariant &v) { return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s); }
    static QStringList staged(const QString &columns)
    {
        return TestDb::rows(u"select %1 from RptAllSum where UserCode=? order by Tno, PriceID, Group_Name"_s.arg(columns), {loginUser()});
    }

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

    // the busiest room type deleted: the lines of its rooms are staged under "未定义房间", each row as
    // before but for the name
    void roomTypeWithoutARow()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QVariantList month = monthOf(WindowRuns::firstDay(WindowRuns::Month::Small));
        const QStringList busiest = TestDb::rows(u"select h.HouseType, t.TypeName from Orders o join Houses h on h.HouseCode=o.HouseCode"
                                                 " join HouseTypes t on t.HouseType=h.HouseType group by h.HouseType, t.TypeName"
                                                 " order by count(*) desc"_s);
        QVERIFY(!busiest.isEmpty());
        const QString code = busiest.first().section(u' ', 0, 0), name = busiest.first().section(u' ', 1);
        RoomItemSummary::Params p;
        p.start = text(month.at(0));
        p.end = text(month.at(1));
        RoomItemSummary::run(p);
        const QStringList before = staged(u"Group_Name, PriceID, Depart_Name, M1, M3"_s);
        QVERIFY(before.filter(name + u' ').size() > 5);
        QCOMPARE(DBConn().exec(u"delete from HouseTypes where HouseType=?"_s, {code}), 1);
        RoomItemSummary::run(p);
        QStringList expected;
        for (const QString &row : before)
            expected << (row.startsWith(name + u' ') ? u"未定义房间"_s + row.mid(name.size()) : row);
        QCOMPARE(staged(u"Group_Name, PriceID, Depart_Name, M1, M3"_s), expected);
    }

    // the busiest item deleted: 项目明细统计表(入帐部门) keeps its rows and totals, each of its rows
    // under the item department its lines are booked to
    void departmentOfADeletedItem()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QVariantList month = monthOf(WindowRuns::firstDay(WindowRuns::Month::Small));
        const QString busiest = TestDb::rows(u"select PriceID from Orders group by PriceID order by count(*) desc, 1 desc"_s).value(0);
        ItemSummaries::Params p{text(month.at(0)), text(month.at(1)), QString(), QString()};
        ItemSummaries::runByDepartment(p);
        const QStringList before = staged(u"Group_Name, PriceID, M1, M2, M3"_s);
        QCOMPARE(DBConn().exec(u"delete from Prices where PriceID=?"_s, {busiest}), 1);
        ItemSummaries::runByDepartment(p);
        QCOMPARE(staged(u"Group_Name, PriceID, M1, M2, M3"_s), before);
        const QStringList gone = TestDb::rows(u"select Group_Name, ItemName, PriceName from RptAllSum where UserCode=? and PriceID=?"_s,
                                              {loginUser(), busiest});
        QVERIFY(!gone.isEmpty());
        for (const QString &row : gone) {
            const QStringList f = row.split(u' ');
            QVERIFY2(f.size() == 3 && !f.at(1).isEmpty() && f.at(1) == f.at(0) && f.at(2) == busiest, qPrintable(row));
        }
    }

    // another station deletes the busiest item before any one of the statements 项目明细统计表(团体)
    // sends: each run stages the rows and totals of the run without, or the deletion waits for the
    // run's end (its lock)
    void deletionWhileTheGroupSummaryReads()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QVariantList month = monthOf(WindowRuns::firstDay(WindowRuns::Month::Small));
        const QString busiest = TestDb::rows(u"select PriceID from Orders group by PriceID order by count(*) desc, 1 desc"_s).value(0);
        const ItemSummaries::Params p{text(month.at(0)), text(month.at(1)), QString(), QString()};
        int statements = 0;
        Database::setStatementWatch([&](const QString &, const QVariantList &) { ++statements; });
        ItemSummaries::runGroup(p);
        Database::setStatementWatch({});
        const QString figures = u"PMode, M1, M2, M3, M4"_s;
        const QStringList whole = staged(figures);
        QVERIFY(whole.size() > 20 && statements > 2);
        OtherStation other(DBConn().connectionText().section(u':', 1));
        other.setBusyTimeout(0);   // the run holds its lock: the station does not wait, it is kept off
        QVERIFY2(other.exec(u"create temp table kept as select * from Prices where PriceID=?"_s, {busiest}) >= 0, qPrintable(other.error()));
        int deleted = 0;
        for (int k = 0; k < statements; ++k) {
            int sent = 0;
            bool gone = false;
            Database::setStatementWatch([&](const QString &, const QVariantList &) {
                if (sent++ == k)
                    gone = other.exec(u"delete from Prices where PriceID=?"_s, {busiest}) == 1;
            });
            ItemSummaries::runGroup(p);
            Database::setStatementWatch({});
            QVERIFY2(staged(figures) == whole, qPrintable(u"deleted before statement %1 of %2: %3 rows, %4 without"_s.arg(k + 1)
                                                              .arg(statements).arg(staged(figures).size()).arg(whole.size())));
            if (gone) {
                ++deleted;
                QCOMPARE(other.exec(u"insert into Prices select * from temp.kept"_s), 1);
            }
        }
        qInfo("the item deleted before %d of the run's %d statements; kept off by its lock before the others", deleted, statements);
        QVERIFY(deleted > 0);
    }
};

QB_TEST_MAIN(tst_DeletedRows)
#include "tst_deletedrows.moc"
