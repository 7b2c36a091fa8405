#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "groups/GroupTcPayment.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_TCPay.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace tcpay {

// booking 000001 with 150 due and nothing paid; methods A, B (C disabled); currencies 1, 2
void commission()
{
    auto &db = DBConn();
    db.exec("insert into PayMents (PayMentCode,PayMentName,Use_Disabled) values ('A','现金',0),('B','支票',NULL),('C','旧卡',1)");
    db.exec("insert into Currencies (CurrencyId,CurrencyName) values (1,'人民币'),(2,'港币')");
    db.exec("insert into Group_Booking (BookingNo,GroupName,GuideName) values ('000001','华东团','王')");
    db.exec("insert into Group_TC (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money) values ('000001',150,150,0,NULL,0)");
    db.exec("insert into Group_TCList (BookingNo,PMode,PriceName,ItemNum,TC_Money) values ('000001',1,'足浴(2)',3,40),('000001',1,'推拿(1)',1,12.5)");
}

void otherStationPays(double amount, const QString &user = u"009"_s, const QString &method = u"A"_s)
{
    DBConn().exec("insert into Group_TC_PayMoney (BookingNo,Payee,Pay_Money,PayMentCode,CurrencyID,UserCode,ModiTime) "
                  "values ('000001','x',?,?,1,?,'2025-01-01 10:00:00')",
                  {amount, method, user});
    DBConn().exec("update Group_TC set Pay_Money=Pay_Money+?", {amount});
}

QStringList paid()
{
    return TestDb::rows("select Pay_Money from Group_TC") + TestDb::rows("select Pay_Money,PayMentCode,UserCode from Group_TC_PayMoney order by ID");
}

}

using namespace tcpay;

class TstGroupTCPay : public QObject, public WindowTest<frmGroup_TCPay> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerGroupWindows();
        TestDb::useSourceReports();
    }
    void init()
    {
        WindowTest::init(u"001"_s);
        g().FormParam = u"000001"_s;
        commission();
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            m_selection = r.selectionFormula();
            m_rows = r.rows().recordCount();
            m_printed = r.text();
        });
    }
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        GroupTcPayment::setBeforeSaveHook({});
        WindowTest::cleanup();
    }

    void loading();
    void checks_data();
    void checks();
    void stalePayment();
    void reversal_data();
    void reversal();
    void changedBeforeCommit();
    void failedSave();
    void noCommission();

private:
    void pay(const QString &amount, bool yes = true)
    {
        w->amount()->setText(amount);
        Messages::clear();
        Messages::script({yes ? Messages::AnsYes : Messages::AnsNo});
        w->confirmButton()->click();
    }
    QString figures() const
    {
        QStringList f;
        for (int i = 0; i < 6; ++i)
            f << w->figure(i)->text();
        return f.join(u' ');
    }
    QString m_selection;
    int m_rows = 0;
    QString m_printed;
};

void TstGroupTCPay::loading()
{
    DBConn().exec("update Group_TC set Free_Money=20");
    otherStationPays(30, u"009"_s, u"C"_s);
    open();
    QCOMPARE(w->titleLine()->text(), u"000001  华东团  王  （团体提成）"_s);
    QCOMPARE(w->payee()->text(), u"华东团王"_s);
    QCOMPARE(figures(), u"150.00 150.00 0.00 20.00 30.00 120.00"_s);
    QCOMPARE(w->amount()->text(), u"120"_s);
    QCOMPARE(w->detail()->toPlainText(), u"推拿(1)     1 * 12.50 = 12.50\n足浴(2)     3 * 40.00 = 120.00\n\n免单金额:20.00"_s);
    QCOMPARE(w->method()->count(), 2);
    QVERIFY(!w->method()->isEditable());
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->textAt(0, u"支付方式"_s), u"旧卡"_s);   // disabled since: still its name
    QCOMPARE(w->grid()->textAt(0, u"币种"_s), u"人民币"_s);
    QCOMPARE(w->grid()->textAt(0, u"操作时间"_s), u"2025-01-01 10:00:00"_s);
    QVERIFY(w->confirmButton()->isEnabled());
    w->close();
    QCOMPARE(g().FormParam.toString(), u"000001"_s);
}

void TstGroupTCPay::checks_data()
{
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("no payee") << "" << "10" << "取款人不能为空！";
    QTest::newRow("letters") << "p" << "abc" << "取款金额格试错误！";
    QTest::newRow("empty") << "p" << "" << "取款金额格试错误！";
    QTest::newRow("thousands") << "p" << "1,000" << "取款金额格试错误！";
    QTest::newRow("zero") << "p" << "0.00" << "取款金额不能为零！";
    QTest::newRow("above payable") << "p" << "150.01" << "取款金额不能大于可取款金额！";
    QTest::newRow("payable exactly") << " " << "150" << "是否确认该团体取提成款 150  的操作？";
}

void TstGroupTCPay::checks()
{
    QFETCH(QString, payee);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    open();
    w->payee()->setText(payee);
    pay(amount, false);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(paid(), QStringList{"0"});
}

void TstGroupTCPay::stalePayment()
{
    open();
    otherStationPays(50);
    pay(u"100"_s);
    QCOMPARE(Messages::lastText(), u"该团体的提成记录已变更，请刷新后再重新操作！"_s);
    QCOMPARE(paid(), (QStringList{"50", "50 A 009"}));
    QCOMPARE(w->figure(5)->text(), u"100.00"_s);

    w->method()->setCurrentIndex(1);
    w->currency()->setCurrentIndex(1);
    pay(u"100"_s);
    QCOMPARE(Messages::shown().at(0).text, u"是否确认该团体取提成款 100  的操作？"_s);
    QCOMPARE(Messages::shown().at(1).text, u"操作完成，准备打印报表！"_s);
    QCOMPARE(paid(), (QStringList{"150", "50 A 009", "100 B 001"}));
    const QString id = TestDb::rows("select max(ID) from Group_TC_PayMoney").value(0);
    QCOMPARE(m_selection, u"{Group_TCList.PMode}=1 And {Group_TC_PayMoney.ID}="_s + id);
    QCOMPARE(m_rows, 2);   // the payment with the booking's two summary rows
    // the method and currency by name as the screen shows them; the commission of each line and their total
    QVERIFY2(m_printed.contains(u"支付方式：支票    币种：港币"_s), qPrintable(m_printed));
    QVERIFY(m_printed.contains(u"120.00"_s) && m_printed.contains(u"12.50"_s) && m_printed.contains(u"132.50"_s));
    QCOMPARE(TestDb::rows("select Payee,CurrencyID from Group_TC_PayMoney where ID=?", {id}), QStringList{"华东团王 2"});
    // reloaded: nothing left to pay, the boxes back to their defaults
    QCOMPARE(figures(), u"150.00 150.00 0.00 0.00 150.00 0.00"_s);
    QCOMPARE(w->method()->currentIndex(), 0);
    QCOMPARE(w->grid()->rowCount(), 2);
    w->close();
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
}

void TstGroupTCPay::reversal_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("saved");
    QTest::newRow("the payer, all of it") << "001" << 0 << "-100" << true;
    QTest::newRow("the payer, a cent more") << "001" << 0 << "-100.01" << false;
    QTest::newRow("another operator") << "002" << 0 << "-100" << false;
    QTest::newRow("another method") << "001" << 1 << "-100" << false;
}

void TstGroupTCPay::reversal()
{
    QFETCH(QString, user);
    QFETCH(int, method);
    QFETCH(QString, amount);
    QFETCH(bool, saved);
    otherStationPays(100, u"001"_s);
    g().LoginUserCode = user;
    open();
    w->method()->setCurrentIndex(method);
    pay(amount);
    QCOMPARE(Messages::shown().at(0).text, u"是否确认撤消该团体取提成款 "_s + amount + u"  的操作？"_s);
    if (saved) {
        QCOMPARE(paid(), (QStringList{"0", "100 A 001", "-100 A 001"}));
        QCOMPARE(Messages::shown().at(1).text, u"操作完成，准备打印报表！"_s);
    } else {
        QCOMPARE(paid(), (QStringList{"100", "100 A 001"}));
        QCOMPARE(Messages::lastText(),
                 u"该团体同一操作员、取款方式、币种的取款金额合计不足于减扣当前的取款金额，操作无效！"_s);
    }
}

void TstGroupTCPay::changedBeforeCommit()
{
    open();
    GroupTcPayment::setBeforeSaveHook([] { otherStationPays(50); });
    pay(u"100"_s);
    GroupTcPayment::setBeforeSaveHook({});
    QCOMPARE(Messages::lastText(), u"该团体的提成记录已变更，请刷新后再重新操作！"_s);
    QCOMPARE(paid(), (QStringList{"50", "50 A 009"}));
    QCOMPARE(w->figure(4)->text(), u"50.00"_s);

    // a reversal whose covering payment is taken back meanwhile
    otherStationPays(30, u"001"_s);
    w->reload();
    GroupTcPayment::setBeforeSaveHook([] { otherStationPays(-30, u"001"_s); });
    pay(u"-30"_s);
    QCOMPARE(Messages::lastText(), u"该团体同一操作员、取款方式、币种的取款金额合计不足于减扣当前的取款金额，操作无效！"_s);
    QCOMPARE(TestDb::rows("select count(*) from Group_TC_PayMoney where UserCode='001'"), QStringList{"2"});
    QVERIFY(!DBConn().inTransaction());
}

void TstGroupTCPay::failedSave()
{
    open();
    DBConn().exec("create trigger boom before update on Group_TC begin select raise(abort,'injected'); end");
    w->payee()->setText(u"李"_s);
    pay(u"20"_s);
    QCOMPARE(Messages::lastText(), u"系统出错！原因：\ninjected"_s);
    QCOMPARE(paid(), QStringList{"0"});
    QCOMPARE(w->amount()->text(), u"20"_s);
    QCOMPARE(w->payee()->text(), u"李"_s);
    QCOMPARE(g().FormParam.toString(), u"000001"_s);
}

void TstGroupTCPay::noCommission()
{
    DBConn().exec("delete from Group_TC");
    open();
    QCOMPARE(Messages::lastText(), u"该团体没有提成记录，取款操作无效！"_s);
    QVERIFY(!w->confirmButton()->isEnabled());
}

QB_TEST_MAIN(TstGroupTCPay)
#include "tst_grouptcpay.moc"
