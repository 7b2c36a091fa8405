#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "support/TestDb.h"

#include <QtTest>

class TstQueryConditions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addWhereCond_data();
    void addWhereCond();
    void addWhereCondRunsAgainstData_data();
    void addWhereCondRunsAgainstData();
    void buildFieldCond_data();
    void buildFieldCond();
    void fieldCondFilters_data();
    void fieldCondFilters();
    void numKeyFilter_data();
    void numKeyFilter();
};

void TstQueryConditions::addWhereCond_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column2");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    const QVariantList none;
    QTest::newRow("empty adds nothing") << "" << "" << "Val" << "" << none;
    QTest::newRow("number") << "5" << "" << "Val" << " and C=?" << QVariantList{5};
    QTest::newRow("trailing comma") << "5," << "" << "Val" << " and C=?" << QVariantList{5};
    QTest::newRow("leading comma") << ",5" << "" << "Val" << " and C=?" << QVariantList{5};
    QTest::newRow("trailing semicolon") << "5;" << "" << "Val" << " and C=?" << QVariantList{5};
    QTest::newRow("range semicolon") << "1;5" << "" << "Val" << " and C>=? and C<=?" << QVariantList{1, 5};
    QTest::newRow("split at first comma") << "1,5;9" << "" << "Val" << " and C>=? and C<=?" << QVariantList{1, "5;9"};
    QTest::newRow("leading comma single") << ",5,9" << "" << "Val" << " and C=?" << QVariantList{"5,9"};
    QTest::newRow("number two columns") << "7" << "D" << "Val" << " and (C=? or D=?)" << QVariantList{7, 7};
    QTest::newRow("number range two columns") << "1,2" << "D" << "Val"
                                              << " and (C>=? and C<=? or D>=? and D<=?)" << QVariantList{1, 2, 1, 2};
    QTest::newRow("injection is a value") << "1 or 1=1" << "" << "Val" << " and C=?" << QVariantList{"1 or 1=1"};
    QTest::newRow("text") << "O'Neil" << "" << "text" << " and C=?" << QVariantList{"O'Neil"};
    QTest::newRow("text percent is equality") << "10%" << "" << "text" << " and C=?" << QVariantList{"10%"};
    QTest::newRow("pattern first star") << "a*b*c" << "" << "text" << " and C like ?" << QVariantList{"a%b*c"};
    QTest::newRow("pattern question") << "?x" << "" << "text" << " and C like ?" << QVariantList{"%x"};
    QTest::newRow("pattern star") << "*x" << "" << "text" << " and C like ?" << QVariantList{"%x"};
    QTest::newRow("pattern both") << "*x?" << "D" << "text" << " and (C like ? or D like ?)"
                                  << QVariantList{"%x%", "%x%"};
    QTest::newRow("text range untrimmed") << "a , b" << "" << "text" << " and C>=? and C<=?" << QVariantList{"a ", " b"};
    QTest::newRow("text range no wildcards") << "a*,b" << "" << "text" << " and C>=? and C<=?" << QVariantList{"a*", "b"};
    QTest::newRow("date") << "2026-3-5" << "" << "Date" << " and substr(C,1,10)=?" << QVariantList{"2026-03-05"};
    QTest::newRow("date with time") << "2026-03-05 10:00" << "D" << "Date"
                                    << " and (substr(C,1,10)=? or substr(D,1,10)=?)"
                                    << QVariantList{"2026-03-05", "2026-03-05"};
    QTest::newRow("date range") << "2026-03-01;2026-03-31" << "" << "Date"
                                << " and substr(C,1,10)>=? and substr(C,1,10)<=?"
                                << QVariantList{"2026-03-01", "2026-03-31"};
    QTest::newRow("no date adds nothing") << "yesterday" << "" << "Date" << "" << none;
    QTest::newRow("range end no date") << "2026-03-01,soon" << "" << "Date" << "" << none;
    QTest::newRow("kind is case sensitive") << "abc" << "" << "Text" << " and C=?" << QVariantList{"abc"};
}

void TstQueryConditions::addWhereCond()
{
    QFETCH(QString, value);
    QFETCH(QString, column2);
    QFETCH(QString, kind);
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    TestDb db;
    g().QueryWhere = " where ID Is Not Null";
    g().QueryWhereParams = {};
    AddWhereCond(value, "C", column2, kind);
    QCOMPARE(g().QueryWhere, " where ID Is Not Null" + where);
    QCOMPARE(g().QueryWhereParams, params);
}

void TstQueryConditions::addWhereCondRunsAgainstData_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("column2");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("number") << "2" << "Num" << "" << "Val" << 1;
    QTest::newRow("number range") << "2;3" << "Num" << "" << "Val" << 2;
    QTest::newRow("injection finds nothing") << "1 or 1=1" << "Num" << "" << "Val" << 0;
    QTest::newRow("either column") << "3" << "Num" << "Num2" << "Val" << 2;
    QTest::newRow("text case blind") << "ANNA" << "Name" << "" << "text" << 1;
    QTest::newRow("apostrophe") << "O'Neil" << "Name" << "" << "text" << 1;
    QTest::newRow("percent is equality") << "100%" << "Name" << "" << "text" << 1;
    QTest::newRow("pattern") << "a*" << "Name" << "" << "text" << 2;
    QTest::newRow("text range") << "a,b" << "Name" << "" << "text" << 2;
    QTest::newRow("date") << "2026-03-05" << "Day" << "" << "Date" << 2;
    QTest::newRow("date range") << "2026/3/5,2026/3/6" << "Day" << "" << "Date" << 3;
    QTest::newRow("very long text") << QString(5000, QChar(u'x')) << "Name" << "" << "text" << 0;
}

void TstQueryConditions::addWhereCondRunsAgainstData()
{
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QString, column2);
    QFETCH(QString, kind);
    QFETCH(int, rows);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Num int, Num2 int, Name varchar(20) COLLATE CNCI, Day datetime)");
    c.exec("insert into T (Num, Num2, Name, Day) values (1, 3, 'anna', '2026-03-05 08:00:00'),"
           "(2, 0, 'O''Neil', '2026-03-05 23:59:59'), (3, 0, 'alf', '2026-03-06 00:00:00'),"
           "(4, 0, '100%', '2026-03-07 00:00:00'), (5, 0, '1000', null)");
    g().QueryWhere = " where ID Is Not Null";
    AddWhereCond(value, column, column2, kind);
    QCOMPARE(c.scalar("select count(*) from T" + g().QueryWhere, g().QueryWhereParams).toInt(), rows);
}

void TstQueryConditions::buildFieldCond_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cond");
    QTest::newRow("empty mode 0") << "" << "[F]" << "<>" << "TEXT" << 0 << "[F]= ";
    QTest::newRow("empty mode 1 not equal") << "" << " [F] " << "<>" << "TEXT" << 1 << "[F]<>''";
    QTest::newRow("empty mode 1 other op") << "" << "[F]" << ">" << "" << 1 << "[F]=''";
    QTest::newRow("date filter") << "2026-3-5" << "[Day]" << "like" << "DATE" << 0
                                 << "Convert(Varchar(10),[Day],20) = '2026-03-05'";
    QTest::newRow("date formula") << "2026-3-5" << "{T.Day}" << ">=" << "DATE" << 1
                                  << " (year({T.Day})*10000+month({T.Day})*100+day({T.Day}))>=20260305";
    QTest::newRow("number like") << "5" << "[Age]" << "LIKE" << "NUM" << 0 << "[Age]=5";
    QTest::newRow("number") << "5" << "[Age]" << ">" << "NUM" << 0 << "[Age]>5";
    QTest::newRow("number injection quoted") << "1 or 1=1" << "[Age]" << "=" << "NUM" << 0 << "[Age]='1 or 1=1'";
    QTest::newRow("no kind LIKE") << "张*" << "[Name]" << "LIKE" << "" << 0 << "[Name] like '张*'";
    QTest::newRow("no kind lower-case like") << "张" << "[Name]" << "like" << "" << 0 << "[Name] like '张'";
    QTest::newRow("no kind operator kept") << "x" << "[Name]" << ">=" << "" << 0 << "[Name]>='x'";
    QTest::newRow("number True") << "True" << "[Free]" << "=" << "NUM" << 1 << "[Free]=True";
    QTest::newRow("text quote doubled") << "O'Neil" << "[Name]" << "<>" << "TEXT" << 0 << "[Name] <> 'O''Neil'";
    QTest::newRow("text wildcards kept") << "a*%" << "[Name]" << "LIKE" << "TEXT" << 0 << "[Name] LIKE 'a*%'";
    QTest::newRow("unknown kind") << "x" << "[Name]" << "=" << "OTHER" << 0 << "";
}

void TstQueryConditions::buildFieldCond()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QString, cond);
    QCOMPARE(BuildFieldCond(value, field, op, kind, short(mode)), cond);
}

void TstQueryConditions::fieldCondFilters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("date on or after") << "2026-03-06" << "[Day]" << ">=" << "DATE" << 2;
    QTest::newRow("date equal, any time") << "2026-3-5" << "[Day]" << "=" << "DATE" << 2;
    QTest::newRow("empty value") << "" << "[Name]" << "=" << "TEXT" << 2;
    QTest::newRow("number True") << "True" << "[Flag]" << "=" << "NUM" << 1;
    QTest::newRow("number False") << "False" << "[Flag]" << "=" << "NUM" << 3;
    QTest::newRow("no kind operator kept") << "b" << "[Name]" << ">=" << "" << 1;
}

// the dialog's filter texts as the recordset's filter
void TstQueryConditions::fieldCondFilters()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, kind);
    QFETCH(int, rows);
    TestDb db;
    auto &c = DBConn();
    c.exec("create table T (ID integer primary key, Flag int, Name varchar(20) COLLATE CNCI, Day datetime)");
    c.exec("insert into T (Flag, Name, Day) values (1, 'anna', '2026-03-05 08:00:00'), (0, '', '2026-03-05 23:59:59'),"
           "(0, null, '2026-03-06 00:00:00'), (0, 'bob', '2026-03-07 00:00:00')");
    Recordset r = c.query("select * from T");
    r.setFilter(BuildFieldCond(value, field, op, kind, 0));
    QCOMPARE(r.recordCount(), rows);
}

void TstQueryConditions::numKeyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");
    QTest::newRow("digit") << int('7') << "1." << int('7');
    QTest::newRow("first point") << int('.') << "15" << int('.');
    QTest::newRow("second point") << int('.') << "1.5" << 0;
    QTest::newRow("letter") << int('a') << "" << 0;
    QTest::newRow("minus") << int('-') << "" << 0;
    QTest::newRow("backspace") << 8 << "1." << 8;
}

void TstQueryConditions::numKeyFilter()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, answer);
    QCOMPARE(NumKeyFilter(key, text), answer);
    QCOMPARE(key, answer);
}

QB_TEST_MAIN(TstQueryConditions)
#include "tst_queryconditions.moc"
