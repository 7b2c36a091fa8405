#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/References.h"
#include "core/data/SchemaUpgrade.h"
#include "support/RecordingDriver.h"
#include "support/ServerCatalogue.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A delete that rows of another table refuse through a declared reference is told in the manager's
// words, naming the row and what holds it, on the embedded file and on SQL Server alike; nothing is
// deleted.
class TstReferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyReferenceHasWords();
    void deleteRefusedNamesWhatHoldsTheRow_data();
    void deleteRefusedNamesWhatHoldsTheRow();
    void serverFormsOfTheRefusal_data();
    void serverFormsOfTheRefusal();
    void referenceUnderAnotherName_data();
    void referenceUnderAnotherName();

private:
    TestDb *db = nullptr;
};

namespace {

const QString kHeldItem = u"项目 078 精选汗蒸门票 正被下列设置使用，不能删除：\n"_s;
const QString kItemAdvice = u"请先在这些设置中改用其他项目或删除它们。"_s;

void referencesSetUp(const QStringList &statements)
{
    for (const QString &sql : statements)
        DBConn().exec(sql);
}

QString restFeeRuleSql(int tno, const QString &id)
{
    return u"insert into Prices_XiuXiFei (Tno,PriceID,TimeOut,StartRecvTimeType,StartRecvTime,EndRecvTimeType,"
           "EndRecvTime,StartOrderTimeType,StartOrderTime,EndOrderTimeType,EndOrderTime,StartMoneyTimeType,"
           "StartMoneyTime,EndMoneyTimeType,EndMoneyTime,StartMoney,EndMoney) values "
           "(%1,'%2',0,0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,'1900-01-01',0,0)"_s
        .arg(tno)
        .arg(id);
}

// SQL Server's words for a delete its reference refuses (SQL Server 2005 and later, through ODBC)
QString serverRefusal(const QString &table, const QString &column, const QString &refTable)
{
    return u"[FreeTDS][SQL Server]The DELETE statement conflicted with the REFERENCE constraint \"FK_%1_%3\". "
           "The conflict occurred in database \"spa\", table \"dbo.%1\", column '%2'. "
           "[FreeTDS][SQL Server]The statement has been terminated."_s.arg(table, column, refTable);
}

} // namespace

void TstReferences::init()
{
    db = new TestDb;
}

void TstReferences::cleanup()
{
    delete db;
    db = nullptr;
}

// every reference the schema declares (its files and the start-up upgrade) has the manager's words for
// its holding rows and for the catalogue it holds codes of, and its constraint the name the server has
void TstReferences::everyReferenceHasWords()
{
    int seen = 0;
    for (const BaseSchema::Table &t : BaseSchema::tables())
        for (const BaseSchema::Column &c : t.columns) {
            if (c.refTable.isEmpty())
                continue;
            ++seen;
            const QString name = t.name + u'.' + c.name;
            QVERIFY2(References::holder(t.name, c.name), qPrintable(name + u" has no words"_s));
            QVERIFY2(References::catalogue(c.refTable), qPrintable(c.refTable + u" has no words"_s));
            QVERIFY2(BaseSchema::find(c.refTable), qPrintable(name));
        }
    QCOMPARE(References::declared().size(), seen);
    QVERIFY(seen >= 4);
    for (const SchemaUpgrade::Step &s : SchemaUpgrade::steps())
        if (s.kind == SchemaUpgrade::Kind::AddForeignKey)
            QCOMPARE(s.constraint, (References::Reference{s.table, s.columns.value(0).name, s.refTable, {}}.constraint()));
}

void TstReferences::deleteRefusedNamesWhatHoldsTheRow_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("serverText");   // empty: several holders, which the server names one at a time
    QTest::addColumn<QString>("words");
    const QString item = u"insert into Prices (PriceID,PriceName) values ('078','精选汗蒸门票'),('077','足疗')"_s;
    const QString type = u"insert into CardTypes (CardType,CardName) values ('A','金卡'),('B','银卡')"_s;
    const QString deleteItem = u"DELETE FROM Prices WHERE PriceID=?"_s;
    const QString deleteType = u"DELETE FROM CardTypes WHERE CardType=?"_s;
    QTest::newRow("rest-fee rule")
        << QStringList{item, restFeeRuleSql(3, u"078"_s), restFeeRuleSql(1, u"077"_s)} << deleteItem
        << QVariantList{u"078"_s} << serverRefusal(u"Prices_XiuXiFei"_s, u"PriceID"_s, u"Prices"_s)
        << kHeldItem + u"设置休息费：排序号 3 的休息费项目\n"_s + kItemAdvice;
    QTest::newRow("package's additional item")
        << QStringList{item, u"insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values "
                             "(2,',077,',1,'078'),(5,',077,',1,'078'),(4,',078,',1,'077')"_s}
        << deleteItem << QVariantList{u"078"_s} << serverRefusal(u"Prices_FreePackSet"_s, u"AddPriceID"_s, u"Prices"_s)
        << kHeldItem + u"设置减免项目套餐：序号 2、5 的附加项目\n"_s + kItemAdvice;
    QTest::newRow("card type's gift-money pay ratios")
        << QStringList{type, u"insert into CardTypes_Item_GiftPayRate (CardType,PriceList,PayRate) values "
                             "('A',',078,',0.5),('A',',077,',1),('B',',077,',1)"_s}
        << deleteType << QVariantList{u"A"_s}
        << serverRefusal(u"CardTypes_Item_GiftPayRate"_s, u"CardType"_s, u"CardTypes"_s)
        << u"卡类型 A 金卡 正被下列设置使用，不能删除：\n贵宾卡类型明细定义：赠送金额自动支付项目明细定义 2 行\n"
           "请先在这些设置中改用其他卡类型或删除它们。"_s;
    QTest::newRow("card type's pay rates")
        << QStringList{type, u"insert into CardTypes_PayRate (CardType,Tno,PayRate) values ('B',1,1)"_s} << deleteType
        << QVariantList{u"B"_s} << serverRefusal(u"CardTypes_PayRate"_s, u"CardType"_s, u"CardTypes"_s)
        << u"卡类型 B 银卡 正被下列设置使用，不能删除：\n卡类型按项目付款比率：1 行\n"
           "请先在这些设置中改用其他卡类型或删除它们。"_s;
    // the rows the grid deletes as read, their other columns in the condition
    QTest::newRow("deleted as read, two holders")
        << QStringList{item, restFeeRuleSql(7, u"078"_s),
                       u"insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values (1,',077,',1,'078')"_s}
        << u"DELETE FROM Prices WHERE PriceID=? AND PriceName=? AND Price IS NULL"_s
        << QVariantList{u"078"_s, u"精选汗蒸门票"_s} << QString()
        << kHeldItem + u"设置休息费：排序号 7 的休息费项目\n设置减免项目套餐：序号 1 的附加项目\n"_s + kItemAdvice;
    QString twelve = kHeldItem + u"设置休息费：排序号 "_s;
    QStringList rules{item};
    for (int k = 1; k <= 12; ++k)
        rules << restFeeRuleSql(k, u"078"_s);
    rules << restFeeRuleSql(20, u"077"_s);
    QTest::newRow("two items, many rules")
        << rules << u"delete from Prices where PriceID in (?,?)"_s << QVariantList{u"078"_s, u"077"_s} << QString()
        << u"项目 077 足疗 正被下列设置使用，不能删除：\n设置休息费：排序号 20 的休息费项目\n"_s + kHeldItem
               + u"设置休息费：排序号 1、2、3、4、5、6、7、8、9、10 等共 12 行的休息费项目\n"_s + kItemAdvice;
}

void TstReferences::deleteRefusedNamesWhatHoldsTheRow()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QString, serverText);
    QFETCH(QString, words);
    referencesSetUp(setup);
    const QStringList before = TestDb::rows(u"select PriceID from Prices union all select CardType from CardTypes"_s);
    try {
        DBConn().exec(statement, values);
        QFAIL("deleted");
    } catch (const ReferenceRefused &e) {
        QCOMPARE(e.text(), words);
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"told as: "_s + e.text()));
    }
    QCOMPARE(TestDb::rows(u"select PriceID from Prices union all select CardType from CardTypes"_s), before);
    if (serverText.isEmpty())
        return;

    // the server refuses the same delete in its own words; the holding rows are read with the values bound
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &sql, const QVariantList &bound) -> QList<QVariantList> {
        if (sql.startsWith(u"DELETE"_s))
            throw DbError(serverText);
        return RecordingDriver::answeredFromTheFile(sql, bound);
    };
    Database onServer(u"references server"_s);
    onServer.openServerDriver(server);
    try {
        onServer.exec(statement, values);
        QFAIL("deleted");
    } catch (const ReferenceRefused &e) {
        QCOMPARE(e.text(), words);
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"told as: "_s + e.text()));
    }
    QCOMPARE(server->sent.size(), 2);
    QCOMPARE(server->sent.last().values, values);
    QVERIFY(!server->sent.last().sql.contains(values.first().toString()));
}

// The server's text in the forms its versions and languages give it; a write of the holding rows and a
// reading of them that fails
void TstReferences::serverFormsOfTheRefusal_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<bool>("rowsFound");
    QTest::addColumn<QString>("words");   // empty: told as the server tells it
    QTest::addColumn<QString>("codes");   // the server's error numbers, as QODBC gives them
    const QString deleteItem = u"delete from Prices where PriceID=?"_s;
    const QString restFee = kHeldItem + u"设置休息费：排序号 3 的休息费项目\n"_s + kItemAdvice;
    QTest::newRow("SQL Server 2000")
        << deleteItem
        << u"[Microsoft][ODBC SQL Server Driver][SQL Server]DELETE statement conflicted with COLUMN REFERENCE "
           "constraint 'FK_Prices_XiuXiFei_Prices'. The conflict occurred in database 'spa', table 'Prices_XiuXiFei', "
           "column 'PriceID'. (547)"_s
        << true << restFee << QString();
    QTest::newRow("Chinese messages")
        << deleteItem
        << u"[Microsoft][ODBC SQL Server Driver][SQL Server]DELETE 语句与 REFERENCE 约束\"FK_Prices_XiuXiFei_Prices\"冲突。"
           "该冲突发生于数据库\"spa\"，表\"dbo.Prices_XiuXiFei\", column 'PriceID'。"_s
        << true << restFee << QString();
    QTest::newRow("constraint named otherwise")
        << deleteItem
        << u"The DELETE statement conflicted with the REFERENCE constraint \"FK__Prices_Xi__Price__1A2B\". The conflict "
           "occurred in database \"spa\", table \"dbo.Prices_XiuXiFei\", column 'PriceID'."_s
        << true << restFee << QString();
    QTest::newRow("code change")
        << u"UPDATE Prices SET PriceID=?, UserCode=? WHERE PriceID=?"_s
        << u"The UPDATE statement conflicted with the REFERENCE constraint \"FK_Prices_XiuXiFei_Prices\". The conflict "
           "occurred in database \"spa\", table \"dbo.Prices_XiuXiFei\", column 'PriceID'."_s
        << true
        << u"项目 078 精选汗蒸门票 正被下列设置使用，不能修改代码：\n设置休息费：排序号 3 的休息费项目\n"_s + kItemAdvice << QString();
    QTest::newRow("holding rows not read")
        << deleteItem << serverRefusal(u"Prices_XiuXiFei"_s, u"PriceID"_s, u"Prices"_s) << false
        << u"要删除的项目正被下列设置使用，不能删除：\n设置休息费中的休息费项目\n"_s + kItemAdvice << u"547;3621"_s;
    QTest::newRow("a code the catalogue lacks")
        << u"UPDATE Prices_XiuXiFei SET PriceID=? WHERE ID=?"_s
        << u"The UPDATE statement conflicted with the FOREIGN KEY constraint \"FK_Prices_XiuXiFei_Prices\". The conflict "
           "occurred in database \"spa\", table \"dbo.Prices\", column 'PriceID'."_s
        << true << QString() << u"547;3621"_s;
    QTest::newRow("another refusal")
        << deleteItem << u"Lock request time out period exceeded."_s << true << QString() << u"1222"_s;
    // the number a reference's refusal shares with a check's
    QTest::newRow("a check refused")
        << u"UPDATE Prices SET PriceName=? WHERE PriceID=?"_s
        << u"The UPDATE statement conflicted with the CHECK constraint \"CK_Prices_PriceName\". The conflict occurred in "
           "database \"spa\", table \"dbo.Prices\", column 'PriceName'."_s
        << true << QString() << u"547;3621"_s;
}

void TstReferences::serverFormsOfTheRefusal()
{
    QFETCH(QString, statement);
    QFETCH(QString, serverText);
    QFETCH(bool, rowsFound);
    QFETCH(QString, words);
    QFETCH(QString, codes);
    referencesSetUp({u"insert into Prices (PriceID,PriceName) values ('078','精选汗蒸门票')"_s, restFeeRuleSql(3, u"078"_s)});
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &sql, const QVariantList &bound) -> QList<QVariantList> {
        if (!sql.startsWith(u"select"_s))
            throw DbError(serverText, QString(), codes);
        if (!rowsFound)
            throw DbError(u"Invalid object name 'Prices_XiuXiFei'."_s);
        return RecordingDriver::answeredFromTheFile(sql, bound);
    };
    Database onServer(u"references server"_s);
    onServer.openServerDriver(server);
    const QVariantList values = statement.count(u'?') == 3   ? QVariantList{u"079"_s, u"001"_s, u"078"_s}
                                : statement.contains(u"SET PriceName"_s) ? QVariantList{u"汗蒸门票"_s, u"078"_s}
                                                                        : QVariantList{u"078"_s, 1}.mid(0, statement.count(u'?'));
    try {
        onServer.exec(statement, values);
        QFAIL("written");
    } catch (const ReferenceRefused &e) {
        QVERIFY2(!words.isEmpty(), qPrintable(e.text()));
        QCOMPARE(e.text(), words);
    } catch (const DbError &e) {
        QVERIFY2(words.isEmpty(), qPrintable(e.text()));
        // the server's own refusal, told in the manager's words of its own meaning
        QVERIFY(e.said().contains(serverText));
        QVERIFY2(!QString(e.text()).remove(QRegularExpression(u"“[^”]*”"_s)).contains(QRegularExpression(u"[A-Za-z]{3,}"_s)),
                     qPrintable(e.text()));
    }
}

// A site whose references were made by hand or by another tool: the server names its own constraint, in
// the login's language, and QODBC gives its error number 547 (Qt 6.5 on) or only the last record's; the
// refusal is told in the manager's words all the same, as the server's catalogue or its number and
// words show it. A refusal by a reference the schema does not declare, or of another kind, is told as
// the server tells it.
void TstReferences::referenceUnderAnotherName_data()
{
    using Language = ServerCatalogue::Language;
    using Codes = ServerCatalogue::Codes;
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("reference");   // the reference the site made: "name table column refTable"
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("codes");
    QTest::addColumn<bool>("catalogueRead");
    QTest::addColumn<QString>("words");   // empty: told as the server tells it
    const QString deleteItem = u"delete from Prices where PriceID=?"_s;
    const QString deleteType = u"DELETE FROM CardTypes WHERE CardType=?"_s;
    const QString restFee = kHeldItem + u"设置休息费：排序号 3 的休息费项目\n"_s + kItemAdvice;
    const QString giftRate = u"卡类型 A 金卡 正被下列设置使用，不能删除：\n贵宾卡类型明细定义：赠送金额自动支付项目明细定义 2 行\n"
                             "请先在这些设置中改用其他卡类型或删除它们。"_s;
    const QString payRate = u"卡类型 A 金卡 正被下列设置使用，不能删除：\n卡类型按项目付款比率：1 行\n"
                            "请先在这些设置中改用其他卡类型或删除它们。"_s;
    const QString restFeeRef = u"FK__Prices_Xi__Price__0AD2A005 Prices_XiuXiFei PriceID Prices"_s;
    const QString giftRateRef = u"FK__CardTypes__CardT__5EBF139D CardTypes_Item_GiftPayRate CardType CardTypes"_s;
    QTest::newRow("Chinese, last record's number")
        << deleteItem << restFeeRef << int(Language::Chinese) << int(Codes::Last) << true << restFee;
    QTest::newRow("Chinese, every number, catalogue unread")
        << deleteItem << restFeeRef << int(Language::Chinese) << int(Codes::Every) << false << restFee;
    QTest::newRow("Chinese, card type's gift-money pay ratios")
        << deleteType << giftRateRef << int(Language::Chinese) << int(Codes::Last) << true << giftRate;
    QTest::newRow("Chinese, card type's pay rates")
        << deleteType << u"FK__CardTypes__CardT__60A75C0F CardTypes_PayRate CardType CardTypes"_s
        << int(Language::Chinese) << int(Codes::Every) << true << payRate;
    QTest::newRow("English, card type")
        << deleteType << giftRateRef << int(Language::English) << int(Codes::Last) << true << giftRate;
    QTest::newRow("a reference the schema does not declare")
        << deleteItem << u"FK_HouseType_Auto_Prices HouseType_Auto PriceId0 Prices"_s << int(Language::Chinese)
        << int(Codes::Every) << true << QString();
}

void TstReferences::referenceUnderAnotherName()
{
    QFETCH(QString, statement);
    QFETCH(QString, reference);
    QFETCH(int, language);
    QFETCH(int, codes);
    QFETCH(bool, catalogueRead);
    QFETCH(QString, words);
    referencesSetUp({u"insert into Prices (PriceID,PriceName) values ('078','精选汗蒸门票')"_s, restFeeRuleSql(3, u"078"_s),
                     u"insert into CardTypes (CardType,CardName) values ('A','金卡')"_s,
                     u"insert into CardTypes_Item_GiftPayRate (CardType,PriceList,PayRate) values "
                     "('A',',078,',0.5),('A',',077,',1)"_s,
                     u"insert into CardTypes_PayRate (CardType,Tno,PayRate) values ('A',1,1)"_s,
                     u"insert into HouseType_Auto (HouseType,JobCode,PriceId0) values ('01','1','078')"_s});
    const QStringList made = reference.split(u' ');
    ServerCatalogue catalogue = ServerCatalogue::declared();
    catalogue.exec(u"ALTER TABLE dbo.%2 ADD CONSTRAINT %1 FOREIGN KEY (%3) REFERENCES dbo.%4 (%5) ON UPDATE CASCADE"_s.arg(
        made.at(0), made.at(1), made.at(2), made.at(3), made.at(3) == u"Prices"_s ? u"PriceID"_s : u"CardType"_s));
    const DbError refused = catalogue.conflict(statement.section(u' ', 0, 0).toUpper(), made.at(0),
                                               ServerCatalogue::Language(language), ServerCatalogue::Codes(codes));
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &sql, const QVariantList &bound) -> QList<QVariantList> {
        if (sql == Dialect(Dialect::SqlServer).referencesProbe()) {
            if (!catalogueRead)
                throw DbError(u"The SELECT permission was denied on the object 'foreign_keys'."_s, QString(), u"229"_s);
            const Recordset rs = catalogue.query(sql, bound);
            QList<QVariantList> out;
            for (int r = 0; r < rs.recordCount(); ++r)
                out << QVariantList{rs.valueAt(r, 0), rs.valueAt(r, 1), rs.valueAt(r, 2), rs.valueAt(r, 3)};
            return out;
        }
        if (!sql.startsWith(u"select"_s))
            throw refused;
        return RecordingDriver::answeredFromTheFile(sql, bound);
    };
    Database onServer(u"references server"_s);
    onServer.openServerDriver(server);
    try {
        onServer.exec(statement, {statement.contains(u"CardTypes"_s) ? u"A"_s : u"078"_s});
        QFAIL("deleted");
    } catch (const ReferenceRefused &e) {
        QVERIFY2(!words.isEmpty(), qPrintable(e.text()));
        QCOMPARE(e.text(), words);
    } catch (const DbError &e) {
        QVERIFY2(words.isEmpty(), qPrintable(u"told as: "_s + e.text()));
        QVERIFY(e.text().contains(refused.text()));
    }
}

QB_TEST_GUILESS_MAIN(TstReferences)
#include "tst_references.moc"
