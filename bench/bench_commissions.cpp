// Times the sheet window over a sheet of 30 sub-tables holding 150,000 commission rows: the first
// node click (load, filter, sums), a later click and the filter button, beside the bare load of the
// same rows into a recordset.
#include "BenchResult.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_List.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int SubTables = 30;
constexpr int Rows = 150000;

int fill()
{
    Database &db = DBConn();
    Transaction tx;
    db.exec(u"insert into TimeKind (TimeType, TimeName) values (1,'排钟'),(2,'点钟'),(3,'自点'),(4,'CALL钟')"_s);
    for (int e = 1; e <= 150; ++e)
        db.exec(u"insert into Employee (EmpCode, EmpName) values (?, ?)"_s,
                {u"%1"_s.arg(e, 3, 10, QLatin1Char('0')), u"技师%1"_s.arg(e)});
    const int sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    QList<int> subs;
    const QDateTime day0(QDate(2024, 5, 1), QTime(8, 0));
    for (int s = 0; s < SubTables; ++s)
        subs << int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
                                      "values (?, ?, ?, ?)"_s,
                                      {sheet, u"S%1"_s.arg(s + 1, 2, 10, QLatin1Char('0')), day0.addDays(s),
                                       day0.addDays(s + 1).addSecs(-1)}));
    const char *kinds[] = {"", "会员价", "团体价", "套票价"};
    for (int i = 0; i < Rows; ++i) {
        const double num = 1 + i % 3;
        const double price = 20 + i % 5 * 5;
        db.exec(u"insert into EmpGongZi_OrderList (SourceID, BillCode, EmpCode, EmpName, PriceName, WorkSele, "
                "RecvPrice_Type, ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, WorkStartTime, WorkEndTime, "
                "UserCode, ModiTime) values (?,?,?,?,?,?,?,?,?,?,?,?,?,'001',?)"_s,
                {subs.at(i % SubTables), QString::number(100000 + i / 3), u"%1"_s.arg(i % 150 + 1, 3, 10, QLatin1Char('0')),
                 u"技师"_s, u"项目%1"_s.arg(i % 40), i % 4 + 1, QString::fromUtf8(kinds[i % 4]), num, num, price,
                 num * price, day0, day0.addSecs(3600), day0});
    }
    tx.commit();
    return sheet;
}

double ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCommissionsWindows();
    TestDb db;
    g().LoginUserCode = u"001"_s;
    g().FormParam = fill();
    g().FormParam2 = u"五月"_s;

    auto *w = new frmEmpGongZi_List;
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    QTreeWidget *tree = w->tree();

    QElapsedTimer t;
    t.start();
    w->nodeClick(tree->topLevelItem(5));
    QApplication::processEvents();
    const double firstMs = ms(t);
    const int firstRows = w->grid()->rowCount();

    t.restart();
    w->nodeClick(tree->topLevelItem(17));
    QApplication::processEvents();
    const double laterMs = ms(t);

    w->filterBox(0)->setEditText(u"007"_s);
    w->filterBox(2)->setCurrentIndex(3);
    t.restart();
    w->filterButton()->click();
    QApplication::processEvents();
    const double filterMs = ms(t);
    const int filterRows = w->grid()->rowCount();
    delete w;

    // the reference: the window's own row query into a recordset, sorted as it shows them
    t.restart();
    Recordset bare = DBConn().query(u"select EmpGongZi_OrderList.* from EmpGongZi_Bills inner join EmpGongZi_OrderList "
                                    "on EmpGongZi_Bills.ID = EmpGongZi_OrderList.SourceID where EmpGongZi_Bills.SourceID=?"_s,
                                    {g().FormParam});
    const double refMs = ms(t);

    std::printf("%d rows in %d sub-tables: first click %.0f ms (%d rows), later click %.0f ms, filter %.0f ms (%d rows)\n",
                Rows, SubTables, firstMs, firstRows, laterMs, filterMs, filterRows);
    std::printf("reference: bare load of the rows %.0f ms (%d rows)\n", refMs, bare.recordCount());
    benchResult("commissions_first_click", firstMs / 1000, firstMs / refMs, 3);
    benchResult("commissions_later_click", laterMs / 1000, laterMs / refMs, 3);
    benchResult("commissions_filter", filterMs / 1000, filterMs / refMs, 3);
    const bool ok = firstMs < 1000 && laterMs < 1000 && filterMs < 1000 && firstMs < 3 * refMs;
    std::printf("%s\n", ok ? "targets met: yes" : "targets met: NO");
    return ok ? 0 : 1;
}
