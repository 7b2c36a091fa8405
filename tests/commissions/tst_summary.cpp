#include "main/TestMain.h"
#include "commissions/CommissionSummary.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_Sum.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Commission;

// The commission summary per sub-table and per sheet, its hand corrections and its three prints.
class TstSummary : public QObject, public WindowTest<frmEmpGongZi_Sum> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void subTableThenSheet();
    void runGuardAndFailure();
    void sumPastMoney();
    void openingShowsTheMarkedSet();
    void nothingToSum_data();
    void nothingToSum();
    void editsFollowTheRate_data();
    void editsFollowTheRate();
    void printItemStaging();
    void itemChoiceAndEmptyScope();
    void printTableAndOpening();
    void templatesRender_data();
    void templatesRender();

private:
    void clickNode(int index)
    {
        QTreeWidget *t = w->tree();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(index)).center());
    }
    void runSum()
    {
        Messages::script({Messages::AnsYes});
        w->toolButton(u"sum"_s)->click();
    }
    static void orderRow(int sub, const QString &emp, const QString &item, double price, double qty, double money)
    {
        DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, EmpName, PriceName, ItemNum, ChangeItemNum, "
                      "EmpSumPrice, EmpSumMoney) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                      {sub, emp, emp == u"001"_s ? u"甲"_s : u"乙"_s, item, qty, qty, price, money});
    }
    static QStringList summary(const QString &where)
    {
        return TestDb::rows(u"select EmpCode, ItemName, ItemNum, COALESCE(ItemPrice,'-'), ItemMoney, Depart_Name "
                            "from EmpGongZi_Sum where "_s + where + u" order by EmpCode, ItemName"_s);
    }
    static QStringList staged()
    {
        return TestDb::rows(u"select EmpCode, ItemNames, ItemNum, COALESCE(EmpSumMoney,'-') from EmpBillSum "
                            "where UserCode='007' order by EmpCode, ItemNames"_s);
    }
    int m_sheet = 0;
    int m_s1 = 0;
    int m_s2 = 0;
    QStringList m_titles;
};

void TstSummary::initTestCase()
{
    registerCommissionsWindows();
    const QByteArray src = qgetenv("BACKOFFICE_SOURCE_DIR");
    QVERIFY(!src.isEmpty());
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(src)).filePath(u"report"_s));
}

void TstSummary::init()
{
    WindowTest::init(u"007"_s);
    windowSize = {1100, 600};
    Database &db = DBConn();
    db.exec(u"insert into Employee (EmpCode, EmpName, Depart_Name) values ('001','甲','足疗部'),('002','乙','按摩部')"_s);
    m_sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName) values ('五月')"_s));
    m_s1 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName) values (?, 'S1')"_s, {m_sheet}));
    m_s2 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName) values (?, 'S2')"_s, {m_sheet}));
    orderRow(m_s1, u"001"_s, u"足浴"_s, 20, 1, 20);
    orderRow(m_s1, u"001"_s, u"足浴"_s, 20, 2, 40);
    orderRow(m_s1, u"002"_s, u"按摩"_s, 30, 1, 25);
    g().FormParam = m_sheet;
    g().FormParam2 = u"五月"_s;
    m_titles.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"RTitle"_s); });
}

void TstSummary::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

void TstSummary::subTableThenSheet()
{
    orderRow(m_s2, u"001"_s, u"足浴"_s, 20, 5, 100);   // never summarised: not in the sheet's summary
    open();
    QCOMPARE(w->windowTitle(), u"五月 技师提成汇总表"_s);
    QCOMPARE(w->tree()->topLevelItem(0)->text(0), u"所有子表汇总表"_s);
    QCOMPARE(w->tree()->currentItem(), w->tree()->topLevelItem(0));
    QVERIFY(w->amountsBox()->isChecked());
    clickNode(1);
    runSum();
    QCOMPARE(Messages::lastText(), u"统计完成"_s);
    QCOMPARE(summary(u"Sub_SourceID=%1"_s.arg(m_s1)), QStringList({u"001 足浴 3 20 60 足疗部"_s, u"002 按摩 1 - 25 按摩部"_s}));
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"4"_s);
    QCOMPARE(w->grid()->column(u"金额"_s).footerText, u"85.00"_s);

    // the hand-corrected amount is what the sheet's summary takes
    w->allowEditBox()->click();
    const int r = rowOf(u"工号"_s, u"002"_s);
    QVERIFY(GridDriver::typeInto(w->grid(), r, u"金额"_s, u"30"_s));
    QCOMPARE(w->grid()->textAt(r, u"金额"_s), u"30.00"_s);
    clickNode(0);
    runSum();
    QCOMPARE(summary(u"Sub_SourceID is null"_s), QStringList({u"001 足浴 3 20 60 足疗部"_s, u"002 按摩 1 - 30 按摩部"_s}));
    QCOMPARE(summary(u"Sub_SourceID=%1"_s.arg(m_s1)).size(), 2);
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->column(u"金额"_s).footerText, u"90.00"_s);

    // a department filters rows and sums and stays after a run; the technician box goes back to (全部)
    w->box(frmEmpGongZi_Sum::DepartBox)->setCurrentIndex(w->box(frmEmpGongZi_Sum::DepartBox)->findText(u"按摩部"_s));
    w->box(frmEmpGongZi_Sum::EmpBox)->setCurrentIndex(1);
    runSum();
    QCOMPARE(w->box(frmEmpGongZi_Sum::EmpBox)->currentText(), u"(全部)"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->column(u"金额"_s).footerText, u"30.00"_s);
}

void TstSummary::runGuardAndFailure()
{
    // a sheet without sub-tables marks no node: nothing is chosen until its one node is clicked
    g().FormParam = int(DBConn().insertIdentity(u"insert into EmpGongZi_Bills (ItemName) values ('六月')"_s));
    open();
    QVERIFY(!w->tree()->currentItem() || !w->tree()->currentItem()->isSelected());
    w->toolButton(u"sum"_s)->click();
    QCOMPARE(Messages::lastText(), u"请选择任一子表或所有子表汇总后才可以汇总统计处理"_s);
    w->itemChoiceBox()->click();
    QCOMPARE(Messages::lastText(), u"请选择任一子表或所有子表汇总后才可以选择项目筛选!"_s);
    QVERIFY(!w->itemChoiceBox()->isChecked());
    clickNode(0);
    runSum();
    QCOMPARE(Messages::lastText(), u"各子表尚未汇总，没有可汇总的数据！请先对子表进行汇总统计。"_s);
    QVERIFY(summary(u"1=1"_s).isEmpty());

    g().FormParam = m_sheet;
    open();
    clickNode(1);
    Messages::script({Messages::AnsNo});
    w->toolButton(u"sum"_s)->click();
    QVERIFY(summary(u"1=1"_s).isEmpty());
    runSum();
    const QStringList before = summary(u"1=1"_s);
    // a failed run keeps the scope's rows and says why
    DBConn().execScript(u"create trigger NoSum before insert on EmpGongZi_Sum "
                        "begin select raise(abort, 'sum refused'); end"_s);
    Messages::clear();
    runSum();
    QVERIFY(Messages::lastText().contains(u"sum refused"_s));
    QCOMPARE(summary(u"1=1"_s), before);
}

// The node marked at opening is the set the grid, its sums, the summary run and the prints take,
// not every summary set of the sheet at once.
// a sum no money column holds is refused with the technician and the item, and the rows stay
void TstSummary::sumPastMoney()
{
    open();
    clickNode(1);
    runSum();
    const QStringList before = summary(u"1=1"_s);
    QCOMPARE(before.size(), 2);
    orderRow(m_s1, u"002"_s, u"按摩"_s, 30, 1, 500000000000000.0);
    orderRow(m_s1, u"002"_s, u"按摩"_s, 30, 1, 500000000000000.0);
    runSum();
    QCOMPARE(Messages::lastText(), u"未能完成汇总处理，原因：\n技师 002 乙 的项目“按摩”汇总金额过大，超出金额能存放的范围。"_s);
    QCOMPARE(summary(u"1=1"_s), before);
}

void TstSummary::openingShowsTheMarkedSet()
{
    const auto sumRow = [this](const QVariant &sub, double qty, double money) {
        DBConn().exec(u"insert into EmpGongZi_Sum (Bill_SourceID, Sub_SourceID, EmpCode, EmpName, ItemName, ItemNum, "
                      "ItemPrice, ItemMoney) values (?, ?, '001', '甲', '足浴', ?, 20, ?)"_s,
                      {m_sheet, sub, qty, money});
    };
    sumRow(m_s1, 3, 60);
    sumRow(m_s2, 5, 100);
    sumRow(QVariant(), 8, 160);
    QStringList printed;
    setGridPreviewHook([&](const QList<PrintPage> &pages, const GridPrintSettings &) {
        for (const PrintPage &p : pages)
            for (const PrintText &t : p.texts)
                printed << t.text;
    });
    open();
    QVERIFY(w->tree()->topLevelItem(0)->isSelected());
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"8"_s);
    QCOMPARE(w->grid()->column(u"金额"_s).footerText, u"160.00"_s);
    QCOMPARE(w->grid()->caption(), u"所有子表汇总表 汇总表"_s);
    w->toolButton(u"PrintTable"_s)->click();
    QCOMPARE(printed.count(u"001"_s), 1);

    // the run takes the marked set: the sheet's summary anew from the sub-tables' rows
    DBConn().exec(u"update EmpGongZi_Sum set ItemNum=4, ItemMoney=80 where Sub_SourceID=?"_s, {m_s2});
    runSum();
    QCOMPARE(Messages::lastText(), u"统计完成"_s);
    QCOMPARE(summary(u"Sub_SourceID is null"_s), QStringList{u"001 足浴 7 20 140 足疗部"_s});
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->column(u"金额"_s).footerText, u"140.00"_s);
}

void TstSummary::nothingToSum_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("message");
    // S1 has commission rows but was never summarised
    QTest::newRow("sheet before its sub-tables") << 0 << u"各子表尚未汇总，没有可汇总的数据！请先对子表进行汇总统计。"_s;
    QTest::newRow("sub-table without commission rows") << 2 << u"该子表没有提成记录，没有可汇总的数据！"_s;
}

void TstSummary::nothingToSum()
{
    QFETCH(int, node);
    QFETCH(QString, message);
    open();
    if (node != 0)
        clickNode(node);
    runSum();
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(w->grid()->rowCount(), 0);
}

void TstSummary::editsFollowTheRate_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QString>("money");
    QTest::newRow("quantity with a rate") << u"数量"_s << u"2"_s << QVariant(15) << u"30"_s;
    QTest::newRow("rate") << u"单价"_s << u"12"_s << QVariant(15) << u"12"_s;
    QTest::newRow("quantity without a rate") << u"数量"_s << u"2"_s << QVariant() << u"25"_s;
    QTest::newRow("amount by hand") << u"金额"_s << u"33"_s << QVariant(15) << u"33"_s;
}

void TstSummary::editsFollowTheRate()
{
    const WorkSpan span;
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QVariant, rate);
    QFETCH(QString, money);
    DBConn().exec(u"insert into EmpGongZi_Sum (Bill_SourceID, Sub_SourceID, EmpCode, ItemName, ItemNum, ItemPrice, "
                  "ItemMoney, UserCode) values (?, ?, '001', '足浴', 1, ?, 25, '009')"_s,
                  {m_sheet, m_s1, rate});
    open();
    clickNode(1);
    w->allowEditBox()->click();
    QVERIFY(GridDriver::typeInto(w->grid(), 0, column, typed));
    QCOMPARE(TestDb::rows(u"select ItemMoney, UserCode from EmpGongZi_Sum"_s), QStringList{money + u" 007"_s});
    const QDateTime stamp = DBConn().scalar(u"select ModiTime from EmpGongZi_Sum"_s).toDateTime();
    QCOMPARE(span.misses(stamp), QString());
}

void TstSummary::printItemStaging()
{
    DBConn().exec(u"delete from EmpGongZi_OrderList"_s);
    orderRow(m_s1, u"001"_s, u"A"_s, 20, 3, 60);
    orderRow(m_s1, u"001"_s, u"B"_s, 40, 1.5, 60);
    DBConn().exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) values ('P1', 'A', 0.5)"_s);
    DBConn().exec(u"insert into EmpBillSum (UserCode, EmpCode) values ('007', 'old'), ('008', 'other')"_s);
    open();
    clickNode(1);
    runSum();
    w->toolButton(u"PrintItem"_s)->click();
    QCOMPARE(staged(), QStringList{u"001 A(3*20),B(1.5*40) 3 120"_s});
    QCOMPARE(m_titles, QStringList{u"五月 (S1) 技师提成表"_s});
    w->amountsBox()->click();
    w->toolButton(u"PrintItem"_s)->click();
    QCOMPARE(staged(), QStringList{u"001 A(3),B(1.5) 3 -"_s});
    w->toolButton(u"PrintNum"_s)->click();
    QCOMPARE(staged(), QStringList{u"001 null 3 -"_s});
    w->toolButton(u"SumItem"_s)->click();
    QCOMPARE(staged(), QStringList({u" A 3 60"_s, u" B 1.5 60"_s}));
    QCOMPARE(m_titles.last(), u"五月 (S1) 技师提成项目汇总表"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpBillSum where UserCode='008'"_s).toInt(), 1);

    // before any click: the sheet's summary, titled with the sheet alone
    open();
    clickNode(0);
    runSum();
    open();
    w->toolButton(u"PrintItem"_s)->click();
    QCOMPARE(staged(), QStringList{u"001 A(3*20),B(1.5*40) 3 120"_s});
    QCOMPARE(m_titles.last(), u"五月 技师提成表"_s);
}

void TstSummary::itemChoiceAndEmptyScope()
{
    DBConn().exec(u"delete from EmpGongZi_OrderList"_s);
    for (const char *item : {"A", "B", "C'"})
        orderRow(m_s1, u"001"_s, QString::fromUtf8(item), 10, 1, 10);
    open();
    clickNode(2);   // S2, never summarised
    DBConn().exec(u"insert into EmpBillSum (UserCode, EmpCode) values ('007', 'old')"_s);
    Messages::clear();
    w->toolButton(u"PrintItem"_s)->click();
    QCOMPARE(Messages::lastText(), u"没有找到数据"_s);
    QVERIFY(staged().isEmpty());
    QVERIFY(m_titles.isEmpty());

    clickNode(1);
    runSum();
    w->itemChoiceBox()->click();
    QVERIFY(w->itemPanel()->isVisible());
    QCOMPARE(w->itemList()->count(), 3);
    w->itemList()->item(0)->setSelected(true);
    w->itemList()->item(2)->setSelected(true);
    w->toolButton(u"PrintItem"_s)->click();
    QCOMPARE(staged(), QStringList{u"001 A(1*10),C'(1*10) 2 20"_s});
    // none chosen: every item
    w->itemChoiceBox()->click();
    QVERIFY(!w->itemPanel()->isVisible());
    w->itemChoiceBox()->click();
    QCOMPARE(w->itemList()->selectedItems().size(), 0);
    w->toolButton(u"SumItem"_s)->click();
    QCOMPARE(staged().size(), 3);
    // a node click unticks the choice
    clickNode(0);
    QVERIFY(!w->itemChoiceBox()->isChecked());
    QVERIFY(!w->itemPanel()->isVisible());
}

void TstSummary::printTableAndOpening()
{
    QString header;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { header = s.header; });
    open();
    // nothing summed yet: an empty table prints nothing
    w->toolButton(u"PrintTable"_s)->click();
    QVERIFY(header.isEmpty());
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
    clickNode(1);
    runSum();
    clickNode(0);
    runSum();
    QVERIFY(w->grid()->rowCount() > 0);
    w->toolButton(u"PrintTable"_s)->click();
    QCOMPARE(header, u"五月 技师提成汇总表"_s);
    // the sheet window's key opens it by name
    QVERIFY(open<frmEmpGongZi_Sum>(u"frmEmpGongZi_Sum"_s));
    QVERIFY(open<QWidget>(u"frmEmp_SZS_List"_s));
}

void TstSummary::templatesRender_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("items") << u"Emp_GongZiSum.rpt"_s;
    QTest::newRow("clocks") << u"Emp_GongZiSum_Num.rpt"_s;
    QTest::newRow("by item") << u"Emp_GongZiSum_Item.rpt"_s;
}

void TstSummary::templatesRender()
{
    QFETCH(QString, file);
    DBConn().exec(u"insert into EmpBillSum (UserCode, EmpCode, EmpName, ItemNames, ItemNum, EmpSumMoney) values "
                  "('007', '001', '甲', 'A(3*20)', 3, 60)"_s);
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(file));
    r.setSelectionFormula(u"{EmpBillSum.UserCode}='007'"_s);
    r.setFormula(0, u"RTitle='五月 技师提成表'"_s);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_s);
    r.printToPdf(pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(r.text().contains(u"五月 技师提成表"_s));
    QCOMPARE(r.rows().recordCount(), 1);
}

QB_TEST_MAIN(TstSummary)
#include "tst_summary.moc"
