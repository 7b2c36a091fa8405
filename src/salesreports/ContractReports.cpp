/*
 * Turns the checkouts of contract customers in a period into rows of the staging table RptAllSum,
 * one layout per report kind. A Stage object carries one run: it clears the old rows, runs the
 * kind's main query, converts each result row and inserts them together, all before a single
 * commit. The kind selects the query, the column list and the row layout in three separate
 * switches, which must agree with one another.
 */
#include "ContractReports.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace ContractReports {

namespace {

// The texts a report row takes from a contract, looked up by contract ID instead of being joined
// into each query.
struct ContractInfo {
    QString no, name, saleUser;
};

// every contract, read once per run: a contract added or renamed since the window opened prints as it is now
QHash<int, ContractInfo> contractMap()
{
    QHash<int, ContractInfo> map;
    Recordset r = DBConn().query(u"SELECT ID, ContractNo, ContractName, SaleUser FROM Contracts"_s);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        map.insert(r.value(0).toInt(), {r.value(1).toString(), r.value(2).toString(), r.value(3).toString()});
    return map;
}

// the checkouts of contract customers in the period, of the one contract when chosen
QString billWhere(const Params &p, QVariantList &params)
{
    // The period's values come first, matching the first two question marks; the contract's ID
    // follows only when its clause is added.
    params << p.start << p.end;
    QString w = u"b.ContractID>0 AND b.RecvTime>=? AND b.RecvTime<=?"_s;
    if (p.contractId > 0) {
        w += u" AND b.ContractID=?"_s;
        params << p.contractId;
    }
    return w;
}

QVariant money(const QVariant &v) { return Money::fromVariant(v).toVariant(); }

// One object serves one run. The rows and bill counts gathered in its members are not reset, so
// calling run() a second time would stage the first run's rows again.
class Stage {
public:
    Stage(Kind kind, const Params &p, ProgressReport *progress) : m_kind(kind), m_p(p), m_progress(progress) {}

    Result run()
    {
        Result result;
        result.stamp = GetServerTime();
        m_stamp = result.stamp;
        Staging staging(u"RptAllSum"_s);
        Transaction tx;
        staging.clear();
        Recordset main = mainQuery();
        // Counts the rows of the main query, not those staged: if none of the contracts has a
        // sales person, SalerSummary finds rows and still stages 0.
        result.found = main.recordCount() > 0;
        if (result.found) {
            if (m_progress)
                m_progress->begin(main.recordCount());
            // Must come before the insert, since it fills both m_columns and m_rows. ModiTime goes
            // last in the column list because add() puts the stamp at the end of each row.
            stageRows(main);
            result.staged = staging.insertRows(m_columns + QStringList{u"ModiTime"_s}, m_rows);
            if (m_progress)
                m_progress->end();
        }
        tx.commit();
        return result;
    }

private:
    // Depends on the order of Kind: the sales person kinds follow the others, starting with
    // SalerSummary.
    bool saler() const { return m_kind >= SalerSummary; }

    Recordset mainQuery()
    {
        Database &db = DBConn();
        const Dialect &d = db.dialect();
        QVariantList params;
        const QString where = billWhere(m_p, params);
        switch (m_kind) {
        case Summary:
        case SalerSummary:
            // The join repeats a bill for each of its order lines, so bills are counted as
            // distinct: a bill with three lines counts once while its three amounts are added up.
            // A bill without lines does not appear.
            return db.query(u"SELECT b.ContractID, COUNT(DISTINCT b.BillID), SUM(o.ShouldMoney), SUM(o.RecvMoney)"
                            " FROM Bills b INNER JOIN Orders o ON o.BillID=b.BillID WHERE %1"
                            " GROUP BY b.ContractID ORDER BY b.ContractID"_s.arg(where),
                            params);
        case Bills:
        case SalerBills:
            // The amounts come from the bill itself and not from its order lines, so a bill
            // without lines is listed here too.
            return db.query(u"SELECT b.ContractID, b.BillCode, b.RecvTime, b.Remark, b.Cliens, b.ShouldMoney, b.RecvMoney"
                            " FROM Bills b WHERE %1 ORDER BY b.ContractID, b.BillID"_s.arg(where),
                            params);
        case Payments: {
            // a payment whose method row is missing is kept, named by its code
            Recordset counts = db.query(u"SELECT b.ContractID, COUNT(b.BillID) FROM Bills b WHERE %1 GROUP BY b.ContractID"_s.arg(where),
                                        params);
            // Counted apart from the main query because a bill paid by two methods belongs to both
            // of their rows: adding those rows' counts would give 2, while this count gives 1.
            for (counts.moveFirst(); !counts.eof(); counts.moveNext())
                m_billCounts.insert(counts.value(0).toInt(), counts.value(1));
            // The name expression %2 stands in the GROUP BY as well, since the SELECT uses it
            // outside an aggregate.
            return db.query(u"SELECT b.ContractID, bc.PayMentCode, %2, COUNT(DISTINCT bc.BillID), SUM(bc.Cy_Money),"
                            " SUM(bc.Left_Money) FROM Bills b INNER JOIN Bills_Currency bc ON bc.BillID=b.BillID"
                            " LEFT JOIN PayMents pm ON pm.PayMentCode=bc.PayMentCode WHERE %1"
                            " GROUP BY b.ContractID, bc.PayMentCode, %2 ORDER BY b.ContractID, bc.PayMentCode"_s
                                .arg(where, paymentName(d)),
                            params);
        }
        case SalerPayments:
            // The first column is the sales person here, not the contract's ID, and the join
            // itself drops contracts without one; the summary and bill kinds drop them in
            // stageRow.
            return db.query(u"SELECT c.SaleUser, bc.PayMentCode, %2, COUNT(DISTINCT bc.BillID), SUM(bc.Cy_Money),"
                            " SUM(bc.Left_Money) FROM Bills b INNER JOIN Bills_Currency bc ON bc.BillID=b.BillID"
                            " LEFT JOIN PayMents pm ON pm.PayMentCode=bc.PayMentCode"
                            " INNER JOIN Contracts c ON c.ID=b.ContractID AND c.SaleUser<>'' WHERE %1"
                            " GROUP BY c.SaleUser, bc.PayMentCode, %2 ORDER BY c.SaleUser, bc.PayMentCode"_s
                                .arg(where, paymentName(d)),
                            params);
        case SalerItems:
            return db.query((u"SELECT c.SaleUser, o.PriceID, %2, %3, SUM(o.ItemNum), SUM(o.ShouldMoney), SUM(o.RecvMoney)"
                             " FROM Bills b INNER JOIN Orders o ON o.BillID=b.BillID"_s
                             + CatalogueCodes::join(CatalogueCodes::Item, u"p"_s, u"o.PriceID"_s)
                             + u" INNER JOIN Contracts c ON c.ID=b.ContractID AND c.SaleUser<>'' WHERE %1"
                               " GROUP BY c.SaleUser, o.PriceID, %2, %3 ORDER BY c.SaleUser, o.PriceID"_s)
                                .arg(where, CatalogueCodes::nameOf(d, CatalogueCodes::Item, u"p"_s, u"o.PriceID"_s),
                                     d.blank(CatalogueCodes::recorded(CatalogueCodes::Item, u"p"_s, u"Depart_Name"_s,
                                                                      u"o.Depart_Name"_s))),
                            params);
        }
        return Recordset();
    }

    static QString paymentName(const Dialect &d)
    {
        return CatalogueCodes::nameOf(d, CatalogueCodes::PayMent, u"pm"_s, u"bc.PayMentCode"_s);
    }

    void add(QVariantList row)
    {
        row << m_stamp;
        m_rows << row;
    }

    void stageRows(Recordset &r)
    {
        // These two kinds read the sales person in their query and need no contract texts.
        if (m_kind != SalerPayments && m_kind != SalerItems)
            m_contracts = contractMap();
        switch (m_kind) {
        case Summary:
        case SalerSummary:
            // Each column list must match, position by position, the values stageRow adds for the
            // same kind. Where a kind has a plain and a sales person form, Group_Name comes last
            // so that both share the leading columns.
            m_columns = {u"PriceID"_s, u"PriceName"_s, u"M0"_s, u"M1"_s, u"M2"_s};
            if (saler())
                m_columns << u"Group_Name"_s;
            break;
        case Bills:
        case SalerBills:
            m_columns = {u"PriceID"_s, u"PriceName"_s, u"BillCode"_s, u"BillDate"_s, u"Remark"_s, u"M0"_s, u"M1"_s, u"M2"_s};
            if (saler())
                m_columns << u"Group_Name"_s;
            break;
        case Payments:
            m_columns = {u"PriceID"_s, u"PriceName"_s, u"PayMentCode"_s, u"PayMentName"_s, u"M0"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"PMode"_s};
            break;
        case SalerPayments:
            m_columns = {u"Group_Name"_s, u"PayMentCode"_s, u"PayMentName"_s, u"M0"_s, u"M1"_s, u"M2"_s, u"M3"_s};
            break;
        case SalerItems:
            m_columns = {u"Group_Name"_s, u"PriceID"_s, u"PriceName"_s, u"Depart_Name"_s, u"M0"_s, u"M1"_s, u"M2"_s};
            break;
        }
        // The bar advances once per row read, also for a row that stageRow leaves out, because its
        // total was set from the query's row count.
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            stageRow(r);
            if (m_progress)
                m_progress->step();
        }
    }

    void stageRow(const Recordset &r)
    {
        // An ID not in the map gives empty texts: the plain kinds then keep the row with a blank
        // number and name, while SalerSummary and SalerBills drop it for want of a sales person.
        // SalerPayments and SalerItems do not use c.
        const ContractInfo c = m_contracts.value(r.value(0).toInt());
        switch (m_kind) {
        case Summary:
            add({c.no, c.name, r.value(1), money(r.value(2)), money(r.value(3))});
            break;
        case SalerSummary:
            if (!c.saleUser.isEmpty())
                add({c.no, c.name, r.value(1), money(r.value(2)), money(r.value(3)), c.saleUser});
            break;
        case Bills:
        case SalerBills: {
            // M0 takes Cliens, M1 ShouldMoney and M2 RecvMoney; the sales person is added only
            // after the test, to match the extra column.
            QVariantList row{c.no, c.name, r.value(1), r.value(2), r.value(3), r.value(4), money(r.value(5)), money(r.value(6))};
            if (m_kind == SalerBills) {
                if (c.saleUser.isEmpty())
                    return;
                row << c.saleUser;
            }
            add(row);
            break;
        }
        case Payments:
            // M0 repeats the contract's whole bill count on each of its method rows, M1 is the
            // count for this method, and M2 and M3 are the sums of Cy_Money and Left_Money.
            add({c.no, c.name, r.value(1), r.value(2), m_billCounts.value(r.value(0).toInt(), 0), r.value(3), money(r.value(4)),
                 money(r.value(5)), 1});
            break;
        case SalerPayments:
            // m_billCounts is filled for Payments only; here the method's own bill count goes into
            // both M0 and M1.
            add({r.value(0), r.value(1), r.value(2), r.value(3), r.value(3), money(r.value(4)), money(r.value(5))});
            break;
        case SalerItems:
            // The test is on the summed quantity: lines of 2 and -2 add up to 0, and the item is
            // left out whatever its amounts.
            if (Money::fromVariant(r.value(4)) > Money() && !r.value(0).toString().isEmpty())
                add({r.value(0), r.value(1), r.value(2), r.value(3), money(r.value(4)), money(r.value(5)), money(r.value(6))});
            break;
        }
    }

    Kind m_kind;
    Params m_p;
    ProgressReport *m_progress;
    QString m_stamp;
    QHash<int, ContractInfo> m_contracts;
    QHash<int, QVariant> m_billCounts;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace

Result run(Kind kind, const Params &p, ProgressReport *progress)
{
    return Stage(kind, p, progress).run();
}

QString templateName(Kind kind)
{
    // Indexed by the value of Kind: Bills is 2 and gives Contract_SumBills.rpt. A kind inserted
    // into the enum needs its template at the same position.
    static const char *const names[] = {"Contract_SumALL.rpt",         "Contract_SumPayMent.rpt",     "Contract_SumBills.rpt",
                                        "Contract_Saler_SumALL.rpt",   "Contract_Saler_PayMent.rpt", "Contract_Saler_Bills.rpt",
                                        "Contract_Saler_SumPrice.rpt"};
    return QString::fromLatin1(names[kind]);
}

}
