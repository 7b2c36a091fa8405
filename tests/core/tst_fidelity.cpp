#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Collation.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/Messages.h"
#include "core/report/ReportFormula.h"
#include "core/data/SchemaUpgrade.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

// The embedded database behaves as the centre's SQL Server: it refuses what the server refuses,
// keeps the collation on text expressions, keeps foreign keys, and a grid never overwrites what
// another station wrote meanwhile.
class TstFidelity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusedWithColumnNamed_data();
    void refusedWithColumnNamed();
    void widthOfPlainTextWithoutCodePageCount_data();
    void widthOfPlainTextWithoutCodePageCount();
    void gridBindsTheColumnsType();
    void gridTextCellTakesWhatItsColumnHolds();
    void blankTextsKeepTheCollation();
    void likeFoldsCaseInEveryScript();
    void foreignKeysCascadeAndRefuseOrphans();
    void olderFileIsRebuiltKeepingEveryRow();
    void olderFileGainsDeclaredColumns();
    void olderChecksAreRewritten();
    void olderDefaultsAreAdded();
    void olderFileGainsDeclaredIndexes();
    void identityIsReadInTheInsertsBatch();
    void concatenationNeverAdds();
    void connectionText_data();
    void connectionText();
    void guardNamesStatementAndLine();
    void secondStationsEditIsNotOverwritten();
    void gridTellsOfAnotherStationsEdit();
    void twoWritersLoseNoIncrement();

private:
    // a shown grid over Prices, editable by PriceID, with the columns and the rows of the statement
    bool openPriceGrid(const QList<GridColumn> &columns, const QString &sql);
    TestDb *db = nullptr;
    DataGrid *grid = nullptr;
};

void TstFidelity::init()
{
    db = new TestDb;
    Messages::setScripted(true);
    Messages::clear();
}

void TstFidelity::cleanup()
{
    delete grid;
    grid = nullptr;
    delete db;
}

void TstFidelity::refusedWithColumnNamed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("refusal");   // empty: taken
    const QString price = "insert into Prices (PriceID,Price) values ('01',?)";
    const QString setup = "insert into System_Setup (Main_Item,Item_Value) values ('m',?)";
    QTest::newRow("text into money") << price << QVariantList{"abc"} << "“Prices.Price”只能填写数字";
    QTest::newRow("empty text into money") << price << QVariantList{""} << "“Prices.Price”只能填写数字";
    QTest::newRow("numeric text into money") << price << QVariantList{"30"} << "";
    QTest::newRow("101 into varchar(100)") << setup << QVariantList{QString(101, 'x')}
                                           << "“System_Setup.Item_Value”最多只能输入100个字节";
    QTest::newRow("100 into varchar(100)") << setup << QVariantList{QString(100, 'x')} << "";
    QTest::newRow("51 Chinese are 102 bytes") << setup << QVariantList{QString(51, QChar(0x4E2D))} << "Item_Value";
    QTest::newRow("50 Chinese are 100 bytes") << setup << QVariantList{QString(50, QChar(0x4E2D))} << "";
    QTest::newRow("time-only into datetime") << "insert into Logs (LoginTime) values (?)" << QVariantList{"23:30:05"}
                                             << "“Logs.LoginTime”只能填写日期和时间";
    QTest::newRow("time of day as a time") << "insert into Logs (LoginTime) values (?)" << QVariantList{QTime(23, 30, 5)} << "";
}

void TstFidelity::refusedWithColumnNamed()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, refusal);
    Database::EmbeddedOnly deliberate;   // the guard would name these values first
    QString got;
    try {
        DBConn().exec(sql, params);
    } catch (const DbError &e) {
        got = e.text();
    }
    if (refusal.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(refusal), qPrintable(got));
    if (QTest::currentDataTag() == u"numeric text into money"_s)
        QCOMPARE(DBConn().scalar("select Price from Prices where PriceID='01'").typeId(), int(QMetaType::Double));
    if (QTest::currentDataTag() == u"time of day as a time"_s)
        QCOMPARE(DBConn().scalar("select LoginTime from Logs").toString(), QString("1900-01-01 23:30:05"));
}

bool TstFidelity::openPriceGrid(const QList<GridColumn> &columns, const QString &sql)
{
    grid = new DataGrid;
    grid->resize(600, 200);
    grid->setColumns(columns);
    grid->setRecordset(DBConn().queryEditable(sql, "Prices", "PriceID"));
    grid->show();
    return QTest::qWaitForWindowExposed(grid, NeverEnds::ms());
}

// the code-page count stood in by one that refuses every text: a text of single-byte characters
// within the width is taken without it, every other text still reaches it
void TstFidelity::widthOfPlainTextWithoutCodePageCount_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("100 single-byte") << QString(100, 'x') << true;
    QTest::newRow("101 single-byte") << QString(101, 'x') << false;
    QTest::newRow("one Chinese") << QString(QChar(0x4E2D)) << false;
    QTest::newRow("an emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << false;
    QTest::newRow("single-byte and an emoji") << QString::fromUtf8("ab\xF0\x9F\x98\x80") << false;
    QTest::newRow("a zero character") << QString::fromUtf8("a\0b", 3) << false;
}

void TstFidelity::widthOfPlainTextWithoutCodePageCount()
{
    QFETCH(QString, value);
    QFETCH(bool, taken);
    sqlite3_create_function_v2(
        DBConn().sqliteHandle(), "gbklen", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 100000); }, nullptr, nullptr, nullptr);
    // straight to SQLite: the schema's check without the program's own text check before it
    sqlite3 *h = DBConn().sqliteHandle();
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(h, "insert into System_Setup (Main_Item,Item_Value) values ('m',?)", -1, &st, nullptr), SQLITE_OK);
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const QString got = sqlite3_step(st) == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    QVERIFY2(got.isEmpty() == taken, qPrintable(got));
    if (!taken)
        QVERIFY2(got.contains("System_Setup.Item_Value varchar(100)"), qPrintable(got));
}

void TstFidelity::gridBindsTheColumnsType()
{
    DBConn().exec("insert into Prices (PriceID,PriceName) values ('01','足浴')");
    QVERIFY(openPriceGrid({GridColumn("代码", "PriceID"), GridColumn("名称", "PriceName"), GridColumn("价格", "Price")},
                          "select PriceID,PriceName,Price from Prices order by PriceID"));
    // the cell was NULL: typed digits still go in as a number
    QVERIFY(GridDriver::typeInto(grid, 0, "价格", "30"));
    QVERIFY(grid->writeRow());
    Database::EmbeddedOnly deliberate;   // the guard would name the wrong value before the database refuses it
    QCOMPARE(DBConn().scalar("select typeof(Price) from Prices").toString(), QString("real"));
    // a text that is no number is refused in its cell, in the program's words
    QVERIFY(GridDriver::typeInto(grid, 0, "价格", "abc"));
    QCOMPARE(Messages::lastText(), QString("价格应为数字，请重输！"));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select Price from Prices").toDouble(), 30.0);
    // an emptied number cell is NULL
    QVERIFY(GridDriver::typeInto(grid, 0, "价格", ""));
    QVERIFY(grid->writeRow());
    QVERIFY(DBConn().scalar("select Price from Prices").isNull());
}

// a text cell's editor takes at most its column's width in code-page bytes and no character the
// code page lacks: what it refuses never reaches the database
void TstFidelity::gridTextCellTakesWhatItsColumnHolds()
{
    DBConn().exec("insert into Prices (PriceID,PriceName) values ('01','足浴')");
    QVERIFY(openPriceGrid({GridColumn("代码", "PriceID"), GridColumn("名称", "PriceName")},
                          "select PriceID,PriceName from Prices order by PriceID"));
    const QString fits(25, QChar(0x957F));   // 50 bytes of varchar(50)
    QVERIFY(GridDriver::typeInto(grid, 0, "名称", fits));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select PriceName from Prices").toString(), fits);
    for (const QString &refused : {QString(26, QChar(0x957F)), u"足浴\U0001F600"_s}) {
        QVERIFY(GridDriver::typeInto(grid, 0, "名称", refused));
        QVERIFY(grid->text("名称") != refused);
        grid->writeRow();
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
        QVERIFY(DBConn().scalar("select PriceName from Prices").toString() != refused);
    }
}

void TstFidelity::blankTextsKeepTheCollation()
{
    const QStringList names{"Bar", "bar", "BAR ", "", "  "};
    for (int k = 0; k < names.size(); ++k)
        DBConn().exec("insert into Prices (PriceID,Depart_Name) values (?,?)", {QString::number(k), names.at(k)});
    DBConn().exec("insert into Prices (PriceID) values ('n')");
    const Dialect &d = DBConn().dialect();
    QCOMPARE(TestDb::rows(d.blanks("select distinct COALESCE(Depart_Name,'') as D from Prices order by D")),
             QStringList({"", "Bar"}));
    QCOMPARE(DBConn().scalar(d.blanks("select count(*) from Prices where COALESCE(Depart_Name,'')=''")).toInt(), 3);
    // the SQL Server form is left as it is
    QCOMPARE(Dialect(Dialect::SqlServer).blanks("where COALESCE(a.X,'')=''"), QString("where COALESCE(a.X,'')=''"));
}

void TstFidelity::likeFoldsCaseInEveryScript()
{
    QVERIFY(Collation::like("Ärger", "är%"));
    QVERIFY(Collation::like("ABC", "a_c"));
    QVERIFY(!Collation::like("abd", "a_c"));
    // stored: a Greek capital (code page 936 carries it, as it does not carry "Ä")
    DBConn().exec("insert into Prices (PriceID,PriceName) values ('1','Ωmega'),('2','足浴'),('3','x_y')");
    QCOMPARE(DBConn().scalar("select count(*) from Prices where PriceName like ?", {"ωm%"}).toInt(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from Prices where PriceName like ?", {"%浴"}).toInt(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from Prices where PriceName like ? escape '!'", {"%!_%"}).toInt(), 1);
}

void TstFidelity::foreignKeysCascadeAndRefuseOrphans()
{
    Database &c = DBConn();
    c.exec("insert into Prices (PriceID,PriceName) values ('01','足浴')");
    const QString pack = "insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values (?,'01',1,?)";
    c.exec(pack, {1, "01"});
    c.exec("update Prices set PriceID=? where PriceID=?", {"09", "01"});
    QCOMPARE(TestDb::rows("select AddPriceID from Prices_FreePackSet"), QStringList{"09"});
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec(pack, {2, "77"}));
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec("delete from Prices where PriceID='09'"));
    c.exec("insert into CardTypes (CardType) values ('A')");
    c.exec("insert into CardTypes_PayRate (CardType,Tno) values ('A',1)");
    c.exec("update CardTypes set CardType='B'");
    QCOMPARE(TestDb::rows("select CardType from CardTypes_PayRate"), QStringList{"B"});
}

void TstFidelity::olderFileIsRebuiltKeepingEveryRow()
{
    Database &c = DBConn();
    {
        Database::EmbeddedOnly older;   // what an older program made and wrote
        c.exec("drop table Prices_XiuXiFei");
        c.exec("drop table Prices_FreePackSet");
        c.exec("drop table Prices");
        c.exec("create table Prices (PriceID varchar(8) COLLATE CNCI NOT NULL, PriceName varchar(50) COLLATE CNCI, "
               "Price REAL, SortNO int, ModiTime datetime, PRIMARY KEY (PriceID))");
        c.exec("create index IX_Prices_Name on Prices (PriceName)");
        c.exec("insert into Prices values ('01','足浴',30,1,'2026-01-02T03:04:05.000'),('02','abc','x','',''),"
               "('03',?,NULL,NULL,'08:30:00')", {QString(60, 'n')});
    }
    const QStringList report = BaseSchema::conform(c);
    QCOMPARE(report.size(), 2);
    QVERIFY2(report.at(0).contains(u"Prices.PriceName (varchar(50))：1 行"_s), qPrintable(report.join('\n')));
    QVERIFY2(report.at(1).contains(u"Prices.Price (money)：1 行"_s), qPrintable(report.join('\n')));
    {
        Database::EmbeddedOnly look;
        QCOMPARE(TestDb::rows("select PriceID,Price,SortNO,ModiTime from Prices order by PriceID"),
                 QStringList({"01 30 1 2026-01-02 03:04:05", "02 x null null", "03 null null 1900-01-01 08:30:00"}));
        QCOMPARE(c.scalar("select count(*) from sqlite_master where name='IX_Prices_Name'").toInt(), 1);
    }
    c.exec("update Prices set PriceName=? where PriceID='02'", {"ok"});   // a kept row's other columns still change
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into Prices (PriceID,SortNO) values ('04','y')"));
    QVERIFY(BaseSchema::conform(c).isEmpty());   // a second start finds it in shape
}

void TstFidelity::olderFileGainsDeclaredColumns()
{
    Database &c = DBConn();
    {
        Database::EmbeddedOnly older;   // technicians keyed by code, before the identity and the later columns
        c.exec("drop table Employee");
        c.exec("create table Employee (EmpCode varchar(20) COLLATE CNCI NOT NULL, EmpName varchar(30) COLLATE CNCI, "
               "PRIMARY KEY (EmpCode))");
        c.exec("insert into Employee values ('002','乙'),('001','甲')");
    }
    QVERIFY(BaseSchema::conform(c).isEmpty());
    QCOMPARE(TestDb::rows("select EmpCode,EmpName,BirthDay from Employee order by EmpCode"),
             QStringList({"001 甲 null", "002 乙 null"}));
    QCOMPARE(TestDb::rows("select count(distinct ID) from Employee where ID is not null"), QStringList{"2"});
    const qint64 id = c.insertIdentity("insert into Employee (EmpCode,EmpName) values (?,?)", {"003", "丙"});
    QCOMPARE(c.scalar("select EmpCode from Employee where ID=?", {id}).toString(), QString("003"));
    QVERIFY(BaseSchema::conform(c).isEmpty());   // in shape now: nothing more to do
    {
        Database::EmbeddedOnly look;
        QCOMPARE(c.scalar("select count(*) from pragma_table_info('Employee') where name='ID'").toInt(), 1);
    }
}

void TstFidelity::olderDefaultsAreAdded()
{
    Database &c = DBConn();
    {
        Database::EmbeddedOnly older;   // a staging money column made without the default it has now
        QString sql = c.scalar("select sql from sqlite_master where name='RptAllSum'").toString();
        QVERIFY(sql.contains("M42 REAL DEFAULT (0)"));
        sql.replace("M42 REAL DEFAULT (0)", "M42 REAL");
        c.exec("drop table RptAllSum");
        c.exec(sql);
        c.exec("insert into RptAllSum (UserCode,M2) values ('op',5)");
        QCOMPARE(TestDb::rows("select M42,M2 from RptAllSum"), QStringList{"null 5"});
    }
    QVERIFY(BaseSchema::conform(c).isEmpty());
    c.exec("insert into RptAllSum (UserCode,M2) values ('op',6)");
    // M1 has no default on the shared database either
    QCOMPARE(TestDb::rows("select M42,M2,M41,M1 from RptAllSum order by M2"), QStringList({"null 5 0 null", "0 6 0 null"}));
    QVERIFY(BaseSchema::conform(c).isEmpty());
}

void TstFidelity::olderFileGainsDeclaredIndexes()
{
    Database &c = DBConn();
    c.exec("insert into Orders (BillID, EmpCode) values (7, '001')");
    {
        Database::EmbeddedOnly older;   // a file made before the indexes were declared
        c.exec("drop index IX_Orders_BillID");
        c.exec("drop index IX_Card_UseList_CardNo");
    }
    Messages::clear();
    QCOMPARE(SchemaUpgrade::UpgradeSchema(c), SchemaUpgrade::Result::Completed);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows("select name from sqlite_master where name in ('IX_Orders_BillID','IX_Card_UseList_CardNo') "
                          "order by name"),
             QStringList({"IX_Card_UseList_CardNo", "IX_Orders_BillID"}));
    QCOMPARE(TestDb::rows("select BillID, EmpCode from Orders"), QStringList{"7 001"});
}

void TstFidelity::olderChecksAreRewritten()
{
    Database &c = DBConn();
    const QString now = "typeof(CurrencyId)<>'text' AND typeof(CurrencyId)<>'blob'";
    {
        Database::EmbeddedOnly older;   // the number check as an earlier program wrote it
        QString sql = c.scalar("select sql from sqlite_master where name='Currencies'").toString();
        QVERIFY(sql.contains(now));
        sql.replace(now, "typeof(CurrencyId) IN ('integer','real','null')");
        c.exec("PRAGMA foreign_keys=OFF");
        c.exec("drop table Currencies");
        c.exec(sql);
        c.exec("PRAGMA foreign_keys=ON");
        c.exec("insert into Currencies (CurrencyId,CurrencyName) values (1,'美元')");
    }
    QVERIFY(BaseSchema::conform(c).isEmpty());
    Database::EmbeddedOnly look;
    QVERIFY(c.scalar("select sql from sqlite_master where name='Currencies'").toString().contains(now));
    QCOMPARE(TestDb::rows("select CurrencyId,CurrencyName from Currencies"), QStringList{"1 美元"});
}

void TstFidelity::identityIsReadInTheInsertsBatch()
{
    const qint64 a = DBConn().insertIdentity("insert into PricesType (PriceTypeName,Layer) values (?,?)", {"a", "001"});
    const qint64 b = DBConn().insertIdentity("insert into PricesType (PriceTypeName,Layer) values (?,?)", {"b", "002"});
    QCOMPARE(b, a + 1);
    QCOMPARE(DBConn().scalar("select PriceTypeName from PricesType where PriceType=?", {b}).toString(), QString("b"));
    QCOMPARE(Dialect(Dialect::SqlServer).withIdentity("insert into T (A) values (?)"),
             QString("SET NOCOUNT ON;insert into T (A) values (?);SELECT CAST(SCOPE_IDENTITY() AS int)"));
}

void TstFidelity::concatenationNeverAdds()
{
    FormulaCompiler::Resolver r;
    r.field = [](const QString &t, const QString &f) { return SqlPiece{t + u'.' + f, {}, true}; };
    const Dialect server(Dialect::SqlServer);
    QCOMPARE(FormulaCompiler(server, r).compile("{T.N} & 1").text,
             QString("(CONVERT(varchar(8000),T.N) + CONVERT(varchar(8000),?))"));
    const SqlPiece p = FormulaCompiler(DBConn().dialect(), r).compile("2 & 1.5");
    QCOMPARE(DBConn().scalar("select " + p.text, p.params).toString(), QString("21.5"));
}

void TstFidelity::connectionText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("tds");
    QTest::addColumn<QString>("server");
    QTest::newRow("host") << "10.0.0.5" << "7.4" << "SERVER=10.0.0.5;PORT=1433;DATABASE=Spa;UID=sa;PWD=pw;TDS_Version=7.4;";
    QTest::newRow("host,port") << "db1, 14330" << "7.4" << "SERVER=db1;PORT=14330;DATABASE=Spa;UID=sa;PWD=pw;TDS_Version=7.4;";
    QTest::newRow("instance, 2008 R2") << "db1\\SQL2008" << "7.3" << "SERVER=db1\\SQL2008;DATABASE=Spa;UID=sa;PWD=pw;TDS_Version=7.3;";
}

void TstFidelity::connectionText()
{
    QFETCH(QString, source);
    QFETCH(QString, tds);
    QFETCH(QString, server);
    OdbcParams p = OdbcParams::fromDataSource(source);
    p.database = "Spa";
    p.user = "sa";
    p.password = "pw";
    p.tdsVersion = tds;
    QCOMPARE(Database::odbcConnectionString(p), "DRIVER={FreeTDS};" + server + "ClientCharset=UTF-8");
}

void TstFidelity::guardNamesStatementAndLine()
{
    if (!Database::guardOn())
        QSKIP("the guard is on under ctest");
    QStringList found;
    Database::setGuardReporter([&](const QString &f, const SourceWhere &) { found << f; });
    const Dialect &d = DBConn().dialect();
    DBConn().query("select " + d.dateOf("ModiTime") + " from Prices where " + d.blank("PriceName") + "=?", {"x"});
    DBConn().exec("insert into Prices (PriceID,Price,ModiTime) values (?,?,?)", {"01", 3.5, "2026-01-02 03:04:05"});
    QCOMPARE(found, QStringList());
    const int line = __LINE__ + 1;
    DBConn().query("select substr(PriceName,1,2) from Prices");
    DBConn().query("select PriceName from Prices where SortNO=?", {"1"});
    DBConn().query("select distinct COALESCE(Depart_Name,'') from Prices");
    // a text too wide for its column is refused by the program before the guard or the server sees it
    QVERIFY_THROWS_EXCEPTION(TextRefused, DBConn().exec("insert into System_Setup (Main_Item,Item_Value) values (?,?)",
                                                        {"m", QString(101, 'x')}));
    TestDb::installGuardReporter();
    QCOMPARE(found.size(), 3);
    QVERIFY2(found.at(0).contains("SQLite-only function") && found.at(0).contains("select substr(PriceName,1,2) from Prices")
                 && found.at(0).contains(QString("tst_fidelity.cpp:%1").arg(line)),
             qPrintable(found.at(0)));
    QVERIFY2(found.at(1).contains("text '1' bound to the number column Prices.SortNO (int)"), qPrintable(found.at(1)));
    QVERIFY2(found.at(2).contains("Dialect::blank"), qPrintable(found.at(2)));
}

void TstFidelity::secondStationsEditIsNotOverwritten()
{
    DBConn().exec("insert into Prices (PriceID,PriceName,Price) values ('01','足浴',30)");
    Database other(u"station2"_s);
    other.openSqlite(db->path());
    Recordset mine = DBConn().queryEditable("select PriceID,PriceName,Price from Prices", "Prices", "PriceID");
    Recordset theirs = other.queryEditable("select PriceID,PriceName,Price from Prices", "Prices", "PriceID");
    theirs.setValue("Price", 35.0);
    theirs.update();
    mine.setValue("Price", 31.0);
    QVERIFY_THROWS_EXCEPTION(DbConflict, mine.update());
    QCOMPARE(mine.value("Price").toDouble(), 35.0);   // the row shows what is stored now
    QVERIFY(!mine.isDirty());
    QCOMPARE(DBConn().scalar("select Price from Prices").toDouble(), 35.0);
    // a column the other station did not touch is written; a NULL original compares as NULL
    mine.setValue("PriceName", "足疗");
    mine.update();
    theirs.setValue("PriceName", "按摩");
    QVERIFY_THROWS_EXCEPTION(DbConflict, theirs.update());
    QCOMPARE(TestDb::rows("select PriceName,Price from Prices"), QStringList{"足疗 35"});
    DBConn().exec("insert into Prices (PriceID) values ('02')");
    mine.requery();
    QVERIFY(mine.find("PriceID='02'"));
    mine.setValue("Price", 0.1 + 0.2);
    mine.update();
    QVERIFY(mine.find("PriceID='02'"));
    mine.setValue("Price", 1.0);   // the stored 0.3 is compared with the money rounding
    mine.update();
    QCOMPARE(DBConn().scalar("select Price from Prices where PriceID='02'").toDouble(), 1.0);
}

void TstFidelity::gridTellsOfAnotherStationsEdit()
{
    DBConn().exec("insert into Prices (PriceID,PriceName) values ('01','足浴'),('02','足疗')");
    QVERIFY(openPriceGrid({GridColumn("代码", "PriceID"), GridColumn("名称", "PriceName")},
                          "select PriceID,PriceName from Prices order by PriceID"));
    Database other(u"station2"_s);
    other.openSqlite(db->path());
    other.exec("update Prices set PriceName=? where PriceID=?", {"按摩", "01"});
    QVERIFY(GridDriver::typeInto(grid, 0, "名称", "桑拿"));
    GridDriver::clickCell(grid, 1, "名称");
    QCOMPARE(Messages::lastText(), Recordset::conflictText());
    QCOMPARE(grid->recordset().valueAt(0, 1).toString(), QString("按摩"));
    QCOMPARE(DBConn().scalar("select PriceName from Prices where PriceID='01'").toString(), QString("按摩"));
    GridDriver::clickCell(grid, 1, "名称");
    QCOMPARE(grid->currentRow(), 1);
}

void TstFidelity::twoWritersLoseNoIncrement()
{
    DBConn().exec("insert into Prices (PriceID,SortNO) values ('01',0)");
    const QString path = db->path();
    std::atomic<int> counted{0};
    std::atomic<bool> failed{false};
    constexpr int kEach = 150;   // increments each writer makes, side by side
    auto writer = [&](int n) {
        Database station(u"writer%1"_s.arg(n));
        station.openSqlite(path);
        for (int added = 0; added < kEach;) {
            try {
                Recordset r = station.queryEditable("select PriceID,SortNO from Prices where PriceID=?", "Prices", "PriceID", {"01"});
                r.setValue("SortNO", r.value("SortNO").toLongLong() + 1);
                r.update();
                ++added;
                ++counted;
            } catch (const DbConflict &) {
                // the other writer came first: read again and add once more
            } catch (const DbError &) {
                failed = true;
                return;
            }
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    QVERIFY(!failed);
    QCOMPARE(counted.load(), 2 * kEach);
    QCOMPARE(DBConn().scalar("select SortNO from Prices").toInt(), 2 * kEach);
}

QB_TEST_MAIN(TstFidelity)
#include "tst_fidelity.moc"

using namespace Qt::StringLiterals;
