// Times the service item window over a catalogue of 20,000 items: opening it (with and without
// mnemonic codes to fill) and a click on an item-type node, in turn with the window's own item query
// read bare.
#include "BenchData.h"
#include "BenchResult.h"
#include "catalogue/CatalogueWindows.h"
#include "catalogue/frmSet_Price.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int Items = 20000;

void fill(bool withMnemonics)
{
    Database &db = DBConn();
    Transaction tx;
    db.exec("delete from Prices");
    db.exec("delete from PricesType");
    // 10 roots with 4 children each
    for (int r = 1; r <= 10; ++r) {
        db.exec("insert into PricesType (PriceType,PriceTypeName,Layer,TNo) values (?,?,?,?)",
                {r, u"类别%1"_s.arg(r), u"%1"_s.arg(r, 3, 10, QLatin1Char('0')), r});
        for (int c = 0; c < 4; ++c)
            db.exec("insert into PricesType (PriceType,PriceTypeName,Layer,TNo) values (?,?,?,?)",
                    {r * 100 + c, u"子类%1-%2"_s.arg(r).arg(c),
                     u"%1%2"_s.arg(r, 3, 10, QLatin1Char('0')).arg(100 + c), c});
    }
    for (int i = 0; i < Items; ++i) {
        const int root = i % 10 + 1;
        const int type = (i / 10) % 5 == 0 ? root : root * 100 + (i / 10) % 4;
        db.exec("insert into Prices (PriceID,PriceName,PriceType,Depart_Name,Price,CardPrice,GroupPrice,FeePrice,"
                "WorkHour,TcEnable,HelpTxt) values (?,?,?,?,?,?,?,?,1,?,?)",
                {u"%1"_s.arg(i, 6, 10, QLatin1Char('0')), u"足疗按摩%1"_s.arg(i), type,
                 u"部门%1"_s.arg(i % 7), 88, 78, 68, 58, i % 2,
                 withMnemonics ? QVariant(u"ZLAM%1"_s.arg(i)) : QVariant()});
    }
    tx.commit();
}

// the window opened and shown
std::unique_ptr<frmSet_Price> opened()
{
    auto w = std::make_unique<frmSet_Price>();
    w->show();
    QApplication::processEvents();
    return w;
}

QTreeWidgetItem *typeNode(frmSet_Price *w)
{
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == u"Sort-3"_s)
            node = *it;
    return node;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCatalogueWindows();
    TestDb db;
    g().LoginUserCode = u"001"_s;
    bool ok = true;
    for (bool mnemonics : {true, false}) {
        fill(mnemonics);
        std::unique_ptr<frmSet_Price> w;
        QTreeWidgetItem *node = nullptr;
        int rows = 0, items = 0;
        // the reference: the window's own item query into a recordset, the least any list of these rows
        // costs; filling the codes writes every item: the least of that is one prepared update per item
        // in one transaction, done on the codes the window wrote (its open runs first in each round)
        const auto reference = [&] {
            const Recordset bare = DBConn().query(u"select * from Prices order by PriceID"_s);
            items = bare.recordCount();
            BenchData::everyValueAsText(bare);   // a list shows every value as a text
            if (!mnemonics) {
                Transaction tx;
                PreparedStatement up(DBConn(), u"update Prices set HelpTxt=? where PriceID=?"_s);
                const int id = bare.fieldIndex(u"PriceID"_s), help = bare.fieldIndex(u"HelpTxt"_s);
                for (int r = 0; r < bare.recordCount(); ++r)
                    up.run({bare.valueAt(r, help), bare.valueAt(r, id)});
                tx.commit();
            }
        };
        const BenchData::InTurn t({
            {[&] { w = opened(); },
             [&] {
                 w.reset();
                 if (!mnemonics)
                     DBConn().exec(u"update Prices set HelpTxt=null"_s);   // each open fills them
             }},
            {reference},
            {[&] {
                 w->tree()->setCurrentItem(node);
                 emit w->tree()->itemClicked(node, 0);
                 QApplication::processEvents();
                 rows = w->grid()->rowCount();
             },
             [&] {
                 w = opened();
                 node = typeNode(w.get());
             }},
        });
        w.reset();
        const double openMs = t.best(0) * 1000, refMs = t.best(1) * 1000, clickMs = t.best(2) * 1000;
        std::printf("%d items, %s: window open %.0f ms, type node click %.0f ms (%d rows)\n", Items,
                    mnemonics ? "mnemonic codes present" : "mnemonic codes filled at open", openMs, clickMs, rows);
        ok = ok && openMs < 1000 && clickMs < 1000;
        std::printf("reference: item query into a recordset, every value a text%s %.0f ms (%d rows)\n",
                    mnemonics ? "" : " and one update per item", refMs, items);
        benchResult(mnemonics ? "catalogue_open" : "catalogue_open_fill_mnemonics", openMs / 1000, t.ratio({0}, {1}));
        if (mnemonics)
            benchResult("catalogue_type_click", clickMs / 1000, t.ratio({2}, {1}));
    }
    std::printf("%s\n", ok ? "under 1 s: yes" : "under 1 s: NO");
    return ok ? 0 : 1;
}
