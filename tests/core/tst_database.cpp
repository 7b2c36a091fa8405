#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/FormulaFigures.h"
#include "core/data/MoneyRange.h"
#include "core/data/Recordset.h"
#include "core/data/SqlGuard.h"
#include "support/RecordingDriver.h"
#include "support/StatementLog.h"
#include "support/TestDb.h"

#include <QCollator>
#include <QProcess>
#include <sqlite3.h>
#include <QThread>
#include <QtTest>
#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

class TstDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void collation_data();
    void collation();
    void collationOfManyNewCharacters();
    void collationInSql();
    void indexesOfAnOlderOrderMadeAgain();
    void orderMadeAgainByAnotherStationIsFollowed_data();
    void orderMadeAgainByAnotherStationIsFollowed();
    void moneySumsExactly();
    void moneyResultsNearest_data();
    void moneyResultsNearest();
    void boundValuesAreData();
    void errorsCarryServerText();
    void overflowNamesTheRowsItRead_data();
    void rowsNamedByTheirCodes_data();
    void rowsNamedByTheirCodes();
    void refusedRowsCounted_data();
    void refusedRowsCounted();
    void overflowNamesTheRowsItRead();
    void textsTheSharedDatabaseCannotHold_data();
    void textsTheSharedDatabaseCannotHold();
    void everyPathSendsAsExec_data();
    void everyPathSendsAsExec();
    void transactionRollsBackWhole();
    void readsThatBelongTogether();
    void batchedRowsKeepTheirOrder();
    void batchedRowsRefusedOrDropped();
    void batchedRowsCheckedByTheWriter_data();
    void batchedRowsCheckedByTheWriter();
    void batchedRowsLeaveNumberDefaults();
    void recordsetValueIds();
    void rowsAppendedAsStored_data();
    void rowsAppendedAsStored();
    void nextRowKeyAsTheDatabaseGivesIt();
    void statementsPreparedOnce();
    void selectNamesItsOwnValues_data();
    void selectNamesItsOwnValues();
    void writerChecksFollowAnotherStationsSchema_data();
    void writerChecksFollowAnotherStationsSchema();
    void onlyRealDateTimes_data();
    void onlyRealDateTimes();
    void recordsetFilterSortFind();
    void recordsetSortsAsTheDatabase();
    void recordsetFiguresAsTheDatabase();
    void recordsetWriteBack();
    void recordsetWriteBackOnTwoKeyFields();
    void rolledBackWriteStaysToWrite_data();
    void rolledBackWriteStaysToWrite();
    void lockNotHadBeginsNoTransaction();
    void cloneHasOwnPosition();
    void nameLookupsKeepNoMissingName();
    void odbcConnectionText();
    void schemaViews();
    void schemaIndexes_data();
    void schemaIndexes();
    void declaredIndexesAreCreated();
    void largeResults();
};

void TstDatabase::collation_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("case") << "abc" << "ABC" << 0;
    QTest::newRow("trailing blanks") << "abc" << "ABC  " << 0;
    QTest::newRow("leading blank counts") << " abc" << "abc" << -1;
    QTest::newRow("digits before letters") << "9" << "a" << -1;
    QTest::newRow("latin before chinese") << "z" << "阿" << -1;
    QTest::newRow("pinyin bing < shi") << "病假" << "事假" << -1;
    QTest::newRow("pinyin an < zhang") << "安" << "张" << -1;
    QTest::newRow("chinese case blind tail") << "张a " << "张A" << 0;
    QTest::newRow("prefix shorter first") << "ab" << "abc" << -1;
    QTest::newRow("punctuation before digits") << "a~" << "a0" << -1;
    QTest::newRow("underscore before letters") << "A_1" << "Ab" << -1;
    // width does not count, as in the server's Chinese_PRC_CI_AS
    QTest::newRow("full-width letters") << "ＡＢＣ" << "abc" << 0;
    QTest::newRow("full-width digits") << "００１" << "001" << 0;
    QTest::newRow("full-width punctuation") << "（１）－Ａ" << "(1)-a" << 0;
    QTest::newRow("ideographic space") << "a　b" << "a b" << 0;
    QTest::newRow("trailing ideographic space") << "张三　" << "张三" << 0;
    QTest::newRow("full-width digit before letter") << "９" << "a" << -1;
    QTest::newRow("full-width letter before chinese") << "Ｚ" << "阿" << -1;
    QTest::newRow("full-width in chinese text") << "张Ａ１" << "张a1" << 0;
    // texts that share their first bytes, up to the middle of a character
    QTest::newRow("shared bytes of ding < san") << "张三" << "张丁" << 1;
    QTest::newRow("shared text, latin before chinese") << "12-张三a" << "12-张三阿" << -1;
    QTest::newRow("shared text, shorter first") << "12-张" << "12-张三" << -1;
    QTest::newRow("shared pair of surrogates") << "张😀a" << "张😀B" << -1;
    QTest::newRow("shared text, full-width tail") << "12-张三Ａ" << "12-张三a" << 0;
}

void TstDatabase::collation()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    QCOMPARE(Collation::compare(a, b), sign);
    QCOMPARE(Collation::compare(b, a), -sign);
    // texts held equal are counted once in memory (Recordset::distinctCount) through their hash
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    QCOMPARE(Collation::compareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size())), sign);
    if (sign == 0)
        QCOMPARE(Collation::hashUtf8(x.constData(), int(x.size())), Collation::hashUtf8(y.constData(), int(y.size())));
    // texts of ASCII characters are ranked by keys compared byte by byte, in the same order
    std::string kx, ky;
    if (Collation::asciiSortKey(x.constData(), int(x.size()), kx) && Collation::asciiSortKey(y.constData(), int(y.size()), ky))
        QCOMPARE(kx.compare(ky) < 0 ? -1 : kx.compare(ky) > 0 ? 1 : 0, sign);
}

// every comparison meets characters not seen before on this thread (a fresh thread starts with no
// keys made), so each one makes a key while the other's is in use
void TstDatabase::collationOfManyNewCharacters()
{
    QStringList wrong;
    QThread *t = QThread::create([&] {
        QCollator col(QLocale(QLocale::Chinese, QLocale::China));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        const QString zhang = QStringLiteral("张");
        for (char16_t c = 0x4E00; c < 0x4E00 + 600; ++c) {
            const QString other(QChar{c});
            const int want = col.compare(zhang, other), got = Collation::compare(zhang, other);
            if ((want > 0) != (got > 0) || (want < 0) != (got < 0))
                wrong << other;
        }
    });
    t->start();
    QVERIFY(t->wait(NeverEnds::ms()));
    delete t;
    QCOMPARE(wrong, QStringList());
}

void TstDatabase::collationInSql()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Name varchar(20) COLLATE CNCI)");
    for (const char *n : {"事假", "病假", "abc", "B", "年假"})
        c.exec("insert into T (Name) values (?)", {QString::fromUtf8(n)});
    QCOMPARE(c.scalar("select count(*) from T where Name=?", {"ABC "}).toInt(), 1);
    Recordset r = c.query("select Name from T order by Name");
    QStringList order;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        order << r.text("name");
    QCOMPARE(order, QStringList({"abc", "B", "病假", "年假", "事假"}));
    QCOMPARE(c.scalar("select count(distinct Name) from T").toInt(), 5);
    // a code typed full-width finds its row, as on the server; LIKE compares the same way
    QCOMPARE(c.scalar("select count(*) from T where Name=?", {"ａｂｃ　"}).toInt(), 1);
    QCOMPARE(c.scalar("select count(*) from T where Name like ?", {"ＡＢ%"}).toInt(), 1);
}

// A file whose indexes were made while width still counted keeps that order until they are all made
// again at once; not while a unique key holds values the new order takes for equal: those are told
// and kept, and the next start tries again.
void TstDatabase::indexesOfAnOlderOrderMadeAgain()
{
    TestDb db(false);
    const QString path = db.path();
    DBConn().close();
    sqlite3 *old = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &old), SQLITE_OK);
    Collation::useOrder(old, false);
    QCOMPARE(sqlite3_exec(old, "create table T (Code varchar(20) COLLATE CNCI unique, Name varchar(20) COLLATE CNCI);"
                               "create index IX_T_Name on T (Name);"
                               "insert into T values ('ＡＢ１','Ｘ'),('ab1','y'),('c','x'),('d','Ｙ')",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(old);
    db.reopen();
    auto &c = DBConn();
    QCOMPARE(BaseSchema::reorder(c), QStringList{"T (Code): ab1 / ＡＢ１"});
    const Database::EmbeddedOnly own;
    QCOMPARE(c.scalar("PRAGMA user_version").toInt(), 0);
    QCOMPARE(c.scalar("select count(*) from T where Name=?", {"X"}).toInt(), 1);   // the file's order still
    c.exec("update T set Code='ab2' where Name='y'");
    QCOMPARE(BaseSchema::reorder(c), QStringList());
    QCOMPARE(c.scalar("PRAGMA user_version").toInt(), Collation::OrderVersion);
    QCOMPARE(c.scalar("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(c.scalar("select count(*) from T where Name=?", {"X"}).toInt(), 2);
    QCOMPARE(c.scalar("select count(*) from T where Code=?", {"ＡＢ２"}).toInt(), 1);
    db.reopen();   // the next connection takes the file's new order
    QCOMPARE(c.scalar("select count(*) from T where Code=?", {"ＡＢ１"}).toInt(), 1);
    // a file made today is in today's order
    TestDb fresh;
    QCOMPARE(DBConn().scalar("PRAGMA user_version").toInt(), Collation::OrderVersion);
}

void TstDatabase::orderMadeAgainByAnotherStationIsFollowed_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"alone", "in a transaction", "prepared", "batched", "during a read", "start-up"})
        QTest::newRow(way) << QString(way);
}

// Two stations on a file whose indexes are of the order where width counted: this one opens it (at
// its login box), another one's start-up, in a process of its own, makes them again in today's order.
// This one's writes follow the file's order, however they are sent: a code that differs from one held
// only in width is refused by the unique key, and the file stays whole. While a statement of its own
// still runs, the connection cannot change its order: the write is refused with a message.
void TstDatabase::orderMadeAgainByAnotherStationIsFollowed()
{
    QFETCH(QString, way);
    TestDb db;
    auto &c = DBConn();
    const auto integrity = [&] {
        const Database::EmbeddedOnly own;
        return c.scalar("PRAGMA integrity_check").toString();
    };
    {
        const Database::EmbeddedOnly own;
        c.exec("PRAGMA user_version=0");
        db.reopen();   // the older program's order, in which it made the indexes
        c.exec("REINDEX CNCI");
    }
    c.exec("insert into Users (UserCode,ChineseName) values ('ＡＢ9','甲')");
    db.reopen();
    QProcess other;
    other.start(QStringLiteral(DBSTART_EXE), {db.path()});
    QVERIFY2(other.waitForFinished(NeverEnds::ms()) && other.exitCode() == 0, other.readAllStandardError().constData());
    QCOMPARE(other.readAllStandardOutput(), QByteArray());

    QString error;
    const auto attempt = [&](const std::function<void()> &write) {
        try {
            write();
        } catch (const DbError &e) {
            error = e.text();
        }
    };
    const auto insertAB9 = [&] { c.exec("insert into Users (UserCode,ChineseName) values ('AB9','乙')"); };
    if (way == "alone") {
        attempt(insertAB9);
    } else if (way == "in a transaction") {
        attempt([&] {
            Transaction tx;
            c.exec("insert into Users (UserCode,ChineseName) values ('aｂ9','乙')");
            tx.commit();
        });
    } else if (way == "prepared" || way == "batched") {
        attempt([&] {
            PreparedStatement st(c, "insert into Users (UserCode,ChineseName) values (?,?)",
                                 way == "batched" ? PreparedStatement::Batched : PreparedStatement::Immediate);
            st.run({"Ab9", "乙"});
            c.flushRows();
        });
    } else if (way == "during a read") {
        c.readRows("select UserCode from Users", {}, [&](const RowView &) {
            attempt([&] { c.exec("insert into Users (UserCode,ChineseName) values ('C1','丙')"); });
        });
        QVERIFY2(error.contains("重新登录"), qPrintable(error));
        QCOMPARE(c.scalar("select count(*) from Users").toInt(), 1);
        attempt(insertAB9);   // the read has ended
    } else {
        // its own start-up finds the file made again: it reads in the new order at once
        QCOMPARE(BaseSchema::reorder(c), QStringList());
        QCOMPARE(c.scalar("select count(*) from Users where UserCode=?", {"ab9"}).toInt(), 1);
        attempt(insertAB9);
    }
    // the unique key's refusal, in words (rows kept for a batch too, written later)
    QVERIFY2(error.contains(u"工号不能重复"_s), qPrintable(error));
    QCOMPARE(integrity(), QString("ok"));
    c.exec("insert into Users (UserCode,ChineseName) values ('C1','丙')");
    QCOMPARE(c.scalar("select count(*) from Users where UserCode=?", {"ａｂ９"}).toInt(), 1);
    QCOMPARE(integrity(), QString("ok"));
}

void TstDatabase::moneySumsExactly()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table M (ID integer primary key, Amount REAL, Total REAL)");
    c.exec("insert into M (Amount, Total) values (0.1, 0.3)");
    c.exec("insert into M (Amount, Total) values (0.2, 0.3)");
    const QString sumExpr = c.dialect().moneyRound("SUM(Amount)");
    QCOMPARE(c.scalar(QString("select count(*) from M having %1 <> MAX(Total)").arg(sumExpr)).toInt(), 0);
    QCOMPARE(c.scalar(QString("select %1 from M").arg(sumExpr)).toDouble(), 0.3);
    Recordset r = c.query("select SUM(Amount) as S from M");
    QCOMPARE(r.value("s").toDouble(), 0.3);   // rounded to 4 places on reading
}

void TstDatabase::boundValuesAreData()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Name varchar(20) COLLATE CNCI)");
    const QString evil = "x' or '1'='1";
    c.exec("insert into T (Name) values (?)", {"plain"});
    QCOMPARE(c.scalar("select count(*) from T where Name=?", {evil}).toInt(), 0);
    c.exec("insert into T (Name) values (?)", {evil});
    c.exec("insert into T (Name) values (?)", {QString(5000, QChar(u'%'))});
    QCOMPARE(c.scalar("select Name from T where ID=2").toString(), evil);
    QCOMPARE(c.scalar("select " + c.dialect().length("Name") + " from T where ID=3").toInt(), 5000);
}

void TstDatabase::errorsCarryServerText()
{
    TestDb db;
    try {
        DBConn().exec("select * from NoSuchTable");
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains("no such table"), qPrintable(e.text()));
    }
}

void TstDatabase::moneyResultsNearest_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("decimal");   // the exact result, read as text for its nearest double
    const QString ten = u"select moneyprod(?,0.0001)"_s;
    QTest::newRow("a ten-thousandth") << ten << QVariantList{1} << u"1e-4"_s;
    QTest::newRow("below 0") << ten << QVariantList{-7} << u"-7e-4"_s;
    QTest::newRow("many digits") << ten << QVariantList{qlonglong(123456789012345)} << u"123456789012345e-4"_s;
    QTest::newRow("money's top") << ten << QVariantList{qlonglong(922337203685477)} << u"922337203685477e-4"_s;
    QTest::newRow("units past exact doubles") << u"select moneyprod(?,1)"_s << QVariantList{qlonglong(922337203685477)}
                                              << u"922337203685477"_s;
    QTest::newRow("a quotient") << u"select moneyquot(1,3)"_s << QVariantList{} << u"0.3333"_s;
    QTest::newRow("a remainder") << u"select decmod(?,0.7)"_s << QVariantList{10.1} << u"0.3"_s;
}

// money arithmetic gives the double nearest its exact decimal result
void TstDatabase::moneyResultsNearest()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, decimal);
    TestDb db;
    QCOMPARE(QString::number(DBConn().scalar(sql, params).toDouble(), 'g', 17), QString::number(decimal.toDouble(), 'g', 17));
}

void TstDatabase::overflowNamesTheRowsItRead_data()
{
    QTest::addColumn<QStringList>("before");   // statements another program and the window ran first
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("notNamed");
    const QString product = u"select sum(moneyprod(u.Cu_CardMoney,u.Cu_GiftMoney)) from Card_UseList u"_s;
    QTest::newRow("a product of two amounts")
        << QStringList{u"insert into Card_UseList (CardNo,Cu_CardMoney,Cu_GiftMoney) values ('A1',1e8,1e8),('A2',10,10)"_s}
        << product << QStringList{u"卡号 A1 的金额 100000000.00"_s} << QStringList{u"A2"_s};
    QTest::newRow("a table read before")
        << QStringList{u"insert into Card_UseList (CardNo,Cu_CardMoney,Cu_GiftMoney) values ('A1',6e14,2)"_s,
                       u"insert into CardTypes (CardType,CardName,Sell_Price) values ('01','金卡',6e14)"_s,
                       u"select Sell_Price from CardTypes"_s}
        << product << QStringList{u"卡号 A1 的金额 600000000000000.00"_s} << QStringList{u"卡类型"_s};
    QTest::newRow("a table joined for its names")
        << QStringList{u"insert into Card_UseList (CardNo,Cu_CardMoney,Cu_GiftMoney) values ('A1',6e14,2)"_s,
                       u"insert into Cards (CardNo,CardType) values ('A1','01')"_s,
                       u"insert into CardTypes (CardType,CardName,Sell_Price) values ('01','金卡',6e14)"_s}
        << product + u" join Cards c on c.CardNo=u.CardNo join CardTypes t on t.CardType=c.CardType where t.CardName<>''"_s
        << QStringList{u"卡号 A1 的金额 600000000000000.00"_s} << QStringList{u"卡类型"_s};
}

// A figure past what money holds met by the database in a statement: the refusal names the rows of the
// tables the statement reads whose figures took it there (or, for a product, those holding a factor of
// it), in full, and no row of a table it only looks names up in, or of one read before
void TstDatabase::overflowNamesTheRowsItRead()
{
    QFETCH(QStringList, before);
    QFETCH(QString, failing);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);
    TestDb db;
    {
        const Database::EmbeddedOnly otherProgram;
        for (const QString &sql : before)
            DBConn().exec(sql);
    }
    try {
        DBConn().query(failing);
        QFAIL("no refusal");
    } catch (const MoneyOverflow &e) {
        for (const QString &n : named)
            QVERIFY2(e.text().contains(n), qPrintable(e.text()));
        for (const QString &n : notNamed)
            QVERIFY2(!e.text().contains(n), qPrintable(e.text()));
    }
}

void TstDatabase::rowsNamedByTheirCodes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("name");
    QTest::newRow("a checkout") << u"Bills"_s << QStringList{u"BillID"_s, u"BillCode"_s} << QVariantList{7, u"0002"_s} << u"单号 0002"_s;
    QTest::newRow("a card's ledger row") << u"Card_UseList"_s << QStringList{u"ID"_s, u"CardNo"_s, u"BillCode"_s}
                                         << QVariantList{3, u"A1"_s, u"B9"_s} << u"卡号 A1 单号 B9"_s;
    QTest::newRow("a technician") << u"Emp_Penalty"_s << QStringList{u"ID"_s, u"EmpCode"_s} << QVariantList{1, u"018"_s}
                                  << u"技师 018"_s;
    QTest::newRow("a staff member's penalty") << u"S_Emp_Penalty"_s << QStringList{u"ID"_s, u"Code"_s}
                                              << QVariantList{1, u"S0003"_s} << u"员工 S0003"_s;
    QTest::newRow("the salary sheet's view") << u"Q_Salary"_s << QStringList{u"id"_s, u"EmpCode"_s, u"S0"_s}
                                             << QVariantList{4, u"S0012"_s, 1e16} << u"员工 S0012"_s;
    QTest::newRow("a code column of no staff table") << u"Bills"_s << QStringList{u"ID"_s, u"Code"_s} << QVariantList{5, u"X"_s}
                                                     << u"序号 5"_s;
    // the card balance rows: a card joined to its staged row, whose item code holds the card's number
    QTest::newRow("a card staged where an item stands") << QString() << QStringList{u"CardNo"_s, u"CardType"_s, u"ID"_s, u"PriceID"_s}
                                                        << QVariantList{u"100002"_s, u"01"_s, 9, u"100002"_s} << u"卡号 100002"_s;
}

// a row as a refusal names it: by the codes a manager finds it by, a staff member's as a staff member's
void TstDatabase::rowsNamedByTheirCodes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, name);
    QCOMPARE(MoneyRange::rowName(fields, [&](int i) { return values.value(i); }, table), name);
}

void TstDatabase::refusedRowsCounted_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("last");   // the last line of the rows behind a total, at most six
    QTest::addColumn<QString>("people");   // the people a run refuses, at most ten
    QTest::newRow("six") << 6 << u"单号 06 的实收金额 600000000000000.00"_s << u"001 甲、002 甲、003 甲、004 甲、005 甲、006 甲"_s;
    QTest::newRow("twelve") << 12 << u"……等共 12 行的实收金额"_s
                            << u"001 甲、002 甲、003 甲、004 甲、005 甲、006 甲、007 甲、008 甲、009 甲、010 甲 等共 12 人"_s;
}

// a list of refused rows that names only some of them says how many there are
void TstDatabase::refusedRowsCounted()
{
    QFETCH(int, rows);
    QFETCH(QString, last);
    QFETCH(QString, people);
    QList<std::pair<double, QString>> figures;
    QStringList names;
    for (int i = 1; i <= rows; ++i) {
        figures.append({6e14, u"单号 %1"_s.arg(i, 2, 10, QChar(u'0'))});
        names << u"%1 甲"_s.arg(i, 3, 10, QChar(u'0'));
    }
    const QStringList behind = MoneyRange::rowsBehind(figures, u"实收金额"_s);
    QCOMPARE(behind.size(), std::min(rows, 6) + (rows > 6 ? 1 : 0));
    QCOMPARE(behind.last(), last);
    QCOMPARE(FormulaFigures::listed(names), people);
}

void TstDatabase::transactionRollsBackWhole()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Name varchar(20) COLLATE CNCI not null)");
    try {
        Transaction tx;
        c.exec("insert into T (Name) values ('a')");
        c.exec("insert into T (Name) values (?)", {QVariant()});   // fails: not null
        tx.commit();
    } catch (const DbError &) {
    }
    QCOMPARE(c.scalar("select count(*) from T").toInt(), 0);
    QVERIFY(!c.inTransaction());
}

void TstDatabase::readsThatBelongTogether()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, N int)");
    c.exec("insert into T (N) values (1)");
    sqlite3 *other = nullptr;   // another station on the same file
    QCOMPARE(sqlite3_open(sqlite3_db_filename(c.sqliteHandle(), "main"), &other), SQLITE_OK);
    {
        const ReadSnapshot reads;
        QCOMPARE(c.scalar("select sum(N) from T").toInt(), 1);
        QCOMPARE(sqlite3_exec(other, "insert into T (N) values (2)", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(c.scalar("select sum(N) from T").toInt(), 1);   // one state for all the reads
        {
            const ReadSnapshot inner;
            QCOMPARE(c.scalar("select count(*) from T").toInt(), 1);
        }
        QCOMPARE(c.scalar("select sum(N) from T").toInt(), 1);
        QVERIFY(!c.inTransaction());
    }
    QCOMPARE(c.scalar("select sum(N) from T").toInt(), 3);
    {
        // a write among the reads takes the write lock as always
        const ReadSnapshot reads;
        QCOMPARE(c.scalar("select sum(N) from T").toInt(), 3);
        Transaction tx;
        c.exec("insert into T (N) values (4)");
        tx.commit();
        QCOMPARE(sqlite3_exec(other, "insert into T (N) values (8)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QCOMPARE(c.scalar("select sum(N) from T").toInt(), 15);
    sqlite3_close(other);
}

void TstDatabase::textsTheSharedDatabaseCannotHold_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("character");   // the one refused; empty: refused for its width
    QTest::addColumn<bool>("stored");
    QTest::newRow("emoji") << u"QZXM\U0001F600"_s << u"\U0001F600"_s << false;
    QTest::newRow("Thai") << u"ตั้งค่า"_s << u"ต"_s << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString(QChar(0xD800)) << false;
    QTest::newRow("101 letters") << QString(101, u'a') << QString() << false;
    QTest::newRow("51 double-byte characters") << QString(51, QChar(0x957F)) << QString() << false;
    QTest::newRow("50 double-byte characters") << QString(50, QChar(0x957F)) << QString() << true;
    QTest::newRow("GBK punctuation and symbols") << u"“甲”·乙…￥"_s << QString() << true;
}

// the program refuses a text before it reaches the database, naming the column and why; the
// embedded schema refuses it too when it comes another way
void TstDatabase::textsTheSharedDatabaseCannotHold()
{
    QFETCH(QString, value);
    QFETCH(QString, character);
    QFETCH(bool, stored);
    TestDb db;
    auto &c = DBConn();
    const QString insert = u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('m','s',?)"_s;
    if (stored) {
        c.exec(insert, {value});
        QCOMPARE(c.scalar(u"select Item_Value from System_Setup"_s).toString(), value);
        return;
    }
    try {
        c.exec(insert, {value});
        QFAIL("the text was stored");
    } catch (const TextRefused &e) {
        QCOMPARE(e.table(), u"System_Setup"_s);
        QCOMPARE(e.column(), u"Item_Value"_s);
        QCOMPARE(e.width(), 100);
        QCOMPARE(e.character(), character);
        QCOMPARE(e.message(u"参数值"_s), character.isEmpty()
                     ? u"“参数值”最多只能输入100个字节（一个汉字占两个字节），请修改！"_s
                     : u"“参数值”中的字符“%1”不能存入数据库，请修改！"_s.arg(character));
    }
    // compared, not written: a condition may hold any text
    QCOMPARE(c.query(u"select * from System_Setup where Item_Value=?"_s, {value}).recordCount(), 0);
    // a text that reaches the embedded file without the program's check is refused by its schema
    if (!character.isEmpty() && !character.at(0).isSurrogate()) {
        const Database::EmbeddedOnly own;
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec(u"insert into System_Setup (Item_Value) values ('%1')"_s.arg(value)));
    }
    QCOMPARE(c.scalar(u"select count(*) from System_Setup"_s).toInt(), 0);
}

void TstDatabase::everyPathSendsAsExec_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("exec") << "exec";
    QTest::newRow("insertIdentity") << "insertIdentity";
    QTest::newRow("prepared") << "prepared";
    QTest::newRow("prepared batched") << "batched";
    QTest::newRow("prepared values") << "values";
    QTest::newRow("prepared values of texts") << "texts";
}

// What each way of writing sends: date texts go to SQL Server as datetimes (not read by the login's
// DATEFORMAT), a text the code page lacks is refused before anything is sent, and the guard sees it
void TstDatabase::everyPathSendsAsExec()
{
    QFETCH(QString, path);
    const QString sql = "insert into Cards (CardNo,StartDay,EndDay,ClientName,RemainNum) values (?,?,?,?,?)";
    auto send = [&](Database &db, const QVariantList &v) {
        if (path == "exec") {
            db.exec(sql, v);
        } else if (path == "insertIdentity") {
            db.insertIdentity(sql, v);
        } else if (path == "values") {
            PreparedStatement st(db, sql);
            const QByteArray no = v.at(0).toString().toUtf8(), start = v.at(1).toString().toUtf8(),
                             end = v.at(2).toString().toUtf8(), name = v.at(3).toString().toUtf8();
            st.runValues({SqlValue(no), SqlValue(start), SqlValue(end), SqlValue(name), SqlValue(v.at(4))});
        } else if (path == "texts") {
            PreparedStatement st(db, sql);
            const QString no = v.at(0).toString(), start = v.at(1).toString(), end = v.at(2).toString(),
                          name = v.at(3).toString();
            st.runValues({SqlValue(no), SqlValue(start), SqlValue(end), SqlValue(name), SqlValue(v.at(4))});
        } else {
            Transaction tx;
            PreparedStatement st(db, sql, path == "batched" ? PreparedStatement::Batched : PreparedStatement::Immediate);
            st.run(v);
            tx.commit();
        }
    };
    const QVariantList card{"C01", "2026-03-04", "2026-12-14 08:30", "张三", 1.5};
    QStringList found;
    TestDb db;
    Database::setGuardReporter([&](const QString &finding, const SourceWhere &) { found << finding; });

    auto *recorder = new RecordingDriver;
    recorder->answer = [](const QString &s, const QVariantList &) {
        return s.contains("SCOPE_IDENTITY") ? QList<QVariantList>{{7}} : QList<QVariantList>{};
    };
    Database server(u"server"_s);
    server.openServerDriver(recorder);
    send(server, card);
    QCOMPARE(recorder->sent.size(), 1);
    QCOMPARE(recorder->sent.first().rendered(),
             QString("'C01', datetime '2026-03-04 00:00:00', datetime '2026-12-14 08:30:00', '张三', 1.5"));
    send(DBConn(), card);
    QCOMPARE(TestDb::rows("select CardNo,StartDay,EndDay,ClientName,RemainNum from Cards"),
             QStringList{"C01 2026-03-04 2026-12-14 08:30 张三 1.5"});

    // a character the code page lacks, and a text of 52 code-page bytes for a column of 50
    QVariantList emoji = card, wide = card;
    emoji[0] = "C02";
    emoji[3] = u"张😀"_s;
    wide[0] = "C02";
    wide[3] = QString(26, u'张');
    for (const QVariantList &refused : {emoji, wide})
        for (Database *to : {&server, &DBConn()}) {
            try {
                send(*to, refused);
                QFAIL("the text was sent");
            } catch (const TextRefused &e) {
                QCOMPARE(e.column(), QString("ClientName"));
            }
        }
    QCOMPARE(recorder->sent.size(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from Cards").toInt(), 1);

    QVariantList word = card;
    word[0] = "C03";
    word[4] = "abc";
    found.clear();
    send(server, word);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().contains("text 'abc' bound to the number column Cards.RemainNum"), qPrintable(found.first()));
    TestDb::installGuardReporter();
}

// rows of two batched inserts, the second referring to the first: written in the order they came,
// before any read, over more rows than one statement takes
void TstDatabase::batchedRowsKeepTheirOrder()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table P (ID integer primary key autoincrement, Code varchar(10) unique)");
    c.exec("create table C (ID integer primary key autoincrement, Code varchar(10) references P (Code), N int)");
    Transaction tx;
    PreparedStatement parent(c, "insert into P (Code) values (?)", PreparedStatement::Batched);
    PreparedStatement child(c, "insert into C (Code, N) values (?, ?)", PreparedStatement::Batched);
    QStringList codes;
    for (int i = 0; i < 150; ++i) {
        codes << QString::number(1000 - i);
        parent.run({codes.last()});
        child.run({codes.last(), i});
        child.run({codes.last(), -i});
    }
    QCOMPARE(c.scalar("select count(*) from C").toInt(), 300);
    for (int i = 0; i < 200; ++i)
        child.run({codes.at(i % 150), i});
    tx.commit();
    QCOMPARE(TestDb::rows("select Code from P order by ID"), codes);
    QCOMPARE(c.scalar("select count(*) from C").toInt(), 500);
    QCOMPARE(TestDb::rows("select N from C where Code='1000' order by ID"), QStringList({"0", "0", "0", "150"}));
}

// a refusal in a kept row is thrown when the rows are written and takes the whole transaction
// back; a rollback drops rows kept and never written
void TstDatabase::batchedRowsRefusedOrDropped()
{
    TestDb db;
    auto &c = DBConn();
    const QString sql = "insert into EmpGongZi_OrderList (SourceID, EmpCode) values (?, ?)";
    QString refusal;
    try {
        Transaction tx;
        PreparedStatement ins(c, sql, PreparedStatement::Batched);
        for (int i = 0; i < 100; ++i)
            ins.run({1, i == 70 ? QString(31, 'x') : QString::number(i)});
        tx.commit();
    } catch (const DbError &e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.contains("“EmpGongZi_OrderList.EmpCode”最多只能输入30个字节"), qPrintable(refusal));
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), 0);   // the rows written before too
    {
        Transaction tx;
        PreparedStatement ins(c, sql, PreparedStatement::Batched);
        ins.run({2, "kept"});
    }
    c.exec("insert into EmpGongZi_OrderList (SourceID, EmpCode) values (3, 'after')");
    QCOMPARE(TestDb::rows("select SourceID, EmpCode from EmpGongZi_OrderList"), QStringList{"3 after"});
}

void TstDatabase::batchedRowsCheckedByTheWriter_data()
{
    QTest::addColumn<int>("column");   // of the bad value in the row below
    QTest::addColumn<QVariant>("bad");
    QTest::addColumn<QString>("refused");   // what the refusal names; empty: every row stored
    QTest::newRow("every row fits") << 0 << QVariant(1) << QString();
    // texts are refused by the program before the writer, as exec refuses them
    QTest::newRow("31 letters") << 1 << QVariant(QString(31, 'x')) << "“EmpGongZi_OrderList.EmpCode”最多只能输入30个字节";
    QTest::newRow("16 double-byte characters") << 1 << QVariant(QString(16, QChar(0x957F)))
                                               << "“EmpGongZi_OrderList.EmpCode”最多只能输入30个字节";
    QTest::newRow("a character code page 936 lacks") << 2 << QVariant(u"技师\U0001F600"_s)
                                                     << "“EmpGongZi_OrderList.EmpName”中的字符";
    QTest::newRow("text for a number") << 3 << QVariant(u"abc"_s) << "“EmpGongZi_OrderList.ItemNum”只能填写数字";
    QTest::newRow("number for a date") << 4 << QVariant(20240501) << "“EmpGongZi_OrderList.WorkStartTime”只能填写日期和时间";
    QTest::newRow("text for a date") << 4 << QVariant(u"05/01/2024"_s) << "“EmpGongZi_OrderList.WorkStartTime”只能填写日期和时间";
}

// Many rows of a base-schema table are checked by the writer and written past the schema's checks;
// a row that does not fit is refused all the same, with the schema's words, and the connection keeps
// its checks after either
void TstDatabase::batchedRowsCheckedByTheWriter()
{
    QFETCH(int, column);
    QFETCH(QVariant, bad);
    QFETCH(QString, refused);
    TestDb db;
    Database::setGuardReporter([](const QString &, const SourceWhere &) {});   // the values are wrong on purpose
    auto &c = DBConn();
    const QString sql = "insert into EmpGongZi_OrderList (SourceID, EmpCode, EmpName, ItemNum, WorkStartTime) "
                        "values (?, ?, ?, ?, ?)";
    QString refusal;
    try {
        Transaction tx;
        PreparedStatement ins(c, sql, PreparedStatement::Batched);
        for (int i = 0; i < 2000; ++i) {
            QVariantList row{i, QString(30, QChar('0' + i % 10)), u"技师“甲”%1"_s.arg(i), 1.5, u"2024-05-01 08:00:00"_s};
            if (i == 1500 && !refused.isEmpty())
                row[column] = bad;
            ins.run(row);
        }
        tx.commit();
    } catch (const DbError &e) {
        refusal = e.text();
    }
    if (refused.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), 2000);
        QCOMPARE(TestDb::rows("select EmpCode, EmpName, ItemNum, WorkStartTime from EmpGongZi_OrderList where SourceID=1999"),
                 QStringList{"999999999999999999999999999999 技师“甲”1999 1.5 2024-05-01 08:00:00"});
    } else {
        QVERIFY2(refusal.contains(refused), qPrintable(refusal));
        QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), 0);
    }
    const Database::EmbeddedOnly own;
    QCOMPARE(c.scalar("PRAGMA ignore_check_constraints").toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into EmpGongZi_OrderList (EmpCode) values ('%1')"_L1.arg(QString(31, 'x'))));
}

// the columns an insert leaves to a default of 0 (a staging table's spare amounts) keep many rows
// past the schema's checks all the same: such a default passes its number column's check
void TstDatabase::batchedRowsLeaveNumberDefaults()
{
    TestDb db;
    auto &c = DBConn();
    StatementLog log(c);
    {
        Transaction tx;
        PreparedStatement ins(c, "insert into RptAllSum (UserCode, PriceName, M0) values (?, ?, ?)", PreparedStatement::Batched);
        for (int i = 0; i < 2000; ++i)
            ins.run({u"001"_s, u"项目%1"_s.arg(i), i * 0.5});
        tx.commit();
    }
    QVERIFY2(log.statements().contains("PRAGMA ignore_check_constraints=ON"), qPrintable(log.statements().join(u'\n')));
    QCOMPARE(TestDb::rows("select PriceName, M0, M40 is null, M41, M161 from RptAllSum where PriceName='项目1999'"),
             QStringList{"项目1999 999.5 1 0 0"});
    const Database::EmbeddedOnly own;
    QCOMPARE(c.scalar("PRAGMA ignore_check_constraints").toInt(), 0);
}

// a statement text is prepared once and run again; a text whose statement is still running gets one
// of its own; a schema change drops them; a pragma takes effect each time it is run
void TstDatabase::statementsPreparedOnce()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Name varchar(4) CHECK (length(Name)<=4))");
    QCOMPARE(c.cachedStatements(), 0);
    for (int i = 0; i < 3; ++i)
        c.exec("insert into T (Name) values (?)", {u"n%1"_s.arg(i)});
    const int kept = c.cachedStatements();
    QCOMPARE(c.scalar("select count(*) from T").toInt(), 3);
    QCOMPARE(c.cachedStatements(), kept + 1);
    QCOMPARE(c.scalar("select count(*) from T").toInt(), 3);
    QCOMPARE(c.cachedStatements(), kept + 1);
    {
        PreparedStatement held(c, "insert into T (Name) values (?)");
        held.run({u"p1"_s});
        c.exec("insert into T (Name) values (?)", {u"e1"_s});
        held.run({u"p2"_s});
    }
    QStringList seen;
    c.readRows("select Name from T where ID<=? order by ID", {2}, [&](const RowView &row) {
        seen << QString::fromUtf8(row.utf8(0))
                    + c.query("select Name from T where ID<=? order by ID", {1}).value(0).toString();
    });
    QCOMPARE(seen, QStringList({"n0n0", "n1n0"}));
    QCOMPARE(TestDb::rows("select Name from T order by ID"), QStringList({"n0", "n1", "n2", "p1", "e1", "p2"}));
    const Database::EmbeddedOnly own;   // the pragma is the embedded database's
    for (int i = 0; i < 2; ++i) {
        c.exec("PRAGMA ignore_check_constraints=ON");
        c.exec("insert into T (Name) values ('toolong')");
        c.exec("PRAGMA ignore_check_constraints=OFF");
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into T (Name) values ('toolong')"));
    }
    QCOMPARE(c.scalar("select count(*) from T where Name='toolong'").toInt(), 2);
    c.exec("create index IX_T_Name on T (Name)");
    QCOMPARE(c.cachedStatements(), 0);
}

void TstDatabase::selectNamesItsOwnValues_data()
{
    QTest::addColumn<QString>("change");   // another station's, between two runs of one select
    QTest::addColumn<QString>("row");
    QTest::newRow("a column dropped") << "alter table T drop column c2" << "c1=1 c3=four";
    QTest::newRow("a column added") << "alter table T add column c4 int default 7" << "c1=1 c2=3 c3=four c4=7";
    QTest::newRow("columns reordered") << "create table T2 (c3 varchar(10), c1 int, c2 int); insert into T2 select c3, c1, c2 from T; "
                                          "drop table T; alter table T2 rename to T"
                                       << "c3=four c1=1 c2=3";
}

// a kept select that another station's schema change expires is prepared again in its first step: its
// columns are named after that, so each value stands under its own name
void TstDatabase::selectNamesItsOwnValues()
{
    QFETCH(QString, change);
    QFETCH(QString, row);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (c1 int, c2 int, c3 varchar(10))");
    c.exec("insert into T values (1, 3, 'four')");
    auto named = [&] {
        Recordset r = c.query("select * from T");
        QStringList cells;
        for (int k = 0; k < r.fieldCount(); ++k)
            cells << r.fieldName(k) + u'=' + r.value(k).toString();
        return cells.join(u' ');
    };
    QCOMPARE(named(), QString("c1=1 c2=3 c3=four"));
    Database other(u"other station"_s);
    other.openSqlite(db.path());
    other.execScript(change);
    QCOMPARE(named(), row);
    QCOMPARE(c.query("select c1 from T where c1=?", {1}).value(u"c1"_s).toInt(), 1);
}

void TstDatabase::writerChecksFollowAnotherStationsSchema_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("in a transaction") << true;
    QTest::newRow("on their own") << false;
}

// rows the writer checked against the schema it read go past the table's checks only while that schema
// stands: after another station narrowed a column they meet the table's own checks
void TstDatabase::writerChecksFollowAnotherStationsSchema()
{
    QFETCH(bool, inTransaction);
    TestDb db;
    auto &c = DBConn();
    const QString sql = "insert into EmpGongZi_OrderList (SourceID, EmpCode) values (?, ?)";
    auto write = [&](int from) {
        std::optional<Transaction> tx;
        if (inTransaction)
            tx.emplace();
        PreparedStatement ins(c, sql, PreparedStatement::Batched);
        for (int i = from; i < from + 300; ++i)
            ins.run({i, u"ABCDEFGHIJ"_s});
        c.flushRows();
        if (tx)
            tx->commit();
    };
    write(0);
    QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), 300);
    {
        Database other(u"other station"_s);
        other.openSqlite(db.path());
        const Database::EmbeddedOnly own;
        QString create = other.scalar("select sql from sqlite_master where name='EmpGongZi_OrderList'").toString();
        const QString wide = "length(CAST(EmpCode AS BLOB))<=30) OR gbklen(EmpCode)<=30";
        QVERIFY(create.contains(wide));
        create.replace(wide, "length(CAST(EmpCode AS BLOB))<=5) OR gbklen(EmpCode)<=5");
        other.execScript("delete from EmpGongZi_OrderList; drop table EmpGongZi_OrderList; " + create);
    }
    QString refusal;
    try {
        write(1000);
    } catch (const DbError &e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.contains("EmpGongZi_OrderList.EmpCode"), qPrintable(refusal));
    QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), 0);
    const Database::EmbeddedOnly own;
    QCOMPARE(c.scalar("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(c.scalar("PRAGMA ignore_check_constraints").toInt(), 0);
}

void TstDatabase::onlyRealDateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("real");
    for (const char *t : {"2025-11-01", "2024-02-29", "2000-02-29", "2025-11-01 08:00", "2025-11-01 23:59:59", "2025-11-01 08:00:00.5",
                          "2025-11-01 08:00:00.123", "1753-01-01 00:00:00", "9999-12-31 23:59:59", "1900-01-01 12:34:56"})
        QTest::newRow(t) << QString(t) << true;
    for (const char *t : {"2025-02-29", "1900-02-29", "2026-02-30", "2025-04-31", "2025-13-45 99:99:99", "2025-00-10", "2025-11-01 24:00:00",
                          "2025-11-01 23:60:00", "2025-11-01 23:59:60", "1752-12-31", "2025-11-01T08:00:00", "2025-11-01 8:00:00",
                          "2025-11-01 08:00:00.1234", "2025-11-1", "2025-11-01 08", "2025-11-01 08:00:00 ", "２０２５-11-01"})
        QTest::newRow(t) << QString(t) << false;
}

// a date-time text is taken only as a real day and time, alike by the guard, the table's check and the
// writer's check of many rows
void TstDatabase::onlyRealDateTimes()
{
    QFETCH(QString, text);
    QFETCH(bool, real);
    QCOMPARE(SqlGuard::isDateTimeText(text), real);
    TestDb db;
    auto &c = DBConn();
    const Database::EmbeddedOnly own;   // what the embedded file itself takes
    auto taken = [&](auto write) {
        try {
            write();
            return true;
        } catch (const DbError &) {
            return false;
        }
    };
    QCOMPARE(taken([&] { c.exec("insert into EmpGongZi_OrderList (SourceID, WorkStartTime) values (0, ?)", {text}); }), real);
    QCOMPARE(taken([&] {
                 Transaction tx;
                 PreparedStatement ins(c, "insert into EmpGongZi_OrderList (SourceID, WorkStartTime) values (?, ?)",
                                       PreparedStatement::Batched);
                 for (int i = 1; i <= 600; ++i)
                     ins.run({i, text});
                 tx.commit();
             }),
             real);
    QCOMPARE(c.scalar("select count(*) from EmpGongZi_OrderList").toInt(), real ? 601 : 0);
}

void TstDatabase::recordsetFilterSortFind()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table E (ID integer primary key, EmpCode varchar(10) COLLATE CNCI, SourceID int, RoleLevel int, BillCode varchar(10) COLLATE CNCI)");
    c.exec("insert into E (EmpCode,SourceID,RoleLevel,BillCode) values ('001',3,1,'B2'),('002',3,5,'B1'),('001',4,3,'B1'),('003',null,2,'B3')");
    Recordset r = c.query("select * from E order by ID");
    QCOMPARE(r.recordCount(), 4);
    QVERIFY(r.find("ID=3"));
    QCOMPARE(r.absolutePosition(), 3);
    QVERIFY(!r.find("ID=99"));
    QVERIFY(r.eof());
    r.setFilter("EmpCode='001' and SourceID=3");
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.value("id").toInt(), 1);
    r.setFilter("empcode = '001' or SourceID is null");
    QCOMPARE(r.recordCount(), 3);
    r.setFilter("");
    r.setSort("RoleLevel Desc");
    QCOMPARE(r.value("RoleLevel").toInt(), 5);
    r.setSort("EmpCode,BillCode");
    QStringList keys;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        keys << r.text("EmpCode") + r.text("BillCode");
    QCOMPARE(keys, QStringList({"001B1", "001B2", "002B1", "003B3"}));
    QVERIFY_THROWS_EXCEPTION(DbError, r.setFilter("Nope=1"));

    // a character outside the BMP is one character to Like, as to '='
    QTest::failOnWarning(QRegularExpression(u"."_s));
    // written as the file holds it: the program refuses such a text for the shared database
    c.exec(u"insert into E (EmpCode,BillCode) values ('00\U0001F600','X')"_s);
    r = c.query("select * from E order by ID");
    for (const QString &f : {u"EmpCode = '00\U0001F600'"_s, u"EmpCode like '*\U0001F600'"_s,
                             u"EmpCode like '00\U0001F600'"_s, u"EmpCode like '%\U0001F600%'"_s}) {
        r.setFilter(f);
        QVERIFY2(r.recordCount() == 1, qPrintable(f));
    }
}

// names that the database's order holds equal in case, width or trailing blanks, nulls among them
static void fillNames(Database &c)
{
    c.exec("create table N (ID integer primary key, Name varchar(20) COLLATE CNCI, Kind int, Bill int, Amount money)");
    const char *names[] = {"张三", nullptr, "abc", "ABC ", "阿", "z", "病假", "张三", "", "事假", nullptr, "Abc", "张",
                           "ＡＢＣ", "张三　", "　", "z1", "Ｚ１"};
    for (int k = 0; k < int(std::size(names)); ++k)
        c.exec("insert into N (Name, Kind, Bill, Amount) values (?,?,?,?)",
               {names[k] ? QVariant(QString::fromUtf8(names[k])) : QVariant(), k % 2, k % 3, k == 4 ? QVariant() : 0.1 * k});
}

// texts ranked once per distinct value sort as ORDER BY does: nulls first, case and trailing blanks
// ignored (ties kept by the next key), Latin before Chinese, Chinese by pinyin; also on a filtered view
void TstDatabase::recordsetSortsAsTheDatabase()
{
    TestDb db;
    auto &c = DBConn();
    fillNames(c);
    auto ids = [](Recordset r) {
        QStringList out;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            out << r.text("ID");
        return out;
    };
    Recordset r = c.query("select * from N");
    r.setSort("Name, ID Desc");
    QCOMPARE(ids(r), ids(c.query("select * from N order by Name, ID desc")));
    // codes of ASCII alone, many alike in their first eight characters, under two keys
    c.exec("create table A (ID integer primary key, Code varchar(20) COLLATE CNCI, N int)");
    const char *codes[] = {"ABCDEFGH2", "abcdefgh1", "ABCDEFGH", "abcdefgh ", "ABCDEFG",    "a_b",       "A-B", "ab",
                           "AB~",       "00012345678", "0001234567", "9",     "Z",          "abcdefgh10", "ABCDEFGH1 ", "ab"};
    for (int k = 0; k < int(std::size(codes)); ++k)
        c.exec("insert into A (Code, N) values (?,?)", {QString::fromLatin1(codes[k]), k % 2});
    Recordset a = c.query("select * from A");
    a.setSort("Code, N");
    QCOMPARE(ids(a), ids(c.query("select * from A order by Code, N, ID")));
    r.setSort("Name Desc, ID");
    QCOMPARE(ids(r), ids(c.query("select * from N order by Name desc, ID")));
    // one number column, ties in the order the rows had (nulls first, last when descending)
    r.setSort("Bill Desc");
    QCOMPARE(ids(r), ids(c.query("select * from N order by Bill desc, ID")));
    r.setSort("[Amount] Asc");
    QCOMPARE(ids(r), ids(c.query("select * from N order by Amount, ID")));
    r.setSort("Amount desc");
    QCOMPARE(ids(r), ids(c.query("select * from N order by Amount desc, ID")));
    r.setFilter("Kind=1");
    r.setSort("Name");
    QCOMPARE(ids(r), ids(c.query("select * from N where Kind=1 order by Name, ID")));
    r.setSort("Name Desc");
    QCOMPARE(ids(r), ids(c.query("select * from N where Kind=1 order by Name desc, ID")));

    // several keys of every kind (numbers with nulls, texts of ASCII only or not), each ranked once
    const char *order = " order by Kind desc, Amount, Name desc, ID";
    r.setFilter("");
    r.setSort("Kind Desc, Amount, Name Desc, ID");
    QCOMPARE(ids(r), ids(c.query(u"select * from N"_s + QLatin1String(order))));
    // a filter changed under the same sort keeps it; a changed value, a new row and a deleted one
    // are sorted in at the next filter
    r.setFilter("Bill=1");
    QCOMPARE(ids(r), ids(c.query(u"select * from N where Bill=1"_s + QLatin1String(order))));
    const auto sorted = [&] {
        r.setFilter("Bill=1 or Bill=2");
        return ids(r) == ids(c.query(u"select * from N where Bill in (1,2)"_s + QLatin1String(order)));
    };
    QVERIFY(r.find("ID=8"));
    r.setValue("Kind", 0);
    c.exec("update N set Kind=0 where ID=8");
    QVERIFY(sorted());
    r.addNew();
    for (const auto &[field, value] : {std::pair{"ID", QVariant(100)}, {"Name", QVariant(u"阿"_s)}, {"Kind", QVariant(1)},
                                       {"Bill", QVariant(1)}, {"Amount", QVariant(0.5)}})
        r.setValue(QString::fromLatin1(field), value);
    c.exec("insert into N (ID, Name, Kind, Bill, Amount) values (100, '阿', 1, 1, 0.5)");
    QVERIFY(sorted());
    QVERIFY(r.find("ID=5"));
    r.deleteCurrent();
    c.exec("delete from N where ID=5");
    QVERIFY(sorted());
}

// the values of a field told apart as stored, each row in view naming its own: texts by their bytes
// (another case, a trailing blank, empty and null apart), numbers by kind and bits; a thousand values
void TstDatabase::rowsAppendedAsStored_data()
{
    // a value written to a column; appended as a read of it gives it, or refused where the database
    // stores it in another form
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("appended");
    QTest::newRow("integer to int") << "I" << QVariant(qint64(5)) << true;
    QTest::newRow("whole real to int") << "I" << QVariant(5.0) << true;
    QTest::newRow("real to int") << "I" << QVariant(5.5) << true;
    QTest::newRow("integer to real") << "R" << QVariant(qint64(5)) << true;
    QTest::newRow("negative zero to real") << "R" << QVariant(-0.0) << true;
    QTest::newRow("amount to real") << "R" << QVariant(2.2501) << true;
    QTest::newRow("text to varchar") << "T" << QVariant(u"a01 甲"_s) << true;
    QTest::newRow("number text to varchar") << "T" << QVariant(u"12"_s) << true;
    QTest::newRow("integer to varchar") << "T" << QVariant(qint64(12)) << false;
    QTest::newRow("time to datetime") << "N" << QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 0))) << true;
    QTest::newRow("empty text to datetime") << "N" << QVariant(QString(u""_s)) << true;
    QTest::newRow("number text to datetime") << "N" << QVariant(u" 12 "_s) << false;
    QTest::newRow("whole real to datetime") << "N" << QVariant(3.0) << true;
    QTest::newRow("negative zero untyped") << "B" << QVariant(-0.0) << true;
    QTest::newRow("number text untyped") << "B" << QVariant(u"12"_s) << true;
    QTest::newRow("null") << "T" << QVariant() << true;
}

void TstDatabase::rowsAppendedAsStored()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, appended);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table K (ID integer primary key autoincrement, I int, R REAL, T varchar(10) COLLATE CNCI, N datetime, B)");
    Recordset made = c.query("select * from K");
    const qint64 key = c.nextRowKey(u"K"_s);
    c.exec(u"insert into K (%1) values (?)"_s.arg(column), {value});
    const Recordset read = c.query("select * from K");
    QCOMPARE(read.value(0).toLongLong(), key);

    // a time goes as the text it is written as
    const QByteArray utf8 = value.typeId() == QMetaType::QDateTime
        ? value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s).toUtf8()
        : value.toString().toUtf8();
    SqlValue values[6] = {key, SqlValue(), SqlValue(), SqlValue(), SqlValue(), SqlValue()};
    SqlValue &v = values[made.fieldIndex(column)];
    switch (value.typeId()) {
    case QMetaType::LongLong: v = SqlValue(value.toLongLong()); break;
    case QMetaType::Double: v = SqlValue(value.toDouble()); break;
    case QMetaType::QString:
    case QMetaType::QDateTime: v = SqlValue(QByteArrayView(utf8)); break;
    default: break;
    }
    const SqlValue *row[6] = {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]};
    QCOMPARE(made.appendStored(row, 6), appended);
    if (!appended) {
        // refused only where the database did store it in another form
        QCOMPARE(made.recordCount(), 0);
        QCOMPARE_NE(read.value(column).typeId(), value.typeId());
        return;
    }
    QCOMPARE(made.recordCount(), 1);
    QVERIFY(!made.isRowNew(0) && !made.isRowDirty(0));
    for (int f = 0; f < read.fieldCount(); ++f) {
        const QVariant a = made.valueAt(0, f), b = read.valueAt(0, f);
        QCOMPARE(a.typeId(), b.typeId());
        if (b.typeId() == QMetaType::Double)
            QCOMPARE(std::bit_cast<quint64>(a.toDouble()), std::bit_cast<quint64>(b.toDouble()));
        else
            QCOMPARE(a, b);
    }
}

// the key the next row takes, told before it is written: counting up past a greatest row deleted,
// past the greatest held where the key does not count up; none for a name that is not a table's
void TstDatabase::nextRowKeyAsTheDatabaseGivesIt()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table A (ID integer primary key autoincrement, N int)");
    c.exec("create table P (ID integer primary key, N int)");
    for (const QString &table : {u"A"_s, u"P"_s}) {
        QCOMPARE(c.nextRowKey(table), 1);
        for (int i = 0; i < 3; ++i) {
            const qint64 next = c.nextRowKey(table);
            QCOMPARE(c.insertIdentity(u"insert into %1 (N) values (1)"_s.arg(table)), next);
        }
        c.exec(u"delete from %1 where ID=3"_s.arg(table));
        const qint64 next = c.nextRowKey(table);
        QCOMPARE(next, table == u"A"_s ? 4 : 3);
        QCOMPARE(c.insertIdentity(u"insert into %1 (N) values (1)"_s.arg(table)), next);
    }
    QCOMPARE(c.nextRowKey(u"A; drop table P"_s), 0);
    QVERIFY(c.storesAsWritten(u"A"_s));
    c.execScript(u"create trigger Changed after insert on A begin update A set N=2 where ID=new.ID; end"_s);
    QVERIFY(!c.storesAsWritten(u"A"_s));
    QVERIFY(c.storesAsWritten(u"P"_s));
}

void TstDatabase::recordsetValueIds()
{
    Recordset r = Recordset::withFields({u"T"_s, u"N"_s, u"K"_s});
    const QVariantList texts{u"a"_s, u"A"_s, u"a"_s, QString(""), QVariant(), u"a "_s, u"甲"_s, QVariant(), u"甲"_s};
    const QVariantList reals{0.0, -0.0, 1.5, 1.5, 2.0, QVariant(), 0.0, 2.0, 1.5};
    for (int i = 0; i < texts.size(); ++i)
        r.appendRow({texts.at(i), reals.at(i), i % 2});
    const auto ids = [&](int col) {
        const Recordset::ValueIds v = r.valueIds(col);
        QStringList out;
        for (size_t k = 0; k < v.ofRow.size(); ++k) {
            const int first = v.firstRow[size_t(v.ofRow[k])];   // the first row holding the value
            out << QString::number(v.ofRow[k]) + (first > int(k) || v.ofRow[size_t(first)] != v.ofRow[k] ? u"!"_s : QString());
        }
        return out.join(u' ');
    };
    QCOMPARE(ids(0), u"0 1 0 2 3 4 5 3 5"_s);
    QCOMPARE(ids(1), u"0 1 2 2 3 4 0 3 2"_s);
    r.setFilter(u"K=1"_s);   // the rows in view
    QCOMPARE(ids(0), u"0 1 2 3"_s);
    // a view in another order than the rows as stored: numbered as it shows them (-0 apart from 0)
    r.setFilter(QString());
    r.setSort(u"K DESC, N"_s);
    const auto same = [](const QVariant &x, const QVariant &y) {
        return x.isNull() == y.isNull() && x.toString() == y.toString()
               && std::signbit(x.toDouble()) == std::signbit(y.toDouble());
    };
    for (int col : {0, 1}) {
        const Recordset::ValueIds v = r.valueIds(col);
        int next = 0;
        for (int a = 0; a < r.recordCount(); ++a) {
            const int id = v.ofRow[size_t(a)];
            QVERIFY(id <= next);
            if (id == next) {
                QCOMPARE(v.firstRow[size_t(id)], a);
                ++next;
            }
            for (int b = 0; b < a; ++b)
                QCOMPARE(v.ofRow[size_t(b)] == id, same(r.valueAt(a, col), r.valueAt(b, col)));
        }
        QCOMPARE(int(v.firstRow.size()), next);
    }
    Recordset many = Recordset::withFields({u"V"_s});
    for (int i = 0; i < 3000; ++i)
        many.appendRow({(i * 7) % 1000});
    const Recordset::ValueIds v = many.valueIds(0);
    QCOMPARE(int(v.firstRow.size()), 1000);
    for (int i = 0; i < 3000; ++i)
        QCOMPARE(many.valueAt(v.firstRow[size_t(v.ofRow[size_t(i)])], 0), many.valueAt(i, 0));
}

// distinct values, distinct counts and sums of the rows in view: the database's own answers
void TstDatabase::recordsetFiguresAsTheDatabase()
{
    TestDb db;
    auto &c = DBConn();
    fillNames(c);
    auto rows = [](const QList<QVariantList> &values) {
        QStringList out;
        for (const QVariantList &v : values)
            out << (v.at(0).isNull() ? u"null"_s : v.at(0).toString()).toCaseFolded().trimmed() + u' ' + v.at(1).toString();
        return out;
    };
    auto sqlRows = [](Recordset r) {
        QList<QVariantList> out;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            out << QVariantList{r.value(0), r.value(1)};
        return out;
    };
    Recordset r = c.query("select * from N");
    QCOMPARE(rows(r.distinctValues({"Name", "Kind"})),
             rows(sqlRows(c.query("select distinct Name, Kind from N order by Name, Kind"))));
    // one field: its values in the database's order, a null first
    const auto firsts = [](const QList<QVariantList> &values) {
        QStringList out;
        for (const QVariantList &v : values)
            out << (v.at(0).isNull() ? u"null"_s : v.at(0).toString().toCaseFolded().trimmed());
        return out;
    };
    QCOMPARE(firsts(r.distinctValues({"Name"})), firsts(sqlRows(c.query("select distinct Name, 0 from N order by Name"))));
    QCOMPARE(r.distinctCount({"Name", "Bill"}), c.scalar("select count(*) from (select distinct Name, Bill from N) x").toInt());
    QCOMPARE(r.sum("Amount").toString(), c.scalar("select sum(Amount) from N").toString());
    r.setFilter("Kind=1");
    QCOMPARE(r.distinctCount({"Name"}, [&](int v) { return r.valueAt(v, r.fieldIndex("Bill")).toInt() > 0; }),
             c.scalar("select count(*) from (select distinct Name from N where Kind=1 and Bill>0) x").toInt());
    QCOMPARE(r.sum("Amount").toString(), c.scalar("select sum(Amount) from N where Kind=1").toString());
    r.setFilter("Kind=5");
    QVERIFY(r.sum("Amount").isNull());
    QVERIFY(r.distinctValues({"Name"}).isEmpty());

    // a tree node's rows and a criteria's: equal as the database compares, texts and numbers alike
    const auto count = [&c](const char *where, const QVariant &v) {
        return c.scalar(QString::fromLatin1("select count(*) from N where ") + QString::fromLatin1(where), {v}).toInt();
    };
    for (const QVariant &v : {QVariant(u"ａｂｃ"_s), QVariant(u"张三"_s), QVariant(u""_s), QVariant(u"Z1 "_s)}) {
        r.setFilterEqual("Name", v);
        QCOMPARE(r.recordCount(), count("Name=?", v));
        r.setFilter(u"Name='%1'"_s.arg(v.toString()));
        QCOMPARE(r.recordCount(), count("Name=?", v));
    }
    for (const QVariant &v : {QVariant(1), QVariant(2.0), QVariant(u"1"_s)}) {
        r.setFilterEqual("Bill", v);
        QCOMPARE(r.recordCount(), count("Bill=?", v));
    }
    r.setFilter("Amount>=0.5 and Amount<1.2");
    QCOMPARE(r.recordCount(), c.scalar("select count(*) from N where Amount>=0.5 and Amount<1.2").toInt());
}

void TstDatabase::recordsetWriteBack()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table P (ID integer primary key autoincrement, Code varchar(10) COLLATE CNCI, Price REAL)");
    c.exec("insert into P (Code, Price) values ('A', 1.5)");
    Recordset r = c.queryEditable("select * from P where ID=0 or 1=1", "P", "ID");
    r.setValue("price", 2.25);
    QVERIFY(r.isDirty());
    r.update();
    QCOMPARE(c.scalar("select Price from P where ID=1").toDouble(), 2.25);
    r.addNew();
    r.setValue("Code", "O'Neil");
    r.setValue("Price", 9);
    r.update();
    QCOMPARE(r.value("ID").toInt(), 2);   // identity read back
    QCOMPARE(c.scalar("select Code from P where ID=2").toString(), QString("O'Neil"));
    r.moveFirst();
    r.deleteCurrent();
    QCOMPARE(c.scalar("select count(*) from P").toInt(), 1);
    QCOMPARE(r.recordCount(), 1);
    r.requery();
    QCOMPARE(r.recordCount(), 1);
    QVERIFY(r.isEditable());
}

void TstDatabase::recordsetWriteBackOnTwoKeyFields()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("insert into CardShare_Client_CardType (WKID,CardType,CardTypeName) values (1,'01','a'),(1,'02','b'),(2,'01','c')");
    Recordset r = c.queryEditable("select * from CardShare_Client_CardType order by WKID,CardType", "CardShare_Client_CardType",
                                  "WKID,CardType");
    r.setAbsolutePosition(2);
    r.setValue("LocalCardType", "09");
    r.update();
    QCOMPARE(TestDb::rows("select WKID,CardType,LocalCardType from CardShare_Client_CardType order by WKID,CardType"),
             QStringList({"1 01 null", "1 02 09", "2 01 null"}));
    r.setValue("CardType", "03");   // a key field changed: found by what was read
    r.update();
    QCOMPARE(TestDb::rows("select CardType from CardShare_Client_CardType where WKID=1 order by CardType"),
             QStringList({"01", "03"}));
    c.exec("update CardShare_Client_CardType set LocalCardType='77' where WKID=2");   // another station
    r.moveLast();
    r.setValue("LocalCardType", "08");
    QVERIFY_THROWS_EXCEPTION(DbConflict, r.update());
    QCOMPARE(TestDb::rows("select LocalCardType from CardShare_Client_CardType where WKID=2"), QStringList{"77"});
    r.moveFirst();
    r.deleteCurrent();
    QCOMPARE(TestDb::rows("select WKID,CardType from CardShare_Client_CardType order by WKID,CardType"),
             QStringList({"1 03", "2 01"}));
}

// A save whose later statement fails (a lock timeout or a deadlock on the server, here a trigger) or
// whose commit fails rolls back whole: the recordset is again as before the save, so the next save
// writes the whole change, judged against what was read.
void TstDatabase::rolledBackWriteStaysToWrite_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("atCommit");
    for (const char *w : {"change", "new", "delete"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(w) + u" / later statement"_s)) << QString::fromLatin1(w) << false;
        QTest::newRow(qPrintable(QString::fromLatin1(w) + u" / commit"_s)) << QString::fromLatin1(w) << true;
    }
}

void TstDatabase::rolledBackWriteStaysToWrite()
{
    QFETCH(QString, write);
    QFETCH(bool, atCommit);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table P (ID integer primary key autoincrement, Code varchar(10) COLLATE CNCI, Price REAL)");
    c.exec("create table L (ID integer primary key, Note varchar(10) COLLATE CNCI)");
    c.exec("insert into P (Code, Price) values ('A', 1.5), ('B', 2)");
    {
        const Database::EmbeddedOnly own;
        // the commit fails on a row pointing nowhere, checked only then
        c.execScript("PRAGMA foreign_keys=ON; create table F (PID integer references P(ID) deferrable initially deferred)");
        c.execScript(atCommit ? "create trigger Fault after insert on L begin insert into F values (99); end"
                              : "create trigger Fault before insert on L begin select raise(abort, 'lock timeout'); end");
    }
    Recordset r = c.queryEditable("select * from P order by ID", "P", "ID");
    const auto change = [&] {
        if (write == u"change") {
            r.moveFirst();
            r.setValue("Price", 3);
            r.setValue("Code", "A2");
        } else if (write == u"new") {
            if (!r.isNewRow()) {
                r.moveLast();
                if (r.isEmpty() || !r.isNewRow())
                    r.addNew();
            }
            r.setValue("Code", "C");
            r.setValue("Price", 4);
        } else {
            r.moveFirst();
        }
    };
    const auto save = [&] {
        Transaction tx;
        if (write == u"delete")
            r.deleteCurrent();
        else
            r.update();
        c.exec("insert into L (Note) values ('x')");
        tx.commit();
    };
    change();
    const QStringList before = TestDb::rows("select * from P order by ID");
    QVERIFY_THROWS_EXCEPTION(DbError, save());
    QVERIFY(!c.inTransaction());
    QCOMPARE(TestDb::rows("select * from P order by ID"), before);
    QCOMPARE(TestDb::rows("select count(*) from L"), QStringList{"0"});
    if (write == u"delete") {
        QCOMPARE(r.recordCount(), 2);   // back in the view, where it stood
        QCOMPARE(r.value("Code").toString(), u"A"_s);
    } else {
        QVERIFY(r.hasDirtyRows());
    }

    // the fault gone, the next save writes the whole change
    {
        const Database::EmbeddedOnly own;
        c.execScript("drop trigger Fault");
    }
    change();
    save();
    const QStringList expected = write == u"change" ? QStringList{"1 A2 3", "2 B 2"}
                                 : write == u"new"  ? QStringList{"1 A 1.5", "2 B 2", "3 C 4"}
                                                    : QStringList{"2 B 2"};
    QCOMPARE(TestDb::rows("select * from P order by ID"), expected);
    QVERIFY(!r.hasDirtyRows());

    if (write != u"change")
        return;
    // and judged against what was read: another station's change meanwhile refuses a rolled-back change
    c.execScript("create trigger Fault before insert on L begin select raise(abort, 'lock timeout'); end");
    r.moveFirst();
    r.setValue("Price", 5);
    QVERIFY_THROWS_EXCEPTION(DbError, save());
    c.exec("update P set Price=7 where ID=1");   // another station
    c.execScript("drop trigger Fault");
    QVERIFY_THROWS_EXCEPTION(DbConflict, save());
    QCOMPARE(TestDb::rows("select Price from P where ID=1"), QStringList{"7"});
}

// A transaction that cannot take the write lock is not begun: the next one is a transaction of its own.
void TstDatabase::lockNotHadBeginsNoTransaction()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key)");
    Database::setBusyWait({{}, {}, 50});
    Database other(u"other"_s);
    other.openSqlite(db.path());
    other.begin();
    other.exec("insert into T (ID) values (1)");
    QVERIFY_THROWS_EXCEPTION(DbError, Transaction());
    QVERIFY(!c.inTransaction());
    other.rollback();
    Database::setBusyWait({});
    {
        Transaction tx;
        c.exec("insert into T (ID) values (2)");
    }   // rolled back: it was a transaction
    QCOMPARE(c.scalar("select count(*) from T").toInt(), 0);
}

void TstDatabase::cloneHasOwnPosition()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key)");
    c.exec("insert into T (ID) values (1),(2),(3)");
    Recordset r = c.query("select * from T");
    r.moveLast();
    Recordset k = r.clone();
    QCOMPARE(k.absolutePosition(), 1);
    QVERIFY(k.find("id=2"));
    QCOMPARE(r.absolutePosition(), 3);
    QCOMPARE(k.value("ID").toInt(), 2);
}

// A recordset asked for a million names it lacks (criteria typed by an operator) keeps none of them;
// its own fields are found in any spelling.
void TstDatabase::nameLookupsKeepNoMissingName()
{
    TestDb db;
    Recordset r = DBConn().query("select 1 as EmpCode, 2 as Name");
    const auto resident = [] {
        QFile f("/proc/self/statm");
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(1).toLongLong() * 4096 : 0;
    };
    const qint64 before = resident();
    for (int k = 0; k < 1000000; ++k)
        QVERIFY(!r.hasField(u"missing field %1"_s.arg(k)));
    const qint64 grown = resident() - before;
    QVERIFY2(grown < 16 * 1024 * 1024, qPrintable(u"grew by %1 KB"_s.arg(grown / 1024)));
    for (const char *spelling : {"empcode", " EMPCODE ", "EmpCode"})
        QCOMPARE(r.fieldIndex(spelling), 0);
    QCOMPARE(r.clone().fieldIndex("name"), 1);
}

void TstDatabase::odbcConnectionText()
{
    OdbcParams p;
    p.host = "10.0.0.5";
    p.database = "Spa";
    p.user = "sa";
    p.password = "p;w}d";
    QCOMPARE(Database::odbcConnectionString(p),
             QString("DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=Spa;UID=sa;PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8"));
    QVERIFY(Database::isEmbeddedSource("C:/data/spa.db"));
    QVERIFY(Database::isEmbeddedSource("sqlite:/tmp/x"));
    QVERIFY(!Database::isEmbeddedSource("192.168.1.2"));
}

void TstDatabase::schemaViews()
{
    const auto decl = BaseSchema::parse("table A\n  ID id\n  Name varchar(10)\nview V_A select ID, Name from A # names\n");
    QCOMPARE(decl.size(), 2);
    QVERIFY(!decl.at(0).isView());
    QVERIFY(decl.at(1).isView());
    QCOMPARE(decl.at(1).select, QString("select ID, Name from A"));
    QCOMPARE(BaseSchema::createSql(decl.at(1), Dialect(Dialect::SqlServer)),
             QString("CREATE VIEW V_A AS select ID, Name from A"));
    // the embedded database gets the declared views over its tables
    TestDb db;
    DBConn().exec("insert into S_Depart (Kind, Code, Name, CodeLevel) values ('01', '', ?, '0')", {"前厅"});
    QCOMPARE(DBConn().scalar("select Name from Vw_Q_S_Depart where kind='01'").toString(), QString("前厅"));
    BaseSchema::create(DBConn());   // a second run leaves what exists
}

void TstDatabase::schemaIndexes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sql");       // empty: the line is refused
    QTest::addColumn<QString>("server");    // as SQL Server takes it
    QTest::addColumn<QString>("problem");   // what the check of the declared schema says
    QTest::newRow("plain") << "index IX_A on A(Name)" << "CREATE INDEX IX_A ON A (Name)" << "CREATE INDEX IX_A ON A (Name)" << "";
    QTest::newRow("unique, two columns") << "unique index IX_A on A ( ID , Name ) # why"
                                         << "CREATE UNIQUE INDEX IX_A ON A (ID,Name)" << "CREATE UNIQUE INDEX IX_A ON A (ID,Name)" << "";
    QTest::newRow("column of another case") << "index IX_A on a(name)" << "CREATE INDEX IX_A ON a (name)"
                                            << "CREATE INDEX IX_A ON a (name)" << "";
    // covering columns: beside the key on the server, the key's last columns on SQLite
    QTest::newRow("included") << "index IX_A on A(ID) include (Name, Cost)" << "CREATE INDEX IX_A ON A (ID,Name,Cost)"
                              << "CREATE INDEX IX_A ON A (ID) INCLUDE (Name,Cost)" << "index IX_A: table A has no column Cost";
    QTest::newRow("included, earlier shapes")
        << "index IX_A on A(ID) include (Name)\nearlier index IX_A on A(ID, Name)\nearlier index IX_A on A(Gone)"
        << "CREATE INDEX IX_A ON A (ID,Name)" << "CREATE INDEX IX_A ON A (ID) INCLUDE (Name)" << "";
    QTest::newRow("missing column") << "index IX_A on A(ID, Cost)" << "CREATE INDEX IX_A ON A (ID,Cost)"
                                    << "CREATE INDEX IX_A ON A (ID,Cost)" << "index IX_A: table A has no column Cost";
    QTest::newRow("missing table") << "index IX_B on B(ID)" << "CREATE INDEX IX_B ON B (ID)" << "CREATE INDEX IX_B ON B (ID)"
                                   << "index IX_B: table B is not declared";
    QTest::newRow("view") << "index IX_V on V_A(ID)" << "CREATE INDEX IX_V ON V_A (ID)" << "CREATE INDEX IX_V ON V_A (ID)"
                          << "index IX_V: table V_A is not declared";
    QTest::newRow("no columns") << "index IX_A on A()" << "" << "" << "";
    QTest::newRow("no table") << "index IX_A (Name)" << "" << "" << "";
    QTest::newRow("expression") << "index IX_A on A(Name || 'x')" << "" << "" << "";
    QTest::newRow("nothing included") << "index IX_A on A(ID) include ()" << "" << "" << "";
    QTest::newRow("earlier without the index") << "earlier index IX_A on A(ID)" << "" << "" << "";
    QTest::newRow("earlier on another table") << "index IX_A on A(ID)\nearlier index IX_A on B(ID)" << "" << "" << "";
    QTest::newRow("earlier table") << "earlier table B" << "" << "" << "";
}

void TstDatabase::schemaIndexes()
{
    QFETCH(QString, line);
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QFETCH(QString, problem);
    const QString text = "table A\n  ID id\n  Name varchar(10)\nview V_A select ID from A\n" + line + '\n';
    QList<BaseSchema::Index> indexes;
    if (sql.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, BaseSchema::parse(text, &indexes));
        return;
    }
    const auto tables = BaseSchema::parse(text, &indexes);
    QCOMPARE(tables.size(), 2);
    QCOMPARE(indexes.size(), 1);
    QCOMPARE(BaseSchema::indexSql(indexes.at(0), Dialect(Dialect::Sqlite)), sql);
    QCOMPARE(BaseSchema::indexSql(indexes.at(0), Dialect(Dialect::SqlServer)), server);
    QCOMPARE(indexes.at(0).earlier.size(), int(line.count("earlier")));
    QCOMPARE(BaseSchema::indexProblem(tables, indexes), problem);
    indexes << indexes.at(0);
    QVERIFY(BaseSchema::indexProblem(tables, indexes).contains("IX_"));
}

void TstDatabase::declaredIndexesAreCreated()
{
    QVERIFY(BaseSchema::indexProblem(BaseSchema::tables(), BaseSchema::indexes()).isEmpty());
    TestDb db;
    QStringList declared;
    for (const BaseSchema::Index &i : BaseSchema::indexes())
        declared << i.name;
    declared.sort(Qt::CaseInsensitive);
    QVERIFY(declared.contains("IX_Orders_BillID"));
    QStringList made = TestDb::rows("select name from sqlite_master where type='index' and name like 'IX_%'");
    made.sort(Qt::CaseInsensitive);
    QCOMPARE(made, declared);
}

void TstDatabase::largeResults()
{
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Name varchar(20) COLLATE CNCI, Amount REAL)");
    {
        Database::EmbeddedOnly fixture;
        c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<70000) "
               "insert into T (Name, Amount) select '名' || i, i * 0.5 from n");
    }
    const QString huge(3 * 1024 * 1024, QChar(u'x'));
    c.exec("insert into T (Name, Amount) values (?, 1)", {huge});
    Recordset r = c.query("select * from T order by ID");
    QCOMPARE(r.recordCount(), 70001);
    r.setAbsolutePosition(65537);   // past the first chunk
    QCOMPARE(r.text("Name"), QString("名65537"));
    QCOMPARE(r.value("Amount").toDouble(), 32768.5);
    r.moveLast();
    QCOMPARE(r.text("Name"), huge);
    Recordset k = r.clone();
    k.setSort("Amount desc");
    QCOMPARE(k.text("Name"), QString("名70000"));
    r.setValue("Name", "short");   // an edited text goes to the end of the buffer
    QCOMPARE(r.text("Name"), QString("short"));
    r.setFilter("Name='名70000'");
    QCOMPARE(r.recordCount(), 1);
}

QB_TEST_MAIN(TstDatabase)
#include "tst_database.moc"
