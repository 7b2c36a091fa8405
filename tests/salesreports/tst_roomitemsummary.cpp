#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "salesreports/SalesReportsWindows.h"
#include "salesreports/frmRptSumPrice_HD.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The item summary by room type, item type and item: its two sources, five filters and prints.
class TstRoomItemSummary : public QObject, public WindowTest<frmRptSumPrice_HD> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalesReportsWindows(); }
    void init();
    void cleanup();
    void checkoutTime();
    void filters_data();
    void filters();
    void choicePanel();
    void openingTime();
    void printsKeepTheRunsTitle();
    void itemSummaryNamesRoomTypes();
    void failedRunKeepsRows();
    void catalogueRowsGone();
    void goneRowsChosen_data();
    void goneRowsChosen();

private:
    frmRptSumPrice_HD *openSum()
    {
        auto *x = open<frmRptSumPrice_HD>(u"frmRptSumPrice_HD"_s);
        x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 1), QTime(8, 0)));
        x->picker(1)->setDateTime(QDateTime(QDate(2016, 9, 2), QTime(7, 59, 59)));
        return x;
    }
    // ticks the codes in filter k's panel and confirms it
    void choose(frmRptSumPrice_HD *x, int k, const QStringList &codes)
    {
        QTest::mouseClick(x->filterButton(k), Qt::LeftButton);
        tick(x->choicePanel()->list(0), codes);
        QTest::mouseClick(x->choicePanel()->okButton(), Qt::LeftButton);
    }
    static QStringList staged()
    {
        return TestDb::rows(u"select Tno, Group_Name, ItemName, PriceID, Depart_Name, M1, M2, M3 from RptAllSum"
                            " where UserCode='007' order by Tno"_s);
    }
    QStringList m_titles;
};

void TstRoomItemSummary::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    m_titles.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"SumTxt"_s); });
    auto &c = DBConn();
    c.exec(u"insert into HouseTypes (HouseType, TypeName) values ('A','普通房'),('B','贵宾房'),('C','包间')"_s);
    c.exec(u"insert into Houses (HouseCode, HouseType) values ('R01','A'),('R05','B'),('R05','A'),('R09','B'),('R07','X')"_s);
    c.exec(u"insert into PricesType (PriceType, PriceTypeName, Layer, TNo) values (3,'5','0103',1),(5,'足疗类','01',1)"_s);
    c.exec(u"insert into Prices (PriceID, PriceName, PriceType, Depart_Name, Price) values"
           " ('101',' 足浴 ',3,'SPA/水疗',88),('102','按摩',5,'保健部',100),('103','茶水',0,null,10),('104','果盘',7,'保健部',20)"_s);
    c.exec(u"insert into HandTypes (HandType, TypeName) values ('1','男宾'),('2','女宾')"_s);
    c.exec(u"insert into HandKeys (HandCode, HandType) values ('H1','1'),('H2','2')"_s);
    const QString line = u"insert into Orders (PriceID, HouseCode, HandCode, ItemNum, ShouldMoney, RecvMoney, RecvTime) values (?,?,?,?,?,?,?)"_s;
    const QString t = u"2016-09-01 10:00:00"_s;
    c.exec(line, {u"101"_s, u"R05"_s, u"H1"_s, 1, 87.97, 80, t});
    c.exec(line, {u"102"_s, u"R01"_s, u"H2"_s, 2, 200, 200, t});
    c.exec(line, {u"102"_s, u"R09"_s, u"H1"_s, 1, 100, 100, t});
    c.exec(line, {u"103"_s, QVariant(), u"H1"_s, 1, 10, 10, t});
    c.exec(line, {u"104"_s, u"R07"_s, u"H9"_s, 1, 20, 20, u"2016-09-02 07:59:59"_s});
    c.exec(line, {u"103"_s, u"R01"_s, u"H1"_s, 0, 10, 10, t});   // count 0
    const QString open = u"insert into Center_Orders (PriceID, HouseCode, HandCode, ItemNum, ModiTime) values (?,?,?,?,?)"_s;
    c.exec(open, {u"101"_s, u"R01"_s, u"H1"_s, 2, t});
    c.exec(open, {u"101"_s, u"R01"_s, u"H1"_s, -1, t});
}

void TstRoomItemSummary::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstRoomItemSummary::checkoutTime()
{
    auto *x = openSum();
    QVERIFY(!x->printButton(0)->isEnabled() && !x->printButton(1)->isEnabled());
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().text, u"统计完成！"_s);
    // R05 lies in two rooms rows: its line counts once, under the lowest type; R07's type X has no
    // catalogue row: under the window's own label
    QCOMPARE(staged(), (QStringList{u"0 未定义房间  103  1 10 10"_s, u"1 普通房 5 101 SPA/水疗 1 87.97 80"_s,
                                    u"2 普通房 足疗类 102 保健部 2 200 200"_s, u"3 贵宾房 足疗类 102 保健部 1 100 100"_s,
                                    u"4 未定义房间 7 104 保健部 1 20 20"_s}));
    QCOMPARE(TestDb::rows(u"select PriceName, PayMentName, CurrencyName from RptAllSum where Tno=1"_s),
             QStringList{u"足浴 2016-09-01 08:00:00 2016-09-02 07:59:59"_s});
    QCOMPARE(x->grid()->rowCount(), 5);
    QVERIFY(x->printButton(0)->isEnabled() && x->printButton(1)->isEnabled());
    // counts as counted, money in two decimals, a sum not rounded into another amount
    QCOMPARE(x->grid()->textAt(1, u"数量"_s), u"1"_s);
    QCOMPARE(x->grid()->textAt(1, u"应收金额"_s), u"87.97"_s);
    QCOMPARE(x->grid()->column(u"数量"_s).footerText, u"6"_s);
    QCOMPARE(x->grid()->column(u"应收金额"_s).footerText, u"417.97"_s);
    QCOMPARE(x->grid()->column(u"实收金额"_s).footerText, u"410.00"_s);

    x->picker(0)->setDateTime(QDateTime(QDate(2016, 9, 3), QTime(8, 0)));   // after the end
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().text,
             u"未找到收款时间在按结帐时间：2016-09-03 08:00:00 至 2016-09-02 07:59:59的数据！"_s);
    QCOMPARE(x->grid()->rowCount(), 0);
    QVERIFY(!x->printButton(0)->isEnabled());
    QCOMPARE(x->grid()->column(u"应收金额"_s).footerText, u"0.00"_s);
}

void TstRoomItemSummary::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("department with a slash") << 1 << QStringList{u"SPA/水疗"_s} << QStringList{u"101"_s};
    QTest::newRow("item types") << 2 << QStringList{u"5"_s} << QStringList{u"102"_s, u"102"_s};
    QTest::newRow("single items") << 3 << QStringList{u"103"_s, u"104"_s} << QStringList{u"103"_s, u"104"_s};
    QTest::newRow("hand tag type") << 4 << QStringList{u"2"_s} << QStringList{u"102"_s};
}

void TstRoomItemSummary::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, items);
    auto *x = openSum();
    choose(x, filter, codes);
    QCOMPARE(x->filterCodes(filter), codes);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select PriceID from RptAllSum where UserCode='007' order by Tno"_s), items);
}

void TstRoomItemSummary::choicePanel()
{
    auto *x = openSum();
    choose(x, 0, {u"A"_s, u"B"_s});
    choose(x, 4, {u"1"_s});
    QCOMPARE(x->filterBox(0)->text(), u"普通房/贵宾房/"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select Group_Name, PriceID from RptAllSum where UserCode='007' order by Tno"_s),
             (QStringList{u"普通房 101"_s, u"贵宾房 102"_s}));
    // reopened: the kept codes selected; cancel keeps them, nothing confirmed clears the filter
    QTest::mouseClick(x->filterButton(0), Qt::LeftButton);
    QCOMPARE(ticked(x->choicePanel()->list(0)), (QStringList{u"A"_s, u"B"_s}));
    tick(x->choicePanel()->list(0), {});
    QTest::mouseClick(x->choicePanel()->cancelButton(), Qt::LeftButton);
    QCOMPARE(x->filterCodes(0), (QStringList{u"A"_s, u"B"_s}));
    choose(x, 0, {});
    QVERIFY(x->filterCodes(0).isEmpty());
    QCOMPARE(x->filterBox(0)->text(), QString());
    // codes compared exactly: "a" is no room type's code
    QTest::mouseClick(x->filterButton(2), Qt::LeftButton);
    QCOMPARE(x->choicePanel()->codes(0), (QStringList{u"5"_s, u"3"_s}));   // outer levels first
    QTest::mouseClick(x->choicePanel()->cancelButton(), Qt::LeftButton);
}

void TstRoomItemSummary::openingTime()
{
    auto *x = openSum();
    x->sourceOption(1)->setChecked(true);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(staged(), QStringList{u"0 普通房 5 101 SPA/水疗 1 88 88"_s});
}

void TstRoomItemSummary::printsKeepTheRunsTitle()
{
    auto *x = openSum();
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    x->picker(0)->setDateTime(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    x->sourceOption(1)->setChecked(true);
    QTest::mouseClick(x->printButton(0), Qt::LeftButton);
    QTest::mouseClick(x->printButton(1), Qt::LeftButton);
    const QString title = u"按结帐时间：2016-09-01 08:00:00 至 2016-09-02 07:59:59"_s;
    QCOMPARE(m_titles, (QStringList{title, title}));
}

// the item summary's lines are an item's sums per room type: each line says its room type
void TstRoomItemSummary::itemSummaryNamesRoomTypes()
{
    auto *x = openSum();
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QList<QStringList> lines;   // the texts of each line of 按摩 (item 102)
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        for (const PrintText &t : r.pages().first().texts)
            if (t.text == u"按摩"_s && t.kind == PrintText::Value) {
                QStringList line;
                for (const PrintText &o : r.pages().first().texts)
                    if (std::abs(o.rect.center().y() - t.rect.center().y()) < 1)
                        line << o.text;
                lines << line;
            }
    });
    QTest::mouseClick(x->printButton(1), Qt::LeftButton);
    QCOMPARE(lines.size(), 2);
    const QStringList both = lines.at(0) + lines.at(1);
    QVERIFY2(both.count(u"普通房"_s) == 1 && both.count(u"贵宾房"_s) == 1, qPrintable(both.join(u' ')));
}

void TstRoomItemSummary::failedRunKeepsRows()
{
    auto *x = openSum();
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    const QStringList before = staged();
    choose(x, 4, {u"1"_s});
    DBConn().exec(u"alter table HandKeys rename to HandKeys_x"_s);
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QVERIFY(Messages::shown().last().text.contains(u"HandKeys"_s));
    QCOMPARE(staged(), before);
    QCOMPARE(x->grid()->rowCount(), 5);
    QVERIFY(x->printButton(0)->isEnabled());
}

// A room type and an item deleted from their catalogues: the lines of each room type without a row stay
// in rows of their own under the window's label, and the deleted item's under the department its lines
// are booked to
void TstRoomItemSummary::catalogueRowsGone()
{
    auto &c = DBConn();
    c.exec(u"update Orders set Depart_Name='前厅部' where PriceID='104'"_s);
    c.exec(u"delete from Prices where PriceID='104'"_s);
    c.exec(u"delete from HouseTypes where HouseType='A'"_s);
    auto *x = openSum();
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(staged(), (QStringList{u"0 未定义房间  103  1 10 10"_s, u"1 未定义房间 5 101 SPA/水疗 1 87.97 80"_s,
                                    u"2 未定义房间 足疗类 102 保健部 2 200 200"_s, u"3 贵宾房 足疗类 102 保健部 1 100 100"_s,
                                    u"4 未定义房间  104 前厅部 1 20 20"_s}));
}

// a catalogue row gone: its filter's choice offers what the lines (or the rooms) hold by its code, a
// department whose items are all gone as the lines are booked to it, and choosing it stages those lines
void TstRoomItemSummary::goneRowsChosen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("opening");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("room type") << u"delete from HouseTypes where HouseType='A'"_s << false << 0 << u"A"_s
                               << QStringList{u"101"_s, u"102"_s};
    QTest::newRow("department, by checkout time")
        << u"update Orders set Depart_Name='前厅部' where PriceID='104'; delete from Prices where PriceID='104'"_s << false << 1
        << u"前厅部"_s << QStringList{u"104"_s};
    QTest::newRow("department, by opening time")
        << u"update Orders set Depart_Name='水疗部' where PriceID='101'; delete from Prices where PriceID='101'"_s << true << 1
        << u"水疗部"_s << QStringList{u"101"_s};
    QTest::newRow("item") << u"delete from Prices where PriceID='104'"_s << false << 3 << u"104"_s << QStringList{u"104"_s};
}

void TstRoomItemSummary::goneRowsChosen()
{
    QFETCH(QString, change);
    QFETCH(bool, opening);
    QFETCH(int, filter);
    QFETCH(QString, code);
    QFETCH(QStringList, items);
    for (const QString &sql : change.split(u"; "_s))
        DBConn().exec(sql);
    auto *x = openSum();
    x->sourceOption(opening ? 1 : 0)->setChecked(true);
    QTest::mouseClick(x->filterButton(filter), Qt::LeftButton);
    const QStringList offered = x->choicePanel()->codes(0);
    QTest::mouseClick(x->choicePanel()->cancelButton(), Qt::LeftButton);
    QVERIFY2(offered.contains(code), qPrintable(offered.join(u", "_s)));
    choose(x, filter, {code});
    QTest::mouseClick(x->runButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows(u"select PriceID from RptAllSum where UserCode='007' order by Tno"_s), items);
}

QB_TEST_MAIN(TstRoomItemSummary)
#include "tst_roomitemsummary.moc"
