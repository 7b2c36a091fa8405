#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "mainwindow/BillDetail.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The checkout text, compared character by character.
class TstBillDetail : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fullCheckout();
    void noPriceModeNoContract();
    void missingCheckout();

private:
};

void TstBillDetail::init()
{
    WindowTest::init(QString());   // no operator logged in
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('007','收银甲'),('008','')"_s);
    c.exec(u"insert into PayMents (PayMentCode,PayMentName) values ('A','现金'),('B','港币'),('C','信用卡')"_s);
    c.exec(u"insert into Contracts (ID,ContractNo,ContractName,ContractDate,StartDate,EndDate) values (5,'C00001','海天公司','2026-01-01','2026-01-01','2026-12-31')"_s);
    c.exec(u"insert into Prices (PriceID,PriceName) values ('101','足浴'),('102','按摩')"_s);
}

void TstBillDetail::cleanup()
{
    WindowTest::cleanup();
}

void TstBillDetail::fullCheckout()
{
    auto &c = DBConn();
    c.exec(u"insert into Bills (BillID,BillCode,ContractID,PriceMode,RecvUser,RecvTime) values "
           "(12,'B0012',5,1,'007','2026-12-13 14:05:09')"_s);
    c.exec(u"insert into Bills_Currency (BillID,PaymentCode,Cy_Money,Left_Money) values "
           "(12,'B',100,88.5),(12,'A',250.5,250.5),(13,'A',1,1)"_s);
    c.exec(u"insert into XiaoFei (BillId,EmpCode,PaymentCode,XiaoFei,ExChange_Money) values "
           "(12,'T02','A',20,20),(12,'T01','B',10,8.85)"_s);
    c.exec(u"insert into XiaoFei_Company (BillId,PaymentCode,XiaoFei,ExChange_Money) values (12,'A',5,5)"_s);
    c.exec(u"insert into Card_UseList (BillID,CardNo,Use_CardMoney,Use_JiFen,Use_CardPriceMoney,Use_FreePriceMoney,"
           "Use_BrokeMoney,Gain_JiFen) values (12,'V200',30,0,0,NULL,0,0),(12,'V100',80.25,12,40,15,8.5,3)"_s);
    c.exec(u"insert into Card_Item_UseList (BillID,CardNo,PriceType,PriceID,UseNum) values "
           "(12,'V100',1,'102',1),(12,'V100',0,'101',2)"_s);
    c.exec(u"insert into Hand_Deposit_RecvList (BillId,HandCode,PaymentCode,Cy_Money,Left_Money) values "
           "(12,'H08','A',-50,-50)"_s);

    const QString expected =
        u"\r\n 计价方式：会员价\r\n"
        "\r\n 收款人：007(收银甲)  2026-12-13 14:05:09"
        "\r\n\r\n 合约单位：海天公司"
        "\r\n\r\n  - - - - - 付款方式明细 - - - - -"
        "\r\n\r\n  现金 收取：250.50"
        "\r\n\r\n  港币 收取：100.00   兑换本位币：88.50"
        "\r\n\r\n\r\n  - - - - - 技师小费明细 - - - - -"
        "\r\n\r\n  技师(T01)  港币 收取：10.00   兑换本位币：8.85"
        "\r\n\r\n  技师(T02)  现金 收取：20.00"
        "\r\n\r\n\r\n  - - - - - 公司小费明细 - - - - -"
        "\r\n\r\n  现金 收取：5.00"
        "\r\n\r\n\r\n  - - - - - 贵宾卡使用明细 - - - - -"
        "\r\n\r\n  卡号：V100 金额：80.25 积分：12 划卡项目金额：40.00 赠送项目金额：15.00 折扣金额：8.50 获取积分：3"
        "\r\n\r\n  卡号：V200 金额：30.00"
        "\r\n\r\n\r\n  - - - - - 贵宾卡(划卡/赠送)项目明细 - - - - -"
        "\r\n\r\n  卡号：V100  足浴 使用：2"
        "\r\n\r\n  卡号：V100  按摩 使用：1"
        "\r\n\r\n\r\n  - - - - - 押金处理明细 - - - - -"
        "\r\n\r\n  手牌：H08  现金 收取：-50.00"_s;
    const QString actual = BuildBillDetailText(12);
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            QFAIL(qPrintable(u"first difference at %1: ...%2"_s.arg(i).arg(actual.mid(qMax(0, i - 20), 40))));
    QCOMPARE(actual, expected);
}

void TstBillDetail::noPriceModeNoContract()
{
    DBConn().exec(u"insert into Bills (BillID,BillCode,ContractID,PriceMode,RecvUser,RecvTime) values "
                  "(3,'B3',0,NULL,'008','2026-01-02 03:04:05')"_s);
    // a cashier no longer an operator: the code alone
    QCOMPARE(BuildBillDetailText(3),
             u"\r\n 收款人：008  2026-01-02 03:04:05\r\n\r\n  - - - - - 付款方式明细 - - - - -"_s);
}

void TstBillDetail::missingCheckout()
{
    QCOMPARE(BuildBillDetailText(999), u"\r\n\r\n  - - - - - 付款方式明细 - - - - -"_s);
}

QB_TEST_MAIN(TstBillDetail)
#include "tst_billdetail.moc"
