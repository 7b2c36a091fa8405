// Times the card list over the busy demo month: the list query with the grid shown, unfiltered and
// with a name filter, against its bare list and totals selects.
#include "BenchData.h"
#include "BenchResult.h"
#include "cards/CardListQuery.h"
#include "cards/CardsWindows.h"
#include "cards/frmCard.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// the best of five runs, in seconds
double best(const std::function<void()> &f)
{
    double b = 1e9;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, double(t.nsecsElapsed()) / 1e9);
    }
    return b;
}

void cardList(frmCard *w, const QString &name, const char *result)
{
    w->textBox(1)->setText(name);
    const double shown = best([w] {
        w->queryCardList();
        w->grid()->view()->viewport()->repaint();
    });
    const int rows = w->grid()->rowCount();
    CardListQuery::Filter f;
    f.name = name;
    const Dialect &d = DBConn().dialect();
    const CardListQuery::Query q = CardListQuery::build(f, d);
    QVariantList totalsParams{QDate::currentDate().toString(u"yyyy-MM-dd"_s)};
    totalsParams += q.params;
    const double bare = best([&] {
        Recordset list = DBConn().query(CardListQuery::listSql(d, q.where), q.params);
        Recordset sums = DBConn().query(CardListQuery::totalsSql(d, q.where), totalsParams);
    });
    std::printf("%s: %d cards, list %.1f ms, bare selects %.1f ms\n", result, rows, shown * 1000, bare * 1000);
    benchResult(result, shown, bare > 0 ? shown / bare : 0.0, 3.0);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCardsWindows();
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    g().FormParam = u"Query"_s;
    auto *w = new frmCard;
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    cardList(w, QString(), "cards_list_all");
    cardList(w, u"李"_s, "cards_list_name");
    delete w;
    DBConn().close();
    return 0;
}
