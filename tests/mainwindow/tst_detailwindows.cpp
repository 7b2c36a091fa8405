#include "main/TestMain.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "mainwindow/BillDetail.h"
#include "mainwindow/frmBillDetail.h"
#include "mainwindow/frmRptCenter_Order.h"
#include "mainwindow/frmUserLog.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>
#include <QtWidgets>

using namespace Qt::StringLiterals;

// The checkout detail, the entered orders behind it and the login log, through their widgets.
class TstDetailWindows : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void billDetailKeepsLinesOfMissingItems();
    void billDetailOfMissingCheckout();
    void enteredOrdersWholeCheckout();
    void enteredOrdersOneLine();
    void loginLog();

private:
    QStringList m_opened;
    static QStringList column(DataGrid *g, const QString &caption)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->textAt(r, caption);
        return out;
    }
};

void TstDetailWindows::init()
{
    WindowTest::init(QString());   // no operator logged in
    m_opened.clear();
    intercept([this](const QString &cls, Windows::Mode) {
        m_opened << cls + u':' + g().FormParam.toString() + u':' + g().FormParam2.toString();
        return true;
    });
    auto &c = DBConn();
    c.exec(u"insert into Prices (PriceID,PriceName) values ('101','足浴'),('102','按摩')"_s);
    c.exec(u"insert into TimeKind (TimeType,TimeName) values (1,'排钟'),(2,'点钟')"_s);
    c.exec(u"insert into Bills (BillID,BillCode,PriceMode,RecvUser,RecvTime) values (12,'B0012',0,'007','2026-12-13 14:05:09')"_s);
    c.exec(u"insert into Orders (OrderID,BillID,BillCode,PriceId,ItemNum,ShouldMoney,RecvMoney,WorkSele) values "
           "(1,12,'B0012','101',1,98,90,1),(2,12,'B0012','999',2,40.5,40.5,2),(3,12,'B0012','102',1,120,100,2),"
           "(4,13,'B0013','101',1,98,98,1)"_s);
    c.exec(u"insert into Center_Orders (ID,SourceID,PriceId,ItemNum,OrderID,BillID) values "
           "(7,1,'102',1,3,12),(5,1,'101',1,1,12),(6,1,'999',2,2,12),(8,2,'102',-1,3,12),(9,3,'101',1,4,13)"_s);
}

void TstDetailWindows::cleanup()
{
    WindowTest::cleanup();
}

void TstDetailWindows::billDetailKeepsLinesOfMissingItems()
{
    g().FormParam = 12;
    frmBillDetail w;
    DataGrid *grid = w.grid();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(column(grid, u"项目名称"_s), (QStringList{u"足浴"_s, u"999"_s, u"按摩"_s}));
    QCOMPARE(column(grid, u"上钟类别"_s), (QStringList{u"排钟"_s, u"点钟"_s, u"点钟"_s}));
    QCOMPARE(grid->column(u"数量"_s).footerText, u"4"_s);
    QCOMPARE(grid->column(u"应收金额"_s).footerText, u"258.50"_s);
    QCOMPARE(grid->column(u"实收金额"_s).footerText, u"230.50"_s);
    QCOMPARE(w.heading(), u"结帐流水号（B0012）的结帐信息"_s);
    QCOMPARE(grid->caption(), u"结帐流水号（B0012）的结帐单明细表"_s);
    QCOMPARE(w.payRemark(), BuildBillDetailText(12));
    w.ordersButton()->click();
    QCOMPARE(m_opened, QStringList{u"frmRptCenter_Order:12:"_s});
}

void TstDetailWindows::billDetailOfMissingCheckout()
{
    g().FormParam = 77;
    frmBillDetail w;
    QCOMPARE(w.grid()->rowCount(), 0);
    QCOMPARE(w.grid()->column(u"应收金额"_s).footerText, u"0.00"_s);
    QCOMPARE(w.heading(), u"结帐信息"_s);
    QCOMPARE(w.grid()->caption(), u"结帐单明细表"_s);
    QCOMPARE(w.payRemark(), u"\r\n\r\n  - - - - - 付款方式明细 - - - - -"_s);
}

void TstDetailWindows::enteredOrdersWholeCheckout()
{
    g().FormParam = 12;
    g().FormParam2 = QString();
    frmRptCenter_Order w;
    QVERIFY(w.allOrders()->isHidden());
    QCOMPARE(w.grid()->caption(), u"结帐流水号 (B0012) 的所有原始开单记录"_s);
    QCOMPARE(column(w.grid(), u"id"_s), (QStringList{u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
    QCOMPARE(column(w.grid(), u"服务项目"_s), (QStringList{u"足浴"_s, u"999"_s, u"按摩"_s, u"按摩"_s}));
    QCOMPARE(column(w.grid(), u"数量"_s).last(), u"-1"_s);
}

void TstDetailWindows::enteredOrdersOneLine()
{
    g().FormParam = 12;
    g().FormParam2 = 3;
    frmRptCenter_Order w;
    QVERIFY(!w.allOrders()->isHidden());
    QVERIFY(!w.allOrders()->isChecked());
    QCOMPARE(w.grid()->caption(), u"结帐流水号 (B0012) 的部分原始开单记录"_s);
    QCOMPARE(column(w.grid(), u"id"_s), (QStringList{u"7"_s, u"8"_s}));
    w.allOrders()->click();
    QCOMPARE(w.grid()->caption(), u"结帐流水号 (B0012) 的所有原始开单记录"_s);
    QCOMPARE(w.grid()->rowCount(), 4);
    w.allOrders()->click();
    QCOMPARE(w.grid()->rowCount(), 2);
    // a checkout that is not found leaves the code out
    g().FormParam = 99;
    g().FormParam2 = QString();
    frmRptCenter_Order missing;
    QCOMPARE(missing.grid()->caption(), u"结帐流水号 () 的所有原始开单记录"_s);
    QCOMPARE(missing.grid()->rowCount(), 0);
}

void TstDetailWindows::loginLog()
{
    auto &c = DBConn();
    c.exec(u"insert into Roles (RoleId,RoleName) values (1,'经理')"_s);
    c.exec(u"insert into S_Depart (Kind,Code,Name) values ('A','01','前厅'),('A','','无代码')"_s);
    c.exec(u"insert into Users (UserCode,ChineseName,RoleID,Depart_Name,Availability) values "
           "('001','张三',1,'前厅',-1),('002','李四',7,'前厅',0),('003','王五',1,'前厅',1)"_s);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s);
    c.exec(u"insert into Logs (LoginTime,UserCode,Operate,CmptName,LogOutTime) values "
           "(?,'001','后台','PC1',?),(?,'001','后台','PC1',NULL),(?,'001','后台','PC1',NULL),(?,'002','后台','PC2',NULL)"_s,
           {today + u" 00:00:00"_s, today + u" 01:00:00"_s, today + u" 23:59:59"_s, yesterday + u" 23:59:59"_s,
            today + u" 09:00:00"_s});
    frmUserLog w;
    QCOMPARE(w.from()->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), today + u" 00:00:00"_s);
    QCOMPARE(w.to()->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), today + u" 23:59:59"_s);
    DataGrid *users = w.users();
    QCOMPARE(users->textAt(0, u"是否在岗"_s), u"是"_s);
    QCOMPARE(users->textAt(1, u"是否在岗"_s), u"否"_s);
    QCOMPARE(users->textAt(2, u"是否在岗"_s), u"是"_s);   // on duty as the login takes it
    QCOMPARE(users->textAt(0, u"角色"_s), u"经理"_s);
    QCOMPARE(users->textAt(1, u"角色"_s), u"7"_s);   // a deleted role shows its bare id
    // the first operator's logins of today, both bounds inclusive, newest first
    QCOMPARE(w.history()->caption(), u"张三登录信息"_s);
    QCOMPARE(column(w.history(), u"登录系统时间"_s), (QStringList{today + u" 23:59:59"_s, today + u" 00:00:00"_s}));
    QCOMPARE(column(w.history(), u"退出系统时间"_s), (QStringList{QString(), today + u" 01:00:00"_s}));
    // the period alone reloads nothing; "刷新" applies it
    w.from()->setDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    QCOMPARE(w.history()->rowCount(), 2);
    w.refreshButton()->click();
    QCOMPARE(w.history()->rowCount(), 3);
    users->setCurrentRow(1);
    QCOMPARE(w.history()->caption(), u"李四登录信息"_s);
    QCOMPARE(w.history()->rowCount(), 1);
    // the operators' print is not headed with the login period, which picks none of its rows; the
    // history's is
    QHash<QString, QString> headers;
    setGridPrintHook([&](const QTableView *, const GridPrint &p) {
        QStringList texts;
        for (const PrintText &t : p.pages.first().texts)
            if (t.kind == PrintText::Other)
                texts << t.text;
        headers.insert(texts.value(0), texts.join(u'|'));
    });
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == u"打印用户表"_s || b->text() == u"打印登录历史"_s)
            b->click();
    setGridPrintHook({});
    QVERIFY2(!headers.value(u"用户信息"_s).contains(today), qPrintable(headers.value(u"用户信息"_s)));
    QVERIFY2(headers.value(u"李四登录信息"_s).contains(today), qPrintable(headers.value(u"李四登录信息"_s)));
}

QB_TEST_MAIN(TstDetailWindows)
#include "tst_detailwindows.moc"
