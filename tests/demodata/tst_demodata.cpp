#include "main/TestMain.h"
#include "DemoData.h"
#include "Rows.h"
#include "cardfix/CardCorrection.h"
#include "commissions/CommissionSummary.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbInit.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

class tst_DemoData : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_small;   // the small month of seed 7, checked and then broken row by row

    QString make(const QString &name, DemoData::Size size, quint64 seed, DemoData::Counts *counts = nullptr,
                 QDate month = QDate())
    {
        const QString path = m_dir.filePath(name);
        DbInit::create(path);
        DemoData::Options o;
        o.size = size;
        o.seed = seed;
        if (month.isValid())
            o.month = month;
        const DemoData::Counts c = DemoData::generate(DBConn(), o);
        if (counts)
            *counts = c;
        return path;
    }
    // the same through the file: filled on a copy beside it, unjournaled, which then takes its place
    QString makeFile(const QString &name, DemoData::Size size, quint64 seed)
    {
        const QString path = m_dir.filePath(name);
        DbInit::create(path);
        DemoData::Options o;
        o.size = size;
        o.seed = seed;
        DemoData::generateFile(path, o);
        DBConn().openSqlite(path);
        return path;
    }
    // the file's bytes but its header's change counters (a look at the file under its lock moves them)
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray b = f.readAll();
        if (b.size() >= 100) {
            b.replace(24, 4, QByteArray(4, '\0'));
            b.replace(92, 4, QByteArray(4, '\0'));
        }
        return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    }
    static qint64 count(const DemoData::Counts &c, const QString &table)
    {
        for (const auto &[t, n] : c)
            if (t == table)
                return n;
        return -1;
    }
    static QString integrity()
    {
        const Database::EmbeddedOnly own;
        return DBConn().scalar(u"PRAGMA integrity_check"_s).toString();
    }
    // every rule that does not hold, with its count
    static QStringList broken()
    {
        QStringList out;
        for (const DemoData::RuleResult &r : DemoData::check(DBConn()))
            if (r.broken)
                out << u"%1: %2"_s.arg(r.rule).arg(r.broken);
        return out;
    }
    // the contents of every filled table, hashed in key order
    static QByteArray contents(const DemoData::Counts &tables)
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const auto &[t, n] : tables) {
            Recordset r = DBConn().query(u"select * from %1 order by 1"_s.arg(t));
            h.addData(t.toUtf8());
            for (r.moveFirst(); !r.eof(); r.moveNext())
                for (int c = 0; c < r.fieldCount(); ++c)
                    h.addData(r.value(c).toString().toUtf8() + '\x1f');
        }
        return h.result();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDb::installGuardReporter();   // a statement SQL Server would refuse fails the test
        DemoData::Counts c;
        m_small = make(u"small.db"_s, DemoData::Size::Small, 7, &c);
        QVERIFY(count(c, u"Bills"_s) > 5000);
        QVERIFY(count(c, u"Orders"_s) > 3 * count(c, u"Bills"_s));
        QCOMPARE(count(c, u"Prices"_s), 60);
        QCOMPARE(count(c, u"PayMents"_s), 8);
        for (const QString &t : {u"Bills_Currency"_s, u"Card_UseList"_s, u"XiaoFei"_s, u"Cancel_Bills"_s, u"Center_Orders"_s,
                                 u"PersonHoliday"_s, u"CheckWork"_s, u"Group_Booking"_s, u"Contracts"_s, u"Group_Guest"_s,
                                 u"Group_TC"_s, u"Group_TC_PayMoney"_s, u"Card_Item_Prices"_s, u"Card_Item_UseList"_s,
                                 u"Card_JFExchangeList"_s, u"CardShare_Client_OptList"_s, u"EmpGongZi_OrderList"_s,
                                 u"EmpGongZi_Sum"_s, u"Emp_Penalty"_s, u"S_Emp_Penalty"_s, u"S_Salary"_s, u"Coupons"_s,
                                 u"Card_AC_QianKuan"_s, u"EmpLoyee_OutJob_List"_s, u"Self_Item"_s, u"Group_PriceTemplate_Price"_s})
            QVERIFY2(count(c, t) > 0, qPrintable(t));
    }
    void cleanupTestCase() { DBConn().close(); }

    void smallMonthHoldsEveryRule()
    {
        DBConn().openSqlite(m_small);
        QCOMPARE(broken(), QStringList());
        // several methods on one checkout, foreign money and card top-ups inside the month
        QVERIFY(DBConn().scalar(u"select count(*) from (select BillID from Bills_Currency group by BillID having count(*)>1) x"_s).toInt() > 0);
        QVERIFY(DBConn().scalar(u"select count(*) from Bills_Currency where CurrencyId>1 and Cy_Money<>Left_Money"_s).toInt() > 0);
        QVERIFY(DBConn().scalar(u"select count(*) from Card_UseList where BillCode='充值'"_s).toInt() > 0);
        // group commissions are paid, some of them in full
        QVERIFY(DBConn().scalar(u"select count(*) from Group_TC where Pay_Money>0"_s).toInt() > 0);
        // late-night checkouts belong to the business day before
        QVERIFY(DBConn().scalar(u"select count(*) from Bills where SUBSTRING(%1,12,2)<'08'"_s.arg(DBConn().dialect().dateTimeText(u"RecvTime"_s))).toInt() > 0);
        // penalties and rewards, items taken from cards and given for points, both sides of card sharing
        QCOMPARE(DBConn().scalar(u"select count(distinct PenaltyType) from Emp_Penalty"_s).toInt(), 2);
        QCOMPARE(DBConn().scalar(u"select count(distinct PenaltyType) from S_Emp_Penalty"_s).toInt(), 2);
        QVERIFY(DBConn().scalar(u"select count(*) from Card_Item_UseList where UseNum>0"_s).toInt() > 0);
        QVERIFY(DBConn().scalar(u"select count(*) from Card_Item_UseList where GainNum>0"_s).toInt() > 0);
        QCOMPARE(DBConn().scalar(u"select count(distinct SourceWKID) from CardShare_Client_OptList where TagWKID=1"_s).toInt(), 2);
        QVERIFY(DBConn().scalar(u"select count(*) from CardShare_Client_OptList where SourceWKID=1 and RecvBillID>0"_s).toInt() > 0);
        // every price band prices items, each an item that takes band prices (分时段优惠价目设置 lists them)
        QCOMPARE(DBConn().scalar(u"select count(*) from Multi_Times t where not exists (select 1 from MultiTime_Prices m"
                                 " inner join Prices p on p.PriceID=m.PriceID where m.Multi_Time_ID=t.ID)"_s).toInt(), 0);
        QCOMPARE(DBConn().scalar(u"select count(*) from MultiTime_Prices m inner join Prices p on p.PriceID=m.PriceID"
                                 " where COALESCE(p.MTPriceEnable,0)=0"_s).toInt(), 0);
        // the commission run's rows in each half of the month, and a clock-count template
        QCOMPARE(DBConn().scalar(u"select count(distinct SourceID) from EmpGongZi_OrderList"_s).toInt(), 2);
        QVERIFY(DBConn().scalar(u"select count(*) from System_Setup where Main_Item='技师钟数统计模板'"_s).toInt() > 5);
        // the sheet's three summary prints have rows to print, a technician's items of the month in one line
        Commission::SummaryPrintScope scope;
        scope.sheetId = DBConn().scalar(u"select ID from EmpGongZi_Bills where SourceID is null"_s).toInt();
        for (const auto kind : {Commission::SummaryPrint::Items, Commission::SummaryPrint::Clocks, Commission::SummaryPrint::ByItem})
            QVERIFY(Commission::StageSummaryPrint(kind, scope, nullptr) > 0);
    }

    void brokenRowIsReportedByRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("rule");
        QTest::newRow("payment off its checkout")
            << u"update Bills_Currency set Left_Money=Left_Money+1 where ID=(select min(ID) from Bills_Currency)"_s
            << u"payments differ from the checkout's received"_s;
        QTest::newRow("order of a missing item")
            << u"update Orders set PriceID='ZZZ' where OrderID=(select min(OrderID) from Orders)"_s
            << u"order line of a missing item"_s;
        QTest::newRow("line off its checkout's total")
            << u"update Orders set RecvMoney=RecvMoney+0.01 where OrderID=(select max(OrderID) from Orders)"_s
            << u"checkout received differs from its lines less discounts"_s;
        QTest::newRow("card balance off its ledger")
            << u"update Cards set RemainNum=RemainNum-5 where CardNo=(select min(CardNo) from Cards)"_s
            << u"card balance differs from its ledger"_s;
        QTest::newRow("ledger row off the chain")
            << u"update Card_UseList set Last_CardMoney=Last_CardMoney+1 where ID=(select max(ID) from Card_UseList)"_s
            << u"card ledger row does not follow the one before"_s;
        QTest::newRow("group commission paid beyond what was counted")
            << u"update Group_TC set Pay_Money=TC_Money+1 where ID=(select min(ID) from Group_TC)"_s
            << u"group commission paid differs from its payments or exceeds what was counted"_s;
        QTest::newRow("group payment off its booking's paid amount")
            << u"update Group_TC_PayMoney set Pay_Money=Pay_Money+1 where ID=(select min(ID) from Group_TC_PayMoney where BookingNo is not null)"_s
            << u"group commission paid differs from its payments or exceeds what was counted"_s;
        QTest::newRow("line on the next business day")
            << u"update Orders set WorkStartTime='2030-01-01 12:00:00' where OrderID=(select min(OrderID) from Orders)"_s
            << u"order line outside its checkout's business day"_s;
        QTest::newRow("minutes a clock and default clocks swapped")
            << u"update Prices set HourNum=1, WorkHour=60 where PriceID=(select min(PriceID) from Prices where TcEnable<>0)"_s
            << u"technician item under 10 minutes a clock or over 10 clocks by default"_s;
        QTest::newRow("leave without its days")
            << u"update PersonHoliday set Holiday_Days=null where ID=(select min(ID) from PersonHoliday)"_s
            << u"leave without its reason or days, or ending before it starts"_s;
        QTest::newRow("group booking without its arrival")
            << u"update Group_Booking set BookingDate=null where ID=(select min(ID) from Group_Booking)"_s
            << u"group booking without its arrival or registered group, or a checkout before its arrival"_s;
        QTest::newRow("arrived booking without its arrival time")
            << u"update Group_Booking set ArriveTime=null where ID=(select min(ID) from Group_Booking where Arrive_GuestNum>0)"_s
            << u"group booking whose guests arrived without its arrival time, or far from the number booked"_s;
        QTest::newRow("booking with many more guests than booked")
            << u"update Group_Booking set Arrive_GuestNum=Booking_GuestNum*5 where ID=(select min(ID) from Group_Booking"
               " where Arrive_GuestNum>0)"_s
            << u"group booking whose guests arrived without its arrival time, or far from the number booked"_s;
        QTest::newRow("contract sold by a name of no staff member")
            << u"update Contracts set SaleUser='S0001  销售1' where ID=(select min(ID) from Contracts where SaleUser<>'')"_s
            << u"contract sold by nobody of the staff or technician lists"_s;
        QTest::newRow("package holding goods")
            << u"update Prices_PackSet set Free_PriceList=(select min(Free_PriceList) from Prices_TicketSet where SourceID is not null)"
               " where ID=(select min(ID) from Prices_PackSet where SourceID is not null)"_s
            << u"package holding an item of another kind than its own"_s;
        QTest::newRow("balance carried from the pay")
            << u"update S_Item set Last_Code='S19' where S_Name='上月结余' and ItemFlag=0"_s
            << u"salary item carried over from last month that takes another item than its own"_s;
        QTest::newRow("department of a kind without its top-level row")
            << u"update S_Depart set Kind='09', CodeLevel='09' where Name='财务部'"_s
            << u"department or information code not under a top-level row of its kind"_s;
        QTest::newRow("department at a level of no kind")
            << u"update S_Depart set CodeLevel='1' where Name='足疗部'"_s
            << u"department or information code not under a top-level row of its kind"_s;
        QTest::newRow("staff level not among the codes")
            << u"update S_Employee set LevelB='组长' where CODE='S0010'"_s
            << u"staff member of a department, job kind, level or post the codes lack"_s;
        QTest::newRow("staff job kind not among the codes")
            << u"update S_Employee set Kind_Code='保安' where CODE='S0002'"_s
            << u"staff member of a department, job kind, level or post the codes lack"_s;
        QTest::newRow("staff post not among the codes")
            << u"update S_Employee set POST='司机' where CODE='S0003'"_s
            << u"staff member of a department, job kind, level or post the codes lack"_s;
        QTest::newRow("staff department of no department row")
            << u"update S_Employee set DEP_CODE='保安部' where CODE='S0004'"_s
            << u"staff member of a department, job kind, level or post the codes lack"_s;
        QTest::newRow("card type without its discount")
            << u"update CardTypes set BrokeRate=null where CardType='01'"_s
            << u"card type without its rank, price, validity or discount"_s;
        QTest::newRow("card used after its end day")
            << u"update Cards set EndDay='2000-01-01' where CardNo=(select min(CardNo) from (select CardNo from Card_UseList"
               " where BillID>0 group by CardNo having count(*)=1) x)"_s
            << u"card used outside its validity"_s;
        QTest::newRow("card's use count off its ledger")
            << u"update Cards set UseTimes=UseTimes+1 where CardNo=(select min(CardNo) from Cards)"_s
            << u"card use count or amount spent differs from its ledger"_s;
        QTest::newRow("card's points off its ledger")
            << u"update Cards set JiFen=JiFen+1 where CardNo=(select min(CardNo) from Cards)"_s
            << u"card points or gift money differ from its ledger"_s;
        QTest::newRow("card item balance off its ledger")
            << u"update Card_Item_Prices set RemainNum=RemainNum-1 where ID=(select min(CardItem_ID) from Card_Item_UseList)"_s
            << u"card item balance differs from its ledger"_s;
        QTest::newRow("points exchange off the ledger")
            << u"update Card_JFExchangeList set UseJiFen=UseJiFen+1 where ID=(select min(ID) from Card_JFExchangeList)"_s
            << u"points exchange without its card ledger row"_s;
        QTest::newRow("service of a closed day unsettled")
            << u"update Center_Orders set BillID=0 where ID=(select min(ID) from Center_Orders)"_s
            << u"service of an earlier business day not settled"_s;
        QTest::newRow("operator without a password")
            << u"update Users set PassWord='' where UserCode=(select max(UserCode) from Users)"_s
            << u"operator in service without a password"_s;
        QTest::newRow("salary amount finer than a fen")
            << u"update S_Salary set S8=S8+0.005 where ID=(select min(ID) from S_Salary)"_s
            << u"salary sheet amount finer than a fen"_s;
        QTest::newRow("salary item left empty")
            << u"update S_Salary set S7=null where ID=(select min(ID) from S_Salary)"_s
            << u"salary sheet figure off its item's formula (left empty or kept from an earlier run)"_s;
        QTest::newRow("salary figure of an earlier run")
            << u"update S_Salary set S13=S13+1 where ID=(select min(ID) from S_Salary)"_s
            << u"salary sheet figure off its item's formula (left empty or kept from an earlier run)"_s;
        QTest::newRow("commission row off its summary")
            << u"update EmpGongZi_OrderList set EmpSumMoney=EmpSumMoney+1 where ID=(select min(ID) from EmpGongZi_OrderList)"_s
            << u"commission row of a missing sub-table, or a sub-table's summary off its rows"_s;
        QTest::newRow("penalty of a missing technician")
            << u"update Emp_Penalty set EmpCode='ZZZ' where ID=(select min(ID) from Emp_Penalty)"_s
            << u"penalty or reward of a missing technician or staff member, or stamped before it was entered"_s;
        QTest::newRow("clock-count template without an option")
            << u"delete from System_Setup where Sub_Item='同一帐单有不同的手牌时分别计算头加钟'"_s
            << u"clock-count template without its two options"_s;
        QTest::newRow("card-sharing operation of an unknown site")
            << u"update CardShare_Client_OptList set SourceWKID=9 where ID=(select min(ID) from CardShare_Client_OptList)"_s
            << u"card-sharing operation of an unknown site, or of this site's missing card or checkout"_s;
        QTest::newRow("arrears of no top-up")
            << u"update Card_AC_QianKuan set ModiTime='2000-01-01 10:00:00' where ID=(select min(ID) from Card_AC_QianKuan)"_s
            << u"card arrears of no issue or top-up, or paid before it was owed"_s;
        QTest::newRow("card used after its loss")
            << u"update Cards set LostDate='2000-01-01' where CardNo=(select min(CardNo) from (select CardNo from Card_UseList"
               " group by CardNo having count(*)=1) x)"_s
            << u"lost card used after its loss"_s;
        QTest::newRow("coupon taken back unsold")
            << u"update Coupons set SellTime=null where ID=(select min(ID) from Coupons where RecvTime is not null)"_s
            << u"coupon sold before its issue, or taken back unsold or before its sale"_s;
        QTest::newRow("archive row under another code")
            << u"update EmpLoyee_OutJob_List set EmpCode='999-1' where ID=(select min(ID) from EmpLoyee_OutJob_List)"_s
            << u"leaving archive row not under the code it gave up"_s;
        QTest::newRow("staff paid after leaving")
            << u"update S_Employee set Leave_Date='2025-02-15' where CODE=(select min(EMPCODE) from S_Salary)"_s
            << u"staff member on a salary sheet of a month after leaving"_s;
        QTest::newRow("output selection of an unnamed item")
            << u"update Self_Item set S_CODE='S59' where ID=(select min(ID) from Self_Item)"_s
            << u"salary output selection of an item its table lacks"_s;
        QTest::newRow("group template leader above guests")
            << u"update Group_PriceTemplate_Price set Guide_Price=Guest_Price+1 where ID=(select min(ID) from Group_PriceTemplate_Price)"_s
            << u"group price template of a missing item, or the leader paying more than the guests"_s;
        QTest::newRow("room's automatic order of a missing item")
            << u"update HouseType_Auto set PriceId1='ZZZ' where ID=(select min(ID) from HouseType_Auto)"_s
            << u"setting that names a missing item, room type or card type"_s;
    }
    void brokenRowIsReportedByRule()
    {
        QFETCH(QString, change);
        QFETCH(QString, rule);
        DBConn().openSqlite(m_small);
        Transaction tx;   // rolled back: the next case sees the month whole
        QCOMPARE(DBConn().exec(change), 1);
        QCOMPARE(broken(), QStringList{u"%1: 1"_s.arg(rule)});
    }

    // the staff record editor cannot add anyone while job kinds or staff levels have no code
    void codeKindsWithoutCodesAreReported()
    {
        DBConn().openSqlite(m_small);
        Transaction tx;   // rolled back
        DBConn().exec(u"delete from MS_Code where Kind in ('B0','B1') and CodeLevel<>'0'"_s);
        const int staff = DBConn().scalar(u"select count(*) from S_Employee where LevelB is not null"_s).toInt();
        QCOMPARE(broken(), (QStringList{u"job kinds or staff levels without a code to pick beside a staff register: 2"_s,
                                        u"staff member of a department, job kind, level or post the codes lack: %1"_s.arg(staff)}));
    }

    // a hand correction of a card's money books a ledger row that is no use of the card: the month
    // keeps every rule, lowered or raised
    void cardCorrectionKeepsEveryRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("lowered") << u"-1"_s;
        QTest::newRow("raised") << u"1"_s;
    }
    void cardCorrectionKeepsEveryRule()
    {
        QFETCH(QString, change);
        DBConn().openSqlite(m_small);
        Transaction tx;   // rolled back: the next case sees the month whole
        const QString card = DBConn().scalar(u"select min(CardNo) from Cards where RemainNum>10 and UseTimes>0"_s).toString();
        QVERIFY(!card.isEmpty());
        CardCorrection::Values loaded;
        QVERIFY(CardCorrection::read(card, loaded));
        CardCorrection::Values entered = loaded;
        entered.money = loaded.money + Money::fromText(change).value() * 5;
        const auto result = CardCorrection::save(card, loaded, entered, u"001"_s, u"2030-01-01 10:00:00"_s);
        QCOMPARE(int(result.outcome), int(CardCorrection::Outcome::Saved));
        QCOMPARE(broken(), QStringList());
    }

    void sameSeedSameRowsOtherSeedOtherRows()
    {
        DBConn().openSqlite(m_small);
        DemoData::Counts tables;
        for (const QString &t : {u"Prices"_s, u"Employee"_s, u"Cards"_s, u"Card_UseList"_s, u"Bills"_s, u"Orders"_s,
                                 u"Bills_Currency"_s, u"Center_Orders"_s, u"XiaoFei"_s, u"CheckWork"_s, u"Group_TC"_s,
                                 u"Group_TCList"_s, u"EmpGongZi_OrderList"_s, u"EmpGongZi_Sum"_s, u"S_Salary"_s,
                                 u"Card_JFExchangeList"_s, u"CardShare_Client_OptList"_s, u"Card_Item_Prices"_s})
            tables.append({t, 0});
        const QByteArray first = contents(tables);
        makeFile(u"again.db"_s, DemoData::Size::Small, 7);
        QCOMPARE(contents(tables), first);
        make(u"other.db"_s, DemoData::Size::Small, 8);
        QVERIFY(contents(tables) != first);
    }

    void failedFillLeavesTheFileAsItWas()
    {
        // a database with checkouts already is refused; the file keeps its bytes; a copy an older run
        // left beside it is removed
        DBConn().close();
        const QByteArray before = fileBytes(m_small);
        QVERIFY(!before.isEmpty());
        const QString stale = m_small + u".demodata-999999999"_s;
        QVERIFY(QFile(stale).open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(DbError, DemoData::generateFile(m_small, DemoData::Options{}));
        QCOMPARE(fileBytes(m_small), before);
        QVERIFY_THROWS_EXCEPTION(DbError, DemoData::generateFile(m_dir.filePath(u"missing.db"_s), DemoData::Options{}));
        QVERIFY(!QFile::exists(m_dir.filePath(u"missing.db"_s)));
        QCOMPARE(QDir(m_dir.path()).entryList({u"*.demodata-*"_s}, QDir::Files), QStringList());
    }

    // a file a station holds open is refused at once and stays as it was; the station goes on writing
    void fileInUseIsRefused()
    {
        const QString path = m_dir.filePath(u"held.db"_s);
        DbInit::create(path);
        DBConn().close();
        Database station(u"station"_s);
        station.openSqlite(path);
        QCOMPARE(station.scalar(u"select count(*) from Prices"_s).toInt(), 0);
        QString refusal;
        try {
            DemoData::generateFile(path, DemoData::Options{});
        } catch (const DbError &e) {
            refusal = e.text();
        }
        QVERIFY2(refusal.contains(u"is open in another program"_s), qPrintable(refusal));
        station.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('Z', 'station')"_s);
        QCOMPARE(station.scalar(u"select count(*) from Prices"_s).toInt(), 0);
        station.close();
        DBConn().openSqlite(path);
        QCOMPARE(TestDb::rows(u"select PayMentName from PayMents"_s), QStringList{u"station"_s});
        QCOMPARE(integrity(), u"ok"_s);
        DBConn().close();
    }

    // a month or a size the tool cannot fill is refused in its own words, before the file is touched;
    // the first and last months it can fill hold every rule
    void monthOrSizeItCannotFillIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("told");
        const QString outside = u"cannot be filled: its rows would fall outside the dates the database holds; "
                                "choose a month from 1758-07 to 9997-01"_s;
        QTest::newRow("9999-12") << QStringList{u"--month"_s, u"9999-12"_s} << u"the month 9999-12 "_s + outside;
        QTest::newRow("after the last") << QStringList{u"--month"_s, u"9997-02"_s} << u"the month 9997-02 "_s + outside;
        QTest::newRow("before the first") << QStringList{u"--month"_s, u"1758-06"_s} << u"the month 1758-06 "_s + outside;
        QTest::newRow("no month") << QStringList{u"--month"_s, u"2025-13"_s}
                                  << u"2025-13 is not a month: write it as YYYY-MM, as 2025-03"_s;
        QTest::newRow("no size") << QStringList{u"--size"_s, u"huge"_s} << u"there is no size huge: small, mid or busy"_s;
    }

    void monthOrSizeItCannotFillIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, told);
        const QString path = m_dir.filePath(u"refused.db"_s);
        if (!QFile::exists(path))
            DbInit::create(path);
        DBConn().close();
        const QByteArray before = fileBytes(path);
        QProcess run;
        run.start(QStringLiteral(DEMODATA_EXE), QStringList{path} + arguments);
        QVERIFY(run.waitForFinished(NeverEnds::ms()));
        QVERIFY(run.exitCode() != 0);
        QCOMPARE(QString::fromUtf8(run.readAllStandardError()).trimmed(), u"demodata: "_s + told);
        QCOMPARE(fileBytes(path), before);
        // the library refuses such a month as well, the file untouched
        if (arguments.first() == u"--month"_s && !told.contains(u"not a month"_s)) {
            DemoData::Options o;
            o.month = QDate::fromString(arguments.at(1) + u"-01"_s, u"yyyy-MM-dd"_s);
            QVERIFY_THROWS_EXCEPTION(DbError, DemoData::generateFile(path, o));
            QCOMPARE(fileBytes(path), before);
        }
    }

    void firstAndLastMonthsHoldEveryRule_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::newRow("first") << DemoData::firstMonth();
        QTest::newRow("last") << DemoData::lastMonth();
    }

    void firstAndLastMonthsHoldEveryRule()
    {
        QFETCH(QDate, month);
        make(u"edge.db"_s + month.toString(u"yyyyMM"_s), DemoData::Size::Small, 1, nullptr, month);
        for (const DemoData::RuleResult &r : DemoData::check(DBConn()))
            QVERIFY2(r.broken == 0, qPrintable(r.rule));
        DBConn().close();
    }

    // the tool killed while it writes leaves the file as it was, whole, and nothing beside it but what
    // SQLite itself takes back at the next open
    void killedRunLeavesTheFileAsItWas()
    {
        const QString path = m_dir.filePath(u"killed.db"_s);
        DbInit::create(path);
        DBConn().close();
        QProcess run;
        run.start(QStringLiteral(DEMODATA_EXE), {path, u"--size"_s, u"small"_s});
        QVERIFY(run.waitForStarted(NeverEnds::ms()));
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(path + u"-journal"_s) && run.state() == QProcess::Running && t.elapsed() < NeverEnds::ms())
            QThread::usleep(200);
        QVERIFY2(run.state() == QProcess::Running, "the run ended before it could be killed");
        QThread::msleep(150);   // well into the month's rows
        run.kill();
        QVERIFY(run.waitForFinished(NeverEnds::ms()));
        DBConn().openSqlite(path);
        QCOMPARE(DBConn().scalar(u"select count(*) from Prices"_s).toInt(), 0);
        QCOMPARE(DBConn().scalar(u"select count(*) from Bills"_s).toInt(), 0);
        QCOMPARE(integrity(), u"ok"_s);
        DBConn().close();
        const QStringList beside = QDir(m_dir.path()).entryList({u"killed.db*"_s}, QDir::Files);
        QCOMPARE(beside, QStringList{u"killed.db"_s});
        // and the next run makes the month
        DemoData::generateFile(path, DemoData::Options{});
        DBConn().openSqlite(path);
        QVERIFY(DBConn().scalar(u"select count(*) from Bills"_s).toInt() > 0);
        DBConn().close();
    }

    void rowsGoInAsGivenAndInOrder()
    {
        DbInit::create(m_dir.filePath(u"rows.db"_s));
        {
            Transaction tx;
            DemoData::Rows rows(DBConn(), u"Bills_Currency"_s,
                                {u"BillID"_s, u"PayMentCode"_s, u"CurrencyId"_s, u"Cy_Money"_s, u"Left_Money"_s});
            // two full statements and a remainder; NULL, an empty text, Chinese, UTF-8 and numbers
            for (int k = 0; k < 150; ++k) {
                const QByteArray utf8 = "B" + QByteArray::number(k);
                rows.add({k, k % 4 == 0 ? DemoData::Cell(nullptr) : k % 4 == 1 ? DemoData::Cell(QString()) : k % 4 == 2 ? DemoData::Cell(u"微信"_s) : DemoData::Cell(utf8),
                          k % 5 == 0 ? std::nullopt : std::optional(k % 7), k / 4.0, qint64(k) << 33});
            }
            rows.flush();
            tx.commit();
        }
        Database::EmbeddedOnly storage;   // the stored types, which only SQLite tells
        Recordset r = DBConn().query(u"select BillID, PayMentCode, typeof(PayMentCode), CurrencyId, Cy_Money, typeof(Left_Money), "
                                     "Left_Money/8589934592 from Bills_Currency order by ID"_s);
        QCOMPARE(r.recordCount(), 150);
        int k = 0;
        for (r.moveFirst(); !r.eof(); r.moveNext(), ++k) {
            QCOMPARE(r.value(0).toInt(), k);
            const QString code = k % 4 == 0 ? QString() : k % 4 == 1 ? QString() : k % 4 == 2 ? u"微信"_s : u"B%1"_s.arg(k);
            QCOMPARE(r.value(2).toString(), k % 4 == 0 ? u"null"_s : u"text"_s);
            QCOMPARE(r.value(1).toString(), code);
            QCOMPARE(r.value(3).isNull(), k % 5 == 0);
            if (k % 5)
                QCOMPARE(r.value(3).toInt(), k % 7);
            QCOMPARE(r.value(4).toDouble(), k / 4.0);
            QCOMPARE(r.value(5).toString(), u"real"_s);   // a money column keeps REAL, as its affinity makes it
            QCOMPARE(r.value(6).toLongLong(), qint64(k));
        }
    }

    void rowsAreCheckedAsAnyInsert_data()
    {
        QTest::addColumn<bool>("number");   // given to the number column rather than the text one
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("ASCII to the width") << false << u"ABCDEFGH"_s << true;
        QTest::newRow("ASCII over the width") << false << u"ABCDEFGHI"_s << false;
        QTest::newRow("GBK bytes to the width") << false << u"微信支付"_s << true;
        QTest::newRow("GBK bytes over the width") << false << u"微信支付宝"_s << false;
        QTest::newRow("a character code page 936 lacks") << false << u"A\U0001F600"_s << false;
        QTest::newRow("text in a number column") << true << u"x"_s << false;
    }
    void rowsAreCheckedAsAnyInsert()
    {
        QFETCH(bool, number);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        DBConn().openSqlite(m_small);
        Transaction tx;   // rolled back
        DemoData::Rows rows(DBConn(), u"Bills_Currency"_s, {u"BillID"_s, u"PayMentCode"_s, u"CurrencyId"_s});
        rows.add({1, u"A"_s, 1});   // a table's first row goes in at once; the next one waits for the flush
        bool refused = false;
        try {
            if (number)
                rows.add({2, u"A"_s, text});
            else
                rows.add({2, text, 1});
            rows.flush();
        } catch (const DbError &) {
            refused = true;
        }
        QCOMPARE(refused, !fits);
    }

    // the generator keeps its rules for any seed and month: a few of small and mid (the busy month's are
    // checked by the benchmarks); a card lost in the month was topped up at another site after its loss
    // in mid 5 of January and small 6 of November
    void seedsHoldEveryRule_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QDate>("month");
        const auto row = [](DemoData::Size size, quint64 seed, QDate month) {
            QTest::addRow("%s %llu %s", qPrintable(DemoData::sizeName(size)), seed, qPrintable(month.toString(u"yyyy-MM"_s)))
                << int(size) << seed << month;
        };
        row(DemoData::Size::Small, 1, QDate(2025, 3, 1));
        row(DemoData::Size::Small, 2, QDate(2025, 3, 1));
        row(DemoData::Size::Small, 6, QDate(2026, 11, 1));
        row(DemoData::Size::Mid, 5, QDate(2025, 1, 1));
    }
    void seedsHoldEveryRule()
    {
        QFETCH(int, size);
        QFETCH(quint64, seed);
        QFETCH(QDate, month);
        const QString name = u"seed-%1.db"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QString path = make(name, DemoData::Size(size), seed, nullptr, month);
        const QStringList rules = broken();
        QVERIFY2(rules.isEmpty(), qPrintable(rules.join(u'\n')));
        DBConn().close();
        QFile::remove(path);
    }

    void midMonthHoldsEveryRule()
    {
        DemoData::Counts c;
        make(u"mid.db"_s, DemoData::Size::Mid, 3, &c);
        QVERIFY(count(c, u"Bills"_s) > 14000);
        QCOMPARE(broken(), QStringList());
    }
};

QB_TEST_GUILESS_MAIN(tst_DemoData)
#include "tst_demodata.moc"
