/*
 * Runs the window framework against a small database that is built anew for each test. init()
 * creates the tables M, D and K and puts the message boxes under script; the test then builds its
 * window or a bare grid, works it with simulated clicks or direct calls, and compares screen and
 * tables. The two master-detail tests share openMasterDetail(), which leaves the window and both
 * grids in the members. cleanup() must drop the window before the database its grids were loaded
 * from.
 */
#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

// The framework's window mechanisms as a window uses them: the panel that locks its window,
// master and detail grids, value lists from queries, button handlers per column, query conditions.
class TstWindowMechanisms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void panelLocksTheWindowWhileOpen();
    void detailsFollowTheirMaster();
    void masterWithDetailsIsNotDeleted();
    void valueListsFromQueries();
    void buttonHandlersPerColumn();
    void queryConditionJoinsAndBinds();

private:
    // Owned by the test object: created in init() and deleted in cleanup(), so no rows carry over
    // from one test to the next.
    TestDb *db = nullptr;
    FunctionWindow *w = nullptr;
    // Both grids belong to the window w. They are set only by openMasterDetail() and stay null in
    // the tests that build their own window or grid.
    DataGrid *masters = nullptr;
    DataGrid *details = nullptr;
    void openMasterDetail(const QString &hasDetailsMessage = QString());
    QStringList detailQuantities() const;
};

void TstWindowMechanisms::init()
{
    db = new TestDb;
    Messages::setScripted(true);
    Messages::clear();
    g().LoginUserCode = "op1";
    DBConn().exec("create table M (ID integer primary key, Name varchar(20), Kind varchar(4), Roles varchar(20))");
    DBConn().exec("create table D (ID integer primary key, SourceID int, Qty int)");
    DBConn().exec("create table K (Code varchar(4), Name varchar(20), Grp int)");
    // No ID is given, so the integer primary key numbers the rows 1, 2 and 3. The SourceID values
    // in D rely on that: master 1 has two details, master 2 has one and master 3 has none.
    DBConn().exec("insert into M (Name, Kind) values ('甲','a'),('乙','b'),('丙',null)");
    DBConn().exec("insert into D (SourceID, Qty) values (1, 10),(1, 11),(2, 20)");
    DBConn().exec("insert into K values ('a','一',1),('b','二',1),('c','三',2)");
}

void TstWindowMechanisms::cleanup()
{
    // The window goes first because its grids were loaded through the database connection. Tests
    // that open no window leave w null, and deleting a null pointer does nothing. The pointers are
    // reset because the same test object serves the next test.
    delete w;
    w = nullptr;
    masters = details = nullptr;
    delete db;
}

// Builds the linked pair of grids and shows the window. An empty message is passed on as it is;
// only the deletion test supplies a text to check.
void TstWindowMechanisms::openMasterDetail(const QString &hasDetailsMessage)
{
    w = new FunctionWindow("主从");
    w->addTool("Quit", "退 出", [this] { w->close(); });
    const QList<DataGrid *> grids = w->addGridsSideBySide(2);
    masters = grids.at(0);
    details = grids.at(1);
    masters->setColumns({GridColumn("ID", "ID").hidden(), GridColumn("名称", "Name")});
    masters->setAllowAdd(true);
    masters->setAllowDelete(true);
    // SourceID is hidden but must be among the columns, since a test reads and sets it by that
    // name on the row being typed.
    details->setColumns({GridColumn("ID", "ID").hidden(), GridColumn("SourceID", "SourceID").hidden(),
                         GridColumn("数量", "Qty")});
    details->setAllowAdd(true);
    details->setAllowDelete(true);
    MasterLink link;
    link.detailTable = "D";
    link.hasDetailsMessage = hasDetailsMessage;
    details->setMaster(masters, link);
    w->resize(700, 400);
    w->show();
    // Loading the master comes last, after the link is in place. The detail grid gets no recordset
    // here; it is filled through the link for the master row that becomes current, which is why a
    // test can read 10 and 11 straight after this call.
    masters->setRecordset(DBConn().queryEditable("select * from M order by ID", "M", "ID"));
}

// Reads the quantities as the grid shows them, not from table D, so it tells whether the grid was
// reloaded. The new-row line is not part of rowCount() and does not appear in the result.
QStringList TstWindowMechanisms::detailQuantities() const
{
    QStringList out;
    for (int r = 0; r < details->rowCount(); ++r)
        out << details->textAt(r, "数量");
    return out;
}

void TstWindowMechanisms::panelLocksTheWindowWhileOpen()
{
    w = new FunctionWindow("面板");
    w->addTool("Quit", "退 出");
    auto *search = w->addQueryField("查找", new QLineEdit);
    DataGrid *grid = w->addGrid();
    // Disabled before the panel opens, to show that unlocking restores each widget's earlier state
    // and does not simply enable everything in the window.
    auto *alreadyOff = new QLineEdit(w);
    alreadyOff->setEnabled(false);
    EditPanel *panel = w->addEditPanel();
    auto *box = panel->addField("名称", new QLineEdit);
    w->resize(300, 200);
    w->show();

    panel->open(true);
    QVERIFY(panel->isVisible());
    for (QWidget *locked : std::initializer_list<QWidget *>{w->toolBar(), search->parentWidget(), grid})
        QVERIFY(!locked->isEnabled());
    // The window's own focusWidget() is asked, which names the focused child even when the desktop
    // has not made the window active.
    QVERIFY(panel->isEnabled() && w->focusWidget() == box);
    // framed, on its own background, wholly inside the window
    QVERIFY(panel->frameShape() != QFrame::NoFrame && panel->autoFillBackground());
    QVERIFY(w->rect().contains(panel->geometry()));

    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QVERIFY(w->toolBar()->isEnabled() && search->isEnabled() && grid->isEnabled());
    QVERIFY(!alreadyOff->isEnabled());   // what the window had disabled stays so
    // a panel opened over an open one locks it too, and hands it back
    panel->open(false);
    auto *over = new OverlayPanel(w);
    over->openPanel();
    // The locks nest. While the second panel is open the first is disabled as well; closing it
    // gives back only what it took, so the grid stays locked by the first panel.
    QVERIFY(!panel->isEnabled() && over->isEnabled());
    over->closePanel();
    QVERIFY(panel->isEnabled() && !grid->isEnabled());
    // hidden any other way, the panel still hands the window back
    panel->hide();
    QVERIFY(grid->isEnabled() && w->toolBar()->isEnabled());
}

void TstWindowMechanisms::detailsFollowTheirMaster()
{
    openMasterDetail();
    QCOMPARE(detailQuantities(), (QStringList{"10", "11"}));
    // Row indexes start at 0, so row 1 is the master with ID 2 and its only detail is 20.
    GridDriver::clickCell(masters, 1, "名称");
    QCOMPARE(detailQuantities(), QStringList{"20"});
    QVERIFY(details->allowAdd() && details->allowChange() && details->allowDelete());
    GridDriver::clickCell(masters, 2, "名称");
    QVERIFY(detailQuantities().isEmpty());

    // a detail row typed for a saved master takes the master's key when the window sets it
    details->onBeforeCellUpdate([this](GridCellUpdate &) {
        // Only an empty SourceID is filled, so changing a detail that already has a master does
        // not move it to another one. Here the current master is 丙, and the new row gets key 3.
        if (details->value("SourceID").isNull())
            details->setValue("SourceID", details->masterKey());
    });
    // The detail grid is empty at this point, so row 0 is its new-row line. Nothing is expected in
    // the table until writeRow() has run.
    QVERIFY(GridDriver::typeInto(details, 0, "数量", "30"));
    QVERIFY(details->writeRow());
    QCOMPARE(DBConn().scalar("select count(*) from D where SourceID=3 and Qty=30").toInt(), 1);

    // the master's new-row line has no saved row: no detail row can be begun
    GridDriver::clickCell(masters, masters->rowCount(), "名称");
    QVERIFY(!details->masterSaved());
    QVERIFY(!details->allowAdd() && !details->allowChange() && !details->allowDelete());
    QVERIFY(detailQuantities().isEmpty());
    // back on a saved master the declared flags hold again
    GridDriver::clickCell(masters, 0, "名称");
    QVERIFY(details->allowAdd());
    QCOMPARE(detailQuantities(), (QStringList{"10", "11"}));
}

void TstWindowMechanisms::masterWithDetailsIsNotDeleted()
{
    openMasterDetail("有明细，不能删除！");
    GridDriver::clickCell(masters, 0, "名称");
    // Master 1 still has the details 10 and 11. The refusal must show the text given to the link
    // and leave all three masters in the table.
    QVERIFY(!masters->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), QString("有明细，不能删除！"));
    QCOMPARE(DBConn().scalar("select count(*) from M").toInt(), 3);
    // the window's own check still runs with the guard
    int asked = 0;
    masters->onBeforeDelete([&](GridDelete &e) {
        ++asked;
        // A recheck that returns an empty text raises no objection. Master 3 has no details
        // either, so the delete goes through and the handler must have been called exactly once.
        e.recheck = [] { return QString(); };
    });
    GridDriver::clickCell(masters, 2, "名称");
    QVERIFY(masters->deleteCurrentRow());
    QCOMPARE(asked, 1);
    QCOMPARE(DBConn().scalar("select count(*) from M").toInt(), 2);
}

void TstWindowMechanisms::valueListsFromQueries()
{
    auto *grid = new DataGrid;
    // The grid has no parent widget that would delete it. The local owner destroys it at the end
    // of the test, before cleanup() deletes the database.
    std::unique_ptr<DataGrid> owner(grid);
    grid->setColumns({GridColumn("名称", "Name"),
                      GridColumn("类别", "Kind").valuesFrom("select Code, Name from K where Grp=? order by Code", {1})});
    grid->setRecordset(DBConn().queryEditable("select * from M order by ID", "M", "ID"));
    QCOMPARE(grid->textAt(0, "类别"), QString("一"));
    QCOMPARE(grid->textAt(1, "类别"), QString("二"));
    QCOMPARE(grid->valueAt(1, "类别").toString(), QString("b"));
    // read again at the next load and on request
    DBConn().exec("update K set Name='二号' where Code='b'");
    grid->reloadValueLists();
    QCOMPARE(grid->textAt(1, "类别"), QString("二号"));
    QCOMPARE(GridValues::codedFromQuery("select Code, Name from K order by Code", "  ").at(2).text, QString("c  三"));
    // a failing query is reported, the list is empty
    grid->column("类别").valuesFrom("select Code from NoSuchTable");
    grid->reloadValueLists();
    QVERIFY(Messages::lastText().contains("读取列表出错"));
    QCOMPARE(grid->textAt(0, "类别"), QString("a"));
}

void TstWindowMechanisms::buttonHandlersPerColumn()
{
    w = new FunctionWindow("按钮");
    DataGrid *grid = w->addGrid();
    QStringList pressed;
    // 名称 has a button without a handler of its own, so its press goes to the grid-wide
    // onCellButton handler. The other two columns handle their own presses, and being locked
    // against typing does not disable their buttons.
    grid->setColumns({GridColumn("ID", "ID").hidden(), GridColumn("名称", "Name").button(),
                      GridColumn("角色", "Roles").locked().onButton([&] { pressed << "角色"; }),
                      GridColumn("类别", "Kind").locked().onButton([&] { pressed << "类别"; })});
    grid->onCellButton([&](int column) { pressed << "other " + grid->column(column).caption; });
    grid->setAllowAdd(true);
    grid->setButtonsNeedSavedRow(true);
    w->resize(600, 300);
    w->show();
    grid->setRecordset(DBConn().queryEditable("select * from M order by ID", "M", "ID"));
    GridDriver::clickCellButton(grid, 0, "类别");
    GridDriver::clickCellButton(grid, 1, "角色");
    GridDriver::clickCellButton(grid, 1, "名称");
    QCOMPARE(pressed, (QStringList{"类别", "角色", "other 名称"}));
    // not on a row that is not in the database yet
    GridDriver::clickCell(grid, grid->rowCount(), "名称");
    // Pressed by column index for the current row, which is now the unsaved new-row line. The
    // count staying at 3 shows that the column's handler did not run either.
    grid->pressCellButton(grid->columnIndex("角色"));
    QCOMPARE(pressed.size(), 3);
    // a read-only grid takes nothing
    grid->setReadOnly();
    QVERIFY(!grid->allowAdd() && !grid->allowChange() && !grid->allowDelete());
}

void TstWindowMechanisms::queryConditionJoinsAndBinds()
{
    QueryCondition c;
    QCOMPARE(c.where(), QString());
    // An empty condition in the middle adds neither text nor a stray "and". Parameters are
    // collected in the order of their question marks, as positional binding needs: Grp=1 leaves a
    // and b, and the name containing 二 then leaves b.
    c.add("Grp=?", {1}).add(QueryCondition()).add("Name like ?", {"%二%"});
    QCOMPARE(c.sql, QString("Grp=? and Name like ?"));
    QCOMPARE(c.where(), QString(" where Grp=? and Name like ?"));
    QCOMPARE(c.params, (QVariantList{1, "%二%"}));
    QCOMPARE(TestDb::rows("select Code from K" + c.where(), c.params), QStringList{"b"});
    // one box's condition is the same value
    const QueryCondition range = WhereCond("a,b", "Code", QString(), "text");
    QCOMPARE(range.sql, QString("Code>=? and Code<=?"));
    QCOMPARE(TestDb::rows("select Code from K" + range.where() + " order by Code", range.params), (QStringList{"a", "b"}));
}

// Because the Q_OBJECT class is defined in this .cpp file, its generated .moc must be included
// below, after the class definition.
QB_TEST_MAIN(TstWindowMechanisms)
#include "tst_windowmechanisms.moc"
