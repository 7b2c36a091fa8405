#include "main/TestMain.h"
#include "support/PrintCheck.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_List.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The sheet window: tree, filters, footer sums, grid edits and the lock read before each edit.
class TstSheetWindow : public QObject, public WindowTest<frmEmpGongZi_List> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCommissionsWindows(); }
    void init();
    void cleanup();
    void captionByKind_data();
    void captionByKind();
    void treeAndLockKey();
    void filtersAndSums();
    void quoteInFilterAndEmptyChoice();
    void clockKindGoneFromTheCatalogue();
    void codesTheRowsHoldOffered();
    void allowEditAndGridEdit();
    void lockedMeanwhileRefusesTheEdit();
    void deletedSubTableNode();
    void print();

private:
    int m_sheet = 0;
    int m_s1 = 0;
    int m_s2 = 0;
    static int row(int sub, const QString &emp, const QString &item, int kind, double num, double price,
                   const QString &priceKind = QString());
    void clickNode(int index)
    {
        QTreeWidget *t = w->tree();
        QTreeWidgetItem *it = t->topLevelItem(index);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(it).center());
    }
    QStringList shownCodes() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"工号"_s) + u"/"_s + w->grid()->textAt(r, u"项目"_s);
        return out;
    }
    QStringList footers() const
    {
        QStringList out;
        for (const char *c : {"原数量", "改后数量", "提成金额"})
            out << w->grid()->column(QString::fromUtf8(c)).footerText;
        return out;
    }
    void typeFilter(int box, const QString &text)
    {
        QLineEdit *e = w->filterBox(box)->lineEdit();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

void TstSheetWindow::init()
{
    WindowTest::init(u"007"_s);
    windowSize = {1100, 600};
    DBConn().exec(u"insert into TimeKind (TimeType, TimeName) values (1,'排钟'),(2,'点钟'),(3,'自点')"_s);
    DBConn().exec(u"insert into Employee (EmpCode, EmpName) values ('001','甲'),('002','乙')"_s);
    m_sheet = int(DBConn().insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    m_s1 = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime, LockUserCode) "
        "values (?, 'S1', '2024-05-01 08:00:00', '2024-05-02 07:59:59', '002')"_s,
        {m_sheet}));
    m_s2 = int(DBConn().insertIdentity(
        u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
        "values (?, 'S2', '2024-05-02 08:00:00', '2024-05-03 07:59:59')"_s,
        {m_sheet}));
    row(m_s1, u"001"_s, u"足浴"_s, 1, 1, 30);
    row(m_s1, u"001"_s, u"足浴"_s, 2, 2, 40);
    row(m_s1, u"002"_s, u"推拿"_s, 2, 1, 50);
    row(m_s2, u"001"_s, u"推拿"_s, 2, 3, 15);
    g().FormParam = m_sheet;
    g().FormParam2 = u"五月"_s;
}

void TstSheetWindow::cleanup()
{
    setGridPreviewHook({});
    WindowTest::cleanup();
}

int TstSheetWindow::row(int sub, const QString &emp, const QString &item, int kind, double num, double price,
                        const QString &priceKind)
{
    return int(DBConn().insertIdentity(
        u"insert into EmpGongZi_OrderList (SourceID, BillCode, EmpCode, EmpName, PriceName, WorkSele, RecvPrice_Type, "
        "ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, UserCode) values (?, '1', ?, 'x', ?, ?, ?, ?, ?, ?, ?, '001')"_s,
        {sub, emp, item, kind, priceKind, num, num, price, num * price}));
}

void TstSheetWindow::captionByKind_data()
{
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("ending");
    QTest::newRow("checkout") << QVariant(1) << u"结帐流水号"_s << u"     (按结帐时间统计)"_s;
    QTest::newRow("opening") << QVariant(0) << u"开单序号"_s << u"     (按开单时间统计)"_s;
    QTest::newRow("null") << QVariant() << u"开单序号"_s << u"     (按开单时间统计)"_s;
}

void TstSheetWindow::captionByKind()
{
    QFETCH(QVariant, kind);
    QFETCH(QString, column);
    QFETCH(QString, ending);
    DBConn().exec(u"update EmpGongZi_Bills set ItemType=? where ID=?"_s, {kind, m_sheet});
    open();
    QCOMPARE(w->grid()->column(0).caption, column);
    QCOMPARE(w->windowTitle(), u"五月 技师提成表明细"_s + ending);
    QCOMPARE(w->sheetKind(), kind.toInt() == 1 ? 1 : 0);
}

void TstSheetWindow::treeAndLockKey()
{
    open();
    QTreeWidget *t = w->tree();
    QCOMPARE(t->topLevelItemCount(), 3);
    QCOMPARE(t->currentItem(), t->topLevelItem(0));
    QCOMPARE(t->topLevelItem(1)->text(0), u"S1   05-01 08:00至05-02 07:59"_s);
    QCOMPARE(t->topLevelItem(1)->data(0, frmEmpGongZi_List::PictureRole).toString(), u"locked"_s);
    QCOMPARE(t->topLevelItem(2)->data(0, frmEmpGongZi_List::PictureRole).toString(), u"open"_s);
    QVERIFY(!w->toolAction(u"lock"_s)->isEnabled());
    QStringList keys;
    for (QAction *a : w->toolBar()->actions())
        keys << a->text();
    QCOMPARE(keys, QStringList({u"新增子表"_s, u"修改子表名"_s, u"删除子表"_s, u"子表加锁"_s, u"提成规则"_s,
                                u"统计提成"_s, u"新增记录"_s, u"汇总统计"_s, u"总钟数统计"_s, u"总钟数查询"_s,
                                u"钟数规则"_s, u"打  印"_s, u"退  出"_s}));

    clickNode(1);
    QVERIFY(w->toolAction(u"lock"_s)->isEnabled());
    QCOMPARE(w->toolAction(u"lock"_s)->text(), u"子表解锁"_s);
    QCOMPARE(w->grid()->caption(), u"S1 提成记录明细"_s);
    clickNode(2);
    QCOMPARE(w->toolAction(u"lock"_s)->text(), u"子表加锁"_s);
    clickNode(0);
    QVERIFY(!w->toolAction(u"lock"_s)->isEnabled());
    QCOMPARE(w->grid()->caption(), u"全部子表 提成记录明细"_s);

    // a sheet without sub-tables: the root alone, not selected
    g().FormParam = int(DBConn().insertIdentity(u"insert into EmpGongZi_Bills (ItemName) values ('空')"_s));
    open();
    QCOMPARE(w->tree()->topLevelItemCount(), 1);
    QVERIFY(!w->tree()->currentItem() || !w->tree()->currentItem()->isSelected());
}

void TstSheetWindow::filtersAndSums()
{
    open();
    w->filterButton()->click();
    QVERIFY(!w->rowsLoaded());
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(footers(), QStringList({u"0"_s, u"0"_s, u"0"_s}));

    clickNode(0);
    QCOMPARE(shownCodes(), QStringList({u"001/推拿"_s, u"001/足浴"_s, u"001/足浴"_s, u"002/推拿"_s}));
    QCOMPARE(footers(), QStringList({u"7"_s, u"7"_s, u"205.00"_s}));
    QCOMPARE(w->filterBox(0)->currentText(), u"(全部)"_s);
    QCOMPARE(w->filterBox(2)->currentText(), QString());

    // 001 with the second clock kind; the sums count a row stored after loading
    row(m_s2, u"001"_s, u"足浴"_s, 2, 1, 20);
    typeFilter(0, u"001"_s);
    w->filterBox(2)->setCurrentIndex(2);
    w->filterButton()->click();
    QCOMPARE(shownCodes(), QStringList({u"001/推拿"_s, u"001/足浴"_s}));
    QCOMPARE(footers(), QStringList({u"6"_s, u"6"_s, u"145.00"_s}));

    // a sub-table narrows rows and sums; the price kind matches its text exactly
    clickNode(1);
    QCOMPARE(shownCodes(), QStringList{u"001/足浴"_s});
    QCOMPARE(footers(), QStringList({u"2"_s, u"2"_s, u"80.00"_s}));
    w->filterBox(2)->setCurrentIndex(0);
    w->filterBox(3)->setCurrentIndex(4);   // 贵宾卡项目划卡
    w->filterButton()->click();
    QVERIFY(shownCodes().isEmpty());
    QCOMPARE(footers(), QStringList({u"0"_s, u"0"_s, u"0.00"_s}));
}

void TstSheetWindow::quoteInFilterAndEmptyChoice()
{
    row(m_s2, u"0'1"_s, u"O'Neil"_s, 1, 2, 10);
    open();
    clickNode(0);
    typeFilter(0, u"0'1"_s);
    typeFilter(1, u"O'Neil"_s);
    w->filterButton()->click();
    QCOMPARE(shownCodes(), QStringList{u"0'1/O'Neil"_s});
    QCOMPARE(footers(), QStringList({u"2"_s, u"2"_s, u"20.00"_s}));
    typeFilter(0, u"'"_s);
    w->filterButton()->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(footers(), QStringList({u"0"_s, u"0"_s, u"0.00"_s}));
}

// a clock kind deleted from its catalogue: the sheet's rows of it are offered by its code, after the
// catalogue's kinds, and chosen they are picked out
void TstSheetWindow::clockKindGoneFromTheCatalogue()
{
    row(m_s1, u"002"_s, u"足浴"_s, 7, 1, 10);
    open();
    clickNode(0);
    const int at = w->filterBox(2)->findText(u"7"_s);
    QCOMPARE(at, 4);
    w->filterBox(2)->setCurrentIndex(at);
    w->filterButton()->click();
    QCOMPARE(shownCodes(), QStringList{u"002/足浴"_s});
    QCOMPARE(footers(), QStringList({u"1"_s, u"1"_s, u"10.00"_s}));
}

// a technician and items the catalogues do not have: offered by the codes the rows hold, each once
// (two spellings the database takes for one), in the list's order, and chosen they are picked out
void TstSheetWindow::codesTheRowsHoldOffered()
{
    row(m_s1, u"009"_s, u"旧项目"_s, 1, 1, 10);
    row(m_s2, u"009"_s, u"Old"_s, 1, 1, 10);
    row(m_s2, u"001"_s, u"OLD"_s, 1, 1, 10);
    open();
    clickNode(0);
    const auto entries = [this](int box) {
        QStringList out;
        for (int i = 0; i < w->filterBox(box)->count(); ++i)
            out << w->filterBox(box)->itemText(i).toLower();
        return out;
    };
    QCOMPARE(entries(0), QStringList({u"(全部)"_s, u"001"_s, u"002"_s, u"009"_s}));
    QCOMPARE(entries(1), QStringList({u"(全部)"_s, u"old"_s, u"旧项目"_s, u"推拿"_s, u"足浴"_s}));
    w->filterBox(1)->setCurrentIndex(2);
    w->filterButton()->click();
    QCOMPARE(shownCodes(), QStringList{u"009/旧项目"_s});

    // one sub-table's rows read again (after an edit): the lists keep what the other sub-table holds,
    // and offer what the sub-table holds now
    row(m_s2, u"0x7"_s, u"新项目"_s, 1, 1, 10);
    w->filterBox(1)->setCurrentIndex(0);
    clickNode(2);
    w->allowEditBox()->click();
    intercept([](const QString &, Windows::Mode) { return true; });
    GridDriver::clickCellButton(w->grid(), 0, u"修改"_s);
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(entries(0), QStringList({u"(全部)"_s, u"001"_s, u"002"_s, u"009"_s, u"0x7"_s}));
    QCOMPARE(entries(1), QStringList({u"(全部)"_s, u"old"_s, u"旧项目"_s, u"推拿"_s, u"新项目"_s, u"足浴"_s}));
}

void TstSheetWindow::allowEditAndGridEdit()
{
    const WorkSpan span;
    open();
    clickNode(0);
    w->allowEditBox()->click();
    QCOMPARE(Messages::lastText(), u"请先选择子表再进行修改"_s);
    QVERIFY(!w->allowEditBox()->isChecked());

    clickNode(1);   // locked S1
    w->allowEditBox()->click();
    QCOMPARE(Messages::lastText(), u"该子表已被加锁，不允许修改。"_s);
    QVERIFY(!w->allowEditBox()->isChecked());
    QVERIFY(!w->grid()->allowChange());

    clickNode(2);
    Messages::clear();
    w->allowEditBox()->click();
    QVERIFY(w->allowEditBox()->isChecked());
    QVERIFY(Messages::shown().isEmpty());
    const int id = w->grid()->valueAt(0, u"ID"_s).toInt();
    QVERIFY(GridDriver::typeInto(w->grid(), 0, u"改后数量"_s, u"2"_s));
    QCOMPARE(TestDb::rows(u"select ChangeItemNum, EmpSumPrice, EmpSumMoney, UserCode from EmpGongZi_OrderList where ID=?"_s,
                          {id}),
             QStringList{u"2 15 30 007"_s});
    const QDateTime stamp = DBConn().scalar(u"select ModiTime from EmpGongZi_OrderList where ID=?"_s, {id}).toDateTime();
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(footers(), QStringList({u"3"_s, u"3"_s, u"45.00"_s}));   // money in two decimals, as its cells
    w->filterButton()->click();
    QCOMPARE(footers(), QStringList({u"3"_s, u"2"_s, u"30.00"_s}));

    // a rate that is no number counts 0
    QVERIFY(GridDriver::typeInto(w->grid(), 0, u"项目"_s, u"推拿'"_s));
    QCOMPARE(DBConn().scalar(u"select PriceName from EmpGongZi_OrderList where ID=?"_s, {id}).toString(), u"推拿'"_s);

    // the button does nothing while the box is unticked
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls;
        return true;
    });
    GridDriver::clickCellButton(w->grid(), 0, u"修改"_s);
    QCOMPARE(opened, QStringList{u"frmEmpGongZi_TCEdit"_s});
    w->allowEditBox()->click();
    GridDriver::clickCellButton(w->grid(), 0, u"修改"_s);
    QCOMPARE(opened.size(), 1);
}

void TstSheetWindow::lockedMeanwhileRefusesTheEdit()
{
    open();
    clickNode(2);
    w->allowEditBox()->click();
    QVERIFY(w->allowEditBox()->isChecked());
    DBConn().exec(u"update EmpGongZi_Bills set LockUserCode='U9' where ID=?"_s, {m_s2});
    const int id = w->grid()->valueAt(0, u"ID"_s).toInt();
    GridDriver::typeInto(w->grid(), 0, u"改后数量"_s, u"2"_s);
    QCOMPARE(Messages::lastText(), u"该子表已被加锁，不允许修改。"_s);
    QCOMPARE(TestDb::rows(u"select ChangeItemNum, EmpSumMoney, UserCode from EmpGongZi_OrderList where ID=?"_s, {id}),
             QStringList{u"3 45 001"_s});
    QCOMPARE(w->grid()->textAt(0, u"改后数量"_s), u"3"_s);
}

void TstSheetWindow::deletedSubTableNode()
{
    open();
    clickNode(2);
    QVERIFY(w->toolAction(u"lock"_s)->isEnabled());
    DBConn().exec(u"delete from EmpGongZi_Bills where ID=?"_s, {m_s1});
    clickNode(1);
    QVERIFY(!w->toolAction(u"lock"_s)->isEnabled());
    QVERIFY(w->isVisible());
}

// the print of a sub-table names it and its period after the window's title; its totals line is
// led once by the label that names it
void TstSheetWindow::print()
{
    QString header;
    QList<PrintPage> pages;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &s) {
        header = s.header;
        pages = p;
    });
    open();
    clickNode(0);
    w->toolButton(u"Print"_s)->click();
    QCOMPARE(header, w->windowTitle());
    QVERIFY(!pages.isEmpty());
    QCOMPARE(pages.first().texts.first().text, w->windowTitle().trimmed());   // all of the sheet
    clickNode(2);
    w->toolButton(u"Print"_s)->click();
    QCOMPARE(pages.first().texts.first().text.simplified(),
             (w->windowTitle() + u"  子表：S2 2024-05-02 08:00:00至2024-05-03 07:59:59"_s).simplified());
    QStringList totals;
    for (const PrintText &t : pages.last().texts)
        if (t.font.bold() && t.kind != PrintText::Heading && t.kind != PrintText::Other && !t.text.isEmpty())
            totals << t.text;
    QCOMPARE(totals, (QStringList{u"合计数："_s, u"3"_s, u"3"_s, u"45.00"_s}));
    QVERIFY2(PrintCheck::totalsLineFaults(pages).isEmpty(), qPrintable(PrintCheck::totalsLineFaults(pages).join(u'\n')));
}

QB_TEST_MAIN(TstSheetWindow)
#include "tst_sheetwindow.moc"
