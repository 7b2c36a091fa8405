// Times the card list over the busy demo month (the list query with the grid shown, unfiltered and
// with a name filter, against its bare list and totals selects), and batch creation of blank cards
// (a batch of 10,000 cards with three items each against a bare insert loop; the count of a
// 1,000,000-number range against a plain counting walk of a few numbers), the deletion of the card with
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
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
void cardList(frmCard *w, const QString &name, const char *result)
{
    w->textBox(1)->setText(name);
    CardListQuery::Filter f;
    f.name = name;
    const Dialect &d = DBConn().dialect();
    const CardListQuery::Query q = CardListQuery::build(f, d);
    QVariantList totalsParams{QDate::currentDate().toString(u"yyyy-MM-dd"_s)};
    totalsParams += q.params;
    // the page painted is part of any list shown: the reference paints the rows shown once
    const BenchData::InTurn t({
        {[w] {
            w->queryCardList();
            w->grid()->view()->viewport()->repaint();
        }},
        {[w] { w->grid()->view()->viewport()->repaint(); }},
        {[&] {
            Recordset list = DBConn().query(CardListQuery::listSql(d, q.where), q.params);
            Recordset sums = DBConn().query(CardListQuery::totalsSql(d, q.where), totalsParams);
            BenchData::everyValueAsText(list);   // a list shows every value as a text
        }},
    });
    const int rows = w->grid()->rowCount();
    const double shown = t.best(0), paint = t.best(1), bare = t.best(1) + t.best(2);
    std::printf("%s: %d cards, list %.1f ms, bare selects with every value a text and one paint %.1f ms (paint %.1f ms)\n",
                result, rows, shown * 1000, bare * 1000, paint * 1000);
    benchResult(result, shown, t.ratio({0}, {1, 2}));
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
    // each side on emptied tables, as the floor is; the bare loop runs once first, so that the floor
    // copies its rows
    const auto clear = [&c] {
        c.exec("delete from Cards");
        c.exec("delete from Card_Item_Prices");
    };
    QList<CardBatch::Item> items = CardBatch::typeItems(b.cardType);
    CardBatch::Existing e;
    qint64 made = 0;
    const auto bareLoop = [&] {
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
    };
    clear();
    bareLoop();
    // the floor: the cards and their items the bare loop wrote, inserted again in plain SQLite calls
    const BenchData::InTurn t({
        {[&] {
             items = CardBatch::typeItems(b.cardType);
             e = CardBatch::firstExisting(b);
             made = CardBatch::create(b, items, nullptr);
         },
         clear},
        {bareLoop, clear},
        BenchData::Floor::inserting(u"Cards"_s, u"CardType='T'"_s),
        BenchData::Floor::inserting(u"Card_Item_Prices"_s, u"1=1"_s),
    });
    const double batchS = t.best(0), bareS = t.best(1), floorS = t.best(2) + t.best(3);
    std::printf("batch: %lld cards (%lld walked), %.1f ms, bare inserts %.1f ms\n", made, e.walked, batchS * 1000,
                bareS * 1000);
    benchResult("cards_batch_10000", batchS, t.ratio({0}, {1}));
    std::printf("batch: floor %.1f ms\n", floorS * 1000);
    benchResult("cards_batch_10000_floor", batchS, t.ratio({0}, {2, 3}));

    const QStringList skips{u"4"_s, u"13"_s, u"7"_s};
    // the count of a million numbers beside a plain counting walk of a few of them: about as long, so
    // that the ratio shows a slower count (the walk of all of them, a hundred thousand times longer,
    // is printed once)
    const auto walk = [&skips](int last) {
        qint64 walked = 0;
        for (int v = 0; v <= last; ++v) {
            const QString tail = u"%1"_s.arg(v, 7, 10, QLatin1Char('0'));
            if (!tail.contains(skips.at(0)) && !tail.contains(skips.at(1)) && !tail.contains(skips.at(2)))
                ++walked;
        }
        return walked;
    };
    constexpr int Few = 10;
    qint64 counted = 0, walked = 0;
    const BenchData::InTurn count(
        {{[&] { counted = CardRange::CountRangeCards(u"B0000000"_s, u"B0999999"_s, skips); }}, {[&] { walk(Few - 1); }}});
    const double countS = count.best(0), fewS = count.best(1);
    const double c0 = BenchData::cpuSeconds();
    walked = walk(999999);
    const double walkS = BenchData::cpuSeconds() - c0;
    std::printf("count: %lld (walk %lld), %.4f ms, counting walk %.1f ms, of %d numbers %.4f ms\n", counted, walked,
                countS * 1000, walkS * 1000, Few, fewS * 1000);
    benchResult("cards_range_count_1000000", countS, count.ratio({0}, {1}));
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
    const auto open = [](const QVariant &card) {
        g().FormParam = card;
        auto *w = new frmCard_Info;
        w->show();
        QApplication::processEvents();
        delete w;
    };
    // the window's own building and showing, which its sub-millisecond reads do not measure: the same
    // window opened for a card number without a ledger, beside those reads
    const BenchData::InTurn t({
        {[&] { open(cardNo); }},
        {[&] {
            Recordset ledger = DBConn().query(u"Select * From Card_UseList Where CardNo=? Order By RecvTime"_s, {cardNo});
            Recordset sums = DBConn().query(u"SELECT Sum(Use_CardMoney),Sum(Use_GiftMoney),Sum(Use_JiFen),Sum(Use_CardPriceMoney),"
                                            "Sum(Use_FreePriceMoney),Sum(Use_BrokeMoney),Sum(Gain_Money),Sum(Gain_GiftMoney),"
                                            "Sum(Gain_JiFen) FROM Card_UseList Where CardNo=?"_s,
                                            {cardNo});
        }},
        {[&] { open(u"(none)"_s); }},
    });
    const double shown = t.best(0), bare = t.best(1), empty = t.best(2);
    g().FormParam = cardNo;
    std::printf("card info: %s with %d ledger rows, window %.1f ms, for no card %.1f ms, bare ledger reads %.1f ms\n",
                qPrintable(cardNo), ledgerRows, shown * 1000, empty * 1000, bare * 1000);
    benchResult("cards_info_busiest", shown, t.ratio({0}, {1, 2}));
}

// the card with the most history deleted through the checks and the transaction, beside its bare
// deletes, in turn on a copy of the month (so the data file stays whole)
void cardRemoval()
{
    Database &db = DBConn();
    const QStringList busiest = [&] {
        const BenchData::Own own;   // the cards with the most history
        QStringList out;
        Recordset r = db.query(u"select CardNo from Card_UseList group by CardNo order by count(*) desc, CardNo"_s);
        for (; !r.eof() && out.isEmpty(); r.moveNext())
            out << r.value(0).toString();
        return out;
    }();
    if (busiest.isEmpty())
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
    // the card's rows kept aside, untimed, and put back before each removal: each side removes the same
    // card, as many times as the measure asks
    const QString card = busiest.at(0);
    QStringList putBack;
    {
        const Database::EmbeddedOnly own;   // the fixture
        int n = 0;
        for (const QString &sql : CardRemoval::deleteStatements()) {
            const QString kept = u"temp.bench_kept%1"_s.arg(n++);
            db.exec(u"create table %1 as select * %2"_s.arg(kept, sql.mid(sql.indexOf(u"From"_s, 0, Qt::CaseInsensitive))),
                    {card});
            putBack << u"insert into %1 select * from %2"_s.arg(sql.section(u' ', 2, 2), kept);
        }
    }
    const auto restore = [&] {
        const Database::EmbeddedOnly own;
        Transaction tx;
        for (const QString &sql : CardRemoval::deleteStatements())
            db.exec(sql, {card});
        for (const QString &sql : putBack)
            db.exec(sql);
        tx.commit();
    };
    bool refused = false;
    const BenchData::InTurn t({
        {[&] {
             if (CardRemoval::check(card, g().LoginUserCode.toString()).has_value()
                 || CardRemoval::remove(card, g().LoginUserCode.toString()))
                 refused = true;
         },
         restore},
        {[&] {
             Transaction tx;
             for (const QString &sql : CardRemoval::deleteStatements())
                 db.exec(sql, {card});
             tx.commit();
         },
         restore},
    });
    const double removal = t.best(0), bare = t.best(1);
    std::printf("card removal: %s with %d ledger rows%s, %.1f ms, bare deletes %.1f ms\n", qPrintable(card),
                rows, refused ? " (refused)" : "", removal * 1000, bare * 1000);
    benchResult("cards_remove_busiest", removal, t.ratio({0}, {1}));
}

void cardReport()
{
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    const QString formula = CardListQuery::build({}, DBConn().dialect()).formula;
    int pages = 0, rows = 0;
    const BenchData::InTurn t({{[&] {
        ReportEngine r;
        r.setTemplate(ReportEngine::templatePath(u"Cards.rpt"_s));
        r.setSelectionFormula(formula);
        r.run();
        pages = int(r.pages().size());
    }}, {[&] {
        Recordset r = DBConn().query(u"select * from Cards where CardNo<>'' order by CardNo"_s);
        rows = r.recordCount();
        BenchData::everyValueAsText(r);   // a print makes every value a text
    }}});
    const double run = t.best(0), bare = t.best(1);
    std::printf("card report: %d cards on %d pages, %.1f ms, bare select with every value a text %.1f ms\n", rows, pages, run * 1000, bare * 1000);
    benchResult("cards_report_all", run, t.ratio({0}, {1}));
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
