#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cards/CardItemsView.h"
#include "cards/CardsWindows.h"
#include "cards/frmCard_Info.h"
#include "cards/frmCard_Item.h"
#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Workstation.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The card items window and the card information window with its card reading.
class TstCardInfo : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void itemLogs();
    void emptyItemsWindow();
    void infoText();
    void readerAnswer();
    void unknownAnswerKeepsTheCard();
    void searchBox();
    void secondWindowTakesTheMailbox();

private:
    static void answer(int id, const QVariant &time, const QVariant &value)
    {
        DBConn().exec("update Request_Affirm set ReturnTime=?, ReturnValue=? where ID=?", {time, value, id});
    }
    frmCard_Info *openInfo(const QString &cardNo)
    {
        g().FormParam = cardNo;
        auto *x = new frmCard_Info;
        w = x;
        x->resize(1000, 700);
        verifyExposed(x);
        return x;
    }
};

void TstCardInfo::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into Prices (PriceID, PriceName) values ('001','足疗')");
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡')");
    c.exec("insert into Cards (CardNo, CardType, IDCardNo, ClientName, Tele, ReplDay, StartDay, EndDay, RemainNum, GiftMoney,"
           " JiFen, Password) values ('K1','01','X1','张三','138','2024-03-05 10:00:00','2024-03-05','2025-03-05',100.5,null,"
           "20,'pw'),('K2','09','X2',null,null,null,'2024-01-01',null,0,0,0,null)");
    c.exec("insert into Card_Item_Prices (CardNo,PriceType,PriceID,FreeBL,AllNum,RemainNum) values"
           " ('K1','保健','001',1,5,4),('K1','保健','001',0,3,3),('K1','保健','777',null,1,1)");
    c.exec("insert into Card_Item_UseList (CardNo,PriceType,PriceID,FreeBL,UseNum,BillCode) values"
           " ('K1','保健','001',1,1,'G1'),('K1','保健','001',null,1,'P1'),('K1','保健','001',0,1,'P2'),"
           "('K1','保健','001',2,1,'G2'),('K2','保健','001',1,1,'OTHER')");
    c.exec("insert into Card_UseList (CardNo,BillCode,Use_CardMoney,Gain_Money,RecvTime) values"
           " ('K1','B2',10,null,'2024-05-01 10:00:00'),('K1','B1',5.5,100,'2024-04-01 10:00:00')");
    c.exec("insert into Card_AC_QianKuan (CardNo,QianKuanMoney,RecvTime) values ('K1',30,null),('K1',50,'2024-01-01')");
}

void TstCardInfo::itemLogs()
{
    g().FormParam = u"K1"_s;
    auto *x = open<frmCard_Item>(u"frmCard_Item"_s);
    QVERIFY(x);
    DataGrid *items = x->grid();
    QCOMPARE(items->caption(), u"K1 (划卡\\赠送)项目明细"_s);
    QCOMPARE(items->rowCount(), 3);
    QCOMPARE(items->textAt(0, u"项目名称"_s), u"足疗"_s);
    QCOMPARE(items->textAt(2, u"项目名称"_s), u"保健 777"_s);   // no catalogue row
    DataGrid *log = x->itemsView()->log();
    auto codes = [log] {
        QStringList out;
        for (int r = 0; r < log->rowCount(); ++r)
            out << log->textAt(r, u"流水号"_s);
        return out;
    };
    const int gift = items->valueAt(0, u"FreeBL"_s).toInt() != 0 ? 0 : 1;
    clickCell(items, gift, u"项目类别"_s);
    doubleClickCell(items, gift, u"项目类别"_s);
    QVERIFY(log->isVisible());
    QCOMPARE(codes(), (QStringList{u"G2"_s, u"G1"_s}));
    QCOMPARE(log->caption(), u"保健--足疗 使用明细"_s);
    QTest::qWait(QApplication::doubleClickInterval() + 50);   // a click of its own, not the double click's end
    clickCell(items, 1 - gift, u"项目类别"_s);
    QVERIFY(!log->isVisible());
    clickCellButton(items, 1 - gift, u"使用明细"_s);
    QCOMPARE(codes(), (QStringList{u"P2"_s, u"P1"_s}));
}

void TstCardInfo::emptyItemsWindow()
{
    g().FormParam = QString();
    auto *x = open<frmCard_Item>(u"frmCard_Item"_s);
    QCOMPARE(x->grid()->caption(), u" (划卡\\赠送)项目明细"_s);
    QCOMPARE(x->grid()->rowCount(), 0);
    x->itemsView()->openLog();
    QVERIFY(!x->itemsView()->log()->isVisible());
}

void TstCardInfo::infoText()
{
    auto *x = openInfo(u"K1"_s);
    QCOMPARE(x->windowTitle(), u"贵宾卡详细信息及使用记录查询"_s);
    QCOMPARE(x->infoText()->toPlainText().replace(u'\n', u"\r\n"_s),
             u"\r\n  请注意该卡还有欠款 30.00 元未缴清!\r\n\r\n\r\n  卡号：K1   卡类型：金卡\r\n\r\n  状态：已发行\r\n\r\n"
             "  储值余额：100.50  赠送金额：0.00       积分：20\r\n\r\n  有效期：2024年03月05日 至 2025年03月05日\r\n\r\n"
             "  客户名称：张三    联系电话：138    领卡日期：2024-03-05\r\n\r\n  密码：有"_s);
    QCOMPARE(x->ledger()->textAt(0, u"流水号"_s), u"B1"_s);   // oldest first
    QCOMPARE(x->ledger()->column(u"使用金额"_s).footerText, u"15.50"_s);
    QCOMPARE(x->ledger()->column(u"获取积分"_s).footerText, u"0.00"_s);
    QCOMPARE(x->itemsView()->items()->rowCount(), 3);
    x->searchBox()->setText(u"K2"_s);
    x->query();
    QVERIFY(x->infoText()->toPlainText().contains(u"卡类型：(空)"_s));
    QVERIFY(x->infoText()->toPlainText().endsWith(u"  有效期：2024年01月01日 至 "_s));
    QCOMPARE(x->ledger()->column(u"使用金额"_s).footerText, u"0.00"_s);
}

void TstCardInfo::readerAnswer()
{
    auto *x = openInfo(QString());
    QVERIFY(x->request()->isPolling());
    const int id = x->request()->requestId();
    DBConn().exec("update Request_Affirm set SendTime='2020-01-01 00:00:00' where ID=?", {id});
    answer(id, u"2024-01-01 10:00:00"_s, QString());   // no value: not an answer
    x->request()->tick();
    QVERIFY(x->infoText()->toPlainText().isEmpty());
    answer(id, u"2024-01-01 10:00:00"_s, u"X1"_s);
    x->request()->tick();
    QCOMPARE(x->searchBox()->text(), u"K1"_s);
    QVERIFY(x->infoText()->toPlainText().contains(u"卡号：K1"_s));
    QCOMPARE(TestDb::rows(u"select ID, ReturnTime, ReturnValue from Request_Affirm"_s),
             QStringList{u"%1 null null"_s.arg(id)});
    QVERIFY(TestDb::rows(u"select SendTime from Request_Affirm"_s).value(0) != u"2020-01-01 00:00:00"_s);
    QVERIFY(Messages::shown().isEmpty());
}

void TstCardInfo::unknownAnswerKeepsTheCard()
{
    auto *x = openInfo(u"K1"_s);
    const QString shown = x->infoText()->toPlainText();
    answer(x->request()->requestId(), u"2024-01-01 10:00:00"_s, u"NOPE'"_s);
    x->request()->tick();
    QCOMPARE(Messages::lastText(), u"此卡不存在"_s);
    QCOMPARE(x->searchBox()->text(), QString());
    QCOMPARE(x->infoText()->toPlainText(), shown);
    DataGrid *items = x->itemsView()->items();
    const int giftRow = items->valueAt(0, u"FreeBL"_s).toInt() != 0 ? 0 : 1;
    clickCell(items, giftRow, u"项目类别"_s);
    doubleClickCell(items, giftRow, u"项目类别"_s);
    QCOMPARE(x->itemsView()->log()->rowCount(), 2);   // still K1's log
}

void TstCardInfo::searchBox()
{
    auto *x = openInfo(QString());
    x->searchBox()->setFocus();
    QTest::keyClick(x->searchBox(), Qt::Key_Return);
    QVERIFY(Messages::shown().isEmpty());
    QTest::mouseClick(x->searchButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"此卡不存在"_s);
    QCOMPARE(Messages::shown().constLast().title, u"贵宾卡详细信息及使用记录查询"_s);
    QCOMPARE(x->ledger()->column(u"使用金额"_s).footerText, QString());
    QTest::keyClicks(x->searchBox(), u"K1"_s);
    QTest::keyClick(x->searchBox(), Qt::Key_Return);
    QVERIFY(x->infoText()->toPlainText().contains(u"卡号：K1"_s));
    QCOMPARE(x->searchBox()->selectedText(), u"K1"_s);
}

void TstCardInfo::secondWindowTakesTheMailbox()
{
    auto *first = openInfo(QString());
    const int firstId = first->request()->requestId();
    g().FormParam = QString();
    frmCard_Info second;
    QVERIFY(second.request()->requestId() != firstId);
    QCOMPARE(TestDb::rows(u"select count(*) from Request_Affirm where ID=?"_s, {firstId}), QStringList{u"0"_s});
    first->request()->tick();
    QVERIFY(!first->request()->isPolling());
    QVERIFY(second.request()->isPolling());
    QVERIFY(Messages::shown().isEmpty());
}

QB_TEST_MAIN(TstCardInfo)
#include "tst_cardinfo.moc"
