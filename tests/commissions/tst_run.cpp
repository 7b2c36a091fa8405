/*
 * Runs the commission calculation on a small database built anew for each test and compares the
 * rows it writes. init() seeds three items, rule A with rates for two of them, technician 001
 * under that rule and 002 outside it, and one sub-table with its period. A test then adds orders
 * and calls run(), which also compares the list handed back by the calculation with the same list
 * read from the database. Manual and computed rows share the list table, and a computed row is
 * known by its BillCode.
 */
#include "main/TestMain.h"
#include "commissions/CommissionRun.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/Notify.h"
#include "support/TestDb.h"

#include <QtTest>
#include <bit>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Commission;

// The commission run of a sub-table and the repeat-clock marking.
class TstRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void repeatClocksOption();
    void marking_data();
    void marking();
    void boundsAndMerges();
    void priceGroups();
    void checkoutLinesWithoutHandTag();
    void groupOrder();
    void missingSubTable();
    void failureRollsBack();
    void figurePastMoney();
    void itemGoneFromCatalogue();
    void itemsAsTheCatalogueHoldsThem();
    void listAsStored();

private:
    int order(const QString &emp, const QString &hand, const QString &item, double qty, int kind,
              const QString &operate, const QString &modi = u"2024-05-01 10:00:00"_s, int ticket = 0);
    // a run that leaves the sub-table's list, checked against a read of it afterwards
    bool run(int sheetKind = 0)
    {
        RunContext ctx;
        ctx.iniFile = iniFile();
        ctx.readList = [this] { return readList(); };
        const bool done = RunCommission(m_sub, sheetKind, nullptr, ctx);
        if (done) {
            // The QtTest macros leave a function with a plain return, which a function returning
            // bool does not allow, so the checks sit in a lambda called on the spot. A failed
            // check is recorded while run() still returns done.
            [&] {
                QVERIFY2(ctx.list, "the run left no list");
                sameRows(*ctx.list, readList());
            }();
        }
        return done;
    }
    // The inner join drops list rows whose sub-table does not exist. The table and key names go
    // along so that the recordset can be edited, which the deletes in listAsStored() need.
    Recordset readList() const
    {
        return DBConn().queryEditable(u"select EmpGongZi_OrderList.* from EmpGongZi_Bills inner join EmpGongZi_OrderList"
                                      " on EmpGongZi_Bills.ID = EmpGongZi_OrderList.SourceID where EmpGongZi_OrderList.SourceID=?"_s,
                                      u"EmpGongZi_OrderList"_s, u"ID"_s, {m_sub});
    }
    // the same fields, values of the same kinds bit for bit, rows as read (none to write), and the
    // same order under the list's sort
    static void sameRows(Recordset made, Recordset read)
    {
        // Names and counts are compared first, because the loops below use the same indexes on
        // both recordsets.
        QCOMPARE(made.fieldNames(), read.fieldNames());
        QCOMPARE(made.recordCount(), read.recordCount());
        for (int c = 0; c < read.fieldCount(); ++c)
            QCOMPARE(made.fieldType(c), read.fieldType(c));
        for (const QString &sort : {u"ID"_s, u"EmpCode,BillCode,PriceName"_s}) {
            made.setSort(sort);
            read.setSort(sort);
            for (int r = 0; r < read.recordCount(); ++r) {
                QVERIFY(!made.isRowNew(r) && !made.isRowDirty(r));
                for (int c = 0; c < read.fieldCount(); ++c) {
                    const QVariant a = made.valueAt(r, c), b = read.valueAt(r, c);
                    QCOMPARE(a.typeId(), b.typeId());
                    // QCOMPARE takes nearly equal doubles as equal, so these are compared by their
                    // bits.
                    if (b.typeId() == QMetaType::Double)
                        QCOMPARE(std::bit_cast<quint64>(a.toDouble()), std::bit_cast<quint64>(b.toDouble()));
                    else
                        QCOMPARE(a, b);
                }
            }
        }
    }
    QString iniFile() const { return m_db->dir() + u"/sys.ini"_s; }
    // Deletes before inserting, so a single row holds the setting even when a test calls this
    // twice.
    static void option(const char *v)
    {
        DBConn().exec(u"delete from System_Setup where Main_Item='统计提成'"_s);
        DBConn().exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value) values "
                      "('统计提成', '技师超出一个钟部分计作点钟', ?)"_s,
                      {QString::fromLatin1(v)});
    }
    // Lists the computed rows in the order they were written. A line reads clock kind, item,
    // quantity, rate, amount: "2 足浴 2 40 80" is two clocks of kind 2 at 40.
    static QStringList written()
    {
        return TestDb::rows(u"select WorkSele, PriceName, ItemNum, EmpSumPrice, EmpSumMoney from EmpGongZi_OrderList "
                            "where BillCode is not null order by ID"_s);
    }
    std::unique_ptr<TestDb> m_db;
    int m_sub = 0;
    int m_ticket = 0;
    int m_ruleA = 0;
};

void TstRun::init()
{
    m_db = std::make_unique<TestDb>();
    g().LoginUserCode = u"007"_s;
    Database &db = DBConn();
    db.exec(u"insert into Prices (PriceID, PriceName, EmpSumPrice, TcEnable) values ('P01', '足浴', 50, 1), "
            "('P02', '推拿', 60, 1), ('P03', '刮痧', 70, 1)"_s);
    m_ruleA = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('A')"_s));
    // P01 pays 30 for kind 1 and 40 for kind 2, P02 pays 20 for both, and P03 gets no rate. The
    // unequal rates of P01 make a wrong clock kind show up in the amount.
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC, CallZhongTC, CardPrice_EmpTC, "
            "GroupPrice_EmpTC, FeePrice_EmpTC, Card_PriceMoneyTC, Card_FreePriceMoneyTC) values "
            "(?, 'P01', 30, 40, 0, 0, 0, 0, 0, 0), (?, 'P02', 20, 20, 0, 0, 0, 0, 0, 0)"_s,
            {m_ruleA, m_ruleA});
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '001')"_s, {m_ruleA});
    db.exec(u"insert into Employee (EmpCode, EmpName) values ('001', '甲')"_s);
    // 002 belongs to no rule and has a leaving date, so it is paid the item's own EmpSumPrice and
    // its name is listed with a suffix.
    db.exec(u"insert into Employee (EmpCode, EmpName, OutJobDate) values ('002', '乙', '2024-01-01')"_s);
    // A sheet and its sub-tables share one table: the sheet has no SourceID and holds ItemType,
    // the sub-table points to it and holds the period. Both ends of the period, 08:00:00 and
    // 07:59:59 the next day, belong to it.
    const int sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    m_sub = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) values "
                                  "(?, 'S1', '2024-05-01 08:00:00', '2024-05-02 07:59:59')"_s,
                                  {sheet}));
    m_ticket = int(db.insertIdentity(u"insert into Center_Bills (HandCode) values ('A08')"_s));
}

// The operate text serves as operation time and start time, and the end is one hour later, so it
// must be in the form yyyy-MM-dd hh:mm:ss. The modi time places the order inside or outside the
// period; its default lies inside. A ticket of 0 stands for the seeded one.
int TstRun::order(const QString &emp, const QString &hand, const QString &item, double qty, int kind,
                  const QString &operate, const QString &modi, int ticket)
{
    return int(DBConn().insertIdentity(
        u"insert into Center_Orders (SourceId, EmpCode, HandCode, PriceID, ItemNum, WorkSele, OperateTime, ModiTime, "
        "WorkStartTime, WorkEndTime) values (?,?,?,?,?,?,?,?,?,?)"_s,
        {ticket ? ticket : m_ticket, emp, hand, item, qty, kind, operate, modi, operate,
         QDateTime::fromString(operate, u"yyyy-MM-dd hh:mm:ss"_s).addSecs(3600)}));
}

void TstRun::repeatClocksOption()
{
    option("1");
    // Three equal orders of kind 1 on one hand tag: the first keeps mark 1, the later two are
    // marked 2, and they are paid 1 x 30 and 2 x 40.
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 11:00:00"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 12:00:00"_s);
    QVERIFY(run());
    QCOMPARE(TestDb::rows(u"select Odditional_2 from Center_Orders order by ID"_s), QStringList({u"1"_s, u"2"_s, u"2"_s}));
    QCOMPARE(written(), QStringList({u"1 足浴 1 30 30"_s, u"2 足浴 2 40 80"_s}));
    QCOMPARE(TestDb::rows(u"select EmpName, BillCode, WorkStartTime from EmpGongZi_OrderList order by ID"_s).first(),
             u"甲 %1 2024-05-01 10:00:00"_s.arg(m_ticket));

    option("0");
    // With the option off, the second run replaces the two rows by one of 3 x 30. It neither uses
    // nor changes the marks that the first run left in Center_Orders.
    QVERIFY(run());
    QCOMPARE(written(), QStringList{u"1 足浴 3 30 90"_s});
    QCOMPARE(TestDb::rows(u"select Odditional_2 from Center_Orders order by ID"_s), QStringList({u"1"_s, u"2"_s, u"2"_s}));
}

void TstRun::marking_data()
{
    // each order: technician, hand tag, item, quantity, clock kind (entered in this order)
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QString>("marks");
    QTest::newRow("three 排钟") << QStringList({u"001 A P01 1 1"_s, u"001 A P01 1 1"_s, u"001 A P01 1 1"_s}) << u"1 2 2"_s;
    // The -1 cancels the first order, so the third counts as the first one left and gets 1 instead
    // of 2.
    QTest::newRow("second reduces the first") << QStringList({u"001 A P01 1 1"_s, u"001 A P01 -1 1"_s, u"001 A P01 1 1"_s})
                                              << u"1 1 1"_s;
    QTest::newRow("A B C(reduces A) D") << QStringList({u"001 A P01 1 1"_s, u"001 A P02 1 1"_s, u"001 A P01 -1 1"_s,
                                                        u"001 A P03 1 1"_s})
                                        << u"1 1 1 1"_s;
    // The first four orders are those of the row above, yet with E added the mark of B turns from
    // 1 into 2. Marks thus depend on later orders of the group too.
    QTest::newRow("A B C(reduces A) D E") << QStringList({u"001 A P01 1 1"_s, u"001 A P02 1 1"_s, u"001 A P01 -1 1"_s,
                                                          u"001 A P03 1 1"_s, u"001 A P02 1 1"_s})
                                          << u"1 2 1 1 2"_s;
    // The kind 2 order keeps its 2, and the kind 1 order after it stays 1, where a third kind 1
    // order in a row would get 2.
    QTest::newRow("排钟 点钟 排钟") << QStringList({u"001 A P01 1 1"_s, u"001 A P01 1 2"_s, u"001 A P01 1 1"_s})
                                   << u"1 2 1"_s;
    QTest::newRow("two technicians") << QStringList({u"001 A P01 1 1"_s, u"002 A P01 1 1"_s}) << u"1 1"_s;
    QTest::newRow("two hand tags") << QStringList({u"001 A P01 1 1"_s, u"001 B P01 1 1"_s}) << u"1 1"_s;
    // A dash becomes an empty technician code. Such orders are not counted together; both are
    // marked with their own clock kind.
    QTest::newRow("no technician") << QStringList({u"- A P01 1 3"_s, u"- A P01 1 1"_s}) << u"3 1"_s;
}

void TstRun::marking()
{
    QFETCH(QStringList, orders);
    QFETCH(QString, marks);
    // The orders are ten minutes apart from 9:00, so time order and ID order agree.
    QDateTime at(QDate(2024, 5, 1), QTime(9, 0));
    for (const QString &o : orders) {
        const QStringList f = o.split(u' ');
        const int id = order(f[0] == u"-"_s ? QString() : f[0], f[1], f[2], f[3].toDouble(), f[4].toInt(),
                             at.toString(u"yyyy-MM-dd hh:mm:ss"_s));
        // 9 is not a mark the test expects anywhere, so an order passed over by the marking would
        // still show it.
        DBConn().exec(u"update Center_Orders set Odditional_2=9 where ID=?"_s, {id});
        at = at.addSecs(600);
    }
    MarkRepeatClocks(QDateTime(QDate(2024, 5, 1), QTime(8, 0)), QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    QCOMPARE(TestDb::rows(u"select Odditional_2 from Center_Orders order by ID"_s).join(u' '), marks);
}

void TstRun::boundsAndMerges()
{
    // at the period's exact bounds; -1, 1, 1 of one item
    order(u"001"_s, u"A08"_s, u"P01"_s, -1, 1, u"2024-05-01 08:10:00"_s, u"2024-05-01 08:00:00"_s);
    // Without the order at the lower bound the quantity would be 2, and without this one at the
    // upper bound it would be 0 and the row would be missing. With both, -1 + 1 + 1 gives 1.
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 09:00:00"_s, u"2024-05-02 07:59:59"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    // an order and its exact reduction
    order(u"001"_s, u"B09"_s, u"P02"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    order(u"001"_s, u"B09"_s, u"P02"_s, -1, 1, u"2024-05-01 10:30:00"_s);
    // outside the period
    order(u"001"_s, u"C10"_s, u"P02"_s, 1, 1, u"2024-05-02 08:00:00"_s, u"2024-05-02 08:00:00"_s);
    // a manual row stays, an old computed row goes
    DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum) values (?, '001', '手工', 1), "
                  "(?, '001', '旧', 1)"_s,
                  {m_sub, m_sub});
    DBConn().exec(u"update EmpGongZi_OrderList set BillCode='x' where PriceName='旧'"_s);
    QVERIFY(run());
    // The row carries the times of the 10:00 order, not those of the pair that cancels out. The
    // order and reduction on the other tag add up to 0 and give no row.
    QCOMPARE(TestDb::rows(u"select PriceName, ItemNum, WorkStartTime, WorkEndTime from EmpGongZi_OrderList order by ID"_s),
             QStringList({u"手工 1 null null"_s, u"足浴 1 2024-05-01 10:00:00 2024-05-01 11:00:00"_s}));
}

void TstRun::priceGroups()
{
    // A shared Price_Group merges different items. The merged row takes name and rate from the
    // order that comes first, 推拿: (1 + 2) x 20 = 60, although P01 by itself pays 30.
    DBConn().exec(u"update EmpGongZi_PriceTC set Price_Group='G' where PriceID in ('P01','P02')"_s);
    order(u"001"_s, u"A08"_s, u"P02"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 2, 1, u"2024-05-01 11:00:00"_s);
    QVERIFY(run());
    QCOMPARE(written(), QStringList{u"1 推拿 3 20 60"_s});

    // a technician whose group rule is an upgrade target is not merged
    const int b = int(DBConn().insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('B')"_s));
    DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, Price_Group) values "
                  "(?, 'P01', 35, 'G'), (?, 'P02', 25, 'G')"_s,
                  {b, b});
    // Rule A now moves up to B at 10 clocks and 001 has 50, so B's rates apply: 1 x 25 and 2 x 35,
    // in two rows in spite of the shared group.
    DBConn().exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=10 where ID=?"_s, {b, m_ruleA});
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, AllNum) values ('001', 50)"_s);
    QVERIFY(run());
    QCOMPARE(written(), QStringList({u"1 推拿 1 25 25"_s, u"1 足浴 2 35 70"_s}));
}

void TstRun::checkoutLinesWithoutHandTag()
{
    // The sheet is switched to type 1 to match run(1), which takes its lines from Orders instead
    // of Center_Orders.
    DBConn().exec(u"update EmpGongZi_Bills set ItemType=1 where SourceID is null"_s);
    // The two lines without a tag merge into 2 x 50, at the item's own price because 002 has no
    // rule. The lines with Recv_PriceType 1 and with a card mode get rows of their own that name
    // the price type, and the line with quantity 0 gives none.
    DBConn().exec(u"insert into Orders (BillID, BillCode, EmpCode, HandCode, PriceID, ItemNum, WorkSele, RecvTime, "
                  "Recv_PriceType, Card_PriceMode) values "
                  "(7, 'C001', '002', null, 'P01', 1, 1, '2024-05-01 12:00:00', null, null), "
                  "(7, 'C001', '002', null, 'P01', 1, 1, '2024-05-01 12:00:00', null, null), "
                  "(7, 'C001', '002', 'A1', 'P01', 1, 1, '2024-05-01 12:00:00', 1, null), "
                  "(7, 'C001', '002', 'A1', 'P02', 1, 1, '2024-05-01 12:00:00', null, '划卡'), "
                  "(7, 'C001', '002', 'A1', 'P03', 0, 1, '2024-05-01 12:00:00', null, null)"_s);
    QVERIFY(run(1));
    QCOMPARE(TestDb::rows(u"select BillCode, EmpName, PriceName, RecvPrice_Type, ItemNum, EmpSumMoney from EmpGongZi_OrderList "
                          "order by ID"_s),
             QStringList({u"C001 乙(离职) 足浴  2 100"_s, u"C001 乙(离职) 推拿 贵宾卡项目划卡 1 60"_s,
                          u"C001 乙(离职) 足浴 会员价 1 50"_s}));
    QVERIFY(TestDb::rows(u"select Odditional_2 from Center_Orders"_s).isEmpty());
}

// the orders come in group order whatever order they are read in: by technician as the database
// orders codes (the sub-table's index reads the rows so), ticket and tag (another spelling of a code
// beside it, a group of its own), then clock kind
void TstRun::groupOrder()
{
    // This ticket gets the higher ID. The first order entered is on it, yet for the same
    // technician the rows of the seeded ticket must come first.
    const int second = int(DBConn().insertIdentity(u"insert into Center_Bills (HandCode) values ('B09')"_s));
    const int first = m_ticket;
    order(u"a1"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s, u"2024-05-01 10:00:00"_s, second);
    order(u"B1"_s, u"A08"_s, u"P02"_s, 1, 1, u"2024-05-01 10:05:00"_s, u"2024-05-01 10:05:00"_s, first);
    order(u"A1"_s, u"a08"_s, u"P01"_s, 1, 2, u"2024-05-01 10:10:00"_s, u"2024-05-01 10:10:00"_s, first);
    order(u"a1"_s, u"A08"_s, u"P02"_s, 1, 1, u"2024-05-01 10:15:00"_s, u"2024-05-01 10:15:00"_s, first);
    order(u"A1"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:20:00"_s, u"2024-05-01 10:20:00"_s, first);
    // This order has the earliest time but is entered last. Its row comes after 足浴 of the same
    // technician, tag and kind, so time does not decide the order within a group.
    order(u"A1"_s, u"A08"_s, u"P03"_s, 1, 1, u"2024-05-01 09:00:00"_s, u"2024-05-01 09:00:00"_s, first);
    QVERIFY(run());
    // a1 and A1 sort as equal codes, so their rows are mixed by ticket: a1 on the second ticket
    // follows A1 on the first, and B1 comes last.
    QCOMPARE(TestDb::rows(u"select BillCode, EmpCode, WorkSele, PriceName from EmpGongZi_OrderList order by ID"_s),
             QStringList({u"%1 a1 1 推拿"_s.arg(first), u"%1 A1 1 足浴"_s.arg(first), u"%1 A1 1 刮痧"_s.arg(first),
                          u"%1 A1 2 足浴"_s.arg(first), u"%1 a1 1 足浴"_s.arg(second), u"%1 B1 1 推拿"_s.arg(first)}));
}

void TstRun::missingSubTable()
{
    DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, BillCode, PriceName) values (99, 'x', '旧')"_s);
    RunContext ctx;
    ctx.iniFile = iniFile();
    // An unknown sub-table makes the run return false without throwing.
    QVERIFY(!RunCommission(12345, 0, nullptr, ctx));
    QCOMPARE(TestDb::rows(u"select PriceName from EmpGongZi_OrderList"_s), QStringList{u"旧"_s});
    // An absent key would give back the default, "missing", so these keys must have been written
    // even though the run was refused.
    for (const auto &[section, key] : {std::pair{u"美容TC"_s, u"M0.TC"_s}, {u"美容TC"_s, u"M0.Name"_s},
                                      {u"项目数量统计为金额"_s, u"项目名称(金额).Money"_s},
                                      {u"项目数量统计为金额"_s, u"项目名称(提成).TC"_s}})
        QCOMPARE(PrivateProfile::getString(section, key, u"missing"_s, iniFile()), QString());
}

void TstRun::failureRollsBack()
{
    option("1");
    const int first = order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 11:00:00"_s);
    QVERIFY(run());
    const QStringList before = written();
    QCOMPARE(before.size(), 2);
    // a later run fails midway: its delete, marks and rows are all undone
    order(u"001"_s, u"A08"_s, u"P03"_s, 1, 2, u"2024-05-01 12:00:00"_s);
    DBConn().execScript(u"create trigger NoP03 before insert on EmpGongZi_OrderList when new.PriceName='刮痧' "
                        "begin select raise(abort, 'insert refused'); end"_s);
    // the run's reset would give the first order its new clock kind
    DBConn().exec(u"update Center_Orders set WorkSele=2 where ID=?"_s, {first});
    QVERIFY_THROWS_EXCEPTION(DbError, run());
    QCOMPARE(written(), before);
    QCOMPARE(TestDb::rows(u"select Odditional_2 from Center_Orders where PriceID='P01' order by ID"_s),
             QStringList({u"1"_s, u"2"_s}));
}

// a commission no money column holds stops the run with the technician and the item; nothing of the
// run stays, the rows of the run before it neither go
void TstRun::figurePastMoney()
{
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    QVERIFY(run());
    const QStringList before = written();
    QCOMPARE(before, QStringList{u"1 足浴 1 30 30"_s});
    // The rate itself is still within money, but 5 x 200 trillion gives 1,000 trillion, which is
    // not, so the failure comes from the multiplication.
    DBConn().exec(u"update EmpGongZi_PriceTC set PaiZhongTC=? where PriceID='P02'"_s, {200000000000000.0});
    order(u"001"_s, u"A09"_s, u"P02"_s, 5, 1, u"2024-05-01 11:00:00"_s);
    try {
        run();
        QFAIL("the run wrote a commission past money");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"技师 001 甲 的项目“推拿”提成金额过大，超出金额能存放的范围。"_s);
    }
    QCOMPARE(written(), before);
    // nor is a list left of the rows it wrote before it stopped
    RunContext ctx;
    // The context is made here because run() keeps its own, which is lost when the exception
    // leaves it.
    ctx.iniFile = iniFile();
    ctx.readList = [this] { return readList(); };
    QVERIFY_THROWS_EXCEPTION(DbError, RunCommission(m_sub, 0, nullptr, ctx));
    QVERIFY(!ctx.list);
}

// An order whose item is gone from the catalogue is kept: rated by the technician's rates of its code
// alone (the item's own rates are gone with it), named by its code, and the manager told once which
// items had no row; an item without rates left earns nothing but is still listed.
void TstRun::itemGoneFromCatalogue()
{
    QStringList told;
    Notify::setHandler([&told](const QString &text, const QString &) { told << text; });
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 10:00:00"_s);
    order(u"001"_s, u"A09"_s, u"P03"_s, 1, 1, u"2024-05-01 11:00:00"_s);
    order(u"001"_s, u"A08"_s, u"P01"_s, 1, 1, u"2024-05-01 12:00:00"_s);
    // The items go once the orders are in. Rule A still has a rate for P01, giving 2 x 30 = 60;
    // P03 had nothing but its catalogue price of 70, so it is listed with 0.
    DBConn().exec(u"delete from Prices where PriceID in ('P01','P03')"_s);
    const bool ran = run();
    // Taken off before QVERIFY(ran), since a failed check returns at once and would leave a
    // handler that refers to the destroyed local list.
    Notify::setHandler({});
    QVERIFY(ran);
    QCOMPARE(written(), QStringList({u"1 P01 2 30 60"_s, u"1 P03 1 0 0"_s}));
    // One notice names both items and counts orders, not list rows: the 2 orders of P01 share one
    // row.
    QCOMPARE(told, QStringList{u"项目 P01 已被删除，其 2 条记录按提成方案中该项目的设置计算\n"
                               "项目 P03 已被删除，其 1 条记录按提成方案中该项目的设置计算"_s});
}

void TstRun::itemsAsTheCatalogueHoldsThem()
{
    // a line's item found as the database compares codes, named by the catalogue unless its name is
    // blank; an item of no commission leaves its lines out; a gone item is named by its code
    DBConn().exec(u"insert into Prices (PriceID, PriceName, EmpSumPrice, TcEnable) values ('P04', '拔罐', 0, 1), "
                  "('P05', '修脚', 50, 0), ('P06', '  ', 50, 1), ('P07', null, 50, 1), ('P08', '采耳', 50, null)"_s);
    // The second code differs in case and has a trailing blank, yet finds P01. P04 has a price of
    // 0, P05 has the commission switched off and P08 has null there, so these three give no row.
    const char *items[] = {"P01", "p01 ", "P04", "P05", "P06", "P07", "P08", "P09", "P02"};
    int hand = 0;
    // A hand tag for each order keeps equal items from merging and makes the rows come out in the
    // order of the array.
    for (const char *item : items)
        order(u"001"_s, u"H%1"_s.arg(++hand), QString::fromLatin1(item), 1, 1, u"2024-05-01 10:00:00"_s);
    QStringList told;
    Notify::setHandler([&told](const QString &text, const QString &) { told << text; });
    const bool ran = run();
    Notify::setHandler({});
    QVERIFY(ran);
    // A blank or null name does not count as deleted, so P06 and P07 are absent from the notice.
    QCOMPARE(told, QStringList{u"项目 P09 已被删除，其 1 条记录按提成方案中该项目的设置计算"_s});
    QCOMPARE(TestDb::rows(u"select PriceName from EmpGongZi_OrderList where BillCode is not null order by ID"_s),
             QStringList({u"足浴"_s, u"足浴"_s, u"P06"_s, u"P07"_s, u"P09"_s, u"推拿"_s}));
}

// the list a run leaves holds the rows as stored: each one deleted as read goes (a value held in
// another form than the database's would refuse it as changed meanwhile); under a trigger of the
// table, which may change what is stored, the run leaves none (the list is read again)
void TstRun::listAsStored()
{
    order(u"001"_s, u"A08"_s, u"P01"_s, 1.5, 1, u"2024-05-01 10:00:00"_s);
    order(u"002"_s, u"B09"_s, u"P02"_s, 1, 2, u"2024-05-01 11:00:00"_s);
    DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum) values (?, '001', '手工', 1)"_s,
                  {m_sub});
    QVERIFY(run());
    RunContext ctx;
    ctx.iniFile = iniFile();
    ctx.readList = [this] { return readList(); };
    // run() does not give its context away, so the calculation is called directly to get at the
    // list. It replaces the computed rows of the run before, hence 3 rows: one manual and two
    // computed.
    QVERIFY(RunCommission(m_sub, 0, nullptr, ctx));
    QVERIFY(ctx.list);
    Recordset &list = *ctx.list;
    QCOMPARE(list.recordCount(), 3);
    while (!list.isEmpty())
        list.deleteAsReadAt(0);
    QCOMPARE(TestDb::rows(u"select count(*) from EmpGongZi_OrderList"_s), QStringList{u"0"_s});

    DBConn().execScript(u"create trigger Renamed after insert on EmpGongZi_OrderList begin "
                        "update EmpGongZi_OrderList set EmpName='改' where ID=new.ID; end"_s);
    // A new context starts without a list, so the check below cannot be answered by the one from
    // the earlier run.
    RunContext again;
    again.iniFile = iniFile();
    again.readList = [this] { return readList(); };
    QVERIFY(RunCommission(m_sub, 0, nullptr, again));
    QVERIFY(!again.list);
    // The table was emptied above, so these are the rows of this run alone, and the single name
    // shows that the trigger changed them after the insert.
    QCOMPARE(TestDb::rows(u"select distinct EmpName from EmpGongZi_OrderList"_s), QStringList{u"改"_s});
}

QB_TEST_GUILESS_MAIN(TstRun)
#include "tst_run.moc"
