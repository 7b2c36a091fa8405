#include "main/TestMain.h"
#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "support/TestDb.h"

#include <QtTest>

class TstCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextNumCode_data();
    void nextNumCode();
    void nextCode_data();
    void nextCode();
    void getNextCode_data();
    void getNextCode();
    void getNextCodeRefusesNames();
};

void TstCodes::nextNumCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << "" << "001";
    QTest::newRow("one space") << " " << "001";
    QTest::newRow("001") << "001" << "002";
    QTest::newRow("009") << "009" << "010";
    QTest::newRow("0099") << "0099" << "0100";
    QTest::newRow("999 grows") << "999" << "1000";
    QTest::newRow("7") << "7" << "8";
    QTest::newRow("decimal") << "12.5" << "13.5";
    QTest::newRow("leading space counts in width") << " 12" << "013";
    QTest::newRow("not a number") << "A1" << "";
    QTest::newRow("long code exact") << "00000000000000000009" << "00000000000000000010";
}

void TstCodes::nextNumCode()
{
    QFETCH(QString, code);
    QFETCH(QString, next);
    QCOMPARE(NextNumCode(code), next);
}

void TstCodes::nextCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << "" << "001";
    QTest::newRow("A") << "A" << "B";
    QTest::newRow("Z to bracket") << "Z" << "[";
    QTest::newRow("9 to colon") << "9" << ":";
    QTest::newRow("digits keep width") << "0099" << "0100";
    QTest::newRow("A01") << "A01" << "A02";
    QTest::newRow("A1B2") << "A1B2" << "A1B3";
    QTest::newRow("AB999") << "AB999" << "AB1000";
    QTest::newRow("01A") << "01A" << "01B";
    QTest::newRow("AB") << "AB" << "AC";
    QTest::newRow("0Z unchanged") << "0Z" << "0Z";
    QTest::newRow("AZ unchanged") << "AZ" << "AZ";
    QTest::newRow("0a unchanged") << "0a" << "0a";
    QTest::newRow("A12a unchanged") << "A12a" << "A12a";
    QTest::newRow("12a") << "12a" << "13a";
    QTest::newRow("digits then chinese") << "12号" << "13号";
    QTest::newRow("contract") << "C00001" << "C00002";
    QTest::newRow("booking") << "000009" << "000010";
}

void TstCodes::nextCode()
{
    QFETCH(QString, code);
    QFETCH(QString, next);
    QCOMPARE(NextCode(code), next);
}

void TstCodes::getNextCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty table") << QStringList() << "001";
    QTest::newRow("only nulls") << QStringList({QString()}) << "001";
    QTest::newRow("numeric codes") << QStringList({"001", "003", "002"}) << "004";
    QTest::newRow("by value, not text order") << QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) << "11";
    QTest::newRow("width kept") << QStringList({"009", "010", "8"}) << "011";
    QTest::newRow("letters") << QStringList({"A01", "A03", "a02"}) << "A04";
    QTest::newRow("case blind order") << QStringList({"ab", "AC"}) << "AD";
    QTest::newRow("quote in a code") << QStringList({"O'1"}) << "O'2";
}

void TstCodes::getNextCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table Codes (ID integer primary key, Code varchar(10) COLLATE CNCI)");
    for (const QString &code : codes)
        c.exec("insert into Codes (Code) values (?)", {code.isNull() ? QVariant() : QVariant(code)});
    QCOMPARE(GetNextCode("Codes", "Code"), next);
    QVERIFY(g().SqlText.toString().contains("Codes"));
}

void TstCodes::getNextCodeRefusesNames()
{
    TestDb db;
    QVERIFY_THROWS_EXCEPTION(DbError, GetNextCode("Users; drop table Users", "UserCode"));
    QVERIFY_THROWS_EXCEPTION(DbError, GetNextCode("NoSuchTable", "Code"));
    QVERIFY(DBConn().tableExists("Users"));
}

QB_TEST_MAIN(TstCodes)
#include "tst_codes.moc"
