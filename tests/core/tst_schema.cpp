#include "main/TestMain.h"
// The embedded database: what dbinit makes, and the start-up upgrade run on it.
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbInit.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/SchemaUpgrade.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

using namespace SchemaUpgrade;

namespace {

// every table with its definition and its rows, in name order
QStringList snapshot()
{
    auto &db = DBConn();
    QStringList out;
    Database::EmbeddedOnly look;   // the embedded catalogue itself
    Recordset t = db.query("select name,sql from sqlite_master where type='table' and name not like 'sqlite%' order by name");
    for (t.moveFirst(); !t.eof(); t.moveNext()) {
        out << t.text("sql");
        out += TestDb::rows(QString("select * from %1 order by rowid").arg(t.text("name")));
    }
    return out;
}

QStringList columnsOf(const QString &table)
{
    QStringList c;
    for (const QString &n : DBConn().tableColumns(table))
        c << n.toLower();
    c.sort();
    return c;
}

// the database as an older release left it: the upgrade's tables and added columns are missing
void makeOld()
{
    auto &db = DBConn();
    Transaction tx;
    for (const Step &s : steps()) {
        if (s.kind == Kind::CreateTable)
            db.exec(QString("drop table if exists %1").arg(s.table));
        if (s.kind != Kind::AddColumns)
            continue;
        for (const BaseSchema::Column &c : s.columns)
            if (db.columnExists(s.table, c.name)) {
                // nor had it the indexes that take the column
                for (const BaseSchema::Index &i : BaseSchema::indexes())
                    if (i.table.compare(s.table, Qt::CaseInsensitive) == 0 && i.allColumns().contains(c.name, Qt::CaseInsensitive))
                        db.exec(QString("drop index if exists %1").arg(i.name));
                db.exec(QString("alter table %1 drop column %2").arg(s.table, c.name));
            }
    }
    tx.commit();
}

// the items table of an older or another program: its item type column of the type given
void pricesOfAnotherProgram(const QString &type = "varchar(8) COLLATE CNCI")
{
    auto &db = DBConn();
    db.exec("drop table Prices");
    db.exec(QString("create table Prices (PriceID varchar(8) COLLATE CNCI, PriceName varchar(50) COLLATE CNCI, "
                    "PriceType %1, HelpTxt varchar(100) COLLATE CNCI, PRIMARY KEY (PriceID))").arg(type));
}

const char *const sharedTables[] = {
    "Prices", "PricesType", "PayMents", "Currencies", "TimeKind", "JobKind", "Houses", "HouseTypes", "HandKeys",
    "HandTypes", "Users", "Roles", "RolesControl", "Logs", "System_Setup", "Employee", "Emp_Penalty",
    "PersonHoliday", "S_Employee", "S_Depart", "MS_Code", "Cards", "CardTypes", "Card_Item_Prices",
    "Card_UseList", "Card_Item_UseList", "Card_ACList", "Card_AC_QianKuan", "Cards_Photo", "Photos",
    "FingerInfo", "Bills", "Orders", "Bills_Currency", "Center_Orders", "Center_Bills", "Other_RecvList",
    "XiaoFei", "Contracts", "Evaluation_List", "Request_Affirm", "XiaoFei_Company", "Hand_Deposit_RecvList",
    "Other_Orders", "Other_Orders_List", "Cancel_Bills", "Cancel_Orders", "OrderTemp", "Contract_ARList",
    "Contract_ARRecv", "Servfee_Detail", "ServFee_CardTcList", "Card_JFExchangeList", "Card_PauseList",
    "Card_Boss_ChangeList", "Card_ItemConvertMoney", "Card_Read_Ago", "Request_Service", "Hand_Send_Recv",
    "Lock_OptLog", "House_OtherStatus", "Pkf", "Pkf_SucceedList", "QzPaiZhong_Detail", "QzControlTemp",
    "Lock_House_Emp", "CardShare_Client_OptList", "CardShare_Client_WorkstationList", "CardShare_Client_CardType",
    "CardShare_Client_Workstation_OwnSet", "DataShare_WorkStation", "mr_F_Sort", "CheckWork",
    "C_Rolls", "Z_disp", "PersonCheck", "PersonTrain", "PersonBody", "PersonBorrow",
    // staging
    "RptAllSum", "BillSumRecv", "EmpBillSum", "LoginUserRecv", "RepSold", "C_Mon_Report", "B_CrossTmp",
    "Temp_CancelOrder_Query",
    // groups
    "Group_Booking", "Group_Booking_Price", "Group_Booking_MultiPrice", "Group_TCList", "Group_TC"};

// a second station writing orders on its own connection
class Station : public QThread {
public:
    Station(const QString &path, int rows) : m_path(path), m_rows(rows) {}
    int written = 0;

protected:
    void run() override
    {
        // another station of this program: its connection has the embedded database's functions
        Database db(u"station"_s);
        db.openSqlite(m_path);
        for (int k = 0; k < m_rows; ++k) {
            try {
                db.exec(u"insert into Orders (BillID,ItemNum) values (?,1)"_s, {k});
                ++written;
            } catch (const DbError &) {
                // counted as not written
            }
        }
    }

private:
    QString m_path;
    int m_rows;
};

} // namespace

class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Messages::setScripted(true);
        Messages::clear();
        m_ended = 0;
        setEndProgram([this] { ++m_ended; });
    }
    void cleanup() { setEndProgram(nullptr); }

    void createGivesWholeSchema();
    void createRefusesExistingFile();
    void addOperator();
    void upgradeTwiceChangesNothing();
    void oldDatabaseReachesFinalShape();
    void earlierIndexMadeAgain_data();
    void earlierIndexMadeAgain();
    void upgradeWhileStationWrites();
    void guardStopsUntilCashierUpgraded();
    void migrationKeepsTypesApart();
    void migrationWithoutCodes();
    void textTypesAreConverted_data();
    void textTypesAreConverted();
    void numberTypesKeepTheirItems_data();
    void numberTypesKeepTheirItems();
    void notAnIdIsTold_data();
    void notAnIdIsTold();
    void migrationStopsAt999();
    void oneDeclarationPerColumn();
    void jobKindKeyedByCode();
    void olderFileGainsItsKey();

private:
    int m_ended = 0;
};

void TstSchema::createGivesWholeSchema()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.db");
    DbInit::create(path);
    auto &db = DBConn();
    for (const char *t : sharedTables)
        QVERIFY2(db.tableExists(t), t);
    // every column the upgrade creates or adds, and the columns the shared tables are known by
    for (const Step &s : steps())
        for (const BaseSchema::Column &c : s.columns)
            QVERIFY2(db.columnExists(s.table, c.name), qPrintable(s.table + '.' + c.name));
    for (const char *tc : {"Prices.PriceID", "Prices.PriceName", "Prices.Depart_Name", "Users.ChineseName",
                           "Users.Availability", "Users.OwnerPwd", "Roles.HouTai", "Roles.ShouYin", "Roles.MaxSh",
                           "RolesControl.MainMenu", "Logs.LogOutTime", "Logs.CmptName", "Orders.Group_TcMoney",
                           "Orders.Group_PayMode", "Bills_Currency.Cy_Money", "Card_AC_Template.Gain_GiftMoney",
                           "HouseType_Prices.HeBingBL", "C_Mon_Report.D31", "C_Mon_Report.累计",
                           "Group_TCList.PMode", "Group_TC.Free_Money", "System_Setup.Item_Remark"}) {
        const QStringList p = QString::fromUtf8(tc).split('.');
        QVERIFY2(db.columnExists(p[0], p[1]), tc);
    }
    for (int n = 0; n <= 161; ++n)
        QVERIFY(db.columnExists("RptAllSum", QString("M%1").arg(n)));
    QCOMPARE(db.scalar("select type from pragma_table_info('Prices') where name='PriceType'").toString().toLower(), QString("int"));

    db.exec("insert into RptAllSum (UserCode,M1) values ('001',5)");
    QCOMPARE(db.scalar("select M81 from RptAllSum where UserCode='001'"), QVariant(0));
    QCOMPARE(db.scalar("select M161 from RptAllSum where UserCode='001'"), QVariant(0));
    // identity ids and the embedded collation
    db.exec("insert into Contracts (ContractNo,ContractName,ContractDate,StartDate,EndDate) values ('C00001','Abc',"
            "'2026-01-01','2026-01-01','2026-12-31')");
    QCOMPARE(db.scalar("select ID from Contracts where ContractName='ABC '"), QVariant(1));
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(m_ended, 0);
    db.close();
}

void TstSchema::createRefusesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.db");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    QVERIFY_THROWS_EXCEPTION(DbError, DbInit::create(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a database"));
}

void TstSchema::addOperator()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ops.db");
    DbInit::create(path);
    DbInit::addOperator(path, "001", "s3cret", "张三");
    DbInit::addOperator(path, "002", "other", QString());
    auto &db = DBConn();
    QCOMPARE(db.scalar("select count(*) from Roles").toInt(), 1);   // the role is made once
    Recordset r = db.query("select u.ChineseName,u.Availability,u.PassWord,r.HouTai from Users u "
                           "join Roles r on r.RoleId=u.RoleID order by u.UserCode");
    QCOMPARE(r.recordCount(), 2);
    QCOMPARE(r.text("ChineseName"), QString("张三"));
    QCOMPARE(r.value("Availability").toInt(), 1);
    QCOMPARE(r.text("PassWord"), QString("s3cret"));
    QCOMPARE(r.value("HouTai").toInt(), 1);
    r.moveNext();
    QCOMPARE(r.text("ChineseName"), QString("002"));
    QVERIFY_THROWS_EXCEPTION(DbError, DbInit::addOperator(path, "001", "x", "dup"));
    QVERIFY_THROWS_EXCEPTION(DbError, DbInit::addOperator(path, "a'b", "x", "bad"));
    QVERIFY_THROWS_EXCEPTION(DbError, DbInit::addOperator(path, "003", "", "no password"));
    QCOMPARE(DBConn().scalar("select count(*) from Users").toInt(), 2);
    DBConn().close();
}

void TstSchema::upgradeTwiceChangesNothing()
{
    TestDb t;
    auto &db = DBConn();
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    db.exec("insert into Prices (PriceID,PriceName,PriceType) values ('01','足浴',1)");
    db.exec("insert into PricesType (PriceTypeName,Layer,TNo) values ('足疗','001',1)");
    db.exec("insert into RptAllSum (UserCode) values ('001')");
    const QStringList first = snapshot();
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(snapshot(), first);
    t.reopen();
    QCOMPARE(UpgradeSchema(DBConn()), Result::Completed);
    QCOMPARE(snapshot(), first);
    QVERIFY(Messages::shown().isEmpty());
}

void TstSchema::oldDatabaseReachesFinalShape()
{
    TestDb t;
    auto &db = DBConn();
    QHash<QString, QStringList> fresh;
    for (const Step &s : steps())
        fresh.insert(s.table.toLower(), columnsOf(s.table));
    db.exec("insert into Cards (CardNo,ClientName,RemainNum) values ('8001','李四',100.5)");
    db.exec("insert into RptAllSum (UserCode,M40) values ('007',3)");
    makeOld();
    QVERIFY(!db.tableExists("Contracts"));
    QVERIFY(!db.columnExists("RptAllSum", "M81"));
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        QCOMPARE(columnsOf(it.key()), it.value());
    QCOMPARE(db.scalar("select RemainNum from Cards where CardNo='8001'").toDouble(), 100.5);
    QCOMPARE(db.scalar("select M40 from RptAllSum where UserCode='007'").toInt(), 3);
}

// the embedded database made by an older program: its index of an older shape is made again as
// declared now, the site's own of the name stays
void TstSchema::earlierIndexMadeAgain_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<bool>("madeAgain");
    QTest::newRow("older shape") << "RecvTime,OrderID,BillCode,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ShouldMoney,"
                                    "RecvMoney,Group_TcMoney,RecvUser" << true;
    QTest::newRow("the site's own") << "RecvTime,EmpCode" << false;
}

void TstSchema::earlierIndexMadeAgain()
{
    QFETCH(QString, present);
    QFETCH(bool, madeAgain);
    TestDb t;
    auto &db = DBConn();
    db.exec("insert into Orders (BillID,ItemNum,RecvTime) values (1,1,'2025-03-01 09:00:00')");
    {
        Database::EmbeddedOnly fixture;
        db.exec("drop index IX_Orders_RecvTime_Lines");
        db.exec(QString("create index IX_Orders_RecvTime_Lines on Orders (%1)").arg(present));
    }
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QStringList declared;
    for (const BaseSchema::Index &i : BaseSchema::indexes())
        if (i.name == "IX_Orders_RecvTime_Lines")
            declared = i.allColumns();
    Database::EmbeddedOnly catalogue;
    QCOMPARE(TestDb::rows("select name from pragma_index_info('IX_Orders_RecvTime_Lines') order by seqno").join(','),
             madeAgain ? declared.join(',') : present);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(db.scalar("select count(*) from Orders").toInt(), 1);
}

void TstSchema::upgradeWhileStationWrites()
{
    TestDb t;
    makeOld();
    Station station(t.path(), 300);
    station.start();
    QCOMPARE(UpgradeSchema(DBConn()), Result::Completed);
    QVERIFY(station.wait(NeverEnds::ms()));
    QCOMPARE(station.written, 300);
    QCOMPARE(DBConn().scalar("select count(*) from Orders").toInt(), 300);
    QVERIFY(DBConn().columnExists("Orders", "PriceMode"));
    QVERIFY(DBConn().tableExists("Photos"));
}

void TstSchema::guardStopsUntilCashierUpgraded()
{
    TestDb t;
    auto &db = DBConn();
    db.exec("alter table Card_AC_Template drop column Gain_GiftMoney");
    db.exec("alter table House_OtherStatus drop column StartTime");         // before the guard
    db.exec("alter table CardTypes drop column BrokeDisabled_GiftMoneyPay"); // after it
    db.exec("insert into Logs (LoginTime,UserCode,Operate) values ('2026-12-13 08:00:00','001','后台')");

    QCOMPARE(UpgradeSchema(db), Result::Stopped);
    QCOMPARE(m_ended, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text,
             QString("此版本的后台程序必须要与8.1.49或之后的收银程序配合使用，请更新收银程序并运行后再运行后台程序!"));
    QCOMPARE(Messages::shown().first().title, QString("提示"));
    QCOMPARE(Messages::shown().first().icon, Messages::Information);
    QVERIFY(db.columnExists("House_OtherStatus", "StartTime"));
    QVERIFY(!db.columnExists("CardTypes", "BrokeDisabled_GiftMoneyPay"));
    QVERIFY(db.scalar("select LogOutTime from Logs").isNull());

    // the next start stops again, until the cashier program has added the column
    QCOMPARE(UpgradeSchema(db), Result::Stopped);
    QCOMPARE(m_ended, 2);
    db.exec("alter table Card_AC_Template add column Gain_GiftMoney REAL");
    Messages::clear();
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(m_ended, 2);
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(db.columnExists("CardTypes", "BrokeDisabled_GiftMoneyPay"));
}

void TstSchema::migrationKeepsTypesApart()
{
    // "5" and "6" are old codes; the new ids start at 6 because five types exist already. One update
    // per code would turn the items of "5" into 6 and then move them again with those of "6".
    TestDb t;
    auto &db = DBConn();
    g().LoginUserCode = "009";
    pricesOfAnotherProgram();
    for (int k = 1; k <= 5; ++k)
        db.exec("insert into PricesType (PriceTypeName,Layer,TNo) values (?,?,?)", {QString("old%1").arg(k), "x", k});
    db.exec("insert into Prices (PriceID,PriceType) values ('01','5'),('02','6'),('03','6'),('04',''),('05',NULL)");
    QCOMPARE(UpgradeSchema(db), Result::Completed);

    Recordset r = db.query("select p.PriceID,p.PriceType,t.PriceTypeName,t.Layer,t.TNo,t.UserCode from Prices p "
                           "left join PricesType t on t.PriceType=p.PriceType order by p.PriceID");
    QStringList got;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        got << QString("%1:%2").arg(r.text("PriceID"), r.text("PriceTypeName"));
    QCOMPARE(got, (QStringList{"01:5", "02:6", "03:6", "04:", "05:"}));
    Recordset types = db.query("select PriceTypeName,Layer,TNo,UserCode from PricesType where PriceType>5 order by TNo");
    QCOMPARE(types.recordCount(), 2);
    QCOMPARE(types.text("Layer"), QString("001"));
    QCOMPARE(types.value("TNo").toInt(), 1);
    QCOMPARE(types.text("UserCode"), QString("009"));
    types.moveNext();
    QCOMPARE(types.text("Layer"), QString("002"));
    // the column is now int: the next start migrates nothing
    QCOMPARE(db.scalar("select type from pragma_table_info('Prices') where name='PriceType'").toString().toLower(), QString("int"));
    Database::EmbeddedOnly look;
    QCOMPARE(db.scalar("select typeof(PriceType) from Prices where PriceID='01'").toString(), QString("integer"));
    const QStringList before = snapshot();
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(snapshot(), before);
}

void TstSchema::migrationWithoutCodes()
{
    TestDb t;
    auto &db = DBConn();
    pricesOfAnotherProgram();
    db.exec("insert into Prices (PriceID,PriceType) values ('01',''),('02',NULL)");
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(db.scalar("select count(*) from PricesType").toInt(), 0);
    QCOMPARE(db.scalar("select type from pragma_table_info('Prices') where name='PriceType'").toString().toLower(), QString("int"));
    QCOMPARE(db.scalar("select count(*) from Prices").toInt(), 2);
    QVERIFY(Messages::shown().isEmpty());
}

void TstSchema::textTypesAreConverted_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("varchar(8)") << "varchar(8) COLLATE CNCI";
    QTest::newRow("nvarchar(8)") << "nvarchar(8)";
    QTest::newRow("text") << "text";
    QTest::newRow("no declared type") << "";   // the values are texts
}

// Codes held in a column of any text type become types of their own, every item on the type of its code
void TstSchema::textTypesAreConverted()
{
    QFETCH(QString, type);
    TestDb t;
    auto &db = DBConn();
    {
        Database::EmbeddedOnly olderProgram;
        pricesOfAnotherProgram(type);
        db.exec("insert into Prices (PriceID,PriceType) values ('A01','足疗'),('A02','推拿'),('A03','足疗'),('A04',NULL)");
    }
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(TestDb::rows("select PriceTypeName,Layer from PricesType order by Layer"), (QStringList{"足疗 001", "推拿 002"}));
    QCOMPARE(TestDb::rows("select p.PriceID,t.PriceTypeName from Prices p left join PricesType t on t.PriceType=p.PriceType "
                          "order by p.PriceID"),
             (QStringList{"A01 足疗", "A02 推拿", "A03 足疗", "A04 null"}));
    Database::EmbeddedOnly look;
    QCOMPARE(db.scalar("select type from pragma_table_info('Prices') where name='PriceType'").toString().toLower(), QString("int"));
    QVERIFY(Messages::shown().isEmpty());
}

void TstSchema::numberTypesKeepTheirItems_data()
{
    QTest::addColumn<QString>("type");
    for (const char *t : {"numeric(10,0)", "decimal(18,0)", "NUMERIC(9, 0)", "numeric", "dec(5)", "bigint", "smallint",
                          "float", "real", "numeric(10,2)", "double precision", "money"})
        QTest::newRow(t) << QString::fromLatin1(t);
    QTest::newRow("no declared type") << "";   // the values are numbers
}

// Item types held as ids in a column of any number type (another program's file): the start-up
// upgrade keeps every item on its type, makes no type of an id, and says nothing
void TstSchema::numberTypesKeepTheirItems()
{
    QFETCH(QString, type);
    TestDb t;
    auto &db = DBConn();
    {
        Database::EmbeddedOnly otherProgram;
        pricesOfAnotherProgram(type);
        db.exec("insert into PricesType (PriceTypeName,Layer,TNo) values ('足疗','001',1),('推拿','002',2)");
        db.exec("insert into Prices (PriceID,PriceName,PriceType) values ('A01','足浴',1),('A02','推拿',2),('A03','无类',NULL)");
    }
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    QCOMPARE(TestDb::rows("select PriceType,PriceTypeName,Layer from PricesType order by PriceType"),
             (QStringList{"1 足疗 001", "2 推拿 002"}));
    QCOMPARE(TestDb::rows("select p.PriceID,t.PriceTypeName from Prices p left join PricesType t on t.PriceType=p.PriceType "
                          "order by p.PriceID"),
             (QStringList{"A01 足疗", "A02 推拿", "A03 null"}));
    QVERIFY(Messages::shown().isEmpty());
}

void TstSchema::notAnIdIsTold_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");   // as the other program wrote it
    QTest::addColumn<QVariant>("value");
    QTest::newRow("float") << "float" << "1.5" << QVariant(1.5);
    QTest::newRow("numeric(10,2)") << "numeric(10,2)" << "2.25" << QVariant(2.25);
    QTest::newRow("a text in a number column") << "numeric" << "'足疗'" << QVariant("足疗");
}

// A value of a number column that is no whole number is no type's id: it is told, item by item, and
// nothing is moved; the other items keep their types
void TstSchema::notAnIdIsTold()
{
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(QVariant, value);
    TestDb t;
    auto &db = DBConn();
    {
        Database::EmbeddedOnly otherProgram;
        pricesOfAnotherProgram(type);
        db.exec("insert into PricesType (PriceTypeName,Layer,TNo) values ('足疗','001',1),('推拿','002',2)");
        db.exec(QString("insert into Prices (PriceID,PriceType) values ('A01',1),('A02',%1),('A03',2),('A04','')").arg(written));
    }
    setRefusalReader([] { return true; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库拒绝了以下结构更新"));
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    setRefusalReader(nullptr);
    QCOMPARE(TestDb::rows("select PriceType,PriceTypeName from PricesType order by PriceType"), (QStringList{"1 足疗", "2 推拿"}));
    QCOMPARE(TestDb::rows("select p.PriceID,t.PriceTypeName from Prices p left join PricesType t on t.PriceType=p.PriceType "
                          "order by p.PriceID"),
             (QStringList{"A01 足疗", "A02 null", "A03 推拿", "A04 null"}));
    QVERIFY(!Messages::shown().isEmpty());
    QCOMPARE(Messages::shown().first().text,
             refusalText({QString("项目类别转换：Prices.PriceType 是数字列，其值即项目类别的编号，未转换；"
                                  "以下项目的类别不是整数，请修改：项目 A02 的类别 %1").arg(value.toString())}));
    Database::EmbeddedOnly look;
    QCOMPARE(db.scalar("select PriceType from Prices where PriceID='A02'"), value);
}

void TstSchema::migrationStopsAt999()
{
    TestDb t;
    auto &db = DBConn();
    pricesOfAnotherProgram();
    {
        Database::EmbeddedOnly older;   // codes as an older program stored them
        Transaction tx;
        for (int k = 0; k < 1000; ++k)
            db.exec("insert into Prices (PriceID,PriceType) values (?,?)", {QString::number(k), QString("T%1").arg(k, 4, 10, QChar('0'))});
        tx.commit();
    }
    QCOMPARE(UpgradeSchema(db), Result::Completed);
    // the stop undoes the whole migration: no type made, every item keeps its code, the column its type
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, QString("项目类别层数过大，操作无效！"));
    QCOMPARE(Messages::shown().first().title, QString("结构更新"));
    QCOMPARE(db.scalar("select count(*) from PricesType").toInt(), 0);
    Database::EmbeddedOnly look;
    QCOMPARE(db.scalar("select count(*) from Prices where PriceType like 'T%'").toInt(), 1000);
    QCOMPARE(db.scalar("select type from pragma_table_info('Prices') where name='PriceType'").toString().toLower(),
             QString("varchar(8)"));
}

// Every column the schema files declare in more than one place is declared alike in each: type, null
// rule, key, reference and domain; the merge tells two that differ.
void TstSchema::oneDeclarationPerColumn()
{
    QList<BaseSchema::Table> tables;
    QStringList apart;
    QDir dir(":/schema");
    const QStringList files = dir.entryList({"*.tables"}, QDir::Files, QDir::Name);
    QVERIFY(files.size() > 30);
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QString &a : BaseSchema::merge(tables, BaseSchema::parse(QString::fromUtf8(file.readAll()))))
            apart << f + ": " + a;
    }
    QVERIFY2(apart.isEmpty(), qPrintable("\n" + apart.join('\n')));
    // a column the upgrade makes too is declared with its type and null rule
    for (const BaseSchema::Table &t : finalShape())
        for (const BaseSchema::Column &c : t.columns)
            for (const BaseSchema::Table &f : std::as_const(tables))
                if (f.name.compare(t.name, Qt::CaseInsensitive) == 0)
                    for (const BaseSchema::Column &d : f.columns)
                        if (d.name.compare(c.name, Qt::CaseInsensitive) == 0 && (d.type != c.type || d.notNull != c.notNull))
                            apart << QString("%1.%2: %3 / the upgrade's %4").arg(t.name, c.name, BaseSchema::declaration(d),
                                                                                 BaseSchema::declaration(c));
    QVERIFY2(apart.isEmpty(), qPrintable("\n" + apart.join('\n')));

    QList<BaseSchema::Table> two = BaseSchema::parse("table T\n  Code varchar(8) not null key\n  N money >=0\n");
    QCOMPARE(BaseSchema::merge(two, BaseSchema::parse("table T\n  Code varchar(8) not null key\n  N money >=0\n")), QStringList());
    QCOMPARE(BaseSchema::merge(two, BaseSchema::parse("table t\n  code varchar(8)\n  n money\n")),
             QStringList({"T.Code: varchar(8) not null key / varchar(8)", "T.N: money >=0 / money"}));
}

// A new database keys the job kinds by their code: a code is taken once, in any case and with trailing
// blanks as the shared collation compares it
void TstSchema::jobKindKeyedByCode()
{
    TestDb t;
    auto &db = DBConn();
    db.exec("insert into JobKind (JobCode,JobName) values ('A1','足疗')");
    for (const char *again : {"A1", "a1", "A1 "})
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("insert into JobKind (JobCode,JobName) values (?,'x')", {QString(again)}));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("insert into JobKind (JobName) values ('无代码')"));
    QCOMPARE(db.scalar("select count(*) from JobKind").toInt(), 1);
}

// A file made while a table had no key gains it where its rows allow; where two rows hold one code
// (or a row none), the rows stay as they are, the start says which, and the next start tries again
void TstSchema::olderFileGainsItsKey()
{
    TestDb t;
    auto &db = DBConn();
    const auto older = [&](const QStringList &codes) {
        Database::EmbeddedOnly own;
        db.exec("drop table JobKind");
        db.exec("create table JobKind (JobCode varchar(8) COLLATE CNCI, JobName varchar(30) COLLATE CNCI, "
                "DefaultXiaoFei REAL, UserCode varchar(12) COLLATE CNCI, ModiTime datetime)");
        for (const QString &c : codes)
            db.exec("insert into JobKind (JobCode,JobName) values (?,'x')", {c.isEmpty() ? QVariant() : QVariant(c)});
    };
    const auto keyed = [&] {
        Database::EmbeddedOnly own;
        return TestDb::rows("select name from pragma_table_info('JobKind') where pk>0");
    };
    older({"01", "02"});
    QVERIFY(BaseSchema::conform(db).isEmpty());
    QCOMPARE(keyed(), QStringList{"JobCode"});
    QCOMPARE(TestDb::rows("select JobCode from JobKind order by JobCode"), QStringList({"01", "02"}));

    older({"01", "a", "A ", ""});
    const QStringList told = BaseSchema::conform(db);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith("JobKind (JobCode)：未能建立主键")
                 && (told.first().contains("“a”") || told.first().contains("“A ”")) && told.first().contains("1 行没有代码"),
             qPrintable(told.first()));
    QCOMPARE(keyed(), QStringList());
    QCOMPARE(db.scalar("select count(*) from JobKind").toInt(), 4);
    QCOMPARE(BaseSchema::conform(db), told);   // told again until the rows allow the key
    db.exec("delete from JobKind where JobCode='A ' or JobCode is null");
    QVERIFY(BaseSchema::conform(db).isEmpty());
    QCOMPARE(keyed(), QStringList{"JobCode"});
}

QB_TEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"

using namespace Qt::StringLiterals;
