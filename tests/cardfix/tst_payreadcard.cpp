#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardfix/CardFixWindows.h"
#include "cardfix/frmPayRead_Card.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The manual card-read answer: the waiting requests, and one answered with a card's code.
class TstPayReadCard : public QObject, public WindowTest<frmPayRead_Card> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardFixWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void listedAndAnswered();
    void refusals_data();
    void refusals();

private:
    static QString ago(int seconds)
    {
        return QDateTime::currentDateTime().addSecs(-seconds).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"操作计算机名"_s);
        out.sort();
        return out;
    }
    void confirm(const QString &pc)
    {
        GridDriver::clickCellButton(w->grid(), rowOf(u"操作计算机名"_s, pc), u"确认"_s);
    }
    static QStringList answer(const QString &pc)
    {
        return TestDb::rows(u"select coalesce(ReturnValue,'-') from Request_Affirm where Computer_Name=?"_s, {pc});
    }
};

void TstPayReadCard::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into Cards (CardNo, IDCardNo) values ('8001','ABC123'),('8002',null),('O''1','Q1')");
    const QString ins = u"insert into Request_Affirm (RequestType, SendTime, Computer_Name, ReturnTime, ReturnValue)"
                        " values (?,?,?,?,?)"_s;
    const QVariant null;
    c.exec(ins, {u"查询"_s, ago(10), u"PC1"_s, null, null});
    c.exec(ins, {u"结帐"_s, ago(60), u"PC2"_s, null, null});
    c.exec(ins, {u"查询"_s, ago(300), u"OLD"_s, null, null});
    c.exec(ins, {u"查询"_s, ago(20), u"DONE"_s, ago(5), u"X"_s});
    c.exec(ins, {u"技师发卡"_s, ago(20), u"TECH"_s, null, null});
}

void TstPayReadCard::listedAndAnswered()
{
    w = open<frmPayRead_Card>(u"frmPayRead_Card"_s, Windows::NewNonModal);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"读卡卡号确认"_s);
    QCOMPARE(listed(), (QStringList{u"PC1"_s, u"PC2"_s}));
    Messages::scriptInput(u"O'1"_s);
    Messages::script({Messages::AnsYes});
    QPointer<frmPayRead_Card> window = w.data();
    confirm(u"PC2"_s);
    QCOMPARE(Messages::shown().at(1).text, u"是否要确认读卡卡号为： O'1?"_s);
    QCOMPARE(Messages::lastText(), u"确认成功！"_s);
    QCOMPARE(answer(u"PC2"_s), QStringList{u"Q1"_s});
    QCOMPARE(answer(u"PC1"_s), QStringList{u"-"_s});
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !window->isVisible(), kLongWait);
}

void TstPayReadCard::refusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no card") << u"80011"_s << QString() << u"该卡号不存在！"_s;
    QTest::newRow("no code") << u"8002"_s << QString() << u"该卡的标识码为空，操作无效！"_s;
    QTest::newRow("request gone") << u"8001"_s << u"delete from Request_Affirm where Computer_Name='PC1'"_s
                                  << u"该记录已不存在，请退出本窗口后重新进入！"_s;
    QTest::newRow("answered by a reader") << u"8001"_s
                                          << u"update Request_Affirm set ReturnTime='2025-01-01',ReturnValue='R' where Computer_Name='PC1'"_s
                                          << u"记记录已被确认，不可以重新确认！"_s;
}

void TstPayReadCard::refusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, change);
    QFETCH(QString, message);
    w = open<frmPayRead_Card>(u"frmPayRead_Card"_s, Windows::NewNonModal);
    QVERIFY(w);
    if (!change.isEmpty())
        DBConn().exec(change);
    const QStringList before = answer(u"PC1"_s);
    Messages::scriptInput(typed);
    Messages::script({Messages::AnsYes});
    confirm(u"PC1"_s);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().constLast().title, u"读卡卡号确认"_s);
    QCOMPARE(answer(u"PC1"_s), before);
    QVERIFY(w->isVisible());
    QCOMPARE(w->grid()->rowCount(), 2);
}

QB_TEST_MAIN(TstPayReadCard)
#include "tst_payreadcard.moc"
