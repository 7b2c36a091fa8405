#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cardquery/CardQueryWindows.h"
#include "cardquery/frmCard_ACList.h"
#include "cardquery/frmCard_QueryQianKuan.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card issue and top-up window, its print, and the arrears window.
class TstCardAcList : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void operations_data();
    void operations();
    void paymentAndSeller();
    void printStagesSellers();
    void emptyPrintKeepsStagedRows();
    void paymentTextRepair();
    void arrears_data();
    void arrears();
    void arrearsTotalsAndPreview();

private:
    template <class X> X *openAt(const QString &name)
    {
        auto *x = open<X>(name);
        if (x) {
            x->periodPicker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
            x->periodPicker(1)->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
        }
        return x;
    }
    static void click(FunctionWindow *x, const QString &key) { QTest::mouseClick(x->toolButton(key), Qt::LeftButton); }
    static QStringList cards(DataGrid *g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->textAt(r, u"卡号"_s);
        return out;
    }
    // an empty text in a time column, as older stations wrote it on the shared database (the
    // embedded one refuses it but for this)
    static void setEmptyTime(const QString &table, const QString &column, const QString &cardNo)
    {
        Database::EmbeddedOnly upkeep;
        DBConn().exec(u"PRAGMA ignore_check_constraints=ON"_s);
        DBConn().exec(u"update "_s + table + u" set "_s + column + u"='' where CardNo=?"_s, {cardNo});
        DBConn().exec(u"PRAGMA ignore_check_constraints=OFF"_s);
    }
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

    QStringList m_titles;
};

void TstCardAcList::initTestCase()
{
    registerCardQueryWindows();
}

void TstCardAcList::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_titles.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"SumTitle"_s); });
    auto &c = DBConn();
    c.exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')"_s);
    c.exec(u"insert into Users (UserCode, ChineseName) values ('U01','甲')"_s);
    c.exec(u"insert into Employee (EmpCode, EmpName) values ('01','王技师')"_s);
    c.exec(u"insert into PayMents (PayMentCode, PayMentName) values ('01','现金'),('02','刷卡')"_s);
    c.exec(u"insert into Cards (CardNo, CardType, ClientName) values ('8001','01','张三'),('8002','02','李四'),('8003','01','王五')"_s);
    const QString ac = u"insert into Card_ACList (CardNo, OptType, Item_Money, PayMentCode, PayMentList, SaleUser, UserCode,"
                       " ModiTime, Cancel_Time) values (?,?,?,?,?,?,?,?,?)"_s;
    const QVariant n;
    c.exec(ac, {u"8001"_s, u"充值"_s, 300, u"01"_s, u"现金"_s, u"E-01"_s, u"U01"_s, u"2024-05-01 10:00:00"_s, n});
    c.exec(ac, {u"8002"_s, u"发行"_s, 100, u"02"_s, u"刷卡"_s, u"U01"_s, u"U01"_s, u"2024-05-01 11:00:00"_s, n});
    c.exec(ac, {u"8003"_s, u"充值"_s, 80, u"01"_s, u"现金"_s, u"X9"_s, u"U02"_s, u"2024-05-01 12:00:00"_s, u"2024-05-01 13:00:00"_s});
    const QString qk = u"insert into Card_AC_QianKuan (CardNo, ModiTime, QianKuanMoney, RecvTime, RecvUser) values (?,?,?,?,?)"_s;
    c.exec(qk, {u"8001"_s, u"2024-05-01 10:00:00"_s, 200, n, n});
    c.exec(qk, {u"8002"_s, u"2024-05-01 11:00:00"_s, 50, u"2024-05-01 15:00:00"_s, u"U01"_s});
    c.exec(qk, {u"8003"_s, u"2024-05-01 12:00:00"_s, 20, n, n});
    setEmptyTime(u"Card_AC_QianKuan"_s, u"RecvTime"_s, u"8003"_s);
    const QString recv = u"insert into Other_RecvList (SourceID, RecvType, PayMentCode, Cy_Money, RecvTime) values (?,?,?,?,?)"_s;
    c.exec(recv, {1, u"贵宾卡充值"_s, u"02"_s, 300, u"2024-05-01 10:00:00"_s});
    c.exec(recv, {2, u"贵宾卡发行"_s, u"02"_s, 100, u"2024-04-30 11:00:00"_s});   // outside the period
    c.exec(recv, {3, u"贵宾卡充值"_s, u"01"_s, 80, u"2024-05-01 12:00:00"_s});
}

void TstCardAcList::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

void TstCardAcList::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all") << u"(全部)"_s << QStringList{u"8001"_s, u"8002"_s, u"8003"_s};
    QTest::newRow("issue") << u"发行"_s << QStringList{u"8002"_s};
    QTest::newRow("top-up") << u"充值"_s << QStringList{u"8001"_s};
    QTest::newRow("cancelled") << u"撤消"_s << QStringList{u"8003"_s};
}

void TstCardAcList::operations()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, listed);
    auto *x = openAt<frmCard_ACList>(u"frmCard_ACList"_s);
    QVERIFY(x);
    choose(x->operationBox(), operation);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), listed);
    if (operation == u"(全部)"_s) {
        QCOMPARE(x->grid()->column(u"收款金额"_s).footerText, u"480.00"_s);
        QCOMPARE(x->grid()->textAt(0, u"卡类型"_s), u"金卡"_s);
    }
    // a cancel time that is an empty text leaves the operation standing
    setEmptyTime(u"Card_ACList"_s, u"Cancel_Time"_s, u"8001"_s);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), listed);
}

void TstCardAcList::paymentAndSeller()
{
    auto *x = openAt<frmCard_ACList>(u"frmCard_ACList"_s);
    QVERIFY(x);
    QCOMPARE(x->paymentBox()->count(), 3);
    choose(x->paymentBox(), u"刷卡"_s);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), QStringList{u"8001"_s});   // 8002's receipt lies outside the period
    choose(x->paymentBox(), u"(全部)"_s);
    x->sellerBox()->setText(u"E-01"_s);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), QStringList{u"8001"_s});
    x->sellerBox()->setText(u"E-01' or '1'='1"_s);
    click(x, u"view"_s);
    QCOMPARE(x->grid()->rowCount(), 0);
    QCOMPARE(x->grid()->column(u"收款金额"_s).footerText, u"0.00"_s);
    QCOMPARE(x->counterLabel()->text(), u"记录: 0/0"_s);
    x->sellerBox()->clear();
    x->operatorBox()->setEditText(u"U02"_s);
    choose(x->typeBox(), u"金卡"_s);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), QStringList{u"8003"_s});
}

void TstCardAcList::printStagesSellers()
{
    DBConn().exec(u"update Card_ACList set PayMentList=? where CardNo='8003'"_s, {QString(60, QChar(0x4E2D))});
    auto *x = openAt<frmCard_ACList>(u"frmCard_ACList"_s);
    QVERIFY(x);
    x->cardNoBox()->setText(u"80'"_s);
    click(x, u"print"_s);
    QCOMPARE(Messages::lastText(), u"未找到数据"_s);
    x->cardNoBox()->clear();
    click(x, u"print"_s);
    QCOMPARE(TestDb::rows(u"select PriceID, PriceName, ItemName, Group_Name, Depart_Name, M0 from RptAllSum"
                          " where UserCode='007' order by PriceID"_s),
             (QStringList{u"8001 金卡 张三 充值 E-01 王技师 300"_s, u"8002 银卡 李四 发行 U01 甲 100"_s,
                          u"8003 金卡 王五 充值 X9 80"_s}));
    QCOMPARE(TestDb::rows(u"select PayMentName from RptAllSum where PriceID='8003'"_s),
             QStringList{QString(50, QChar(0x4E2D))});
    QCOMPARE(m_titles, QStringList{u"2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s});
    // the title's quotes reach the formula doubled
    x->sellerBox()->setText(u"E-01'"_s);
    click(x, u"print"_s);
    QCOMPARE(Messages::lastText(), u"未找到数据"_s);
    x->sellerBox()->setText(u"E-01"_s);
    choose(x->operationBox(), u"充值"_s);
    click(x, u"print"_s);
    QCOMPARE(m_titles.constLast(), u"2024-05-01 08:00:00 至 2024-05-02 07:59:59   销售人=E-01   操作类型=充值"_s);
}

void TstCardAcList::emptyPrintKeepsStagedRows()
{
    DBConn().exec(u"insert into RptAllSum (UserCode, PriceID) values ('007','keep')"_s);
    auto *x = openAt<frmCard_ACList>(u"frmCard_ACList"_s);
    QVERIFY(x);
    x->periodPicker(0)->setDateTime(QDateTime(QDate(2023, 1, 1), QTime(8, 0)));
    x->periodPicker(1)->setDateTime(QDateTime(QDate(2023, 1, 2), QTime(8, 0)));
    click(x, u"print"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().constFirst().text, u"未找到数据"_s);
    QCOMPARE(Messages::shown().constFirst().title, u"贵宾卡发行与充值记录查询"_s);
    QCOMPARE(TestDb::rows(u"select PriceID from RptAllSum where UserCode='007'"_s), QStringList{u"keep"_s});
    QVERIFY(m_titles.isEmpty());
    QVERIFY(!x->progressBar()->isVisible());
}

void TstCardAcList::paymentTextRepair()
{
    auto &c = DBConn();
    c.exec(u"insert into Card_ACList (CardNo, OptType, PayMentCode, PayMentList, ModiTime) values"
           " ('8001','充值','01',null,'2024-05-01 09:00:00'),('8001','充值','02','','2024-05-01 09:01:00'),"
           "('8001','充值','09',null,'2024-05-01 09:02:00')"_s);
    QVERIFY(openAt<frmCard_ACList>(u"frmCard_ACList"_s));
    QCOMPARE(TestDb::rows(u"select PayMentCode, coalesce(PayMentList,'null') from Card_ACList where ModiTime<'2024-05-01 10:00:00'"
                          " order by ModiTime"_s),
             (QStringList{u"01 现金"_s, u"02 "_s, u"09 null"_s}));
}

void TstCardAcList::arrears_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("byPayment");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all") << u"(全部)"_s << false << QStringList{u"8001"_s, u"8002"_s, u"8003"_s};
    QTest::newRow("open") << u"未收款"_s << false << QStringList{u"8001"_s};
    QTest::newRow("paid") << u"已收款"_s << false << QStringList{u"8002"_s};
    QTest::newRow("paid in period") << u"(全部)"_s << true << QStringList{u"8002"_s};
    QTest::newRow("open and paid in period") << u"未收款"_s << true << QStringList();
}

void TstCardAcList::arrears()
{
    QFETCH(QString, state);
    QFETCH(bool, byPayment);
    QFETCH(QStringList, listed);
    auto *x = openAt<frmCard_QueryQianKuan>(u"frmCard_QueryQianKuan"_s);
    QVERIFY(x);
    QVERIFY(!x->periodPicker(2)->isEnabled());
    if (byPayment) {
        QTest::mouseClick(x->paymentCheck(), Qt::LeftButton, {}, QPoint(6, x->paymentCheck()->height() / 2));
        QVERIFY(x->periodPicker(2)->isEnabled());
        x->periodPicker(2)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(14, 0)));
        x->periodPicker(3)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(16, 0)));
    }
    choose(x->stateBox(), state);
    click(x, u"view"_s);
    QCOMPARE(cards(x->grid()), listed);
}

void TstCardAcList::arrearsTotalsAndPreview()
{
    auto *x = openAt<frmCard_QueryQianKuan>(u"frmCard_QueryQianKuan"_s);
    QVERIFY(x);
    click(x, u"view"_s);
    DataGrid *g = x->grid();
    QCOMPARE(g->rowCount(), 3);
    QStringList cz, paid, open;
    for (int r = 0; r < 3; ++r) {
        cz << g->textAt(r, u"充值金额"_s);
        paid << g->textAt(r, u"欠款已收款金额"_s);
        open << g->textAt(r, u"欠款未收款金额"_s);
    }
    QCOMPARE(cz, (QStringList{u"500.00"_s, u"150.00"_s, u"100.00"_s}));
    QCOMPARE(paid, (QStringList{QString(), u"50.00"_s, QString()}));
    QCOMPARE(open, (QStringList{u"200.00"_s, QString(), u"20.00"_s}));
    const QStringList footers{u"充值金额"_s, u"充值收款金额"_s, u"欠款金额"_s, u"欠款已收款金额"_s, u"欠款未收款金额"_s};
    QStringList sums;
    for (const QString &f : footers)
        sums << g->column(f).footerText;
    QCOMPARE(sums, (QStringList{u"750.00"_s, u"480.00"_s, u"270.00"_s, u"50.00"_s, u"220.00"_s}));

    x->cardNoBox()->setText(u"8001' --"_s);
    click(x, u"view"_s);
    QCOMPARE(g->rowCount(), 0);
    sums.clear();
    for (const QString &f : footers)
        sums << g->column(f).footerText;
    QCOMPARE(sums, QStringList(5, u"0.00"_s));

    int previews = 0;
    setGridPreviewHook([&previews](const QList<PrintPage> &, const GridPrintSettings &s) {
        ++previews;
        QVERIFY(s.header.isEmpty());
    });
    // the list found nothing: nothing printed, said so; found again, printed
    click(x, u"print"_s);
    QCOMPARE(previews, 0);
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
    x->cardNoBox()->clear();
    click(x, u"view"_s);
    QVERIFY(g->rowCount() > 0);
    click(x, u"print"_s);
    QCOMPARE(previews, 1);
}

QB_TEST_MAIN(TstCardAcList)
#include "tst_cardaclist.moc"
