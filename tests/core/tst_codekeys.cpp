#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "support/RecordingDriver.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// One row per code in every catalogue: a second row of a code another row holds (as the database compares
// codes: letter case, width and trailing blanks aside; blanks at either end of a code set are taken off) is refused in the manager's words naming the row that holds
// it, whether the database keeps the codes apart itself (a table keyed by its code) or not (keyed by an id);
// nothing second is stored, and the database's own refusal is told in the same words.
class TstCodeKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { db = new TestDb; }
    void cleanup()
    {
        delete db;
        db = nullptr;
    }
    void everyCodeHasWords();
    void secondRowOfACodeRefused_data();
    void secondRowOfACodeRefused();
    void rowOwnCodeAndBlanksTaken();
    void codeSetWithoutBlanks();
    void databaseRefusalInWords_data();
    void databaseRefusalInWords();
    void batchedRowsRefusedInWords_data();
    void batchedRowsRefusedInWords();
    void requiredValueInWords_data();
    void requiredValueInWords();
    void serverReadsTheHolderLocked();

private:
    TestDb *db = nullptr;
};

namespace {

struct Catalogue {
    QString table, key, code, setup;
};

const Catalogue &catalogueOf(const QString &table)
{
    static const QList<Catalogue> all{
        {u"Houses"_s, u"ID"_s, u"HouseCode"_s, u"insert into Houses (HouseCode,HouseType) values ('102','01'),('103','01')"_s},
        {u"HouseTypes"_s, u"ID"_s, u"HouseType"_s, u"insert into HouseTypes (HouseType,TypeName) values ('02','豪华房'),('03','普通房')"_s},
        {u"Group_Guest"_s, u"ID"_s, u"GroupCode"_s, u"insert into Group_Guest (GroupCode,GroupName) values ('T002','青年旅行团'),('T003','老年团')"_s},
        {u"HandKeys"_s, u"ID"_s, u"HandCode"_s, u"insert into HandKeys (HandCode,HandType) values ('A002','01'),('A003','01')"_s},
        {u"HandTypes"_s, u"ID"_s, u"HandType"_s, u"insert into HandTypes (HandType,TypeName) values ('01','男宾'),('02','女宾')"_s},
        {u"Prices"_s, u"PriceID"_s, u"PriceID"_s, u"insert into Prices (PriceID,PriceName) values ('A01','足浴'),('A02','按摩')"_s},
        {u"CardTypes"_s, u"CardType"_s, u"CardType"_s, u"insert into CardTypes (CardType,CardName) values ('GK','金卡'),('YK','银卡')"_s},
        {u"PayMents"_s, u"PayMentCode"_s, u"PayMentCode"_s, u"insert into PayMents (PayMentCode,PayMentName) values ('A','现金'),('B','刷卡')"_s},
        {u"JobKind"_s, u"JobCode"_s, u"JobCode"_s, u"insert into JobKind (JobCode,JobName) values ('01','足疗师'),('02','按摩师')"_s},
        {u"TimeKind"_s, u"TimeType"_s, u"TimeType"_s, u"insert into TimeKind (TimeType,TimeName) values (1,'轮钟'),(2,'点钟')"_s},
        {u"Roles"_s, u"RoleId"_s, u"RoleId"_s, u"insert into Roles (RoleId,RoleName) values (2,'收银员'),(4,'钟房')"_s},
        // 009 left: its number is free again
        {u"S_Employee"_s, u"ID"_s, u"CODE"_s,
         u"insert into S_Employee (CODE,Name,Leave_Date) values ('009','丁','2020-01-01'),('A01','甲',null),"
         "('A02','乙',null)"_s},
    };
    for (const Catalogue &c : all)
        if (c.table == table)
            return c;
    qFatal("no catalogue %s", qPrintable(table));
}

int rowsOf(const Catalogue &c, const QVariant &code)
{
    const bool number = c.table == u"Roles"_s || c.table == u"TimeKind"_s;
    return DBConn()
        .scalar(u"select count(*) from %1 where %2=?"_s.arg(c.table, c.code),
                {number ? QVariant(code.toString().trimmed().toInt()) : QVariant(code.toString().trimmed())})
        .toInt();
}

// the rows of a selection on the embedded file, as the server would answer them (its locking hints aside)
QList<QVariantList> answeredFromTheFile(QString sql, const QVariantList &values)
{
    return RecordingDriver::answeredFromTheFile(sql.remove(u" WITH (UPDLOCK, HOLDLOCK)"_s), values);
}

} // namespace

// every column the schema keeps apart (a key that is no row id, a unique column) is a described code, and
// every described code names columns the schema declares
void TstCodeKeys::everyCodeHasWords()
{
    QCOMPARE(CodeKeys::undescribed(), QStringList());
    for (const CodeKeys::Code &c : CodeKeys::all()) {
        const BaseSchema::Table *t = BaseSchema::find(c.table);
        QVERIFY2(t, qPrintable(c.table));
        QStringList columns = c.columns;
        if (!c.nameColumn.isEmpty())
            columns << c.nameColumn;
        if (!c.whileNull.isEmpty())
            columns << c.whileNull;
        for (const QString &col : std::as_const(columns))
            QVERIFY2(std::any_of(t->columns.begin(), t->columns.end(),
                                 [&](const BaseSchema::Column &d) { return d.name.compare(col, Qt::CaseInsensitive) == 0; }),
                     qPrintable(c.table + u'.' + col));
        QVERIFY(!c.kind.isEmpty() && !c.word.isEmpty());
    }
}

void TstCodeKeys::secondRowOfACodeRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("change");   // a written row's code changed, else a row added
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("words");
    const auto other = [](const QString &word, const QString &held, const QString &row, const QString &typed) {
        return u"已有%1为 %2 的%3，与输入的“%4”相同（%1不区分大小写和全半角，末尾的空格不计），%1不能重复，请输入其他%1！"_s.arg(
            word, held, row, typed);
    };
    // keyed by an id: nothing in the database keeps them apart
    QTest::newRow("room, a copy") << u"Houses"_s << false << QVariant(u"102"_s)
                                  << u"已有房号为 102 的房间，房号不能重复，请输入其他房号！"_s;
    QTest::newRow("room, blanks around") << u"Houses"_s << false << QVariant(u" 102 "_s)
                                         << u"已有房号为 102 的房间，房号不能重复，请输入其他房号！"_s;
    QTest::newRow("room, full width") << u"Houses"_s << false << QVariant(u"１０２"_s)
                                      << other(u"房号"_s, u"102"_s, u"房间"_s, u"１０２"_s);
    QTest::newRow("room changed") << u"Houses"_s << true << QVariant(u"102"_s)
                                  << u"已有房号为 102 的房间，房号不能重复，请输入其他房号！"_s;
    QTest::newRow("room type") << u"HouseTypes"_s << false << QVariant(u"02"_s)
                               << u"已有房间类型代码为 02 的房间类型“豪华房”，房间类型代码不能重复，请输入其他房间类型代码！"_s;
    QTest::newRow("room type changed") << u"HouseTypes"_s << true << QVariant(u" 02"_s)
                                       << u"已有房间类型代码为 02 的房间类型“豪华房”，房间类型代码不能重复，请输入其他房间类型代码！"_s;
    QTest::newRow("group, other case") << u"Group_Guest"_s << false << QVariant(u"t002"_s)
                                       << other(u"团体编号"_s, u"T002"_s, u"团体“青年旅行团”"_s, u"t002"_s);
    QTest::newRow("group changed") << u"Group_Guest"_s << true << QVariant(u"T002"_s)
                                   << u"已有团体编号为 T002 的团体“青年旅行团”，团体编号不能重复，请输入其他团体编号！"_s;
    QTest::newRow("hand tag") << u"HandKeys"_s << false << QVariant(u" a002 "_s)
                              << other(u"手牌号"_s, u"A002"_s, u"手牌"_s, u"a002"_s);
    QTest::newRow("hand tag changed") << u"HandKeys"_s << true << QVariant(u"A002"_s)
                                      << u"已有手牌号为 A002 的手牌，手牌号不能重复，请输入其他手牌号！"_s;
    QTest::newRow("hand-tag type") << u"HandTypes"_s << false << QVariant(u"01"_s)
                                   << u"已有手牌类型代码为 01 的手牌类型“男宾”，手牌类型代码不能重复，请输入其他手牌类型代码！"_s;
    QTest::newRow("hand-tag type changed") << u"HandTypes"_s << true << QVariant(u"01"_s)
                                           << u"已有手牌类型代码为 01 的手牌类型“男宾”，手牌类型代码不能重复，请输入其他手牌类型代码！"_s;
    // keyed by the code: the database would refuse them in its own words
    QTest::newRow("item, leading blank") << u"Prices"_s << false << QVariant(u" A01"_s)
                                         << u"已有项目代码为 A01 的项目“足浴”，项目代码不能重复，请输入其他项目代码！"_s;
    QTest::newRow("item, full width") << u"Prices"_s << false << QVariant(u"Ａ01"_s)
                                      << other(u"项目代码"_s, u"A01"_s, u"项目“足浴”"_s, u"Ａ01"_s);
    QTest::newRow("item changed") << u"Prices"_s << true << QVariant(u"a01"_s)
                                  << other(u"项目代码"_s, u"A01"_s, u"项目“足浴”"_s, u"a01"_s);
    QTest::newRow("card type, other case") << u"CardTypes"_s << false << QVariant(u"gk"_s)
                                           << other(u"卡类型编号"_s, u"GK"_s, u"卡类型“金卡”"_s, u"gk"_s);
    QTest::newRow("payment method") << u"PayMents"_s << false << QVariant(u"A"_s)
                                    << u"已有付款方式代码为 A 的付款方式“现金”，付款方式代码不能重复，请输入其他付款方式代码！"_s;
    QTest::newRow("job kind") << u"JobKind"_s << true << QVariant(u"\t01 "_s)
                              << u"已有工种代码为 01 的工种“足疗师”，工种代码不能重复，请输入其他工种代码！"_s;
    QTest::newRow("clock kind") << u"TimeKind"_s << false << QVariant(u"1"_s)
                                << u"已有类别代码为 1 的上钟类别“轮钟”，类别代码不能重复，请输入其他类别代码！"_s;
    QTest::newRow("role, trailing blank") << u"Roles"_s << false << QVariant(u"2 "_s)
                                          << u"已有角色代码为 2 的角色“收银员”，角色代码不能重复，请输入其他角色代码！"_s;
    QTest::newRow("role changed") << u"Roles"_s << true << QVariant(2)
                                  << u"已有角色代码为 2 的角色“收银员”，角色代码不能重复，请输入其他角色代码！"_s;
    // among the staff in service
    QTest::newRow("staff member, other case") << u"S_Employee"_s << false << QVariant(u"a01"_s)
                                              << other(u"员工编号"_s, u"A01"_s, u"员工“甲”"_s, u"a01"_s);
    QTest::newRow("staff member, full width") << u"S_Employee"_s << false << QVariant(u"Ａ０１"_s)
                                              << other(u"员工编号"_s, u"A01"_s, u"员工“甲”"_s, u"Ａ０１"_s);
    QTest::newRow("staff member changed") << u"S_Employee"_s << true << QVariant(u"A01"_s)
                                          << u"已有员工编号为 A01 的员工“甲”，员工编号不能重复，请输入其他员工编号！"_s;
}

// a row written through its recordset, as every list and editor writes one
void TstCodeKeys::secondRowOfACodeRefused()
{
    QFETCH(QString, table);
    QFETCH(bool, change);
    QFETCH(QVariant, typed);
    QFETCH(QString, words);
    const Catalogue &c = catalogueOf(table);
    DBConn().exec(c.setup);
    const QStringList before = TestDb::rows(u"select * from "_s + table);
    Recordset rs = DBConn().queryEditable(u"select * from %1 order by %2"_s.arg(table, c.code), table, c.key);
    if (change) {
        rs.moveLast();
    } else {
        rs.addNew();
    }
    rs.setValue(c.code, typed);
    try {
        rs.update();
        QFAIL("a second row of the code was written");
    } catch (const CodeTaken &e) {
        QCOMPARE(e.text(), words);
        QCOMPARE(e.table(), table);
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"told as: "_s + e.text()));
    }
    QCOMPARE(TestDb::rows(u"select * from "_s + table), before);
    QCOMPARE(rowsOf(c, typed), 1);
    // the refused row is still to write: given a free code it is written
    rs.setValue(c.code, c.table == u"Roles"_s || c.table == u"TimeKind"_s ? QVariant(7) : QVariant(u"X9"_s));
    rs.update();
    QCOMPARE(TestDb::rows(u"select * from "_s + table).size(), before.size() + (change ? 0 : 1));
}

// a row keeps its own code in another spelling and is written with other changes where an older second
// row holds its code too; rows without a code are no second row of one, and no row is written without one
void TstCodeKeys::rowOwnCodeAndBlanksTaken()
{
    DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('a01','足浴')"_s);
    Recordset items = DBConn().queryEditable(u"select * from Prices"_s, u"Prices"_s, u"PriceID"_s);
    items.setValue(u"PriceID"_s, u"A01"_s);
    items.update();
    QCOMPARE(TestDb::rows(u"select PriceID from Prices"_s), QStringList{u"A01"_s});

    DBConn().exec(u"insert into Houses (HouseCode,ExPlain) values ('102','北'),('102 ','南'),(null,'甲'),('','乙')"_s);
    Recordset rooms = DBConn().queryEditable(u"select * from Houses order by ID"_s, u"Houses"_s, u"ID"_s);
    rooms.moveFirst();
    rooms.setValue(u"ExPlain"_s, u"东"_s);
    rooms.update();
    // a row another station stored without a code is written without one as long as its code stays
    rooms.moveNext();
    rooms.moveNext();
    rooms.setValue(u"ExPlain"_s, u"丁"_s);
    rooms.update();
    // no row is written without its code: none, blanks alone, a tab or a full-width blank
    for (const QVariant &code : {QVariant(), QVariant(u" "_s), QVariant(u"\t"_s), QVariant(u"\u3000"_s)}) {
        rooms.addNew();
        rooms.setValue(u"ExPlain"_s, u"丙"_s);
        rooms.setValue(u"HouseCode"_s, code);
        try {
            rooms.update();
            QFAIL("a room without its code was written");
        } catch (const ValueRequired &e) {
            QCOMPARE(e.column(), u"HouseCode"_s);
            QCOMPARE(e.text(), u"房号不能为空，请输入房号！"_s);
        }
        rooms.cancelUpdate();
    }
    // nor is a written row's code changed to nothing
    rooms.moveFirst();
    rooms.setValue(u"HouseCode"_s, u"\u3000 "_s);
    QVERIFY_THROWS_EXCEPTION(ValueRequired, rooms.update());
    rooms.cancelUpdate();
    QCOMPARE(TestDb::rows(u"select ExPlain from Houses order by ID"_s), (QStringList{u"东"_s, u"南"_s, u"丁"_s, u"乙"_s}));
    QCOMPARE(TestDb::rows(u"select HouseCode from Houses where ID=1"_s), QStringList{u"102"_s});

    // a staff member who has left gives the number up; one leaving keeps it alone
    DBConn().exec(catalogueOf(u"S_Employee"_s).setup);
    Recordset staff = DBConn().queryEditable(u"select * from S_Employee order by ID"_s, u"S_Employee"_s, u"ID"_s);
    staff.addNew();
    staff.setValue(u"CODE"_s, u"009"_s);
    staff.setValue(u"Name"_s, u"戊"_s);
    staff.update();
    staff.moveFirst();
    staff.moveNext();
    staff.setValue(u"Leave_Date"_s, u"2024-05-06"_s);
    staff.setValue(u"CODE"_s, u"A02"_s);
    staff.update();
    QCOMPARE(TestDb::rows(u"select CODE from S_Employee order by ID"_s),
             (QStringList{u"009"_s, u"A02"_s, u"A02"_s, u"009"_s}));
    // nor can one who left come back to a number another holds now
    staff.setValue(u"Leave_Date"_s, QVariant());
    QVERIFY_THROWS_EXCEPTION(CodeTaken, staff.update());
}

// a code set has no blanks at its ends: it is checked, written and read back without them; a code another
// station stored with blanks stays as it is while it is not changed, and still holds its code
void TstCodeKeys::codeSetWithoutBlanks()
{
    DBConn().exec(u"insert into Houses (HouseCode,ExPlain) values (' 105','甲'),('106 ','乙')"_s);
    const auto codes = [] { return TestDb::rows(u"select '[' || HouseCode || ']' from Houses order by ID"_s); };
    Recordset rooms = DBConn().queryEditable(u"select * from Houses order by ID"_s, u"Houses"_s, u"ID"_s);
    rooms.moveFirst();
    rooms.setValue(u"HouseCode"_s, u" 105"_s);   // set again as it is: no change
    rooms.setValue(u"ExPlain"_s, u"东"_s);
    QCOMPARE(rooms.text(u"HouseCode"_s), u" 105"_s);
    rooms.update();
    QCOMPARE(codes(), (QStringList{u"[ 105]"_s, u"[106 ]"_s}));

    rooms.addNew();
    rooms.setValue(u"HouseCode"_s, u" 106"_s);
    try {
        rooms.update();
        QFAIL("a second room 106 was written");
    } catch (const CodeTaken &e) {
        QCOMPARE(e.text(), u"已有房号为 106  的房间，与输入的“106”相同（房号不区分大小写和全半角，末尾的空格不计），"
                           "房号不能重复，请输入其他房号！"_s);
    }
    rooms.setValue(u"HouseCode"_s, u"\u3000107\t"_s);
    QCOMPARE(rooms.text(u"HouseCode"_s), u"107"_s);   // shown as it is written
    rooms.update();
    rooms.moveFirst();
    rooms.setValue(u"HouseCode"_s, u" 108 "_s);
    rooms.update();
    QCOMPARE(codes(), (QStringList{u"[108]"_s, u"[106 ]"_s, u"[107]"_s}));

    // a code of several columns: each column typed
    Recordset departs = DBConn().queryEditable(u"select * from S_Depart"_s, u"S_Depart"_s, u"Kind,Code"_s);
    departs.addNew();
    departs.setValue(u"Kind"_s, u"1 "_s);
    departs.setValue(u"Code"_s, u" 01"_s);
    departs.setValue(u"Name"_s, u" 前厅 "_s);
    departs.update();
    QCOMPARE(TestDb::rows(u"select '[' || Kind || '][' || Code || '][' || Name || ']' from S_Depart"_s),
             QStringList{u"[1][01][ 前厅 ]"_s});
}

void TstCodeKeys::databaseRefusalInWords_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("serverText");   // empty: the embedded database's own refusal
    QTest::addColumn<QString>("words");        // empty: told as the database tells it
    const QString insertItem = u"insert into Prices (PriceID,PriceName) values (?,?)"_s;
    const QString itemWords = u"已有项目代码为 A01 的项目“足浴”，与输入的“a01 ”相同（项目代码不区分大小写和全半角，末尾的空格不计），"
                              "项目代码不能重复，请输入其他项目代码！"_s;
    QTest::newRow("embedded, item") << insertItem << QVariantList{u"a01 "_s, u"足浴二"_s} << QString() << itemWords;
    QTest::newRow("embedded, role changed")
        << u"update Roles set RoleId=? where RoleId=?"_s << QVariantList{2, 4} << QString()
        << u"已有角色代码为 2 的角色“收银员”，角色代码不能重复，请输入其他角色代码！"_s;
    QTest::newRow("embedded, two rows of one new code")
        << u"insert into PayMents (PayMentCode,PayMentName) values (?,?),(?,?)"_s
        << QVariantList{u"Z"_s, u"甲"_s, u"z"_s, u"乙"_s} << QString()
        << u"已有相同付款方式代码的付款方式，付款方式代码不能重复，请输入其他付款方式代码！"_s;
    QTest::newRow("server, primary key")
        << insertItem << QVariantList{u"a01 "_s, u"足浴二"_s}
        << u"[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_Prices'. Cannot insert duplicate key in "
           "object 'dbo.Prices'. The duplicate key value is (a01 ).[FreeTDS][SQL Server]The statement has been terminated."_s
        << itemWords;
    QTest::newRow("server, Chinese messages")
        << insertItem << QVariantList{u"a01 "_s, u"足浴二"_s}
        << u"[Microsoft][ODBC SQL Server Driver][SQL Server]违反了 PRIMARY KEY 约束“PK_Prices”。不能在对象“dbo.Prices”中插入重复键。"_s
        << itemWords;
    QTest::newRow("server, unique index of a code")
        << u"insert into Houses (HouseCode,HouseType) values (?,?)"_s << QVariantList{u"102"_s, u"01"_s}
        << u"Cannot insert duplicate key row in object 'dbo.Houses' with unique index 'UX_Houses_HouseCode'. "
           "The duplicate key value is (102)."_s
        << u"已有房号为 102 的房间，房号不能重复，请输入其他房号！"_s;
    QTest::newRow("server, another unique index")
        << u"insert into Houses (HouseCode,HouseType) values (?,?)"_s << QVariantList{u"109"_s, u"01"_s}
        << u"Cannot insert duplicate key row in object 'dbo.Houses' with unique index 'UX_Houses_Seat'."_s << QString();
    // the key of another table whose name begins alike (a log the server's trigger writes): told as it stands
    QTest::newRow("server, a table named alike")
        << insertItem << QVariantList{u"A09"_s, u"足浴二"_s}
        << u"[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_Prices_Log'. Cannot insert duplicate key in "
           "object 'dbo.Prices_Log'. The duplicate key value is (7)."_s
        << QString();
    QTest::newRow("server, another refusal") << insertItem << QVariantList{u"a01"_s, u"足浴二"_s}
                                             << u"Lock request time out period exceeded."_s << QString();
}

void TstCodeKeys::databaseRefusalInWords()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QString, serverText);
    QFETCH(QString, words);
    DBConn().exec(catalogueOf(u"Prices"_s).setup);
    DBConn().exec(catalogueOf(u"Roles"_s).setup);
    DBConn().exec(catalogueOf(u"Houses"_s).setup);
    const QStringList before = TestDb::rows(u"select PriceID from Prices union all select PayMentCode from PayMents"_s);
    const auto expectRefused = [&](Database &db) {
        try {
            db.exec(statement, values);
            QFAIL("written");
        } catch (const CodeTaken &e) {
            QVERIFY2(!words.isEmpty(), qPrintable(e.text()));
            QCOMPARE(e.text(), words);
        } catch (const DbError &e) {
            QVERIFY2(words.isEmpty(), qPrintable(u"told as: "_s + e.text()));
            // another refusal: the server's own, told in the manager's words of its own meaning
            if (!serverText.isEmpty())
                QVERIFY(e.said().contains(serverText));
            QVERIFY2(!QString(e.text()).remove(QRegularExpression(u"“[^”]*”"_s)).contains(QRegularExpression(u"[A-Za-z]{3,}"_s)),
                     qPrintable(e.text()));
        }
    };
    if (serverText.isEmpty()) {
        expectRefused(DBConn());
        QCOMPARE(TestDb::rows(u"select PriceID from Prices union all select PayMentCode from PayMents"_s), before);
        return;
    }
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &sql, const QVariantList &bound) -> QList<QVariantList> {
        if (!sql.startsWith(u"SELECT"_s, Qt::CaseInsensitive))
            throw DbError(serverText);
        return answeredFromTheFile(sql, bound);
    };
    Database onServer(u"codes server"_s);
    onServer.openServerDriver(server);
    expectRefused(onServer);
    for (const RecordingDriver::Sent &s : std::as_const(server->sent))
        QVERIFY2(!s.sql.contains(u"a01"_s), qPrintable(s.sql));   // the code is bound, never pasted
}

void TstCodeKeys::batchedRowsRefusedInWords_data()
{
    QTest::addColumn<int>("freeRows");          // rows of free codes kept before the refused ones
    QTest::addColumn<QStringList>("codes");     // the codes written after them
    QTest::addColumn<QString>("words");
    const QString held = u"已有付款方式代码为 A 的付款方式“现金”，与输入的“a ”相同（付款方式代码不区分大小写和全半角，末尾的空格不计），"
                         "付款方式代码不能重复，请输入其他付款方式代码！"_s;
    QTest::newRow("one row") << 0 << QStringList{u"a "_s} << held;
    QTest::newRow("the last of many rows") << 200 << QStringList{u"a "_s} << held;
    // the rows are written a few to a statement: the second is refused by the first, written before it
    QTest::newRow("two rows of one new code")
        << 3 << QStringList{u"Q"_s, u"q"_s}
        << u"已有付款方式代码为 Q 的付款方式“丙”，与输入的“q”相同（付款方式代码不区分大小写和全半角，末尾的空格不计），"
           "付款方式代码不能重复，请输入其他付款方式代码！"_s;
}

// rows kept by a batched statement are written later, many to a statement: a refusal of a code among
// them is told in the same words, and none of them is stored
void TstCodeKeys::batchedRowsRefusedInWords()
{
    QFETCH(int, freeRows);
    QFETCH(QStringList, codes);
    QFETCH(QString, words);
    DBConn().exec(catalogueOf(u"PayMents"_s).setup);
    const QStringList before = TestDb::rows(u"select PayMentCode from PayMents order by PayMentCode"_s);
    try {
        Transaction tx;
        PreparedStatement add(DBConn(), u"insert into PayMents (PayMentCode,PayMentName) values (?,?)"_s,
                              PreparedStatement::Batched);
        for (int k = 0; k < freeRows; ++k)
            add.run({u"Z%1"_s.arg(k), u"乙"_s});
        for (const QString &code : std::as_const(codes))
            add.run({code, u"丙"_s});
        DBConn().flushRows();
        tx.commit();
        QFAIL("written");
    } catch (const CodeTaken &e) {
        QCOMPARE(e.text(), words);
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"told as: "_s + e.text()));
    }
    QCOMPARE(TestDb::rows(u"select PayMentCode from PayMents order by PayMentCode"_s), before);
}

void TstCodeKeys::requiredValueInWords_data()
{
    QTest::addColumn<QString>("serverText");   // empty: the embedded database's own refusal
    QTest::newRow("embedded") << QString();
    QTest::newRow("server")
        << u"[FreeTDS][SQL Server]Cannot insert the value NULL into column 'TypeName', table "
           "'centre.dbo.Prices_MethodType'; column does not allow nulls. INSERT fails."_s;
    QTest::newRow("server, Chinese messages")
        << u"[Microsoft][ODBC SQL Server Driver][SQL Server]不能将值 NULL 插入列 'TypeName'，表 "
           "'centre.dbo.Prices_MethodType'；列不允许有 Null 值。INSERT 失败。"_s;
}

// a row without a value its column must hold is refused naming the column, on either database
void TstCodeKeys::requiredValueInWords()
{
    QFETCH(QString, serverText);
    const QString insert = u"insert into Prices_MethodType (TypeCode) values (?)"_s;
    const auto expectRefused = [&](const std::function<void()> &write) {
        try {
            write();
            QFAIL("written");
        } catch (const ValueRequired &e) {
            QCOMPARE(e.table(), u"Prices_MethodType"_s);
            QCOMPARE(e.column(), u"TypeName"_s);
            QCOMPARE(e.message(u"名称"_s), u"名称不能为空，请输入名称！"_s);
        } catch (const DbError &e) {
            QFAIL(qPrintable(u"told as: "_s + e.text()));
        }
    };
    if (serverText.isEmpty()) {
        expectRefused([&] { DBConn().exec(insert, {u"01"_s}); });
        QCOMPARE(DBConn().scalar(u"select count(*) from Prices_MethodType"_s).toInt(), 0);
        return;
    }
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &, const QVariantList &) -> QList<QVariantList> { throw DbError(serverText); };
    Database onServer(u"codes server"_s);
    onServer.openServerDriver(server);
    expectRefused([&] { onServer.exec(insert, {u"01"_s}); });
    expectRefused([&] { onServer.insertIdentity(insert, {u"01"_s}); });
}

// on the server the holder is read in the write's transaction with its rows locked, the code bound
void TstCodeKeys::serverReadsTheHolderLocked()
{
    DBConn().exec(catalogueOf(u"Houses"_s).setup);
    auto *server = new RecordingDriver;
    server->withSchema = true;
    server->answer = [&](const QString &sql, const QVariantList &bound) -> QList<QVariantList> {
        return sql.startsWith(u"SELECT"_s, Qt::CaseInsensitive) ? answeredFromTheFile(sql, bound) : QList<QVariantList>();
    };
    Database onServer(u"codes server"_s);
    onServer.openServerDriver(server);
    Recordset rs = Recordset::withFields({u"ID"_s, u"HouseCode"_s, u"HouseType"_s});
    rs.setEditable(u"Houses"_s, u"ID"_s);
    rs.setSource(&onServer);
    rs.addNew();
    rs.setValue(u"HouseCode"_s, u" 103 "_s);
    QVERIFY_THROWS_EXCEPTION(CodeTaken, rs.update());
    const auto read = std::find_if(server->sent.cbegin(), server->sent.cend(), [](const RecordingDriver::Sent &s) {
        return s.sql.contains(u"FROM Houses WITH (UPDLOCK, HOLDLOCK) WHERE HouseCode=?"_s);
    });
    QVERIFY(read != server->sent.cend());
    QCOMPARE(read->values, QVariantList{u"103"_s});   // the blanks at its ends are no part of it
    QCOMPARE(server->units, (QStringList{u"begin"_s, u"rollback"_s}));
    QVERIFY(std::none_of(server->sent.cbegin(), server->sent.cend(),
                         [](const RecordingDriver::Sent &s) { return s.sql.startsWith(u"INSERT"_s); }));
}

QB_TEST_GUILESS_MAIN(TstCodeKeys)
#include "tst_codekeys.moc"
