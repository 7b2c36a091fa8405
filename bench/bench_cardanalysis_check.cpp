// Times the card analyses over the busy demo month: the card check and the card balance summary's
// recount, each beside one grouped select of its figures.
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
double best(const std::function<void()> &f) { return BenchData::bestWall(f, 5); }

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
    const double check = best([&f] { CardCheck::run(f); });
    const int staged = DBConn().scalar(u"select count(*) from RptAllSum where UserCode='001'"_s).toInt();
    // the ledger lines of the period by card and kind in one grouped select
    const double checkRef = best([] {
        Recordset rs = DBConn().query(u"SELECT CardNo, CASE WHEN BillID>0 THEN 1 ELSE 0 END, COUNT(*), SUM(Gain_Money),"
                                      " SUM(Use_CardMoney), SUM(Gain_JiFen), SUM(Use_JiFen) FROM Card_UseList"
                                      " WHERE RecvTime>=? AND RecvTime<=? GROUP BY CardNo, CASE WHEN BillID>0 THEN 1 ELSE 0 END"_s,
                                      Period);
    });
    std::printf("card_check: %d staged rows, run %.1f ms, grouped select %.1f ms\n", staged, check * 1000, checkRef * 1000);
    benchResult("cardanalysis_check", check, checkRef > 0 ? check / checkRef : 0.0, 3.0);

    int rows = 0;
    const double sum = best([&rows] { rows = CardBalanceSummary::recount(MonthStart, MonthEnd, QString()); });
    const double sumRef = best([] {
        Recordset rs = DBConn().query(u"SELECT SUM(CASE WHEN RecvTime>? THEN Use_CardMoney-Gain_Money ELSE 0 END),"
                                      " SUM(CASE WHEN RecvTime>=? AND RecvTime<=? THEN Gain_Money ELSE 0 END),"
                                      " SUM(CASE WHEN RecvTime>=? AND RecvTime<=? THEN Use_CardMoney ELSE 0 END)"
                                      " FROM Card_UseList"_s,
                                      {Period.at(1), Period.at(0), Period.at(1), Period.at(0), Period.at(1)});
    });
    std::printf("card_balance_summary: %d rows, recount %.1f ms, grouped select %.1f ms\n", rows, sum * 1000, sumRef * 1000);
    benchResult("cardanalysis_balance_summary", sum, sumRef > 0 ? sum / sumRef : 0.0, 3.0);
    return 0;
}
