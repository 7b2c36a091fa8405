// Times the card list over the busy demo month (the list query with the grid shown, unfiltered and
// with a name filter, against its bare list and totals selects), and batch creation of blank cards
// (a batch of 10,000 cards with three items each against a bare insert loop, each the best of three;
// the count of a 1,000,000-number range against a plain counting walk), the deletion of the card with
// the most history against its bare deletes, and Cards.rpt over every card against its bare select.
#include "BenchData.h"
#include "BenchResult.h"
#include "cards/CardBatch.h"
#include "cards/CardListQuery.h"
#include "core/data/CardRange.h"
#include "cards/CardRemoval.h"
#include "cards/CardsWindows.h"
#include "cards/frmCard.h"
#include "cards/frmCard_Info.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
double best(const std::function<void()> &f) { return BenchData::bestWall(f, 5); }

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
    // the page painted is part of any list shown: the reference paints the rows shown once
    const double paint = best([w] { w->grid()->view()->viewport()->repaint(); });
    const double bare = paint + best([&] {
        Recordset list = DBConn().query(CardListQuery::listSql(d, q.where), q.params);
        Recordset sums = DBConn().query(CardListQuery::totalsSql(d, q.where), totalsParams);
        BenchData::everyValueAsText(list);   // a list shows every value as a text
    });
    std::printf("%s: %d cards, list %.1f ms, bare selects with every value a text and one paint %.1f ms (paint %.1f ms)\n",
                result, rows, shown * 1000, bare * 1000, paint * 1000);
    benchResult(result, shown, bare > 0 ? shown / bare : 0.0, 3.0);
}

void batch()
{
    TestDb db;
    Database &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName, ValiMonth) values ('T','贵宾卡',12)");
    c.exec("insert into CardTypes_Item_Prices (CardType,PriceType,PriceID,ItemNum,ItemMoney,AccountMoney,FreeBL) values"
           " ('T','保健','001',5,100,null,0),('T','保健','002',1.5,50,80,1),('T','保健','003',2,80,null,1)");
    CardBatch::Batch b{u"A000001"_s, u"A010000"_s, {}, u"T"_s, QDate(2025, 1, 1), QDate(2026, 1, 1), u"001"_s,
                       u"2025-01-01 10:00:00"_s};
    // each side the best of three runs on emptied tables, as the floor is; the bare loop runs last, so
    // that the floor copies its rows
    const auto clear = [&c] {
        c.exec("delete from Cards");
        c.exec("delete from Card_Item_Prices");
    };
    QList<CardBatch::Item> items;
    CardBatch::Existing e;
    qint64 made = 0;
    double batchS = 1e9;
    for (int run = 0; run < 3; ++run) {
        clear();
        QElapsedTimer t;
        t.start();
        items = CardBatch::typeItems(b.cardType);
        e = CardBatch::firstExisting(b);
        made = CardBatch::create(b, items, nullptr);
        batchS = std::min(batchS, double(t.nsecsElapsed()) / 1e9);
    }
    double bareS = 1e9;
    for (int run = 0; run < 3; ++run) {
        clear();
        QElapsedTimer t;
        t.start();
        Transaction tx;
        PreparedStatement card(c, u"insert into Cards (CardNo,CardType,StartDay,EndDay,ValiNum,RemainNum,GiftMoney,"
                                   "UseTimes,UseMoney,JiFen,ModiDate,UserCode) values (?,?,?,?,0,0,0,0,0,0,?,?)"_s);
        PreparedStatement item(c, u"Insert Into Card_Item_Prices (CardNo,PriceType,PriceID,FreeBL,AllNum,ItemMoney,"
                                   "AccountMoney,RemainNum) Values (?,?,?,?,?,?,?,?)"_s);
        for (int k = 1; k <= 10000; ++k) {
            const QString no = u"A%1"_s.arg(k, 6, 10, QLatin1Char('0'));
            card.run({no, b.cardType, u"2025-01-01"_s, u"2026-01-01"_s, b.modiDate, b.userCode});
            for (const CardBatch::Item &i : items)
                item.run({no, i.priceType, i.priceId, i.freeBL.toBool() ? 1 : 0, i.itemNum, i.itemMoney, i.accountMoney,
                          i.itemNum});
        }
        tx.commit();
        bareS = std::min(bareS, double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("batch: %lld cards (%lld walked), %.1f ms, bare inserts %.1f ms\n", made, e.walked, batchS * 1000,
                bareS * 1000);
    benchResult("cards_batch_10000", batchS, bareS > 0 ? batchS / bareS : 0.0, 3.0);
    // the floor: the cards and their items the bare loop wrote, inserted again in plain SQLite calls
    const double floorS = BenchData::Floor::insert(u"Cards"_s, u"CardType='T'"_s)
                          + BenchData::Floor::insert(u"Card_Item_Prices"_s, u"1=1"_s);
    std::printf("batch: floor %.1f ms\n", floorS * 1000);
    benchResult("cards_batch_10000_floor", batchS, floorS > 0 ? batchS / floorS : 0.0, 3.0);

    const QStringList skips{u"4"_s, u"13"_s, u"7"_s};
    qint64 counted = 0;
    const double countS = best([&] { counted = CardRange::CountRangeCards(u"B0000000"_s, u"B0999999"_s, skips); });
    qint64 walked = 0;
    const double walkS = best([&] {
        walked = 0;
        for (int v = 0; v <= 999999; ++v) {
            const QString tail = u"%1"_s.arg(v, 7, 10, QLatin1Char('0'));
            if (!tail.contains(skips.at(0)) && !tail.contains(skips.at(1)) && !tail.contains(skips.at(2)))
                ++walked;
        }
    });
    std::printf("count: %lld (walk %lld), %.3f ms, counting walk %.1f ms\n", counted, walked, countS * 1000, walkS * 1000);
    benchResult("cards_range_count_1000000", countS, walkS > 0 ? countS / walkS : 0.0, 3.0);
}

// the card information window for the card with the most ledger rows, against the same window for no
// card and its bare ledger reads
void cardInfo()
{
    const QString cardNo = [] {
        const BenchData::Own own;   // the card with the most history
        return DBConn().scalar(u"select CardNo from Card_UseList group by CardNo order by count(*) desc, CardNo"_s).toString();
    }();
    const int ledgerRows = DBConn().scalar(u"select count(*) from Card_UseList where CardNo=?"_s, {cardNo}).toInt();
    g().FormParam = cardNo;
    const double shown = best([] {
        auto *w = new frmCard_Info;
        w->show();
        QApplication::processEvents();
        delete w;
    });
    const double bare = best([&] {
        Recordset ledger = DBConn().query(u"Select * From Card_UseList Where CardNo=? Order By RecvTime"_s, {cardNo});
        Recordset sums = DBConn().query(u"SELECT Sum(Use_CardMoney),Sum(Use_GiftMoney),Sum(Use_JiFen),Sum(Use_CardPriceMoney),"
                                        "Sum(Use_FreePriceMoney),Sum(Use_BrokeMoney),Sum(Gain_Money),Sum(Gain_GiftMoney),"
                                        "Sum(Gain_JiFen) FROM Card_UseList Where CardNo=?"_s,
                                        {cardNo});
    });
    // the window's own building and showing, which its sub-millisecond reads do not measure: the same
    // window opened for a card number without a ledger, beside those reads
    g().FormParam = u"(none)"_s;
    const double empty = best([] {
        auto *w = new frmCard_Info;
        w->show();
        QApplication::processEvents();
        delete w;
    });
    g().FormParam = cardNo;
    std::printf("card info: %s with %d ledger rows, window %.1f ms, for no card %.1f ms, bare ledger reads %.1f ms\n",
                qPrintable(cardNo), ledgerRows, shown * 1000, empty * 1000, bare * 1000);
    benchResult("cards_info_busiest", shown, empty + bare > 0 ? shown / (empty + bare) : 0.0, 3.0);
}

// the two cards with the most history: the first deleted through the checks and the transaction,
// the second by the bare statements alone (a copy of the month, so the data file stays whole); a
// third card removed before either, so that neither side pays for preparing the statements
void cardRemoval()
{
    Database &db = DBConn();
    const QStringList busiest = [&] {
        const BenchData::Own own;   // the cards with the most history
        QStringList out;
        Recordset r = db.query(u"select CardNo from Card_UseList group by CardNo order by count(*) desc, CardNo"_s);
        for (; !r.eof() && out.size() < 3; r.moveNext())
            out << r.value(0).toString();
        return out;
    }();
    if (busiest.size() < 3)
        return;
    // the checks pass: a lost, empty card, deletable by the operator's role
    for (const QString &c : busiest) {
        db.exec(u"update Cards set LostDate='2025-01-01', RemainNum=0, GiftMoney=0, JiFen=0, BossCardNo=null where CardNo=?"_s, {c});
        db.exec(u"update Card_Item_Prices set RemainNum=0 where CardNo=?"_s, {c});
        db.exec(u"update Cards set BossCardNo=null where BossCardNo=?"_s, {c});
    }
    db.exec(u"delete from System_Setup where Main_Item=? and Sub_Item=?"_s, {CardRemoval::RolesMainItem, CardRemoval::RolesSubItem});
    // an operator of the month, his role in the setting
    g().LoginUserCode = db.scalar(u"select min(UserCode) from Users where RoleID is not null"_s);
    const QString role = db.scalar(u"select RoleID from Users where UserCode=?"_s, {g().LoginUserCode}).toString();
    db.exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value) values (?,?,?)"_s,
            {CardRemoval::RolesMainItem, CardRemoval::RolesSubItem, role});
    const int rows = db.scalar(u"select count(*) from Card_UseList where CardNo=?"_s, {busiest.at(0)}).toInt();
    CardRemoval::check(busiest.at(2), g().LoginUserCode.toString());
    CardRemoval::remove(busiest.at(2), g().LoginUserCode.toString());
    QElapsedTimer t;
    t.start();
    bool refused = CardRemoval::check(busiest.at(0), g().LoginUserCode.toString()).has_value();
    if (CardRemoval::remove(busiest.at(0), g().LoginUserCode.toString()))
        refused = true;
    const double removal = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    {
        Transaction tx;
        for (const QString &sql : CardRemoval::deleteStatements())
            db.exec(sql, {busiest.at(1)});
        tx.commit();
    }
    const double bare = double(t.nsecsElapsed()) / 1e9;
    std::printf("card removal: %s with %d ledger rows%s, %.1f ms, bare deletes %.1f ms\n", qPrintable(busiest.at(0)),
                rows, refused ? " (refused)" : "", removal * 1000, bare * 1000);
    benchResult("cards_remove_busiest", removal, bare > 0 ? removal / bare : 0.0, 3.0);
}

void cardReport()
{
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    const QString formula = CardListQuery::build({}, DBConn().dialect()).formula;
    int pages = 0;
    const double run = best([&] {
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(u"Cards.rpt"_s));
        r.setSelectionFormula(formula);
        r.run();
        pages = int(r.pages().size());
    });
    int rows = 0;
    const double bare = best([&] {
        Recordset r = DBConn().query(u"select * from Cards where CardNo<>'' order by CardNo"_s);
        rows = r.recordCount();
        BenchData::everyValueAsText(r);   // a print makes every value a text
    });
    std::printf("card report: %d cards on %d pages, %.1f ms, bare select with every value a text %.1f ms\n", rows, pages, run * 1000, bare * 1000);
    benchResult("cards_report_all", run, bare > 0 ? run / bare : 0.0, 3.0);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCardsWindows();
    batch();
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
    cardInfo();
    cardReport();
    DBConn().close();
    QTemporaryDir copy;
    const QString month = copy.filePath(u"month.db"_s);
    bool plans = false;
    if (QFile::copy(BenchData::busyMonth(), month)) {
        DBConn().openSqlite(month);
        cardRemoval();
        plans = BenchData::planCheck();
        DBConn().close();
    }
    return plans ? 0 : 1;
}
