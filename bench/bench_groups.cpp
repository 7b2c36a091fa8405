// The group leader's commission over the busy demo month: the count of every booking without
// storing beside one grouped query of the month's countable lines, and the storing count of the
// booking with the most lines beside the grouped query of its lines. Then the checkout detail
// query opened on that booking and a click on one of its hand tags, beside the bare orders select
// and the per-tag grouped select. Last the consumption and commission query over the month with its
// footers, its "all bookings" report rendered to PDF (beside its bare select and its pages drawn bare)
// and the payment list over the month, each beside its bare select. Each is measured in turn with its
// reference, in CPU time of this thread (the machine may be busy).
#include "BenchData.h"
#include "BenchResult.h"

#include "groups/GroupCommission.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_Query.h"
#include "groups/frmGroup_QueryPay.h"
#include "groups/frmGroup_TCPay_List.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/GroupingTree.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QDateTimeEdit>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kCountable = u"o.Group_PayMode=2 And o.HandCode<>'' And o.ItemNum>0"_s;

// the month's countable lines by booking, bill, tag and item with their unit differences
int groupedLines(const QString &booking = QString())
{
    const BenchData::Own own;   // the reference
    QString sql = u"select o.BookingNo,o.BillID,o.HandCode,o.PriceID,sum(o.ItemNum) as N,sum(o.PriceRecvMoney) as R,"
                  "max(p.Guest_Price-p.Guide_Price) as D from Orders o left join Group_Booking_Price p "
                  "on p.BookingNo=o.BookingNo and p.PriceID=o.PriceID where "_s + kCountable;
    QVariantList params;
    if (booking.isEmpty()) {
        sql += u" and o.BookingNo<>''"_s;
    } else {
        sql += u" and o.BookingNo=?"_s;
        params << booking;
    }
    sql += u" group by o.BookingNo,o.BillID,o.HandCode,o.PriceID"_s;
    return DBConn().query(sql, params).recordCount();
}

void commission(QStringList &bookings, QString &busiest)
{
    Database &db = DBConn();
    Recordset b = db.query(u"select BookingNo from Group_Booking order by BookingNo"_s);
    for (b.moveFirst(); !b.eof(); b.moveNext())
        bookings << b.value(0).toString();
    {
        const BenchData::Own own;   // the busiest booking, to time its own lists
        busiest = db.query(u"select BookingNo,count(*) as N from Orders where BookingNo<>'' group by BookingNo order by N desc"_s)
                      .value(0)
                      .toString();
    }

    double total = 0;
    int lines = 0;
    // each beside its grouped lines, in turn
    const BenchData::InTurn t({{[&] {
                                   total = 0;
                                   for (const QString &no : bookings)
                                       total += GroupCommission::CalcGroupTC(no, QString(), false, nullptr);
                               }},
                               {[&] { lines = groupedLines(); }},
                               {[&] { GroupCommission::CalcGroupTC(busiest, QString(), true, nullptr); }},
                               {[&] { groupedLines(busiest); }}});
    const double month = t.best(0), stored = t.best(2), one = t.best(3);
    std::printf("  %lld bookings, commission %.2f; %d grouped lines\n", qlonglong(bookings.size()), total, lines);
    benchResult("groups_count_month", month, t.ratio({0}, {1}));
    std::printf("  busiest booking %s: %s order lines\n", qPrintable(busiest),
                qPrintable(db.scalar(u"select count(*) from Orders where BookingNo=?"_s, {busiest}).toString()));
    std::printf("  stored count %.4f s, its grouped lines %.4f s\n", stored, one);
    benchResult("groups_count_store_busiest", stored, t.ratio({2}, {3}));
}

void checkoutDetail(const QString &busiest)
{
    Database &db = DBConn();
    g().GroupPayBookingNo = busiest;
    frmGroup_QueryPay *w = nullptr;
    // the window's own statements: the lines, the tags, their items and the totals
    const QString source = u" FROM Prices INNER JOIN Orders ON Prices.PriceID = Orders.PriceId WHERE Orders.BookingNo=?"_s;
    // opening builds the window's widgets, which two sub-millisecond selects do not measure: the
    // reference is the same window opened over a booking without lines, beside those selects (with the
    // lines made texts and their tags in a bare tree: the least any window showing them costs); and the
    // query of an open window (grid, tree, totals, detail line), as 刷新 or a grouping runs it; in turn
    const BenchData::InTurn t({{[&] {
                                   g().GroupPayBookingNo = busiest;
                                   w = new frmGroup_QueryPay;
                                   w->option(1)->click();   // grouped by hand tag
                                   QApplication::processEvents();
                               },
                               [&] {
                                   delete w;
                                   w = nullptr;
                               }},
                               {[&] {
        BenchData::everyValueAsText(db.query(u"SELECT Orders.*,Prices.PriceName"_s + source, {busiest}));
        const Recordset tags = db.query(u"Select Sum(Orders.ItemNum) As Wnum,HandCode,Orders.PriceID,Prices.PriceName"_s
                                            + source + u" Group By Orders.HandCode,Orders.PriceID,Prices.PriceName"_s,
                                        {busiest});
        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(&tree, {busiest});
        for (int r = 0; r < tags.recordCount(); ++r)
            new QTreeWidgetItem(root, {tags.valueAt(r, 1).toString(), tags.valueAt(r, 3).toString()});
                               }},
                               {[&] {
                                   g().GroupPayBookingNo = u"(none)"_s;
                                   auto *none = new frmGroup_QueryPay;
                                   none->option(1)->click();
                                   QApplication::processEvents();
                                   delete none;
                                   g().GroupPayBookingNo = busiest;
                               }},
                               {[&] {
                                   w->option(1)->click();
                                   QApplication::processEvents();
                               }}});
    const double open = t.best(0), bare = t.best(1), empty = t.best(2), query = t.best(3);
    std::printf("  %d rows, %d tags; opened %.4f s, over no lines %.4f s, selects %.4f s\n", w->grid()->rowCount(),
                w->tree()->root()->childCount(), open, empty, bare);
    // opened and grouped: the lines are read twice
    benchResult("groups_checkout_open", open, t.ratio({0}, {2, 1, 1}));
    benchResult("groups_checkout_query", query, t.ratio({3}, {1}));

    QTreeWidgetItem *tag = w->tree()->root()->child(w->tree()->root()->childCount() / 2);
    const BenchData::InTurn c({{[&] {
                                   w->tree()->choose(tag);
                                   QApplication::processEvents();
                               }},
                               {[&] {
                                   db.query(u"Select Sum(Orders.ItemNum),Sum(Orders.RecvMoney)"_s + source
                                                + u" and Orders.HandCode=?"_s,
                                            {busiest, GroupingTree::valueOf(tag)});
                               }}});
    std::printf("  tag %s: %d rows\n", qPrintable(GroupingTree::valueOf(tag).toString()), w->grid()->rowCount());
    benchResult("groups_checkout_tag_click", c.best(0), c.ratio({0}, {1}));
    delete w;
}

void monthLists(const QString &pdfPath)
{
    Database &db = DBConn();
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    // the bookings are due up to three weeks before the month's checkouts
    const QDateTime from = BenchData::MonthStart.addDays(-31), to = BenchData::MonthEnd;
    auto *query = new frmGroup_Query;
    query->picker(0)->setDateTime(from);
    query->picker(1)->setDateTime(to);
    query->toolAction(u"Query"_s)->trigger();
    QApplication::processEvents();
    const QueryCondition c = query->condition();
    // each beside its bare select, their runs taken in turn
    const BenchData::InTurn l({{[&] {
        query->toolAction(u"Query"_s)->trigger();
        QApplication::processEvents();
    }}, {[&] {
        const QString from = u" FROM Group_Booking LEFT OUTER JOIN Group_TC ON Group_Booking.BookingNo = Group_TC.BookingNo"_s;
        db.query(u"SELECT Group_Booking.*,Group_TC.*"_s + from + c.where(), c.params);
        db.query(u"SELECT Sum(Group_TC.TC_Money),Sum(Group_TC.Pay_Money)"_s + from + c.where(), c.params);
    }}});
    std::printf("  %d bookings listed\n", query->grid()->rowCount());
    benchResult("groups_consumption_month", l.best(0), l.ratio({0}, {1}));

    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Group_TcList.rpt"_s));
    r.setSelectionFormula(u"{%SDate}>='"_s + query->startBound() + u"' And {%SDate}<='"_s + query->endBound()
                          + u"' And {Group_TCList.PMode}=1 "_s);
    r.setFormula(0, u"PrintUser='001  bench'"_s);
    int pages = 0;
    r.run();
    // the report run beside its bare select; to PDF beside that select and its pages drawn bare; in turn
    const BenchData::Timed bareSelect{[&] {
        db.query(u"select Group_TCList.*,Group_Booking.GroupName,Group_TC.TC_Money from Group_TCList inner join Group_Booking "
                 "on Group_TCList.BookingNo=Group_Booking.BookingNo left join Group_TC on Group_TCList.BookingNo=Group_TC.BookingNo "
                 "where Group_Booking.BookingDate>=? and Group_Booking.BookingDate<=? and Group_TCList.PMode=1"_s,
                 {query->startBound(), query->endBound()});
    }};
    const BenchData::InTurn rt({{[&] {
                                    r.run();
                                    pages = int(r.pages().size());
                                }},
                                bareSelect});
    const BenchData::InTurn pt({{[&] { r.printToPdf(pdfPath); }}, bareSelect,
                                {[&] { BenchData::drawPagesBare(r.pages(), r.pageLayout(), pdfPath + u".bare.pdf"_s); }}});
    std::printf("  report: %d rows, %d pages; run %.4f s, to PDF %.4f s, bare select %.4f s, pages drawn bare %.4f s\n",
                r.rows().recordCount(), pages, rt.best(0), pt.best(0), rt.best(1), pt.best(2));
    benchResult("groups_commission_report_all", rt.best(0), rt.ratio({0}, {1}));
    benchResult("groups_commission_report_all_pdf", pt.best(0), pt.ratio({0}, {1, 2}));
    delete query;

    auto *payments = new frmGroup_TCPay_List;
    payments->picker(0)->setDateTime(from);
    payments->picker(1)->setDateTime(to);
    payments->toolAction(u"Query"_s)->trigger();
    const QueryCondition p = payments->condition();
    const BenchData::InTurn paid({{[&] {
        payments->toolAction(u"Query"_s)->trigger();
        QApplication::processEvents();
    }}, {[&] {
        const QString from = u" FROM Group_TC_PayMoney INNER JOIN Group_TC ON Group_TC_PayMoney.BookingNo = Group_TC.BookingNo "
                             "INNER JOIN Group_Booking ON Group_TC.BookingNo = Group_Booking.BookingNo"_s;
        db.query(u"SELECT Group_Booking.GroupName, Group_Booking.BookingDate, Group_Booking.Booking_GuestNum, "
                 "Group_Booking.GuideNum, Group_Booking.GuideName, Group_TC_PayMoney.*"_s
                     + from + p.where() + u" Order By Group_TC_PayMoney.ModiTime"_s,
                 p.params);
        db.scalar(u"SELECT Sum(Group_TC_PayMoney.Pay_Money)"_s + from + p.where(), p.params);
    }}});
    std::printf("  %d payments listed\n", payments->grid()->rowCount());
    benchResult("groups_payment_list_month", paid.best(0), paid.ratio({0}, {1}));
    delete payments;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerGroupWindows();
    TestDb scratch;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"month.db"_s);
    QFile::copy(BenchData::busyMonth(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Database &db = DBConn();
    db.close();
    db.openSqlite(path);
    g().LoginUserCode = u"001"_s;

    QStringList bookings;
    QString busiest;
    commission(bookings, busiest);
    checkoutDetail(busiest);
    monthLists(dir.filePath(u"commission.pdf"_s));
    return BenchData::planCheck() ? 0 : 1;
}
