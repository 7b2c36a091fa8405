/*
 * Checks the recount and the print of the card balance summary on a small test database. init()
 * stages one card with stored money, points and item counts, together with their movements;
 * openSum() opens the window on a one-day period, and the recount button fills BillSumRecv, which
 * staged() reads back and the grid shows. Printing depends on that recount having been made first.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cardanalysis/CardAnalysisWindows.h"
#include "cardanalysis/frmCard_SumAll.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card balance summary: its recount by card type and its print.
class TstCardSumAll : public QObject, public WindowTest<frmCard_SumAll> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardAnalysisWindows(); }
    void init();
    void cleanup();
    void recount();
    void noCardOfTheType();
    void printNeedsARecount();

private:
    void openSum()
    {
        w = open<frmCard_SumAll>(u"frmCard_SumAll"_s);
        QVERIFY(w);
        w->periodPicker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        w->periodPicker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    }
    // The three figures are the closing balance, the gain and the use of the period; the opening
    // balance is not among them and is checked in the grid.
    static QStringList staged()
    {
        return TestDb::rows(u"select Depart_Name, ItemName, ShouldMoney, RecvMoney, PriceMoney from BillSumRecv"
                            " where UserCode='007' order by ID"_s);
    }
    // Number of previews since init(), which resets it because the test object is shared by the
    // tests.
    int m_previews = 0;
};

void TstCardSumAll::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_previews = 0;
    ReportEngine::setPreviewHook([this](const ReportEngine &) { ++m_previews; });
    auto &c = DBConn();
    c.exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')"_s);
    c.exec(u"insert into Cards (CardNo, CardType, ClientName, RemainNum, JiFen) values ('8001','01','张三',400,10)"_s);
    c.exec(u"insert into Prices (PriceID, PriceName) values ('005','足浴')"_s);
    // The first two rows are the same item, once with FreeBL null and once with 0, and must be
    // counted together as 划卡. The third has FreeBL 1 and a code without a row in Prices.
    c.exec(u"insert into Card_Item_Prices (CardNo, PriceType, PriceID, FreeBL, RemainNum) values"
           " ('8001','保健','005',null,3),('8001','保健','005',0,2),('8001','保健','009',1,1)"_s);
    const QString led = u"insert into Card_UseList (CardNo, RecvTime, Gain_Money, Use_CardMoney, Gain_JiFen) values (?,?,?,?,?)"_s;
    const QVariant n;
    c.exec(led, {u"8001"_s, u"2024-05-01 09:00:00"_s, 500, n, 10});
    c.exec(led, {u"8001"_s, u"2024-05-01 12:00:00"_s, n, 80, n});
    c.exec(led, {u"8001"_s, u"2024-05-03 12:00:00"_s, n, 20, n});   // after the end
    c.exec(u"insert into Card_Item_UseList (CardNo, PriceType, PriceID, FreeBL, UseNum, GainNum, ModiTime) values"
           " ('8001','保健','005',null,1,null,'2024-05-01 12:00:00'),('8001','保健','005',0,null,4,'2024-05-01 13:00:00')"_s);
}

void TstCardSumAll::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstCardSumAll::recount()
{
    openSum();
    QTest::mouseClick(w->recountButton(), Qt::LeftButton);
    // Money closes at 420: the card holds 400 now, and the 20 used after the end still counted
    // then, which agrees with 500 - 80. The item closes at 3 + 2 = 5. Item 009 is shown by its
    // code for want of a name.
    QCOMPARE(staged(), (QStringList{u"储值余额 余额 420 500 80"_s, u"储值余额 积分 10 10 0"_s,
                                    u"划卡/赠送项目 足浴(划卡) 5 4 1"_s, u"划卡/赠送项目 009(赠送) 1 0 0"_s}));
    QCOMPARE(w->grid()->rowCount(), 4);
    const int money = rowOf(u"项目名称"_s, u"余额"_s);
    // money in two decimals, the items' rows as counted
    QCOMPARE(w->grid()->textAt(money, u"上次余额"_s), u"0.00"_s);
    // The opening balance follows from the other figures: 420 - 500 + 80 = 0 for the money, and 5
    // - 4 + 1 = 2 for the item below.
    QCOMPARE(w->grid()->textAt(money, u"本次余额"_s), u"420.00"_s);
    const int item = rowOf(u"项目名称"_s, u"足浴(划卡)"_s);
    QCOMPARE(w->grid()->textAt(item, u"上次余额"_s), u"2"_s);
    QCOMPARE(w->grid()->textAt(item, u"本次余额"_s), u"5"_s);
}

void TstCardSumAll::noCardOfTheType()
{
    openSum();
    w->typeBox()->setCurrentIndex(w->typeBox()->findText(u"银卡"_s));
    QTest::mouseClick(w->recountButton(), Qt::LeftButton);
    // No card is of this type, yet the two stored value rows are staged with zeros; only the item
    // rows fall away.
    QCOMPARE(staged(), (QStringList{u"储值余额 余额 0 0 0"_s, u"储值余额 积分 0 0 0"_s}));
}

void TstCardSumAll::printNeedsARecount()
{
    openSum();
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    // Without a recount the button does nothing at all: no preview and no message.
    QCOMPARE(m_previews, 0);
    QVERIFY(Messages::shown().isEmpty());
    QTest::mouseClick(w->recountButton(), Qt::LeftButton);
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
}

QB_TEST_MAIN(TstCardSumAll)
#include "tst_cardsumall.moc"
