/*
 * Drives the points exchange list and the card item use list through their boxes and toolbar keys,
 * and checks what they show, stage in RptAllSum and print. Each test starts from the users, items,
 * templates and exchanges that init inserts, adds rows of its own, opens a window and sets its
 * period before it queries. Results are read from the grid, its footers, the database, the last
 * message, or the preview hook that receives the report. That hook is shared static state, so init
 * sets it and cleanup clears it around each test.
 */
#include "main/TestMain.h"
#include "support/PrintCheck.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardquery/CardQueryWindows.h"
#include "cardquery/frmCard_Item_UseList.h"
#include "cardquery/frmCard_JFExchange_QueryList.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The points exchange window with its summary, and the card item use window.
class TstCardItemUse : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exchangesAndSummary();
    void exchangeSummaryTotalsItsTemplates();
    void exchangeConditions();
    void itemUse_data();
    void itemUse();
    void itemKindsAndBeauty();
    void goneItemAndCategory();
    void checkouts();

private:
    // Goes through a real mouse click, so a disabled button would do nothing here.
    static void click(FunctionWindow *x, const QString &key) { QTest::mouseClick(x->toolButton(key), Qt::LeftButton); }
    // findText gives -1 for a text the box lacks, and setCurrentIndex(-1) then clears the choice
    // instead of failing.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
    // A day from eight to eight. The fixture times, 09:00:00 to 12:00:00 on 1 May, all fall inside
    // it, so a row that is left out was left out by another condition.
    static void period(QDateTimeEdit *const p[2])
    {
        p[0]->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        p[1]->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(7, 59, 59)));
    }
    // A template so that it takes either window: all it asks for is periodPicker(0) as the start
    // and periodPicker(1) as the end.
    template <class X> static void setPeriod(X *x)
    {
        QDateTimeEdit *p[2] = {x->periodPicker(0), x->periodPicker(1)};
        period(p);
    }
    // Reads a column from top to bottom, so comparing the list checks the order of the rows as
    // well as their contents.
    static QStringList column(DataGrid *g, const QString &caption)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->textAt(r, caption);
        return out;
    }
    // One SumTitle for each report previewed since init.
    QStringList m_titles;
};

void TstCardItemUse::initTestCase() { registerCardQueryWindows(); }

// The base init comes first because the inserts below need its database. The report folder hangs
// on BACKOFFICE_SOURCE_DIR; if that is unset, the path is relative to the working directory.
void TstCardItemUse::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_titles.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"SumTitle"_s); });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode, ChineseName) values ('U01','甲'),('U02','乙')"_s);
    c.exec(u"insert into Prices (PriceID, PriceName) values ('005','足浴'),('006','按摩')"_s);
    c.exec(u"insert into Card_JFExchange_Template (TemplateName, UseJiFen, GainMoney, GainGiftMoney) values ('T100',100,0,20),('T200',200,0,0)"_s);
    const QString ex = u"insert into Card_JFExchangeList (CardNo, TemplateName, ExchangeNum, UseJiFen, GainMoney, GainGiftMoney,"
                       " UserCode, ModiTime, CancelTime) values (?,?,?,?,?,?,?,?,?)"_s;
    const QVariant n;
    // 8001's exchange stands and 8002's is cancelled half an hour later. Each leaves one amount
    // null, so the sums also show that null adds nothing.
    c.exec(ex, {u"8001"_s, u"T100"_s, 1, 100, n, 20, u"U01"_s, u"2024-05-01 10:00:00"_s, n});
    c.exec(ex, {u"8002"_s, u"T100"_s, 2, 200, 50, n, u"U02"_s, u"2024-05-01 11:00:00"_s, u"2024-05-01 11:30:00"_s});
    const QString item = u"insert into Card_Item_UseList (CardNo, PriceType, PriceID, FreeBL, UseNum, GainNum, BillID, BillCode,"
                         " UserCode, ModiTime) values (?,?,?,?,?,?,?,?,?,?)"_s;
    c.exec(item, {u"8001"_s, u"保健"_s, u"005"_s, 1, n, 2, 0, u"积分兑换"_s, u"U01"_s, u"2024-05-01 10:00:00"_s});
    // Like the row above, but one second later than 8001's exchange at 10:00:00. The summary
    // expects 2 of 足浴, not 2+9=11, so this row must not count as granted by that exchange.
    c.exec(item, {u"8001"_s, u"保健"_s, u"005"_s, 1, n, 9, 0, u"积分兑换"_s, u"U01"_s, u"2024-05-01 10:00:01"_s});
}

// The hooks capture the test object or a local of the test, so they are dropped before the base
// tears the rest down.
void TstCardItemUse::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstCardItemUse::exchangesAndSummary()
{
    auto *x = open<frmCard_JFExchange_QueryList>(u"frmCard_JFExchange_QueryList"_s);
    QVERIFY(x);
    QVERIFY(x->fitsMainWindow());   // maximised: the main window's client area
    setPeriod(x);
    x->cardNoBox()->setFocus();
    QTest::keyClick(x->cardNoBox(), Qt::Key_Return);
    DataGrid *g = x->grid();
    QCOMPARE(column(g, u"卡号"_s), (QStringList{u"8001"_s, u"8002"_s}));
    // The cancelled exchange counts in the footers too: 1+2 exchanges, 100+200 points, 0+50 money
    // and 20+0 gift money.
    QStringList sums;
    for (const QString &f : {u"兑换数"_s, u"使用积分"_s, u"获取金额"_s, u"赠送金额"_s})
        sums << g->column(f).footerText;
    QCOMPARE(sums, (QStringList{u"3"_s, u"300.00"_s, u"50.00"_s, u"20.00"_s}));
    // Row 1 is 8002, the cancelled exchange; the colour is what sets it apart from row 0.
    const QModelIndex cancelled = g->model()->index(1, 0), standing = g->model()->index(0, 0);
    QCOMPARE(g->model()->data(cancelled, Qt::ForegroundRole).value<QColor>(), QColor(255, 140, 140));
    QVERIFY(g->model()->data(standing, Qt::ForegroundRole).value<QColor>() != QColor(255, 140, 140));

    // A leftover row of the same user. Sum has to clear it before staging its own, or it would
    // turn up in the next comparison.
    DBConn().exec(u"insert into RptAllSum (UserCode, ItemName) values ('007','old')"_s);
    click(x, u"Sum"_s);
    // PMode 1 holds the totals by template, PMode 2 the granted items with their number in M1.
    QCOMPARE(TestDb::rows(u"select PMode, Group_Name, ItemName, M1, M2, M3, M4 from RptAllSum where UserCode='007'"
                          " order by PMode, ID"_s),
             (QStringList{u"1 兑换模板汇总 T100 3 300 50 20"_s, u"2 赠送项目汇总 足浴 2 0 0 0"_s}));
    QCOMPARE(m_titles, QStringList{u"2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s});

    // no exchange: the message, the staged rows kept
    x->periodPicker(0)->setDateTime(QDateTime(QDate(2023, 1, 1), QTime(8, 0)));
    x->periodPicker(1)->setDateTime(QDateTime(QDate(2023, 1, 2), QTime(8, 0)));
    click(x, u"Sum"_s);
    QCOMPARE(Messages::lastText(), u"未找到数据！"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from RptAllSum where UserCode='007'"_s), QStringList{u"2"_s});
    click(x, u"Query"_s);
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(g->column(u"兑换数"_s).footerText, u"0"_s);
}

// the summary's print ends with a 合计 of the exchange templates; the items the exchanges granted, a
// count of another kind, stand apart with their subtotal
void TstCardItemUse::exchangeSummaryTotalsItsTemplates()
{
    // A second template makes the total differ from the T100 line: 3+1 exchanges and 300+200
    // points give 4 and 500.00. The 2 granted items have to stay out of that 4.
    DBConn().exec(u"insert into Card_JFExchangeList (CardNo, TemplateName, ExchangeNum, UseJiFen, GainMoney, GainGiftMoney,"
                  " UserCode, ModiTime) values ('8003','T200',1,200,0,0,'U01','2024-05-01 12:00:00')"_s);
    auto *x = open<frmCard_JFExchange_QueryList>(u"frmCard_JFExchange_QueryList"_s);
    QVERIFY(x);
    setPeriod(x);
    QList<PrintPage> pages;
    // Replaces the hook from init, so m_titles gets nothing here. It writes to a local by
    // reference and must not be called after this method returns.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) { pages = r.pages(); });
    click(x, u"Sum"_s);
    QCOMPARE(pages.size(), 1);
    const QStringList printed = PrintCheck::lines(pages.first());
    // The comparison starts at the items' heading and passes over the lines before it. A missing
    // heading gives -1, and the failure then shows the whole print.
    const qsizetype from = printed.indexOf(u"赠送项目汇总"_s);
    QVERIFY2(from > 0, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed.mid(from), (QStringList{u"赠送项目汇总"_s, u"赠送项目 数量"_s, u"足浴 2"_s, u"小计 2"_s, u"兑换模板汇总"_s,
                                             u"兑换模板 兑换数 使用积分 获取金额 赠送金额"_s, u"T100 3 300.00 50.00 20.00"_s,
                                             u"T200 1 200.00 0.00 0.00"_s, u"合计 4 500.00 50.00 20.00"_s, u"第 1 页 共 1 页"_s}));
    const QStringList faults = PrintCheck::mixedKindTotals(pages, {}) + PrintCheck::totalsLineFaults(pages) + PrintCheck::formFaults(pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Each condition stays in force until it is changed, so the order matters: the operator goes back
// to (全部) before the template cases, and T100 still applies to the card number cases.
void TstCardItemUse::exchangeConditions()
{
    auto *x = open<frmCard_JFExchange_QueryList>(u"frmCard_JFExchange_QueryList"_s);
    QVERIFY(x);
    setPeriod(x);
    // a chosen operator gives its code to the query and its whole entry to the title
    choose(x->operatorBox(), u"U02 乙"_s);
    click(x, u"Query"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), QStringList{u"8002"_s});
    click(x, u"Sum"_s);
    QCOMPARE(m_titles.constLast(), u"2024-05-01 08:00:00 至 2024-05-02 07:59:59  操作员:U02 乙"_s);
    // The items were granted under U01, so U02's summary stages no item rows.
    QCOMPARE(TestDb::rows(u"select count(*) from RptAllSum where UserCode='007' and PMode=2"_s), QStringList{u"0"_s});
    // typed: as it stands
    x->operatorBox()->setEditText(u"U01"_s);
    click(x, u"Query"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), QStringList{u"8001"_s});
    x->operatorBox()->setEditText(u"(全部)"_s);
    // The quotes belong to the typed text and must be matched as text. If they closed the SQL
    // literal, the part after "or" would be true for every row.
    x->templateBox()->setEditText(u"T100' or '1'='1"_s);
    click(x, u"Query"_s);
    QCOMPARE(x->grid()->rowCount(), 0);
    x->templateBox()->setEditText(u"T100"_s);
    // Blanks alone set no condition and both cards come back. A number with a leading blank is
    // looked for as typed, so " 8001" finds nothing.
    x->cardNoBox()->setText(u"   "_s);
    click(x, u"Query"_s);
    QCOMPARE(x->grid()->rowCount(), 2);
    x->cardNoBox()->setText(u" 8001"_s);
    click(x, u"Query"_s);
    QCOMPARE(x->grid()->rowCount(), 0);
}

// The codes are expected in time order. A null FreeBL counts as not a gift, and a null BillCode
// shows as an empty text. The used total is 1+2=3 where both consumptions are listed; got stays 0
// because itemUse inserts no GainNum.
void TstCardItemUse::itemUse_data()
{
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("got");
    QTest::newRow("use") << QString() << u"消费"_s << QStringList{u"B0001"_s, QString()} << u"3"_s << u"0"_s;
    QTest::newRow("back office") << QString() << u"后台更改"_s << QStringList{u"后台更改"_s, u"后台更改(价格)"_s} << u"0"_s << u"0"_s;
    QTest::newRow("top-up") << QString() << u"充值"_s << QStringList{u"充值赠送"_s} << u"0"_s << u"0"_s;
    QTest::newRow("not gift") << u"否"_s << QString() << QStringList{u"B0001"_s, QString(), u"后台更改(价格)"_s} << u"3"_s << u"0"_s;
    QTest::newRow("gift") << u"是"_s << QString() << QStringList{u"后台更改"_s, u"充值赠送"_s} << u"0"_s << u"0"_s;
}

void TstCardItemUse::itemUse()
{
    QFETCH(QString, gift);
    QFETCH(QString, operation);
    QFETCH(QStringList, codes);
    QFETCH(QString, used);
    QFETCH(QString, got);
    auto &c = DBConn();
    // Takes out the rows from init, so that the five below are the only ones.
    c.exec(u"delete from Card_Item_UseList"_s);
    const QString item = u"insert into Card_Item_UseList (CardNo, PriceType, PriceID, FreeBL, UseNum, BillID, BillCode, ModiTime)"
                         " values ('8001','保健','005',?,?,?,?,?)"_s;
    const QVariant n;
    c.exec(item, {0, 1, 5, u"B0001"_s, u"2024-05-01 09:00:00"_s});
    // Neither bill id nor bill code, yet it has to come under 消费 just like the row with bill 5.
    c.exec(item, {n, 2, n, n, u"2024-05-01 09:01:00"_s});
    c.exec(item, {1, n, 0, u"后台更改"_s, u"2024-05-01 09:02:00"_s});
    c.exec(item, {0, n, 0, u"后台更改(价格)"_s, u"2024-05-01 09:03:00"_s});
    c.exec(item, {1, n, 0, u"充值赠送"_s, u"2024-05-01 09:04:00"_s});
    auto *x = open<frmCard_Item_UseList>(u"frmCard_Item_UseList"_s);
    QVERIFY(x);
    // Opening the window runs no query by itself; the rows come with the view key.
    QCOMPARE(x->grid()->rowCount(), 0);
    setPeriod(x);
    choose(x->giftBox(), gift);
    choose(x->operationBox(), operation);
    click(x, u"view"_s);
    QCOMPARE(column(x->grid(), u"操作类别或流水号"_s), codes);
    QCOMPARE(x->grid()->column(u"使用数量"_s).footerText, used);
    QCOMPARE(x->grid()->column(u"获取数量"_s).footerText, got);
}

void TstCardItemUse::itemKindsAndBeauty()
{
    auto &c = DBConn();
    // Only the category of layer 2 may reach the item box. Its code 005 is also that of 足浴, so a
    // use is told apart by PriceType and PriceID together.
    c.exec(u"insert into mr_F_Sort (Sortbh, SortName, layer) values ('005','面部护理',2),('900','身体',1)"_s);
    c.exec(u"insert into Card_Item_UseList (CardNo, PriceType, PriceID, UseNum, ModiTime) values"
           " ('8003','美容','005',1,'2024-05-01 12:00:00')"_s);
    // without the add-on: service items alone
    auto *x = open<frmCard_Item_UseList>(u"frmCard_Item_UseList"_s);
    QVERIFY(x);
    QStringList items;
    for (int i = 0; i < x->itemBox()->count(); ++i)
        items << x->itemBox()->itemText(i);
    QCOMPARE(items, (QStringList{u"(全部)"_s, u"足浴"_s, u"按摩"_s}));
    // The list was filled without the beauty table, so the next open has to build a new window.
    delete x;

    // The table stays empty: its being there is enough to bring in the beauty categories.
    c.exec(u"create table mr_U_login (UserName varchar(20))"_s);
    x = open<frmCard_Item_UseList>(u"frmCard_Item_UseList"_s);
    QVERIFY(x);
    items.clear();
    for (int i = 0; i < x->itemBox()->count(); ++i)
        items << x->itemBox()->itemText(i);
    QCOMPARE(items, (QStringList{u"(全部)"_s, u"足浴"_s, u"按摩"_s, u"面部护理"_s}));
    setPeriod(x);
    // equal codes of the two kinds keep their own rows and names
    choose(x->itemBox(), u"面部护理"_s);
    click(x, u"view"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), QStringList{u"8003"_s});
    QCOMPARE(column(x->grid(), u"项目名称"_s), QStringList{u"面部护理"_s});
    choose(x->itemBox(), u"足浴"_s);
    click(x, u"view"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), (QStringList{u"8001"_s, u"8001"_s}));
    QCOMPARE(column(x->grid(), u"项目名称"_s), (QStringList{u"足浴"_s, u"足浴"_s}));
}

// a service item and a beauty category gone from their catalogues: the list offers each by its code,
// after the catalogue's entries of its kind, and choosing it picks out its uses
void TstCardItemUse::goneItemAndCategory()
{
    auto &c = DBConn();
    // A plain create table, as in itemKindsAndBeauty, so no test may inherit the tables of
    // another.
    c.exec(u"create table mr_U_login (UserName varchar(20))"_s);
    c.exec(u"insert into mr_F_Sort (Sortbh, SortName, layer) values ('005','面部护理',2)"_s);
    c.exec(u"insert into Card_Item_UseList (CardNo, PriceType, PriceID, UseNum, ModiTime) values"
           " ('8005','保健','777',1,'2024-05-01 12:00:00'), ('8006','美容','888',1,'2024-05-01 12:00:00')"_s);
    auto *x = open<frmCard_Item_UseList>(u"frmCard_Item_UseList"_s);
    QVERIFY(x);
    QStringList items;
    for (int i = 0; i < x->itemBox()->count(); ++i)
        items << x->itemBox()->itemText(i);
    // The uses of 005 from init add no second entry, because 足浴 is still in its catalogue.
    QCOMPARE(items, (QStringList{u"(全部)"_s, u"足浴"_s, u"按摩"_s, u"777"_s, u"面部护理"_s, u"888"_s}));
    setPeriod(x);
    choose(x->itemBox(), u"777"_s);
    click(x, u"view"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), QStringList{u"8005"_s});
    choose(x->itemBox(), u"888"_s);
    click(x, u"view"_s);
    QCOMPARE(column(x->grid(), u"卡号"_s), QStringList{u"8006"_s});
}

void TstCardItemUse::checkouts()
{
    // GainNum=9 singles out the later row, which is row 1 of the grid. Row 0 keeps BillID 0, which
    // means there is no checkout to open.
    DBConn().exec(u"update Card_Item_UseList set BillID=42, BillCode='B42' where GainNum=9"_s);
    auto *x = open<frmCard_Item_UseList>(u"frmCard_Item_UseList"_s);
    QVERIFY(x);
    setPeriod(x);
    click(x, u"view"_s);
    QVariantList opened;
    // Set only after the window itself is open, because returning true keeps any window from
    // opening. FormParam is shared global state, so it is read at the moment of the request.
    intercept([&opened](const QString &cls, Windows::Mode) {
        if (cls == u"frmBillDetail"_s)
            opened << g().FormParam;
        return true;
    });
    GridDriver::clickCell(x->grid(), 0, u"卡号"_s);
    click(x, u"pay_list"_s);
    QVERIFY(opened.isEmpty());
    GridDriver::clickCell(x->grid(), 1, u"卡号"_s);
    click(x, u"pay_list"_s);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).toInt(), 42);
}

// The Q_OBJECT class is defined in this .cpp, so its meta-object code has to be included here as
// well.
QB_TEST_MAIN(TstCardItemUse)
#include "tst_carditemuse.moc"
