#include "main/TestMain.h"
// The upgrade as SQL Server sees it: the rendered statements as text, and which probed steps a
// recording server is sent.
#include "core/data/DbError.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/data/Dialect.h"
#include "core/ui/Messages.h"
#include "core/data/SchemaUpgrade.h"

#include <QtTest>

using namespace SchemaUpgrade;

namespace {

const Step &step(int number)
{
    for (const Step &s : steps())
        if (s.number == number)
            return s;
    qFatal("no step %d", number);
}

// Answers catalogue probes from a table of column widths and records every statement it is sent.
class RecordingServer : public Target {
public:
    Dialect d{Dialect::SqlServer};
    QStringList ran;
    QMap<QString, QMap<QString, int>> widths;   // table -> column -> length (lower case names)
    QSet<QString> withDefault;                  // "table.column" with a default bound
    QSet<QString> unreadable;                   // tables whose probe fails
    QStringList indexes;                        // the names sysindexes answers
    QStringList units;                          // begin, commit and rollback as called
    bool accept = false;                        // changes succeed, except one naming `refused`
    QString refused;

    RecordingServer()
    {
        // a database already at this level
        auto set = [&](const char *t, const char *c, int w) { widths[QString(t).toLower()][QString(c).toLower()] = w; };
        set("Prices", "HelpTxt", 100);
        set("Prices", "PriceType", 4);
        set("HouseType_Auto", "PriceId0", 8);
        set("Card_UseList", "ReMark", 100);
        set("RptAllSum", "ItemName", 1024);
        set("RptAllSum", "M51", 8);
        set("BillSumRecv", "ItemName", 256);
        set("System_Setup", "Main_Item", 50);
        set("System_Setup", "Sub_Item", 100);
        set("System_Setup", "Item_Value", 100);
        set("System_Setup", "Item_Remark", 1000);
        set("RolesControl", "NSubItem", 50);
        set("Cards", "Explain", 300);
        set("Card_AC_Template", "Gain_GiftMoney", 8);
        for (const char *t : {"Emp_Penalty", "Orders", "XiaoFei", "Center_Orders"})
            set(t, "EmpCode", 30);
        set("C_Mon_Report", "EmpName", 50);
        for (int day = 1; day <= 31; ++day)
            widths["c_mon_report"][QString("d%1").arg(day, 2, 10, QChar('0'))] = 255;
        withDefault << "rptallsum.m51";
    }
    void begin() override { units << "begin"; }
    void commit() override { units << "commit"; }
    void rollback() override { units << "rollback"; }
    const Dialect &dialect() const override { return d; }
    void exec(const QString &sql, const QVariantList &) override
    {
        ran << sql;
        if (accept && (refused.isEmpty() || !sql.contains(refused)))
            return;
        throw DbError("already there");   // every change fails, as on a database at this level
    }
    Recordset query(const QString &sql, const QVariantList &params) override
    {
        if (sql.startsWith("select distinct PriceType"))
            return Recordset::fromColumns({"PriceType"}, std::vector<ColumnData>(1), sql, params);
        if (sql.startsWith("select CONVERT(char(19),GETDATE(),20)")) {
            Recordset r = Recordset::fromColumns({"t"}, std::vector<ColumnData>(1), sql, params);
            r.appendRow({"2026-01-02 03:04:05"});
            return r;
        }
        if (sql.startsWith("select name from sysindexes")) {
            Recordset r = Recordset::fromColumns({"name"}, std::vector<ColumnData>(1), sql, params);
            for (const QString &n : indexes)
                r.appendRow({n});
            return r;
        }
        if (!sql.startsWith("select syscolumns.name"))
            throw DbError("not expected: " + sql);
        const QString table = params.value(0).toString().toLower();
        if (unreadable.contains(table))
            throw DbError("catalogue not readable");
        Recordset r = Recordset::fromColumns({"name", "length"}, std::vector<ColumnData>(2), sql, params);
        const auto cols = widths.value(table);
        for (auto it = cols.begin(); it != cols.end(); ++it) {
            if (params.size() > 1 && it.key() != params.at(1).toString().toLower())
                continue;
            if (sql.contains("cdefault=0") && withDefault.contains(table + '.' + it.key()))
                continue;
            r.appendRow({it.key(), it.value()});
        }
        return r;
    }
    QStringList ranMatching(const QString &part) const
    {
        QStringList out;
        for (const QString &s : ran)
            if (s.contains(part, Qt::CaseInsensitive))
                out << s;
        return out;
    }
};

} // namespace

class TstSchemaSqlServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Messages::setScripted(true);
        Messages::takeNotifications();
        Messages::clear();
        setEndProgram([this] { ++m_ended; });
        m_ended = 0;
    }
    void cleanup() { setEndProgram(nullptr); }

    void numbering();
    void stepText_data();
    void stepText();
    void builtRptAllSumColumns();
    void probeText_data();
    void probeText();
    void atLevelRunsOnlyUnprobedChanges();
    void probedSteps_data();
    void probedSteps();
    void m51WithoutDefault();
    void migrationOfEmptyTypesChangesColumn();
    void guardOnServer();
    void sqliteSkipsStepsWithoutMeaning();
    void indexesOnlyWhereMissing();
    void programWidthsReachTheServer();

private:
    int m_ended = 0;
};

void TstSchemaSqlServer::numbering()
{
    QList<int> numbers;
    int migrateAfter = -1, guardAfter = -1;
    for (const Step &s : steps()) {
        if (s.kind == Kind::MigratePriceType)
            migrateAfter = numbers.last();
        else if (s.kind == Kind::VersionGuard)
            guardAfter = numbers.last();
        else
            numbers << s.number;
    }
    QCOMPARE(numbers.size(), 236);   // the last: the program's own wider columns
    for (int k = 0; k < numbers.size(); ++k)
        QCOMPARE(numbers.at(k), k + 1);
    QCOMPARE(migrateAfter, 17);
    QCOMPARE(guardAfter, 102);
}

void TstSchemaSqlServer::stepText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sql");
    QTest::newRow("add one column") << 1 << "ALTER TABLE dbo.MultiTime_Prices ADD TimeLen int NULL";
    QTest::newRow("add two columns") << 2 << "ALTER TABLE dbo.Multi_Times ADD WeekDay varchar(20) NULL,BG varchar(40) NULL";
    QTest::newRow("add as the login's roles") << 53 << "ALTER TABLE dbo.Roles ADD RoleLevel int NULL";
    QTest::newRow("add money and bit") << 31 << "ALTER TABLE dbo.Prices ADD MaxNum money NULL,RoleList varchar(100) NULL";
    QTest::newRow("change column") << 3 << "ALTER TABLE dbo.RolesControl ALTER COLUMN usercode varchar(8)";
    QTest::newRow("widen column") << 141 << "ALTER TABLE dbo.Cards ALTER COLUMN Explain varchar(300)";
    QTest::newRow("create with identity type key")
        << 4 << "CREATE TABLE dbo.PricesType (PriceType int NOT NULL IDENTITY (1, 1), PriceTypeName varchar(50) NOT NULL, "
                "Layer varchar(100) NOT NULL, TNo int NULL, UserCode varchar(10) NULL, ModiTime datetime NULL) ON [PRIMARY]";
    QTest::newRow("create with named collation")
        << 7 << "CREATE TABLE dbo.Prices_MethodType (ID int NOT NULL IDENTITY (1, 1), "
                "TypeCode varchar(12) COLLATE Chinese_PRC_CI_AS NOT NULL, TypeName varchar(30) COLLATE Chinese_PRC_CI_AS NOT NULL, "
                "ParentCode varchar(12) COLLATE Chinese_PRC_CI_AS NULL, UserCode varchar(12) COLLATE Chinese_PRC_CI_AS NULL, "
                "ModiTime datetime NULL) ON [PRIMARY]";
    QTest::newRow("create with image")
        << 16 << "CREATE TABLE dbo.Cards_Photo (ID int NOT NULL IDENTITY (1, 1), CardNo varchar(20) NULL, Photo image NULL, "
                 "UserCode varchar(12) NULL, ModiTime datetime NULL) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]";
    QTest::newRow("create small")
        << 127 << "CREATE TABLE dbo.CardTypes_Item_GiftPayRate (ID int NOT NULL IDENTITY (1, 1), CardType varchar(8) NULL, "
                  "PriceList varchar(800) NULL, PayRate money NULL) ON [PRIMARY]";
    QTest::newRow("first default") << 39 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M41 DEFAULT (0) FOR M41";
    QTest::newRow("default of M80") << 89 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M80 DEFAULT (0) FOR M80";
    QTest::newRow("last default") << 227 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M161 DEFAULT (0) FOR M161";
    QTest::newRow("foreign key")
        << 128 << "ALTER TABLE dbo.CardTypes_Item_GiftPayRate ADD CONSTRAINT FK_CardTypes_Item_GiftPayRate_CardTypes "
                  "FOREIGN KEY (CardType) REFERENCES dbo.CardTypes (CardType) ON UPDATE CASCADE";
    QTest::newRow("foreign key with nocheck")
        << 135 << "ALTER TABLE dbo.CardTypes_PayRate WITH NOCHECK ADD CONSTRAINT FK_CardTypes_PayRate_CardTypes "
                  "FOREIGN KEY (CardType) REFERENCES dbo.CardTypes (CardType) ON UPDATE CASCADE";
}

void TstSchemaSqlServer::stepText()
{
    QFETCH(int, number);
    QFETCH(QString, sql);
    QCOMPARE(render(step(number), Dialect(Dialect::SqlServer)), QStringList{sql});
}

void TstSchemaSqlServer::builtRptAllSumColumns()
{
    const QStringList sql = render(step(146), Dialect(Dialect::SqlServer));
    QCOMPARE(sql.size(), 1);
    const QString s = sql.first();
    QVERIFY(s.startsWith("ALTER TABLE dbo.RptAllSum ADD M81 money NULL,M82 money NULL,"));
    QVERIFY(s.endsWith(",M160 money NULL,M161 money NULL"));
    QCOMPARE(s.count(','), 80);
    QCOMPARE(s.count(" money NULL"), 81);
    QVERIFY(!s.contains("M080") && !s.contains("M 9"));
    // each of its columns then gets its default, one statement each, in column order
    for (int n = 81; n <= 161; ++n)
        QCOMPARE(render(step(147 + n - 81), Dialect(Dialect::SqlServer)).value(0),
                 QString("ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M%1 DEFAULT (0) FOR M%1").arg(n));
}

void TstSchemaSqlServer::probeText_data()
{
    QTest::addColumn<int>("probe");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    const QString base = "select syscolumns.name,syscolumns.length from sysobjects inner join syscolumns "
                         "on sysobjects.id=syscolumns.id where sysobjects.name=?";
    QTest::newRow("one column") << step(17).probe << base + " and syscolumns.name=?" << QVariantList{"Prices", "HelpTxt"};
    QTest::newRow("without default") << step(60).probe << base + " and syscolumns.name=? and syscolumns.cdefault=0"
                                     << QVariantList{"RptAllSum", "M51"};
    QTest::newRow("every column") << step(96).probe << base << QVariantList{"System_Setup"};
}

void TstSchemaSqlServer::probeText()
{
    QFETCH(int, probe);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QCOMPARE(probeSql(probes().at(probe), Dialect(Dialect::SqlServer)), sql);
    QCOMPARE(probeParams(probes().at(probe)), params);
}

void TstSchemaSqlServer::atLevelRunsOnlyUnprobedChanges()
{
    RecordingServer server;
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    QCOMPARE(m_ended, 0);
    QVERIFY(Messages::shown().isEmpty());
    // width changes: only the three without a probe
    QCOMPARE(server.ranMatching("ALTER COLUMN"),
             (QStringList{"ALTER TABLE dbo.RolesControl ALTER COLUMN usercode varchar(8)",
                          "ALTER TABLE dbo.EmpBillSum ALTER COLUMN Depart_Name varchar(100)",
                          "ALTER TABLE dbo.Card_PauseList ALTER COLUMN CardNo varchar(20)"}));
    // M51 has its default: the defaults of M51..M80 are not attempted, the others are
    QCOMPARE(server.ranMatching("DEFAULT (0)").size(), 10 + 81);
    QCOMPARE(server.ranMatching("CREATE TABLE").size(), 20);
    QCOMPARE(server.ranMatching("FOREIGN KEY").size(), 2);
    // every statement of the run, in order: fixed steps as rendered
    QStringList expected;
    for (const Step &s : steps())
        if (s.probe < 0)
            expected << render(s, server.d);
    QCOMPARE(server.ran, expected);
}

void TstSchemaSqlServer::probedSteps_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");   // -1: probe fails, 0: column missing
    QTest::addColumn<QList<int>>("run");
    QTest::newRow("HelpTxt short") << "Prices" << "HelpTxt" << 50 << QList<int>{17};
    QTest::newRow("HelpTxt missing") << "Prices" << "HelpTxt" << 0 << QList<int>{};
    QTest::newRow("PriceId0 wider changes both") << "HouseType_Auto" << "PriceId0" << 10 << QList<int>{25, 26};
    QTest::newRow("PriceId0 shorter changes both") << "HouseType_Auto" << "PriceId0" << 6 << QList<int>{25, 26};
    QTest::newRow("ReMark short") << "Card_UseList" << "ReMark" << 60 << QList<int>{29};
    QTest::newRow("ItemName short") << "RptAllSum" << "ItemName" << 512 << QList<int>{37};
    QTest::newRow("BillSumRecv widens Depart_Name too") << "BillSumRecv" << "ItemName" << 100 << QList<int>{94, 95};
    QTest::newRow("Sub_Item alone") << "System_Setup" << "Sub_Item" << 50 << QList<int>{96};
    QTest::newRow("Item_Remark alone") << "System_Setup" << "Item_Remark" << 200 << QList<int>{98};
    QTest::newRow("NSubItem short") << "RolesControl" << "NSubItem" << 20 << QList<int>{104};
    QTest::newRow("Explain short") << "Cards" << "Explain" << 200 << QList<int>{141};
    QTest::newRow("System_Setup unreadable") << "System_Setup" << "" << -1 << QList<int>{96, 97, 98};
    QTest::newRow("BillSumRecv unreadable") << "BillSumRecv" << "" << -1 << QList<int>{94, 95};
}

void TstSchemaSqlServer::probedSteps()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, width);
    QFETCH(QList<int>, run);
    RecordingServer server;
    if (width < 0)
        server.unreadable << table.toLower();
    else if (width == 0)
        server.widths[table.toLower()].remove(column.toLower());
    else
        server.widths[table.toLower()][column.toLower()] = width;
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    QStringList expected;
    for (int n : run)
        expected << render(step(n), server.d);
    QStringList probed;
    for (const QString &s : server.ranMatching("ALTER COLUMN"))
        if (!s.contains("usercode") && !s.contains("EmpBillSum") && !s.contains("Card_PauseList"))
            probed << s;
    QCOMPARE(probed, expected);
}

void TstSchemaSqlServer::m51WithoutDefault()
{
    RecordingServer server;
    server.withDefault.clear();
    UpgradeSchema(server);
    QCOMPARE(server.ranMatching("DEFAULT (0)").size(), 10 + 30 + 81);
}

void TstSchemaSqlServer::migrationOfEmptyTypesChangesColumn()
{
    RecordingServer server;
    server.widths["prices"]["pricetype"] = 8;
    UpgradeSchema(server);
    QCOMPARE(server.ranMatching("COLUMN PriceType"), QStringList{"ALTER TABLE dbo.Prices ALTER COLUMN PriceType int"});
    QVERIFY(server.ranMatching("insert into PricesType").isEmpty());
}

void TstSchemaSqlServer::guardOnServer()
{
    RecordingServer server;
    server.widths["card_ac_template"].clear();
    QCOMPARE(UpgradeSchema(server), Result::Stopped);
    QCOMPARE(m_ended, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, guardText());
    QCOMPARE(Messages::shown().first().title, QString("提示"));
    QCOMPARE(Messages::shown().first().icon, Messages::Information);
    QVERIFY(server.ran.last().startsWith("ALTER TABLE dbo.House_OtherStatus ADD StartTime datetime NULL"));

    // a catalogue that cannot be read stops the same way
    RecordingServer unreadable;
    unreadable.unreadable << "card_ac_template";
    QCOMPARE(UpgradeSchema(unreadable), Result::Stopped);
    QCOMPARE(m_ended, 2);
}

void TstSchemaSqlServer::sqliteSkipsStepsWithoutMeaning()
{
    const Dialect lite(Dialect::Sqlite);
    QVERIFY(render(step(3), lite).isEmpty());     // change column
    QVERIFY(render(step(39), lite).isEmpty());    // default
    QVERIFY(render(step(128), lite).isEmpty());   // foreign key
    QCOMPARE(render(step(2), lite),
             (QStringList{"ALTER TABLE Multi_Times ADD COLUMN WeekDay varchar(20) COLLATE CNCI "
                          "CONSTRAINT \"Multi_Times.WeekDay varchar(20)\" CHECK ((length(WeekDay)=length(CAST(WeekDay AS BLOB)) "
                          "AND length(CAST(WeekDay AS BLOB))<=20) OR gbklen(WeekDay)<=20)",
                          "ALTER TABLE Multi_Times ADD COLUMN BG varchar(40) COLLATE CNCI "
                          "CONSTRAINT \"Multi_Times.BG varchar(40)\" CHECK ((length(BG)=length(CAST(BG AS BLOB)) "
                          "AND length(CAST(BG AS BLOB))<=40) OR gbklen(BG)<=40)"}));
    QVERIFY(render(step(4), lite).value(0).startsWith("CREATE TABLE PricesType (PriceType INTEGER PRIMARY KEY AUTOINCREMENT"));
}

void TstSchemaSqlServer::indexesOnlyWhereMissing()
{
    RecordingServer server;
    server.accept = true;
    server.refused = "IX_Orders_EmpCode";      // say, a name another object holds
    server.indexes << "IX_ORDERS_BILLID";       // the centre's own index of that name stays as it is
    server.widths["orders"]["billid"] = 4;      // the only table this server has of the indexed ones
    const QStringList failed = createIndexes(server);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().startsWith("IX_Orders_EmpCode (Orders: EmpCode,RecvTime): already there"), qPrintable(failed.first()));
    const QStringList made = server.ranMatching("INDEX");
    QVERIFY(made.contains("CREATE INDEX IX_Orders_RecvTime ON Orders (RecvTime)"));
    QVERIFY(made.contains("CREATE INDEX IX_Orders_EmpCode ON Orders (EmpCode,RecvTime)"));
    QVERIFY(!made.join('\n').contains("IX_Orders_BillID", Qt::CaseInsensitive));
    QVERIFY(server.ranMatching("DROP").isEmpty());
    QVERIFY(!made.join('\n').contains(" ON Bills "));   // no such table here


}

// a database made before the program widened its columns: each table's narrower columns in one
// transaction, the declared indexes over them dropped first and made again after
void TstSchemaSqlServer::programWidthsReachTheServer()
{
    RecordingServer server;
    server.accept = true;
    server.widths["orders"]["empcode"] = 12;
    server.widths["c_mon_report"]["d05"] = 20;
    server.widths["c_mon_report"]["empname"] = 30;
    server.widths["empbillsum"]["itemnames"] = 1024;
    server.widths["xiaofei"].remove("empcode");   // a column this database lacks is left alone
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    const qsizetype drop = server.ran.indexOf(server.ranMatching("DROP INDEX IX_Orders_EmpCode").value(0));
    QVERIFY(drop >= 0);
    QCOMPARE(server.ran.mid(drop, 3),
             QStringList({"IF EXISTS (SELECT name FROM sysindexes WHERE name='IX_Orders_EmpCode' AND "
                          "id=OBJECT_ID('dbo.Orders')) DROP INDEX IX_Orders_EmpCode ON dbo.Orders",
                          "ALTER TABLE dbo.Orders ALTER COLUMN EmpCode varchar(30) NULL",
                          "CREATE INDEX IX_Orders_EmpCode ON Orders (EmpCode,RecvTime)"}));
    QCOMPARE(server.ranMatching("ALTER TABLE dbo.C_Mon_Report"),
             QStringList({"ALTER TABLE dbo.C_Mon_Report ALTER COLUMN EmpName varchar(50) NULL",
                          "ALTER TABLE dbo.C_Mon_Report ALTER COLUMN D05 varchar(255) NULL"}));
    QCOMPARE(server.ranMatching("ALTER TABLE dbo.EmpBillSum ALTER COLUMN ItemNames"),
             QStringList({"ALTER TABLE dbo.EmpBillSum ALTER COLUMN ItemNames varchar(8000) NULL"}));
    QVERIFY(server.ranMatching("dbo.XiaoFei").isEmpty());
    QVERIFY(server.ranMatching("dbo.Emp_Penalty ALTER").isEmpty());
    QCOMPARE(server.units, QStringList({"begin", "commit", "begin", "commit", "begin", "commit"}));

    // a refused change takes the whole table's unit back
    RecordingServer refusing;
    refusing.accept = true;
    refusing.refused = "ALTER TABLE dbo.Orders";
    refusing.widths["orders"]["empcode"] = 12;
    QCOMPARE(UpgradeSchema(refusing), Result::Completed);
    QCOMPARE(refusing.units, QStringList({"begin", "rollback"}));
    QVERIFY(refusing.ranMatching("CREATE INDEX IX_Orders_EmpCode").isEmpty());

    // the embedded database has the final widths already
    for (const Step &s : steps())
        if (s.kind == Kind::WidenColumns)
            QVERIFY(render(s, Dialect(Dialect::Sqlite)).isEmpty());
}

QB_TEST_GUILESS_MAIN(TstSchemaSqlServer)
#include "tst_schema_sqlserver.moc"
