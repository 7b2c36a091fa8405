#include "main/TestMain.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_List.h"
#include "commissions/frmEmp_SZS.h"
#include "commissions/frmEmp_SZS_List.h"
#include "commissions/frmEmp_SZS_Set.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The clock-total statistics window, the clock totals view and the clock weights window.
class TstClockWindows : public QObject, public WindowTest<frmEmp_SZS_List> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCommissionsWindows(); }
    void init();
    void cleanup();
    void countAndUndo();
    void rootRefuses_data();
    void rootRefuses();
    void failedCountShowsTheText();
    void filterAndPrint();
    void totalsEditAndClear();
    void totalsByTechnician();
    void weightsSeeding();

private:
    void clickNode(QTreeWidget *t, int index)
    {
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(index)).center());
    }
    static QStringList totals()
    {
        return TestDb::rows(u"select EmpCode, BaseNum, StatNum, AllNum from Emp_ShangZhongShu order by EmpCode"_s);
    }
    static int ruleOf(const QString &emp)
    {
        return DBConn().scalar(u"select SourceID from EmpGongZi_PriceTC where EmpCode=?"_s, {emp}).toInt();
    }
    int m_sheet = 0;
    int m_s1 = 0;
    int m_a = 0;
    int m_b = 0;
};

void TstClockWindows::init()
{
    WindowTest::init(u"007"_s);
    windowSize = {1000, 600};
    Database &db = DBConn();
    db.exec(u"insert into Employee (EmpCode, EmpName) values ('001','甲'),('002','乙')"_s);
    const int c = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('C')"_s));
    m_b = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) values ('B', ?, 200)"_s, {c}));
    m_a = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) values ('A', ?, 100)"_s, {m_b}));
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '001')"_s, {m_a});
    db.exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 95, 0, 95)"_s);
    db.exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) values ('P1', '足浴', 0.5)"_s);
    m_sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    m_s1 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
                                 "values (?, 'S1', '2024-05-01 08:00:00', '2024-05-02 07:59:59')"_s,
                                 {m_sheet}));
    db.exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum) values "
            "(?, '001', '足浴', 6, 6), (?, '001', '按摩', 2, 2)"_s,
            {m_s1, m_s1});
    g().FormParam = m_sheet;
    g().FormParam2 = u"五月"_s;
}

void TstClockWindows::cleanup()
{
    setGridPreviewHook({});
    WindowTest::cleanup();
}

void TstClockWindows::countAndUndo()
{
    open();
    QCOMPARE(w->windowTitle(), u"五月 技师上钟数"_s);
    QCOMPARE(w->tree()->topLevelItemCount(), 2);
    QCOMPARE(w->tree()->topLevelItem(0)->text(0), u"所有子表明细"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    clickNode(w->tree(), 1);
    QCOMPARE(w->grid()->caption(), u"S1 技师上钟总数表"_s);
    QVERIFY(!w->grid()->column(u"子表名"_s).visible);

    for (int pass = 0; pass < 2; ++pass) {
        Messages::clear();
        Messages::script({Messages::AnsYes});
        w->toolButton(u"sum"_s)->click();
        QCOMPARE(Messages::lastText(), u"统计完成"_s);
        QCOMPARE(totals(), QStringList{u"001 95 5 100"_s});
        QCOMPARE(ruleOf(u"001"_s), m_b);
        QCOMPARE(w->grid()->rowCount(), 1);
        QCOMPARE(w->grid()->textAt(0, u"数量"_s), u"5"_s);
        QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"5"_s);
        QVERIFY(!w->progressBar()->isVisible());
    }

    // the sheet window refuses the commission run of a counted sub-table
    {
        frmEmpGongZi_List sheetWindow;
        expose(&sheetWindow);
        QTreeWidget *t = sheetWindow.tree();
        clickNode(t, 1);
        Messages::clear();
        sheetWindow.toolButton(u"SumTC"_s)->click();
        QCOMPARE(Messages::lastText(), u"该子表已统计技师上钟总数，请把上钟数统计撤消后再重新统计！"_s);
    }

    // No to the question does nothing
    Messages::script({Messages::AnsNo});
    w->toolButton(u"Back_Sum"_s)->click();
    QCOMPARE(totals(), QStringList{u"001 95 5 100"_s});

    Messages::script({Messages::AnsYes});
    w->toolButton(u"Back_Sum"_s)->click();
    QCOMPARE(Messages::lastText(), u"撤消完成"_s);
    QCOMPARE(totals(), QStringList{u"001 95 0 95"_s});
    QCOMPARE(DBConn().scalar(u"select count(*) from Emp_ShangZhongShu_List"_s).toInt(), 0);
    QCOMPARE(ruleOf(u"001"_s), m_a);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"0"_s);
}

void TstClockWindows::rootRefuses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("clickRoot");
    QTest::newRow("count, root") << u"sum"_s << u"请选择任一子表后才可以统计总钟数"_s << true;
    QTest::newRow("count, nothing") << u"sum"_s << u"请选择任一子表后才可以统计总钟数"_s << false;
    QTest::newRow("undo, root") << u"Back_Sum"_s << u"请选择任一子表后才可以操作"_s << true;
}

void TstClockWindows::rootRefuses()
{
    QFETCH(QString, key);
    QFETCH(QString, message);
    QFETCH(bool, clickRoot);
    open();
    if (clickRoot) {
        clickNode(w->tree(), 1);
        clickNode(w->tree(), 0);
        QVERIFY(w->grid()->column(u"子表名"_s).visible);
    }
    w->toolButton(key)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(totals(), QStringList{u"001 95 0 95"_s});
    QCOMPARE(ruleOf(u"001"_s), m_a);
}

void TstClockWindows::failedCountShowsTheText()
{
    open();
    clickNode(w->tree(), 1);
    Messages::script({Messages::AnsYes});
    w->toolButton(u"sum"_s)->click();
    DBConn().exec(u"update EmpGongZi_OrderList set ChangeItemNum=100"_s);
    DBConn().execScript(u"create trigger NoCount before insert on Emp_ShangZhongShu_List "
                        "begin select raise(abort, 'count refused'); end"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    w->toolButton(u"sum"_s)->click();
    QVERIFY(Messages::lastText().startsWith(u"未能完成统计操作，原因："_s));
    QVERIFY(Messages::lastText().contains(u"count refused"_s));
    QCOMPARE(totals(), QStringList{u"001 95 5 100"_s});
    QCOMPARE(TestDb::rows(u"select EmpCode, ItemNum from Emp_ShangZhongShu_List"_s), QStringList{u"001 5"_s});
    QCOMPARE(ruleOf(u"001"_s), m_b);
    QCOMPARE(w->grid()->rowCount(), 1);
}

void TstClockWindows::filterAndPrint()
{
    const int s2 = int(DBConn().insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName) values (?, 'S2')"_s, {m_sheet}));
    DBConn().exec(u"insert into Emp_ShangZhongShu_List (Bill_SourceID, Sub_SourceID, EmpCode, ItemNum) values "
                  "(?, ?, '001', 4), (?, ?, '002', 3), (?, ?, '002', 2)"_s,
                  {m_sheet, m_s1, m_sheet, s2, m_sheet, m_s1});
    open();
    w->filterButton()->click();
    QVERIFY(!w->listOpen());
    clickNode(w->tree(), 0);
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"9"_s);
    QCOMPARE(w->empBox()->currentText(), u"(全部)"_s);
    QLineEdit *e = w->empBox()->lineEdit();
    e->selectAll();
    QTest::keyClicks(e, u"002"_s);
    w->filterButton()->click();
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"5"_s);
    clickNode(w->tree(), 2);   // S2
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->grid()->textAt(0, u"数量"_s), u"3"_s);
    QString header;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { header = s.header; });
    w->toolButton(u"print"_s)->click();
    QCOMPARE(header, u"S2 技师上钟总数表"_s);

    e->selectAll();
    QTest::keyClicks(e, u"0'2"_s);
    w->filterButton()->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->grid()->column(u"数量"_s).footerText, u"0"_s);
    // a list filtered to nothing prints nothing
    header.clear();
    w->toolButton(u"print"_s)->click();
    QVERIFY(header.isEmpty());
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
}

void TstClockWindows::totalsEditAndClear()
{
    const int other = int(DBConn().insertIdentity(u"insert into EmpGongZi_Bills (ItemName) values ('六月')"_s));
    DBConn().exec(u"delete from Emp_ShangZhongShu"_s);
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values "
                  "('001', 0, 5, 5), ('002', 3, 40, 43)"_s);
    DBConn().exec(u"insert into Emp_ShangZhongShu_List (Bill_SourceID, Sub_SourceID, EmpCode, ItemNum) values "
                  "(?, ?, '002', 30), (?, 0, '002', 10), (?, ?, '001', 5)"_s,
                  {m_sheet, m_s1, other, m_sheet, m_s1});
    auto *view = open<frmEmp_SZS>(u"frmEmp_SZS"_s);
    QVERIFY(view);
    DataGrid *grid = view->grid();
    QCOMPARE(view->windowTitle(), u"技师上钟总数"_s);
    QCOMPARE(grid->column(u"初始钟数"_s).footerText, u"3"_s);
    QCOMPARE(grid->column(u"合计钟数"_s).footerText, u"48"_s);

    QVERIFY(GridDriver::typeInto(grid, 0, u"初始钟数"_s, u"10"_s));
    QCOMPARE(grid->textAt(0, u"合计钟数"_s), u"15"_s);
    QCOMPARE(TestDb::rows(u"select BaseNum, StatNum, AllNum from Emp_ShangZhongShu where EmpCode='001'"_s),
             QStringList{u"10 5 15"_s});
    // no number: refused by the cell, nothing stored
    Messages::clear();
    GridDriver::typeInto(grid, 0, u"初始钟数"_s, u"abc"_s);
    QCOMPARE(Messages::lastText(), u"初始钟数必须为数字格式！"_s);
    QCOMPARE(grid->textAt(0, u"初始钟数"_s), u"10"_s);
    QCOMPARE(TestDb::rows(u"select BaseNum, AllNum from Emp_ShangZhongShu where EmpCode='001'"_s), QStringList{u"10 15"_s});

    Messages::clear();
    Messages::script({Messages::AnsNo});
    GridDriver::clickCellButton(grid, 1, u"清除钟数"_s);
    QCOMPARE(Messages::lastText(), u"是否要清除技师（002）的上钟数统计记录？"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Emp_ShangZhongShu_List where EmpCode='002'"_s).toInt(), 2);
    Messages::script({Messages::AnsYes});
    GridDriver::clickCellButton(grid, 1, u"清除钟数"_s);
    QCOMPARE(TestDb::rows(u"select BaseNum, StatNum, AllNum from Emp_ShangZhongShu where EmpCode='002'"_s),
             QStringList{u"3 0 3"_s});
    QCOMPARE(grid->textAt(1, u"统计钟数"_s), u"0"_s);
    QCOMPARE(grid->textAt(1, u"合计钟数"_s), u"3"_s);
    QCOMPARE(TestDb::rows(u"select EmpCode from Emp_ShangZhongShu_List"_s), QStringList{u"001"_s});
    QCOMPARE(ruleOf(u"001"_s), m_a);

    // a failed clear changes nothing and says why
    DBConn().execScript(u"create trigger NoClear before update on Emp_ShangZhongShu "
                        "begin select raise(abort, 'clear refused'); end"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    GridDriver::clickCellButton(grid, 0, u"清除钟数"_s);
    QVERIFY(Messages::lastText().contains(u"clear refused"_s));
    QCOMPARE(TestDb::rows(u"select EmpCode from Emp_ShangZhongShu_List"_s), QStringList{u"001"_s});
}

void TstClockWindows::totalsByTechnician()
{
    auto *view = open<frmEmp_SZS>(u"frmEmp_SZS"_s);
    QCOMPARE(view->empBox()->itemText(0), u"(全部)"_s);
    QCOMPARE(view->empBox()->count(), 3);
    QLineEdit *e = view->empBox()->lineEdit();
    for (const auto &[code, rows, footer] : {std::tuple{u"001"_s, 1, u"95"_s}, std::tuple{u"002"_s, 0, u"0"_s},
                                             std::tuple{u"(全部)"_s, 1, u"95"_s}}) {
        if (code == view->empBox()->itemText(0)) {
            view->empBox()->setCurrentIndex(0);
        } else {
            e->selectAll();
            QTest::keyClicks(e, code);
        }
        view->queryButton()->click();
        QCOMPARE(view->grid()->rowCount(), rows);
        QCOMPARE(view->grid()->column(u"合计钟数"_s).footerText, footer);
    }
}

void TstClockWindows::weightsSeeding()
{
    DBConn().exec(u"delete from Emp_ShangZhongShu_Set"_s);
    DBConn().exec(u"insert into Prices (PriceID, PriceName, TcEnable) values ('P2', '推拿', 1), ('P1', '足浴', 1), "
                  "('P3', '刮痧', 0), ('P4', '', 1), ('P5', 'O''Neil', 1)"_s);
    auto *set = open<frmEmp_SZS_Set>(u"frmEmp_SZS_Set"_s);
    QCOMPARE(set->windowTitle(), u"设置统计技师上钟总数规则"_s);
    QCOMPARE(TestDb::rows(u"select PriceID, PriceName, CalNum from Emp_ShangZhongShu_Set order by ID"_s),
             QStringList({u"P1 足浴 1"_s, u"P2 推拿 1"_s, u"P5 O'Neil 1"_s}));
    QCOMPARE(set->grid()->rowCount(), 3);
    QVERIFY(!set->grid()->column(u"ID"_s).visible);
    QVERIFY(GridDriver::typeInto(set->grid(), 0, u"计算钟数"_s, u"0.5"_s));
    set->grid()->setCurrentRow(1);
    set->close();

    DBConn().exec(u"update Prices set PriceName='足疗' where PriceID='P1'"_s);
    set = open<frmEmp_SZS_Set>(u"frmEmp_SZS_Set"_s);
    QCOMPARE(set->grid()->textAt(0, u"项目名称"_s), u"足疗"_s);
    QCOMPARE(TestDb::rows(u"select PriceID, PriceName, CalNum from Emp_ShangZhongShu_Set order by PriceID"_s),
             QStringList({u"P1 足疗 0.5"_s, u"P2 推拿 1"_s, u"P5 O'Neil 1"_s}));

    Messages::script({Messages::AnsNo});
    set->grid()->setCurrentRow(1);
    set->grid()->deleteCurrentRow();
    QCOMPARE(Messages::lastText(), u"是否删除？"_s);
    QCOMPARE(set->grid()->rowCount(), 3);
    Messages::script({Messages::AnsYes});
    set->grid()->deleteCurrentRow();
    QCOMPARE(TestDb::rows(u"select PriceID from Emp_ShangZhongShu_Set order by PriceID"_s), QStringList({u"P1"_s, u"P5"_s}));
}

QB_TEST_MAIN(TstClockWindows)
#include "tst_clockwindows.moc"
