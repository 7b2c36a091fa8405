#include "main/TestMain.h"
#include "core/data/DateForm.h"
#include "core/data/TextUtil.h"
#include "core/data/Workstation.h"
#include "core/ui/TreeUtil.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pinyinInitials_data();
    void pinyinInitials();
    void byteLen_data();
    void byteLen();
    void cutByteLen_data();
    void cutByteLen();
    void codePageLengthOfUtf8_data();
    void codePageLengthOfUtf8();
    void stampsAsQtReadsAndWritesThem_data();
    void stampsAsQtReadsAndWritesThem();
    void dateForms_data();
    void dateForms();
    void expandTemplateFields();
    void trimNullStr_data();
    void trimNullStr();
    void pcName();
    void clearTreeView();
};

void TstText::pinyinInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("first A") << "啊" << "A";
    QTest::newRow("first B") << "芭" << "B";
    QTest::newRow("just before B") << "澳" << "A";
    QTest::newRow("last of H range") << "过" << "G";
    QTest::newRow("H boundary") << "哈" << "H";
    QTest::newRow("just before Z") << "孕" << "Y";
    QTest::newRow("Z boundary") << "匝" << "Z";
    QTest::newRow("end of first level") << "座" << "Z";
    QTest::newRow("second level") << "齄" << "Z";
    QTest::newRow("dun is D") << "炖" << "D";
    QTest::newRow("mixed keeps ascii") << "足浴Ab1号" << "ZYAb1H";
    QTest::newRow("full-width digit") << "１" << "*";
    QTest::newRow("chinese full stop") << "。" << "*";
    QTest::newRow("outside code page stays") << "한" << "한";
    QTest::newRow("empty") << "" << "";
}

void TstText::pinyinInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(GetPinyinInitials(text), initials);
}

void TstText::byteLen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("three chinese two ascii") << "足浴ab房" << 8;
    QTest::newRow("full-width punctuation") << "，。" << 4;
    QTest::newRow("outside code page counts one") << "한" << 1;
}

void TstText::byteLen()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(ByteLen(text), bytes);
}

void TstText::codePageLengthOfUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("bytes");   // -1: the code page lacks a character
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("ascii with a zero") << QByteArray("a\0b", 3) << 3;
    QTest::newRow("chinese and ascii") << u"足浴ab房"_s.toUtf8() << 8;
    QTest::newRow("code-page punctuation") << u"“”·…￥"_s.toUtf8() << 10;
    QTest::newRow("euro sign") << u"€5"_s.toUtf8() << 2;   // code page 936 has it as the single byte 0x80
    QTest::newRow("emoji") << QByteArray("a\xF0\x9F\x98\x80") << -1;
    QTest::newRow("thai") << u"ไทย"_s.toUtf8() << -1;
    QTest::newRow("korean") << u"足한"_s.toUtf8() << -1;
    QTest::newRow("lone surrogate") << QByteArray("a\xED\xA0\x80") << -1;
    QTest::newRow("cut sequence") << QByteArray("a\xE8\xB6") << -1;
    QTest::newRow("stray continuation") << QByteArray("a\x80") << -1;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << -1;
}

// the count straight from UTF-8 agrees with the converter on the whole text, and with the
// QString counts the write check uses
void TstText::codePageLengthOfUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(int, bytes);
    const int got = TextUtil::codePageLength(utf8.constData(), utf8.size());
    const QString text = QString::fromUtf8(utf8);
    QStringEncoder enc("GBK");
    const QByteArray gbk = enc.encode(text);
    QStringDecoder dec("GBK");
    const bool carried = !enc.hasError() && QString(dec.decode(gbk)) == text && text.toUtf8() == utf8;
    QCOMPARE(got, carried ? int(gbk.size()) : -1);
    QCOMPARE(got, bytes);
    QCOMPARE(TextUtil::unencodable(text).isEmpty(), got >= 0);
    if (got >= 0)
        QCOMPARE(ByteLen(text), got);
}

void TstText::cutByteLen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("cut");
    QTest::newRow("odd count never splits") << "按摩房" << 5 << "按摩";
    QTest::newRow("zero") << "按摩房" << 0 << "";
    QTest::newRow("exact") << "按摩房" << 6 << "按摩房";
    QTest::newRow("more than enough") << "按摩房" << 100 << "按摩房";
    QTest::newRow("mixed one byte left") << "a按b" << 2 << "a";
    QTest::newRow("mixed") << "a按b" << 3 << "a按";
}

void TstText::cutByteLen()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, cut);
    QCOMPARE(CutByteLen(text, bytes), cut);
    QVERIFY(ByteLen(CutByteLen(text, bytes)) <= bytes);
}

void TstText::stampsAsQtReadsAndWritesThem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("seconds") << u"2026-03-05 08:07:09"_s << u"yyyy-MM-dd hh:mm:ss"_s;
    QTest::newRow("short fields") << u"2026-03-05 08:07:09"_s << u"yy/M/d H:m:s"_s;
    QTest::newRow("milliseconds") << u"2026-03-05 23:59:59.047"_s << u"MM-dd hh:mm:ss.zzz"_s;
    QTest::newRow("T and blanks") << u" 2026-12-31T00:00:00 "_s << u"yyyy年MM月dd日 hh时"_s;
    QTest::newRow("minutes") << u"2026-03-05 08:07"_s << u"hh:mm"_s;
    QTest::newRow("day only") << u"2024-02-29"_s << u"yyyy-MM-dd hh:mm"_s;
    QTest::newRow("names go through Qt") << u"2026-03-05 20:07:09"_s << u"dddd MMM d h:mm AP"_s;
    QTest::newRow("quoted text goes through Qt") << u"2026-03-05 20:07:09"_s << u"'at' hh:mm"_s;
    QTest::newRow("no such day") << u"2026-02-30 10:00:00"_s << u"yyyy-MM-dd"_s;
    QTest::newRow("no such hour") << u"2026-02-03 24:00:00"_s << u"yyyy-MM-dd"_s;
    QTest::newRow("not a stamp") << u"2026-2-3 10:00:00"_s << u"yyyy-MM-dd"_s;
    QTest::newRow("T without seconds") << u"2026-02-03T10:00"_s << u"yyyy-MM-dd"_s;
}

void TstText::stampsAsQtReadsAndWritesThem()
{
    QFETCH(QString, stored);
    QFETCH(QString, pattern);
    // what the locale's parser reads from the stamp forms the database stores
    QDateTime expected;
    for (const char *form : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm",
                             "yyyy-MM-dd"}) {
        expected = QDateTime::fromString(stored.trimmed(), QString::fromLatin1(form));
        if (expected.isValid())
            break;
    }
    QDate day;
    QTime time;
    QCOMPARE(TextUtil::readStamp(stored, day, time), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(QDateTime(day, time), expected);
        QCOMPARE(TextUtil::formatStamp(day, time, pattern), expected.toString(pattern));
    }
}

void TstText::dateForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    const QDateTime at(QDate(2025, 11, 1), QTime(8, 5, 9));
    QTest::newRow("stored stamp, the one form") << QVariant(u"2025-11-01 08:05:09"_s) << u"datetime"_s << u"2025-11-01 08:05:09"_s;
    QTest::newRow("stored minutes get seconds") << QVariant(u"2025-11-01 08:05"_s) << u"datetime"_s << u"2025-11-01 08:05:00"_s;
    QTest::newRow("stored day as a date") << QVariant(u"2025-11-01 00:00:00"_s) << u"date"_s << u"2025-11-01"_s;
    QTest::newRow("more decimals than kept") << QVariant(u"2025-11-01 08:05:09.1234567"_s) << u"datetime"_s << u"2025-11-01 08:05:09"_s;
    QTest::newRow("a server's date-time") << QVariant(at) << u"datetime"_s << u"2025-11-01 08:05:09"_s;
    QTest::newRow("a server's date-time, no format") << QVariant(at) << QString() << u"2025-11-01 08:05:09"_s;
    QTest::newRow("a date, no format") << QVariant(at.date()) << QString() << u"2025-11-01"_s;
    QTest::newRow("month and day kept") << QVariant(u"2025-11-01 08:05:09"_s) << DateForm::monthDayMinute() << u"11-01 08:05"_s;
    QTest::newRow("a time of day alone") << QVariant(u"08:05:09"_s) << u"hh:mm"_s << u"08:05"_s;
    QTest::newRow("no date, as it is") << QVariant(u"明天"_s) << u"datetime"_s << u"明天"_s;
    // in the form's shape but no day or time: as it is, as any text that is no date
    QTest::newRow("no such day, as it is") << QVariant(u"2025-02-30 08:05:09"_s) << u"datetime"_s << u"2025-02-30 08:05:09"_s;
    QTest::newRow("no such hour, as it is") << QVariant(u"2025-11-01 25:05:09"_s) << u"datetime"_s << u"2025-11-01 25:05:09"_s;
    QTest::newRow("a stored day, the one form") << QVariant(u"2025-11-01"_s) << u"date"_s << u"2025-11-01"_s;
    QTest::newRow("the 'T' form") << QVariant(u"2025-11-01T08:05:09"_s) << u"datetime"_s << u"2025-11-01 08:05:09"_s;
    QTest::newRow("null") << QVariant() << u"datetime"_s << QString();
}

// every date shown takes its form from one place: "datetime" and "date" name the one forms
void TstText::dateForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DateForm::apply(value, format), shown);
}

void TstText::expandTemplateFields()
{
    QCOMPARE(ExpandTemplateFields("[部门]+[工号]+[部门]"), QString("Employee.Depart_Name+Employee.EmpCode+Employee.Depart_Name"));
    QCOMPARE(ExpandTemplateFields("[性别]"), QString(" Case When IsNull(Employee.Sex,0)=0 Then '女' Else '男' End "));
    QCOMPARE(ExpandTemplateFields("[奖励金额]-[罚款金额]+[消费项目推销提成]+[贵宾卡推销提成]"), QString("0-0+0+0"));
    QCOMPARE(ExpandTemplateFields("[C1]*2+[工种代码]"), QString("[C1]*2+Employee.JobCode"));
    QCOMPARE(ExpandTemplateFields("Sum(ItemNum)"), QString("Sum(ItemNum)"));
}

void TstText::trimNullStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    const QChar nul(0);
    QTest::newRow("pair cuts") << QString("ab") + nul + nul + "xy" << "ab";
    QTest::newRow("pair at start unchanged") << QString(nul) + nul + "ab" << QString(nul) + nul + "ab";
    QTest::newRow("single nul does not cut") << QString("ab") + nul + "c" << QString("ab") + nul + "c";
    QTest::newRow("none") << "abc" << "abc";
}

void TstText::trimNullStr()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimNullStr(text), trimmed);
}

void TstText::pcName()
{
    const QChar nul(0);
    QCOMPARE(CleanPCName(QString(" PC") + nul + "01" + nul + nul + "  "), QString("PC01"));
    QCOMPARE(CleanPCName(QString(nul) + nul), QString());
    QVERIFY(!GetPCName().contains(nul));
    QCOMPARE(GetPCName(), GetPCName().trimmed());
}

void TstText::clearTreeView()
{
    QTreeWidget tree;
    ClearTreeView(&tree);   // an empty tree only switches drawing off and on
    QVERIFY(tree.updatesEnabled());
    for (int i = 0; i < 3; ++i) {
        auto *top = new QTreeWidgetItem(&tree, {QString::number(i)});
        new QTreeWidgetItem(top, {"child"});
    }
    QCOMPARE(tree.topLevelItemCount(), 3);
    ClearTreeView(&tree);
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(tree.updatesEnabled());
}

QB_TEST_MAIN(TstText)
#include "tst_text.moc"
