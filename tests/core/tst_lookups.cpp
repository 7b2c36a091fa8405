/*
 * Checks the small lookup functions against a seeded database: names found by code, pay and time
 * kinds, filled combo boxes and lists, role membership and table probes. Each test gets a database
 * of its own from init, so tests may drop tables or close the connection without affecting the
 * next one. The seed rows hold nulls, empty names, a quote in a code and a role without a row, and
 * the expected results rest on them. The lookups differ in how they meet trouble: some throw a
 * DbError, while the probes answer with 0 or false.
 */
#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/ui/FillCombo.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

class TstLookups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void names();
    void payKind();
    void timeKindName_data();
    void timeKindName();
    void fillCombo();
    void fillDeptCombo();
    void userInRoleList_data();
    void userInRoleList();
    void probes();

private:
    std::unique_ptr<TestDb> m_db;
    // Collects the entries into one list, so that count, order and text are compared in a single
    // step.
    static QStringList items(const QComboBox &box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }
};

void TstLookups::init()
{
    m_db = std::make_unique<TestDb>();
    auto &c = DBConn();
    // HouTai is 1, 0 and null for the roles 1, 3 and 5, which the blank-list rows of
    // userInRoleList tell apart. Role 0 exists for lists whose words read as 0.
    c.exec("insert into Roles (RoleId, RoleName, HouTai) values (1,'经理',1),(3,'收银',0),(5,'前台',null),(0,'无',1)");
    // The doubled quote stores the code O'K. User 009 points to role 77, which has no row in
    // Roles.
    c.exec("insert into Users (UserCode, ChineseName, RoleID) values ('001','张三',1),('002','',3),('003',null,5),"
           "('O''K','王五',3),('009','孤儿',77),('010','零',0)");
    c.exec("insert into Employee (EmpCode, EmpName) values ('A01','李四'),('A02',null)");
    c.exec("insert into Prices (PriceID, PriceName) values ('P1','足浴')");
    c.exec("insert into PayMents (PayMentCode, PayMentName, PayMentType) values ('A','现金',0),('B','券',null),('C','抵用',1)");
    c.exec("insert into Currencies (CurrencyId, CurrencyName) values (2,'港币')");
    c.exec("insert into Contracts (ContractNo, ContractName, ContractDate, StartDate, EndDate) "
           "values ('C00001','某公司','2026-01-01','2026-01-01','2026-12-31')");
    // Types 1 and 3 get no row and type 2 an empty name, so timeKindName can test the built-in
    // names.
    c.exec("insert into TimeKind (TimeType, TimeName) values (2,''),(4,'CALL钟')");
}

void TstLookups::cleanup()
{
    // Destroys the database before the next init. Otherwise the assignment there would build the
    // new one while the old one still existed.
    m_db.reset();
}

void TstLookups::names()
{
    QCOMPARE(LookupUserName("001"), QString("张三"));
    QCOMPARE(LookupUserName("002"), QString("002"));   // empty name: the code itself
    QCOMPARE(LookupUserName("003"), QString("003"));   // null name
    // An unknown user gets the code back like a nameless one, whereas the employee lookups below
    // return an empty string in both cases.
    QCOMPARE(LookupUserName("nobody"), QString("nobody"));
    QCOMPARE(LookupUserName("O'K"), QString("王五"));
    QCOMPARE(LookupEmpName("A01"), QString("李四"));
    QCOMPARE(LookupEmpName("a01 "), QString("李四"));   // compared as the shared database does
    QCOMPARE(LookupEmpName("A02"), QString());
    QCOMPARE(LookupEmpName("ZZZ"), QString());
    QCOMPARE(LookupPriceName("P1").toString(), QString("足浴"));
    // The quote has to be treated as part of the code; if it ended the SQL text, the condition
    // would hold for each row and 足浴 would come back.
    QCOMPARE(LookupPriceName("x' or '1'='1").toString(), QString());
    QCOMPARE(LookupPayName("A"), QString("现金"));
    QCOMPARE(LookupCurrencyName("2"), QString("港币"));
    QCOMPARE(LookupCurrencyName(""), QString());
    QCOMPARE(LookupCurrencyName("2 or 1=1"), QString());
    // The number 1 finds the contract stored as C00001.
    QCOMPARE(LookupContractName(1), QString("某公司"));
    QCOMPARE(LookupContractName(2), QString());
    // Dropped last, since the employee lookups above need the table. A failing query has to throw
    // and must not look like a code that was not found.
    DBConn().exec("drop table Employee");
    QVERIFY_THROWS_EXCEPTION(DbError, LookupEmpName("A01"));
}

// Type 0 and a null type both count as 收入, type 1 as 抵扣, and an unknown code gives an empty
// string.
void TstLookups::payKind()
{
    QCOMPARE(LookupPayKind("A"), QString("收入"));
    QCOMPARE(LookupPayKind("B"), QString("收入"));   // null type
    QCOMPARE(LookupPayKind("C"), QString("抵扣"));
    QCOMPARE(LookupPayKind("Z"), QString());
}

void TstLookups::timeKindName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("1 without row") << 1 << "排钟";
    // An empty name is treated like an absent row: the built-in name is used. Type 4 shows that a
    // stored name wins.
    QTest::newRow("2 with empty name") << 2 << "点钟";
    QTest::newRow("3 without row") << 3 << "点钟";
    QTest::newRow("4 named") << 4 << "CALL钟";
}

void TstLookups::timeKindName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(LookupTimeKindName(short(type)), name);
}

void TstLookups::fillCombo()
{
    QComboBox box;
    const QString sql = "select PayMentCode, PayMentName from PayMents where PayMentCode<>? order by PayMentCode";
    // Mode 1 adds the first column and leaves existing entries alone, so the second call doubles
    // the list. The bound "C" keeps that payment out.
    FillCombo(sql, 1, &box, {"C"});
    FillCombo(sql, 1, &box, {"C"});
    QCOMPARE(items(box), QStringList({"A", "B", "A", "B"}));
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName) values ('D', null)");
    FillCombo(sql, 2, &box, {"C"});
    // Mode 2 empties the box first and joins two columns with two blanks; the null name of D
    // leaves just the blanks.
    QCOMPARE(items(box), QStringList({"A  现金", "B  券", "D  "}));
    // The rows of the last fill stay available in the shared recordset.
    QCOMPARE(g().SharedRecordset.recordCount(), 3);
    // rows with a null first column are skipped
    FillCombo("select ChineseName from Users order by UserCode", 2, &box);
    // User 003 has a null name and is missing, while the empty name of 002 stays as a bare pair of
    // blanks. The query has one column, so nothing follows the separator.
    QCOMPARE(items(box), QStringList({"张三  ", "  ", "孤儿  ", "零  ", "王五  "}));
    QVERIFY_THROWS_EXCEPTION(DbError, FillCombo("select nothing from nowhere", 0, &box));
}

void TstLookups::fillDeptCombo()
{
    QComboBox box;
    box.addItem("old");
    // False reports that no department was found, yet the old entry is gone and the entry for all
    // is in place.
    QVERIFY(!FillDeptCombo(&box, 0));
    QCOMPARE(items(box), QStringList({"(全部)"}));
    DBConn().exec("insert into S_Depart (Kind, Code, Name, CodeLevel) values ('01','','前厅','0'),('01','0101','收银','1')");
    DBConn().exec("insert into S_Item_Rank (ItemFlag, S_Name) values (1,'技师工资'),(1,'技师工资'),(2,'员工工资')");
    QListWidget list;
    // The same function fills a list widget, and mode 1 adds no entry for all.
    QVERIFY(FillDeptCombo(&list, 1));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), QString("前厅"));
    QVERIFY(FillDeptCombo(&box, 2));
    // Three rows lead to two entries, as two of them share a name. Their order is left open, so
    // the next check asks only for presence.
    QCOMPARE(items(box).size(), 2);
    QVERIFY(items(box).contains("员工工资"));
    QVERIFY(FillDeptCombo(&box, 0));
    QCOMPARE(items(box), QStringList({"(全部)", "前厅", "收银"}));
}

void TstLookups::userInRoleList_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("answer");
    QTest::newRow("role 1 in list") << "001" << "1, 3,5," << false << true;
    QTest::newRow("role 3 in list") << "002" << "1, 3,5," << false << true;
    QTest::newRow("role 5 in list") << "003" << "1, 3,5," << false << true;
    QTest::newRow("role 77 not") << "009" << "1, 3,5," << true << false;
    // Entries are compared as numbers, so "03.0" matches role 3.
    QTest::newRow("leading zero and decimals") << "002" << "03.0" << false << true;
    QTest::newRow("blanks inside a number") << "002" << " 3 " << false << true;
    QTest::newRow("word reads as 0") << "010" << "abc" << false << true;
    QTest::newRow("word not role 1") << "001" << "abc" << false << false;
    // A blank list moves the decision to the flag and the role's HouTai: both must be set. The
    // rows below take away one at a time, including a null HouTai.
    QTest::newRow("blank list flag and houtai") << "001" << "  " << true << true;
    QTest::newRow("blank list no flag") << "001" << "  " << false << false;
    QTest::newRow("blank list role without houtai") << "002" << "  " << true << false;
    QTest::newRow("blank list null houtai") << "003" << "  " << true << false;
    QTest::newRow("unknown operator") << "nobody" << "" << true << false;
    // The list contains 0, so an unknown user must not be taken for one with role 0.
    QTest::newRow("unknown operator list") << "nobody" << "0,1,3" << true << false;
    QTest::newRow("role with no row") << "009" << " " << true << false;
    QTest::newRow("quote in code") << "O'K" << "3" << false << true;
}

void TstLookups::userInRoleList()
{
    QFETCH(QString, user);
    QFETCH(QString, list);
    QFETCH(bool, flag);
    QFETCH(bool, answer);
    QCOMPARE(UserInRoleList(user, list, flag), answer);
}

void TstLookups::probes()
{
    DBConn().exec("drop table if exists mr_U_login");   // the base schema declares it
    QVERIFY(!HasBeautyTables());
    DBConn().exec("create table mr_U_login (UserName varchar(20))");
    QVERIFY(HasBeautyTables());

    QCOMPARE(GetOwnWorkStationID(), 0);   // no row
    DBConn().exec("insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (null)");
    // A row holding null counts the same as no row.
    QCOMPARE(GetOwnWorkStationID(), 0);
    DBConn().exec("update CardShare_Client_Workstation_OwnSet set WorkStationID=12");
    QCOMPARE(GetOwnWorkStationID(), 12);
    DBConn().exec("drop table CardShare_Client_Workstation_OwnSet");
    QCOMPARE(GetOwnWorkStationID(), 0);
    // Closing comes last because the other steps need the connection. Both probes must then give
    // their plain negative answer instead of throwing.
    DBConn().close();
    QCOMPARE(GetOwnWorkStationID(), 0);
    QVERIFY(!HasBeautyTables());
}

QB_TEST_MAIN(TstLookups)
#include "tst_lookups.moc"
