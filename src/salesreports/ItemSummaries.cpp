/*
 * Stages two item reports in RptAllSum: one that splits each item between orders with and without
 * a booking number and adds the payments and card records of the period, and one that sums items
 * by department. The first reads its figures into memory and numbers the rows as it goes, while
 * the second lets the database insert straight from a query. Both clear the old rows and write the
 * new ones in one transaction, and answer a mark built from the run's stamp. The two row
 * statements at the end read back what a run staged, by user and stamp.
 */
#include "ItemSummaries.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace ItemSummaries {

namespace {

// Section names stored in Group_Name by runGroup. PMode goes with them: 0 for items, 1 for
// payments and 2 for cards.
const QString kItems = u"项目明细"_s;
const QString kPayments = u"付款明细及团体提成"_s;
const QString kCards = u"贵宾卡充值与发行"_s;

// Tno is a small integer on the shared database: the run stops rather than wrap
int nextTno(int &tno)
{
    if (tno >= 32767)
        throw DbError(u"溢出"_s);
    // Numbers start at 1, and 32767 is the last one handed out.
    return ++tno;
}

void begin(ProgressReport *progress, int total)
{
    if (progress)
        progress->begin(total);
}

void step(ProgressReport *progress)
{
    if (progress)
        progress->step();
}

} // namespace

Result runGroup(const Params &p, ProgressReport *progress)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const bool byCashier = !p.cashier.isEmpty();
    QVariantList params{p.start, p.end};
    QString where = u"o.RecvTime>=? AND o.RecvTime<=?"_s;
    if (byCashier) {
        where += u" AND o.RecvUser=?"_s;
        // This condition and its values serve twice, for the items and later for the sum of
        // Group_TcMoney, so both cover the same order lines.
        params << p.cashier;
    }
    // True for an order line without a booking number; it decides whether a line counts into M1
    // and M2 or into M3 and M4.
    const QString walkIn = d.blank(u"o.BookingNo"_s) + u"=''"_s;
    // each item's lines through the item index, grouped as they come (the items drive the read), and
    // those of items no longer in the catalogue by their codes, each named by its code and put under
    // the department its lines record; in code order
    const CatalogueCodes::Statement itemRead = CatalogueCodes::unionOf(
        CatalogueCodes::drive(d, CatalogueCodes::Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s),
        u"SELECT {key}, MAX(%4), MAX(%3),"
        " SUM(CASE WHEN %1 THEN o.ItemNum ELSE 0 END), SUM(CASE WHEN %1 THEN o.RecvMoney ELSE 0 END),"
        " SUM(CASE WHEN %1 THEN 0 ELSE o.ItemNum END), SUM(CASE WHEN %1 THEN 0 ELSE o.RecvMoney END),"
        " SUM(CASE WHEN %1 THEN 0 ELSE o.Group_TcMoney END)"
        "{from} WHERE {on} AND %2 GROUP BY {key}, p.PriceID, p.PriceName, p.Depart_Name"_s.arg(
            walkIn, where, d.blank(CatalogueCodes::recorded(CatalogueCodes::Item, u"p"_s, u"Depart_Name"_s, u"o.Depart_Name"_s)),
            CatalogueCodes::nameOf(d, CatalogueCodes::Item, u"p"_s, u"o.PriceID"_s)),
        params);

    Staging staging(u"RptAllSum"_s);
    Result result;
    Transaction tx;
    staging.clear();
    // Column 1 is the item's key. The union has to be sorted as a whole, so the ORDER BY is added
    // outside it and refers to the column by position.
    Recordset items = db.query(itemRead.sql + u" ORDER BY 1"_s, itemRead.params);
    result.items = items.recordCount();
    const QString stamp = GetServerTime();
    result.mark.stamp = stamp;
    // Without any item line the run ends here, and payments and card records are not read. The
    // commit is still needed to make the clearing of the old rows last.
    if (result.items == 0) {
        tx.commit();
        result.mark = staging.runMark(stamp);
        return result;
    }
    // M5: what the print's totals add of M1, a payment in a foreign currency in the centre's own money
    const QStringList cols{u"ItemName"_s, u"Group_Name"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s, u"Tno"_s,
                           u"PMode"_s, u"Depart_Name"_s, u"ModiTime"_s, u"M5"_s};
    QList<QVariantList> rows;
    // Builds a row in the order of cols, so the two must change together. Without a base amount M5
    // repeats M1.
    auto add = [&](const QString &name, const QString &group, Money m1, Money m2, Money m3, Money m4, int tno,
                   int mode, const QString &depart, std::optional<Money> base = std::nullopt) {
        rows << QVariantList{name, group, m1.toVariant(), m2.toVariant(), m3.toVariant(), m4.toVariant(), tno, mode,
                             depart, stamp, base.value_or(m1).toVariant()};
    };
    int tno = 0;
    begin(progress, result.items);
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        // M1 and M2 are the quantity and money without a booking number, M3 and M4 those with one.
        const Money m1 = staging.figure(u"M1"_s, items.value(3)), m2 = staging.figure(u"M2"_s, items.value(4));
        const Money m3 = staging.figure(u"M3"_s, items.value(5));
        // Group_TcMoney is taken off the booked money: 1000 received with 150 of it stages 850.
        const Money m4 = staging.figure(u"M4"_s, items.value(6)) - staging.figure(u"M4"_s, items.value(7));
        // The number is taken before the test, so an item left out for having no positive figure
        // leaves a gap in Tno; the order of the rows is not affected.
        const int n = nextTno(tno);
        if (m1 > Money() || m2 > Money() || m3 > Money() || m4 > Money())
            add(items.value(1).toString(), kItems, m1, m2, m3, m4, n, 0, items.value(2).toString());
        step(progress);
    }

    // payments of the period's checkouts by method and currency; a method or currency row that is
    // missing leaves the payment named by its code
    QVariantList billParams{p.start, p.end};
    // Payments hang on bills and not on order lines, so the period and the cashier are tested
    // against the bill's own columns.
    QString billWhere = u"b.RecvTime>=? AND b.RecvTime<=?"_s;
    if (byCashier) {
        billWhere += u" AND b.RecvUser=?"_s;
        billParams << p.cashier;
    }
    using CatalogueCodes::nameOf;
    Recordset pays = db.query(
        u"SELECT bc.PayMentCode, %2, bc.CurrencyId, %3,"
        " SUM(bc.Cy_Money), SUM(COALESCE(bc.Left_Money,bc.Cy_Money)) FROM Bills b JOIN Bills_Currency bc ON bc.BillID=b.BillID"_s
            .arg(nameOf(d, CatalogueCodes::PayMent, u"pm"_s, u"bc.PayMentCode"_s),
                 nameOf(d, CatalogueCodes::Currency, u"c"_s, u"bc.CurrencyId"_s))
            + CatalogueCodes::join(CatalogueCodes::PayMent, u"pm"_s, u"bc.PayMentCode"_s)
            + CatalogueCodes::join(CatalogueCodes::Currency, u"c"_s, u"bc.CurrencyId"_s)
            + u" WHERE %1 GROUP BY bc.PayMentCode, pm.PayMentName, pm.PayMentCode, bc.CurrencyId, c.CurrencyName, c.CurrencyId"
              " ORDER BY bc.PayMentCode, bc.CurrencyId"_s.arg(billWhere),
        billParams);
    // Each section restarts the bar with its own total, and an empty section leaves it alone.
    if (pays.recordCount() > 0)
        begin(progress, pays.recordCount());
    for (pays.moveFirst(); !pays.eof(); pays.moveNext()) {
        // The name reads as method(currency). A payment with a Cy_Money of 100 and a Left_Money of
        // 700 stages 100 in M1 and 700 in M5; where Left_Money is NULL, M5 takes the Cy_Money.
        add(pays.value(1).toString() + u'(' + pays.value(3).toString() + u')', kPayments, staging.figure(u"M1"_s, pays.value(4)), {},
            {}, {}, nextTno(tno), 1, QString(), staging.figure(u"M5"_s, pays.value(5)));
        step(progress);
    }

    Recordset tc = db.query(u"SELECT SUM(o.Group_TcMoney) FROM Orders o WHERE "_s + where, params);
    // A SUM without GROUP BY gives one row even when no line matches, with NULL in it, hence the
    // null test before the figure is read.
    tc.moveFirst();
    // Stored as a negative amount in the payments section, so that it lowers the section's total:
    // 150 becomes -150 in M1 and, by default, in M5.
    if (!tc.eof() && !tc.value(0).isNull() && staging.figure(u"M1"_s, tc.value(0)) > Money())
        add(u"团体提成金额"_s, kPayments, -staging.figure(u"M1"_s, tc.value(0)), {}, {}, {}, nextTno(tno), 1, QString());

    // card issues and top-ups, cancelled records included
    QVariantList cardParams{p.start, p.end};
    // Card records have their own time and user columns, ModiTime and UserCode, in place of
    // RecvTime and RecvUser.
    QString cardWhere = u"a.ModiTime>=? AND a.ModiTime<=?"_s;
    if (byCashier) {
        cardWhere += u" AND a.UserCode=?"_s;
        cardParams << p.cashier;
    }
    Recordset cards = db.query(u"SELECT a.PayMentCode, "_s + nameOf(d, CatalogueCodes::PayMent, u"pm"_s, u"a.PayMentCode"_s)
                                   + u", SUM(a.Item_Money) FROM Card_ACList a"_s
                                   + CatalogueCodes::join(CatalogueCodes::PayMent, u"pm"_s, u"a.PayMentCode"_s)
                                   + u" WHERE %1 GROUP BY a.PayMentCode, pm.PayMentName, pm.PayMentCode ORDER BY a.PayMentCode"_s
                                         .arg(cardWhere),
                               cardParams);
    if (cards.recordCount() > 0)
        begin(progress, cards.recordCount());
    for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
        // Card amounts have no separate base amount, so M5 equals M1; Tno simply continues from
        // the payments.
        add(cards.value(1).toString(), kCards, staging.figure(u"M1"_s, cards.value(2)), {}, {}, {}, nextTno(tno), 2, QString());
        step(progress);
    }
    staging.insertRows(cols, rows);
    tx.commit();
    result.mark = staging.runMark(stamp);
    return result;
}

Result runByDepartment(const Params &p, ProgressReport *progress)
{
    QVariantList params{p.start, p.end};
    QString where = u"o.RecvTime>=? AND o.RecvTime<=?"_s;
    if (!p.department.isEmpty()) {
        where += u" AND o.Depart_Name=?"_s;
        params << p.department;
    }
    if (!p.cashier.isEmpty()) {
        where += u" AND o.RecvUser=?"_s;
        params << p.cashier;
    }
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    Staging staging(u"RptAllSum"_s);
    Result result;
    const QString stamp = GetServerTime();
    result.mark.stamp = stamp;
    // A single statement does all the work, so the bar has one step, taken after the commit.
    begin(progress, 1);
    // the lines read item by item through the item index (the items drive the read) and summed by item
    // and department; the item's names join the sums, a line whose item is gone keeping its code and
    // its item's department the one the lines are booked to
    const CatalogueCodes::Statement sums = CatalogueCodes::unionOf(
        CatalogueCodes::drive(d, CatalogueCodes::Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s),
        u"SELECT {key} AS a, %2 AS b, SUM(o.ItemNum) AS e, SUM(o.ShouldMoney) AS f, SUM(o.RecvMoney) AS g"
        "{from} WHERE {on} AND %1 GROUP BY {key}, %2"_s.arg(where, d.blank(u"o.Depart_Name"_s)),
        params);
    Transaction tx;
    staging.clear();
    // The stamp is bound first because its question mark stands in the outer SELECT, ahead of
    // those in the subquery. The names are joined to the finished sums, once per item and
    // department, and not to every order line.
    result.items = staging.insertFrom(
        {u"PriceID"_s, u"Group_Name"_s, u"PriceName"_s, u"ItemName"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"ModiTime"_s},
        u"SELECT y.a AS a, y.b AS b, %2 AS c, %1 AS d, y.e AS e, y.f AS f, y.g AS g, ? AS h FROM ("_s.arg(
            d.blank(CatalogueCodes::recorded(CatalogueCodes::Item, u"q"_s, u"Depart_Name"_s, u"y.b"_s)),
            CatalogueCodes::nameOf(d, CatalogueCodes::Item, u"q"_s, u"y.a"_s))
            + sums.sql + u") y"_s + CatalogueCodes::join(CatalogueCodes::Item, u"q"_s, u"y.a"_s),
        QVariantList{stamp} + sums.params);
    tx.commit();
    step(progress);
    result.mark = staging.runMark(stamp);
    return result;
}

QString groupRowsSql()
{
    // The parameters are the user and then the run's stamp. PMode=0 keeps to the item rows; M13
    // and M24 add the quantities and the money with and without a booking number.
    return u"SELECT ItemName, M1, M2, M3, M4, M1+M3 AS M13, M2+M4 AS M24, Tno FROM RptAllSum"
           " WHERE UserCode=? AND ModiTime=? AND PMode=0 ORDER BY Tno"_s;
}

QString departmentRowsSql()
{
    // No test of PMode is needed, since a department run stages item sums only; the stamp keeps it
    // apart from rows of another run.
    return u"SELECT Group_Name, ItemName, PriceName, M1, M2, M3, PriceID FROM RptAllSum"
           " WHERE UserCode=? AND ModiTime=? ORDER BY Group_Name, PriceID"_s;
}

}
