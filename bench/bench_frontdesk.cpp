// Times the front-desk queries over the busy demo month, each beside the best single query of the
// same rows or sums.
#include "BenchData.h"
#include "BenchResult.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/BookingQuery.h"
#include "frontdesk/frmQuery_BookingList.h"
#include "frontdesk/ClockQueries.h"
#include "frontdesk/frmHandSR_List.h"
#include "frontdesk/frmQuery_EvaluateList.h"
#include "frontdesk/frmQuery_LockOptLog.h"
#include "frontdesk/frmSumRequest.h"
#include "core/ui/GroupingTree.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// a window's list and its bare select, their runs taken in turn: a slow spell falls on both alike
BenchData::Beside inTurn(const std::function<void()> &f, const std::function<void()> &g)
{
    // Each side becomes a list of one measure. The result unpacks in argument order: the window's
    // time, the reference's time, then the ratio of the first to the second.
    return BenchData::beside({f}, {g});
}

using BenchData::MonthStart;
using BenchData::MonthEnd;
// The bounds as text, bound by position to the two placeholders of the bare queries: start first,
// end second. Both ends are inclusive there (>= and <=).
const QVariantList Period{MonthStart.toString(u"yyyy-MM-dd hh:mm:ss"_s), MonthEnd.toString(u"yyyy-MM-dd hh:mm:ss"_s)};

// Times the request window's detail list and then its summary, both in one window over the same
// period.
void requests()
{
    auto *w = new frmSumRequest;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    // The pickers get the same month as Period. If they differed, the window and its bare select
    // would read different rows and the ratio would mean nothing.
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    const auto [listed, bare, ratio] = inTurn([w] {
        w->ShowRequestDetail();
        // Runs the work the list has queued, such as layout and painting, inside the timing.
        // Without it the window would be charged for less than the user waits for.
        QApplication::processEvents();
    }, [] {
        DBConn().query(u"Select * From Request_Service where Request_ModiTime>=? and Request_ModiTime<=? "
                       "Order By ID Desc"_s,
                       Period);
    });
    std::printf("request list: %d rows, window %.1f ms, bare select %.1f ms\n", w->detailGrid()->rowCount(),
                listed * 1000, bare * 1000);
    benchResult("frontdesk_request_list", listed, ratio);

    const auto [summed, sums, sumRatio] = inTurn([w] {
        w->BuildRequestSummary();
        QApplication::processEvents();
    }, [] {
        // COALESCE turns a null PriceId into an empty text, so the one comparison leaves out
        // requests with null and with empty price ids.
        DBConn().query(u"Select Request_UserCode,PriceId,sum(ItemNum),sum(ItemMoney) From Request_Service "
                       "where COALESCE(PriceId,'')<>'' and Request_ModiTime>=? and Request_ModiTime<=? "
                       "Group by Request_UserCode,PriceId Order By Request_UserCode,PriceId"_s,
                       Period);
    });
    std::printf("request summary: %d rows, window %.1f ms, bare sums %.1f ms\n", w->summaryGrid()->rowCount(),
                summed * 1000, sums * 1000);
    benchResult("frontdesk_request_summary", summed, sumRatio);
    delete w;
}

// Covers the booking window's three lists, then the five groupings of the booking summary, which
// are built by direct calls without the window.
void bookings()
{
    auto *w = new frmQuery_BookingList;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    // Indexed by the same number as kindOption(), so the names must stay in the order of the
    // window's options.
    const char *const lists[3] = {"frontdesk_booking_customers", "frontdesk_booking_technicians", "frontdesk_booking_rooms"};
    for (int kind = 0; kind < 3; ++kind) {
        w->kindOption(kind)->click();
        // An untimed query after the option is clicked, so that lastList() holds this kind's SQL
        // and parameters. The bare side then runs exactly the statement the window used.
        w->Query();
        QApplication::processEvents();
        const BookingQuery::List l = w->lastList();
        const auto [listed, bare, ratio] = inTurn([w] {
            w->Query();
            QApplication::processEvents();
        }, [&l] { DBConn().query(l.sql, l.params); });
        std::printf("%s: %d rows, window %.1f ms, bare select %.1f ms\n", lists[kind], w->grid()->rowCount(),
                    listed * 1000, bare * 1000);
        benchResult(lists[kind], listed, ratio);
    }
    const char *const sums[5] = {"frontdesk_booking_sum_reception", "frontdesk_booking_sum_booker",
                                 "frontdesk_booking_sum_operator", "frontdesk_booking_sum_technician",
                                 "frontdesk_booking_sum_room"};
    // Runs parallel to the result names above and to the values of BookingQuery::Grouping, so all
    // three must keep one order. The last two groupings share H_E_Code, so their bare count is the
    // same query.
    const char *const columns[5] = {"Pkf.ReceptionUser", "Pkf.BookingUser", "Pkf.UserCode", "Pkf_SucceedList.H_E_Code",
                                    "Pkf_SucceedList.H_E_Code"};
    for (int g = 0; g < 5; ++g) {
        const auto build = [g] {
            return BookingQuery::BuildBookingSummary(BookingQuery::Grouping(g), Period[0].toString(), Period[1].toString(),
                                                     nullptr);
        };
        // Built once before timing because the bare lambda copies rows when it is created and
        // needs the real number to stage. The summary lambda takes rows by reference and refreshes
        // it on every run.
        int rows = build();
        const QString column = QString::fromLatin1(columns[g]);
        // the summary stages its rows: the grouped count and as many rows staged
        const auto [summed, bare, ratio] = inTurn([&] { rows = build(); }, [&column, rows] {
            // A column name can't be bound as a parameter, so it is joined into the text. It comes
            // only from the fixed list above.
            DBConn().query(u"select Count(*),"_s + column
                               + u" FROM Pkf INNER JOIN Pkf_SucceedList ON Pkf.ID = Pkf_SucceedList.Pkf_Id"
                                 " where Pkf.SetTime>=? and Pkf.SetTime<=? group by "_s
                               + column,
                           Period);
            BenchData::insertAsMany(rows);
        });
        std::printf("%s: %d rows, %.1f ms, bare count and as many rows staged %.1f ms\n", sums[g], rows, summed * 1000,
                    bare * 1000);
        benchResult(sums[g], summed, ratio);
    }
    delete w;
}

// Times the hand tag window under both of its groupings against one shared bare select, with all
// three measures taken in turn.
void handTags()
{
    auto *w = new frmHandSR_List;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    // the rows, every value made a text: the least any list of them costs; each grouping's click in turn
    // with it (each click groups the rows anew)
    int rows[2] = {0, 0}, nodes[2] = {0, 0};
    // The bare select takes index 0, which moves the groupings to 1 and 2. That is why the results
    // below are read at g + 1.
    std::vector<BenchData::Timed> measures{{[] {
        BenchData::everyValueAsText(DBConn().query(
            u"Select *,Case When BackTime Is Null Then 0 Else 1 End As BackStatus,"
            "Case When RecvTime Is Null Then 0 Else 1 End As RecvStatus From Hand_Send_Recv"
            " Where Hand_Send_Recv.SendTime>=? And Hand_Send_Recv.SendTime<=? Order By ArriveCode,HandCode"_s,
            Period));
    }}};
    // Each lambda copies g, since it runs only after this loop has ended. It holds rows and nodes
    // by reference, so those arrays must outlive the measuring.
    for (int g = 0; g < 2; ++g)
        measures.push_back({[w, g, &rows, &nodes] {
            w->groupOption(g)->click();
            QApplication::processEvents();
            rows[g] = w->grid()->rowCount();
            // Counts only the root's direct children, that is the groups at the top level and not
            // the rows beneath them.
            nodes[g] = w->tree()->root()->childCount();
        }});
    const BenchData::InTurn t(measures);
    const char *const names[2] = {"frontdesk_handtags_by_registration", "frontdesk_handtags_by_tag"};
    for (size_t g = 0; g < 2; ++g) {
        std::printf("%s: %d rows, %d nodes, window %.1f ms, bare select %.1f ms\n", names[g], rows[g], nodes[g],
                    t.best(g + 1) * 1000, t.best(0) * 1000);
        // Both groupings are divided by the same select at index 0, so their two ratios can be
        // compared with each other.
        benchResult(names[g], t.best(g + 1), t.ratio({g + 1}, {0}));
    }
    delete w;
}

// Times the operation log, the requested clocks, the evaluation list and the evaluation summary.
// The two lists go through their windows, while the other two call ClockQueries directly.
void clockQueue()
{
    auto *log = new frmQuery_LockOptLog;
    log->resize(1200, 800);
    log->show();
    QApplication::processEvents();
    log->picker(0)->setDateTime(MonthStart);
    log->picker(1)->setDateTime(MonthEnd);
    const auto [listed, bare, ratio] = inTurn([log] {
        log->QueryLockOptLog();
        QApplication::processEvents();
    }, [] { DBConn().query(u"Select * From Lock_OptLog Where ModiTime>=? And ModiTime<=?"_s, Period); });
    std::printf("operation log: %d rows, window %.1f ms, bare select %.1f ms\n", log->grid()->rowCount(), listed * 1000,
                bare * 1000);
    benchResult("frontdesk_lock_log", listed, ratio);
    delete log;

    ClockQueries::ClockFilter f;
    f.start = Period[0].toString();
    f.end = Period[1].toString();
    // Run once untimed to learn the number of pairs. The bare lambda below copies that number when
    // it is created, so it has to be known by then.
    int pairs = ClockQueries::stageRequestedClocks(f, nullptr);
    const auto [analysed, counts, countsRatio] = inTurn([&f, &pairs] { pairs = ClockQueries::stageRequestedClocks(f, nullptr); }, [pairs] {
        // Grouping by technician and requesting user gives one row for each pair, the same unit
        // that the staging call counts.
        DBConn().query(u"Select Count(*),EmpCode,RequestUser From Lock_Optlog Where RequestTime>=? And RequestTime<=?"
                       " And OptType='点钟' Group By EmpCode,RequestUser"_s,
                       Period);
        // Adds the cost of writing as many rows as the analysis stages, so that the reference
        // isn't a read alone.
        BenchData::insertAsMany(pairs);
    });
    std::printf("requested clocks: %d pairs, %.1f ms, bare counts and as many rows staged %.1f ms\n", pairs,
                analysed * 1000, counts * 1000);
    benchResult("frontdesk_requested_clocks", analysed, countsRatio);

    auto *ev = new frmQuery_EvaluateList;
    ev->resize(1200, 800);
    ev->show();
    QApplication::processEvents();
    ev->picker(0)->setDateTime(MonthStart);
    ev->picker(1)->setDateTime(MonthEnd);
    const auto [evListed, evBare, evRatio] = inTurn([ev] {
        ev->QueryList();
        QApplication::processEvents();
    }, [] { DBConn().query(u"Select * From Evaluation_List Where EVTime>=? And EVTime<=?"_s, Period); });
    std::printf("evaluations: %d rows, window %.1f ms, bare select %.1f ms\n", ev->grid()->rowCount(), evListed * 1000,
                evBare * 1000);
    benchResult("frontdesk_evaluations", evListed, evRatio);
    delete ev;
    ClockQueries::EvaluationFilter e;
    // Reuses the clock filter's bounds, so the summary covers the same span as the evaluation list
    // above.
    e.start = f.start;
    e.end = f.end;
    int techs = 0;
    // The bare side only counts here and stages no rows, unlike the one for requested clocks. The
    // test on EmpCode drops null codes as well as empty ones, since a comparison with null is
    // never true in SQL.
    const auto [summed, evCounts, sumRatio] = inTurn([&e, &techs] { techs = ClockQueries::stageEvaluations(e, nullptr); }, [] {
        DBConn().query(u"Select Count(*),EvGrade,EmpCode From Evaluation_List Where EVTime>=? And EVTime<=?"
                       " And EmpCode<>'' Group By EmpCode,EvGrade"_s,
                       Period);
    });
    std::printf("evaluation summary: %d technicians, %.1f ms, bare counts %.1f ms\n", techs, summed * 1000, evCounts * 1000);
    benchResult("frontdesk_evaluation_summary", summed, sumRatio);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerFrontDeskWindows();
    // Opened once for all four groups below, which reach it through DBConn().
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    requests();
    bookings();
    handTags();
    clockQueue();
    // The plan check decides the exit code, so a run can print all its timings and still end with
    // 1. It comes last, after every query has run.
    return BenchData::planCheck() ? 0 : 1;
}
