#include "main/TestMain.h"
#include "allwindows/HistoryReadings.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "cardquery/frmCardHis.h"
#include "checkoutreports/frmRptOrder.h"
#include "core/ui/ConditionBox.h"
#include "revenuereports/frmRptSold.h"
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
#include <QPushButton>
#include <QToolButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The small demo month after catalogue rows its history names are deleted as their windows delete
// them: the list of 结帐单明细表 and its print count every line of the month and every amount; the
// room type summary stages a room type without a row under its own label; the department summary
// keeps a department on a deleted item's rows; a department whose every item is deleted is still
// offered by the department lists and picks out its lines; a deleted card type is still offered by
// the card ledger's type list and picks out its lines; and a deletion by another station while
// the group summary reads leaves it whole.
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

    // every item of the busiest department deleted: 结帐单明细表's 项目部门 and 结帐情况表's 部门 still
    // offer the department (shown as the lines record it), and choosing it gives the lines and totals
    // it gave before the deletion
    void departmentWhoseItemsAreAllDeleted()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
        const QString department = TestDb::rows(u"select p.Depart_Name from Orders o join Prices p on p.PriceID=o.PriceID"
                                                " where p.Depart_Name<>'' group by p.Depart_Name order by count(*) desc"_s)
                                       .value(0);
        QVERIFY(!department.isEmpty());
        Messages::setScripted(true);
        // the lines and totals each window shows with the department chosen; empty where its list
        // does not offer it
        const auto lines = [&] {
            QStringList out;
            auto *order = new frmRptOrder;
            order->setAttribute(Qt::WA_DeleteOnClose);
            order->show();
            WindowRuns::demoPeriod(order, first);
            const int at = order->departBox()->findText(department);
            if (at > 0) {
                order->departBox()->setCurrentIndex(at);
                order->QueryLines();
                out << u"结帐单明细表 %1 lines, %2"_s.arg(order->grid()->rowCount())
                           .arg(order->grid()->column(u"实收金额"_s).footerText);
            }
            order->close();
            auto *sold = new frmRptSold;
            sold->setAttribute(Qt::WA_DeleteOnClose);
            sold->show();
            WindowRuns::demoPeriod(sold, first);
            const int there = sold->departmentBox()->findText(department);
            if (there > 0) {
                sold->departmentBox()->setCurrentIndex(there);
                sold->recalcButton()->click();
                out << u"结帐情况表 %1 rows, %2"_s.arg(sold->grid()->rowCount())
                           .arg(sold->grid()->column(u"实收金额"_s).footerText);
            }
            sold->close();
            return out;
        };
        const QStringList before = lines();
        qInfo("with %s chosen: %s", qPrintable(department), qPrintable(before.join(u"; "_s)));
        QCOMPARE(before.size(), 2);
        QVERIFY2(before.first().section(u' ', 1, 1).toInt() > 500, qPrintable(before.first()));
        QVERIFY(DBConn().exec(u"delete from Prices where Depart_Name=?"_s, {department}) > 1);
        QCOMPARE(lines(), before);
    }

    // the card type the month's card uses name most deleted: 查询贵宾卡变更记录's 卡类型 still offers it
    // (by its code), and choosing it lists every ledger line of its cards in the month, as its name did
    void cardTypeDeletedFromItsCatalogue()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
        const QVariantList month = monthOf(first);
        const QString busiest = u" from Card_UseList u join Cards c on c.CardNo=u.CardNo join CardTypes t on t.CardType=c.CardType"
                                " where u.RecvTime>=? and u.RecvTime<=? group by c.CardType order by count(*) desc, 1"_s;
        const QString code = TestDb::rows(u"select c.CardType"_s + busiest, month).value(0);
        const QString name = TestDb::rows(u"select max(t.CardName)"_s + busiest, month).value(0);
        const int lines = TestDb::rows(u"select count(*) from Card_UseList u join Cards c on c.CardNo=u.CardNo"
                                       " where c.CardType=? and u.RecvTime>=? and u.RecvTime<=?"_s,
                                       QVariantList{code} + month)
                              .value(0)
                              .toInt();
        QVERIFY2(!code.isEmpty() && !name.isEmpty() && lines > 0, qPrintable(code + u' ' + name));
        Messages::setScripted(true);
        // the ledger lines the window lists with the entry chosen; -1 where its list does not offer it
        const auto listed = [&](const QString &entry) {
            auto *w = new frmCardHis;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            WindowRuns::demoPeriod(w, first);
            const int at = w->typeBox()->findText(entry);
            int rows = -1;
            if (at > 0) {
                w->typeBox()->setCurrentIndex(at);
                w->toolButton(u"view"_s)->click();
                rows = w->grid()->rowCount();
            }
            w->close();
            return rows;
        };
        QCOMPARE(listed(name), lines);
        QCOMPARE(DBConn().exec(u"delete from CardTypes where CardType=?"_s, {code}), 1);
        qInfo("card type %s (%s) deleted: %d ledger lines in the month", qPrintable(code), qPrintable(name), lines);
        QCOMPARE(listed(code), lines);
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
