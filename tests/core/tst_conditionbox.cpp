#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/ui/ConditionBox.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// The query panels' condition box: entries keep their codes, "(全部)" and typing.
class TstConditionBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entriesOfQueries();
    void answers_data();
    void answers();

private:
    TestDb *db = nullptr;
};

void TstConditionBox::init()
{
    db = new TestDb(false);
    DBConn().exec(u"create table K (Code varchar(4), Name varchar(20))"_s);
    DBConn().exec(u"insert into K values ('01','现金'),('02',null),(null,'无码'),('0''3','引号')"_s);
}

void TstConditionBox::cleanup() { delete db; }

void TstConditionBox::entriesOfQueries()
{
    ConditionBox box;
    box.fillCoded(u"select Code, Name from K where Code<>? order by Code"_s, u"  "_s, {u"0'3"_s});
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(0), u"(全部)"_s);
    QCOMPARE(box.itemText(1), u"01  现金"_s);
    QCOMPARE(box.itemText(2), u"02  "_s);
    // appended behind what the box holds; a null code gives no entry
    box.addRows(u"select Code, Name from K order by Name"_s);
    QCOMPARE(box.count(), 6);
    box.setCurrentIndex(box.findText(u"引号"_s));
    QCOMPARE(box.code(), u"0'3"_s);
    QCOMPARE(box.chosenText(), u"引号"_s);
    box.fillRows(u"select Name from K where Name is not null order by Name"_s);
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.currentIndex(), 0);
    QVERIFY(!box.isChosen());
}

void TstConditionBox::answers_data()
{
    QTest::addColumn<bool>("typing");
    QTest::addColumn<QString>("choose");   // an entry's text, chosen
    QTest::addColumn<QString>("type");     // then typed over (null: nothing typed)
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("entry gives its code") << false << u"01  现金"_s << QString() << u"01"_s << u"01  现金"_s;
    QTest::newRow("(全部) gives nothing") << false << u"(全部)"_s << QString() << QString() << QString();
    QTest::newRow("typing box, entry chosen") << true << u"01  现金"_s << QString() << u"01"_s << u"01  现金"_s;
    QTest::newRow("typed text as it stands") << true << u"(全部)"_s << u"U9' or '1'='1"_s << u"U9' or '1'='1"_s
                                             << u"U9' or '1'='1"_s;
    QTest::newRow("chosen then edited is typed") << true << u"01  现金"_s << u"01  现"_s << u"01  现"_s << u"01  现"_s;
    QTest::newRow("typed empty") << true << u"01  现金"_s << u""_s << QString() << QString();
    QTest::newRow("typed (全部)") << true << u"01  现金"_s << u"(全部)"_s << QString() << QString();
}

void TstConditionBox::answers()
{
    QFETCH(bool, typing);
    QFETCH(QString, choose);
    QFETCH(QString, type);
    ConditionBox box(typing);
    box.addCoded(u"select Code, Name from K where Code is not null order by Code"_s, u"  "_s);
    box.setCurrentIndex(box.findText(choose));
    if (!type.isNull())
        box.lineEdit()->setText(type);
    QTEST(box.code(), "code");
    QTEST(box.chosenText(), "text");
}

QB_TEST_MAIN(TstConditionBox)
#include "tst_conditionbox.moc"
