// Times the coupon batch issue (a batch of 20,000 coupons, checked and written, against a bare
// prepared insert loop of the same rows in one transaction, in turn) and the coupon
// register over 100,000 coupons with a name filter (the list shown in the grid against its bare select).
#include "BenchData.h"
#include "BenchResult.h"
#include "coupons/CouponIssue.h"
#include "coupons/CouponStore.h"
#include "coupons/frmCoupon.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Issues one run of coupon numbers through CouponIssue and sets it beside two references: a
// prepared insert loop and the floor. All three write the same rows, so the ratios compare the
// cost of the route and not of the data.
void batch()
{
    Database &c = DBConn();
    c.exec("insert into CouponTypes (TypeCode, TypeName, ValidMonth) values ('01','周末券',12)");
    CouponIssue::Batch b;
    // This range must match the bare loop's k = 1 to 20000, padded to six digits. Change one
    // without the other and the two sides no longer write the same coupons.
    b.startNo = u"000001"_s;
    b.endNo = u"020000"_s;
    // The id is read back without a where clause, so it relies on the type inserted above being
    // the row returned.
    b.typeId = c.scalar("select TypeID from CouponTypes").toInt();
    b.startDate = QDate(2025, 1, 1);
    b.endDate = QDate(2026, 1, 1);
    b.userCode = u"001"_s;
    b.issueTime = u"2025-01-01 10:00:00"_s;
    // each side on an emptied table, as the floor is, in turn; the bare loop runs once first, so that the
    // floor copies its rows
    CouponIssue::Existing e;
    CouponIssue::Written w;
    const auto empty = [&c] { c.exec("delete from Coupons"); };
    const auto bareLoop = [&] {
        Transaction tx;
        // Prepared once and run for every row, so the loop pays for binding and inserting but not
        // for parsing the SQL 20,000 times.
        PreparedStatement insert(c, u"insert into Coupons (CouponNo,CouponType,StartDate,EndDate,UserCode,ModiTime) "
                                    "values (?,?,?,?,?,?)"_s);
        for (int k = 1; k <= 20000; ++k)
            insert.run({u"%1"_s.arg(k, 6, 10, QLatin1Char('0')), b.typeId, b.startDate, b.endDate, b.userCode,
                        b.issueTime});
        // The commit lies inside the timed lambda, so the bare side also pays for making its rows
        // permanent.
        tx.commit();
    };
    empty();
    bareLoop();
    // the floor: the coupons the bare loop wrote, inserted again in plain SQLite calls
    const BenchData::InTurn t({{[&] {
                                    e = CouponIssue::firstExisting(b);
                                    w = CouponIssue::write(b);
                                },
                                empty},
                               {bareLoop, empty},
                               BenchData::Floor::inserting(u"Coupons"_s, u"1=1"_s)});
    const double batchS = t.best(0), bareS = t.best(1), floorS = t.best(2);
    // e and w are assigned through reference captures on every run, so these counts come from the
    // last one.
    std::printf("batch: %lld coupons (%lld checked), %.1f ms, bare inserts %.1f ms\n", w.count, e.walked,
                batchS * 1000, bareS * 1000);
    benchResult("coupons_batch_20000", batchS, t.ratio({0}, {1}));
    std::printf("batch: floor %.1f ms\n", floorS * 1000);
    benchResult("coupons_batch_20000_floor", batchS, t.ratio({0}, {2}));
}

void registerList()
{
    Database &c = DBConn();
    // The batch uses the same numbers from 000001 on, so its leftovers have to go before the
    // register is filled.
    c.exec("delete from Coupons");
    {
        const QStringList names{u"李明"_s, u"王芳"_s, u"张伟"_s, u"刘洋"_s, u"陈静"_s};
        Transaction tx;
        PreparedStatement insert(c, u"insert into Coupons (CouponNo,CouponType,StartDate,EndDate,GuestName,GuestTel,"
                                    "SellTime,UserCode,ModiTime) values (?,?,?,?,?,?,?,?,?)"_s);
        for (int k = 1; k <= 100000; ++k) {
            // Every third coupon stays unsold and gets null guest, phone and sale time. For k =
            // 100 the coupon is sold: 100 % 5 = 0 picks the first name and 100 % 97 = 3 gives 李明3.
            // Names with 李 thus fall on multiples of 5 that are not multiples of 3, which is
            // 20,000 - 6,666 = 13,334 coupons.
            const bool sold = k % 3 != 0;
            insert.run({u"%1"_s.arg(k, 6, 10, QLatin1Char('0')), 1, QDate(2025, 1, 1), QDate(2026, 1, 1),
                        sold ? QVariant(names.at(k % names.size()) + QString::number(k % 97)) : QVariant(),
                        sold ? QVariant(u"1390000%1"_s.arg(k % 10000, 4, 10, QLatin1Char('0'))) : QVariant(),
                        sold ? QVariant(u"2025-02-01 10:00:00"_s) : QVariant(), u"001"_s, u"2025-01-01 10:00:00"_s});
        }
        tx.commit();
    }
    auto *w = new frmCoupon;
    w->resize(1200, 700);
    w->show();
    // Lets the first show and layout finish here, so that they don't fall into the first timed
    // run.
    QApplication::processEvents();
    w->nameBox()->setText(u"李"_s);
    CouponStore::ListFilter f;
    // Has to be the same text as in the name box, or the window and the bare select would list
    // different coupons.
    f.guestName = u"李"_s;
    const QueryCondition q = CouponStore::listCondition(f);
    const BenchData::InTurn t({{[w] {
                                   w->LoadCouponList();
                                   // repaint() paints at once, where update() would only queue it,
                                   // so the painting counts in the list's time.
                                   w->grid()->view()->viewport()->repaint();
                               }},
                               {[&] {
                                   Recordset list = c.query(u"select * From Coupons"_s + q.where() + u" Order By CouponNo"_s,
                                                            q.params);
                               }}});
    const double shown = t.best(0), bare = t.best(1);
    // Read before the window is deleted, since the grid belongs to it.
    const int rows = w->grid()->rowCount();
    delete w;
    std::printf("register: %d of 100000 coupons, list %.1f ms, bare select %.1f ms\n", rows, shown * 1000, bare * 1000);
    benchResult("coupons_register_name", shown, t.ratio({0}, {1}));
}
}

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    TestDb db;
    g().LoginUserCode = u"001"_s;
    batch();
    registerList();
    return 0;
}
