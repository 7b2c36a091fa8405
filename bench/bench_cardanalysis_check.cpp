// Times the card analyses over the busy demo month: the card check beside reading its period and
// inserting as many rows, and the card balance summary's recount beside one grouped select of its figures.
#include "BenchData.h"
#include "BenchResult.h"
#include "cardanalysis/CardBalanceSummary.h"
#include "cardanalysis/CardCheck.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
using BenchData::MonthStart;
using BenchData::MonthEnd;
const QVariantList Period{MonthStart.toString(u"yyyy-MM-dd HH:mm:ss"_s), MonthEnd.toString(u"yyyy-MM-dd HH:mm:ss"_s)};
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    DBConn().openSqlite(BenchData::busyMonth());
    // a month made before the card analyses' columns were declared gains them
    BaseSchema::create(DBConn());
    BaseSchema::conform(DBConn());
    g().LoginUserCode = u"001"_s;
    g().LoginUserName = u"管理员"_s;

    CardCheck::Filter f{MonthStart, MonthEnd, {}, {}};
    CardCheck::run(f);   // the rows it stages are what its reference writes
    const int staged = DBConn().scalar(u"select count(*) from RptAllSum where UserCode='001'"_s).toInt();
    // The check writes a row per operation and ledger line of the period, each with its card's
    // holder and type: a grouped select is no measure of that. Its honest reference is the same
    // reading and writing without the check's rules: the period's operations and ledger lines read,
    // and as many rows of the same columns inserted through one prepared statement in one transaction.
    const BenchData::InTurn t({{[&f] { CardCheck::run(f); }}, {[staged] {
        Database &db = DBConn();
        Recordset ops = db.query(u"Select * From Card_ACList Where ModiTime>=? And ModiTime<=?"_s, Period);
        Recordset lines = db.query(u"Select Card_UseList.*, Cards.ClientName, CardTypes.CardName From Card_UseList"
                                   " Left Join Cards On Card_UseList.CardNo=Cards.CardNo"
                                   " Left Join CardTypes On Cards.CardType=CardTypes.CardType"
                                   " Where RecvTime>=? And RecvTime<=? Order By Card_UseList.CardNo, Card_UseList.ID"_s,
                                   Period);
        const int read = ops.recordCount() + lines.recordCount();
        QStringList cols{u"PMode"_s, u"Group_Name"_s, u"Tno"_s, u"BillCode"_s, u"PriceID"_s, u"PriceName"_s, u"ItemName"_s,
                         u"CurrencyName"_s, u"BillDate"_s, u"Remark"_s, u"UserCode"_s, u"UserName"_s, u"ModiTime"_s};
        for (int m = 0; m <= 12; ++m)
            cols << u"M%1"_s.arg(m);
        Transaction tx;
        PreparedStatement ins(db, u"INSERT INTO RptAllSum ("_s + cols.join(u',') + u") VALUES ("_s
                                      + QStringList(cols.size(), u"?"_s).join(u',') + u')');
        const int c[] = {lines.fieldIndex(u"BillCode"_s), lines.fieldIndex(u"CardNo"_s), lines.fieldIndex(u"ClientName"_s),
                         lines.fieldIndex(u"CardName"_s), lines.fieldIndex(u"RecvUser"_s), lines.fieldIndex(u"RecvTime"_s),
                         lines.fieldIndex(u"ReMark"_s), lines.fieldIndex(u"Gain_Money"_s)};
        for (int n = 0; read > 0 && n < staged; ++n) {
            const int r = n % std::max(1, lines.recordCount());
            QVariantList v{30, u"消费明细"_s, n + 1};
            for (int k = 0; k < 7; ++k)
                v << lines.valueAt(r, c[k]);
            v << u"bench"_s << u"管理员"_s << u"2025-03-31 00:00:00"_s;
            for (int m = 0; m <= 12; ++m)
                v << lines.valueAt(r, c[7]);
            ins.run(v);
        }
        tx.commit();
        db.exec(u"DELETE FROM RptAllSum WHERE UserCode='bench'"_s);
    }}});
    const double check = t.best(0), checkRef = t.best(1);
    std::printf("card_check: %d staged rows, run %.1f ms, read the period and insert as many %.1f ms\n", staged,
                check * 1000, checkRef * 1000);
    benchResult("cardanalysis_check", check, t.ratio({0}, {1}));

    int rows = CardBalanceSummary::recount(MonthStart, MonthEnd, QString());
    // the recount stages its rows: the grouped select and as many rows staged
    const BenchData::InTurn s({{[&rows] { rows = CardBalanceSummary::recount(MonthStart, MonthEnd, QString()); }}, {[&rows] {
        const BenchData::Own own;   // the reference
        BenchData::insertAsMany(rows);
        Recordset rs = DBConn().query(u"SELECT SUM(CASE WHEN RecvTime>? THEN Use_CardMoney-Gain_Money ELSE 0 END),"
                                      " SUM(CASE WHEN RecvTime>=? AND RecvTime<=? THEN Gain_Money ELSE 0 END),"
                                      " SUM(CASE WHEN RecvTime>=? AND RecvTime<=? THEN Use_CardMoney ELSE 0 END)"
                                      " FROM Card_UseList"_s,
                                      {Period.at(1), Period.at(0), Period.at(1), Period.at(0), Period.at(1)});
    }}});
    const double sum = s.best(0), sumRef = s.best(1);
    std::printf("card_balance_summary: %d rows, recount %.1f ms, grouped select and as many rows staged %.1f ms\n", rows, sum * 1000, sumRef * 1000);
    benchResult("cardanalysis_balance_summary", sum, s.ratio({0}, {1}));
    return BenchData::planCheck() ? 0 : 1;
}
