#include "main/TestMain.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/report/ExportGrid.h"
#include "core/data/DbError.h"
#include "core/data/DbWords.h"
#include "core/data/Globals.h"
#include "core/data/MoneyRange.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QApplication>
#include <QTimer>
#include <QtTest>

// The grid through its real view: cells typed into, headers clicked, keys pressed.
class TstDataGrid : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void valueListsShowTextKeepValue();
    void formats_data();
    void formats();
    void codeListsShowNames_data();
    void codeListsShowNames();
    void typedCellWritesOnRowLeave();
    void beforeCellUpdateCancels();
    void beforeCellEditRefuses();
    void failedWriteIsReportedRowStays();
    void escapeTakesBackARefusedRow();
    void newRowLineAddsRecord();
    void deleteAsksThroughBeforeDelete();
    void deleteRecheckHoldsWriteLock();
    void checkBoxAndDropDownStoreValues();
    void tickOnRowNotCurrent_data();
    void tickOnRowNotCurrent();
    void columnSetupRunsOncePerColumns();
    void wheelLeavesUnfocusedPickers_data();
    void wheelLeavesUnfocusedPickers();
    void headerClickTogglesSort();
    void flagsCaptionFootersStyles();
    void largeListShowsAtOnce();
    void plainCellsDrawAsTheStyleDraws();
    void widthsFitEveryLoad();
    void widestValueOfALongListFits_data();
    void widestValueOfALongListFits();
    void widthFollowsTheShownRows();
    void unshownFiguresCounted_data();
    void unshownFiguresCounted();
    void exportReadsTheGrid();
    void realMessageBoxInsideAnEdit_data();
    void realMessageBoxInsideAnEdit();
    void escapeAfterARefusalInsideAnEdit();
    void wrongValueOnTheNewLine_data();
    void clickAboveTheNewLineAtTheBottom_data();
    void clickAboveTheNewLineAtTheBottom();
    void leftPartFollowsTheHeight_data();
    void leftPartFollowsTheHeight();
    void wrongValueOnTheNewLine();
    void placeKeptThroughAReload_data();
    void placeKeptThroughAReload();
    void pendingRefusalToldBeforeItGoes_data();
    void pendingRefusalToldBeforeItGoes();
    void refusedNewLineGoesWithASort();

private:
    QPointer<DataGrid> grid;   // a window's grid goes with its window
    void openGrid();
    void typeInto(int row, const QString &captionOrField, const QString &text);
    void clickRow(int row, int column = 0);
};

void TstDataGrid::init()
{
    WindowTest::init(QString());   // no operator logged in
    DBConn().exec("create table T (ID integer primary key, Code varchar(10) COLLATE CNCI unique not null, "
                  "Name varchar(20), Kind int, Flag int, Amount real, Stamp varchar(19), UserCode varchar(20), "
                  "ModiTime datetime)");
    DBConn().exec("insert into T (Code, Name, Kind, Flag, Amount, Stamp) values "
                  "('B','乙',1,0,2.5,'2026-01-02 03:04:05'),('A','甲',0,1,10,'2026-11-12 13:14:15'),"
                  "('C','丙',1,0,-1,null)");
}

void TstDataGrid::cleanup()
{
    if (grid && !grid->parent())
        delete grid;
    grid = nullptr;
    WindowTest::cleanup();
}

void TstDataGrid::openGrid()
{
    grid = new DataGrid;
    grid->resize(700, 300);
    grid->setColumns({
        GridColumn("编号", "ID").hidden(),
        GridColumn("代码", "Code"),
        GridColumn("名称", "Name"),
        GridColumn("类别", "Kind").values({{0, "现金"}, {1, "非现金"}}).dropDown(),
        GridColumn("启用", "Flag").checkBox(),
        GridColumn("金额", "Amount").format("0.00"),
        GridColumn("时间", "Stamp").format("MM-dd HH:mm"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked(),
    });
    grid->setRecordset(DBConn().queryEditable("select * from T order by ID", "T", "ID"));
    QVERIFY(expose(grid));
}

void TstDataGrid::clickRow(int row, int column)
{
    GridDriver::clickCell(grid, row, grid->column(column).caption);
}

void TstDataGrid::typeInto(int row, const QString &captionOrField, const QString &text)
{
    QVERIFY(GridDriver::typeInto(grid, row, captionOrField, text));
}

// A sort, a requery or a reload while the manager is on a record (a cell being typed into, or only
// current): the record stays current in the manager's column, found by its key, and the key typed next
// goes into that cell, not into the row that now stands where the record stood
void TstDataGrid::placeKeptThroughAReload_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("editing");
    for (const char *action : {"header", "requery", "reload"})
        for (bool editing : {false, true})
            QTest::addRow("%s%s", action, editing ? ", a cell being typed" : "") << QString::fromLatin1(action) << editing;
}

void TstDataGrid::placeKeptThroughAReload()
{
    QFETCH(QString, action);
    QFETCH(bool, editing);
    openGrid();
    // by ID: B, A, C; by amount: C (-1), B (2.5), A (10). Another station takes B out before a requery.
    const int row = action == u"header"_s ? 0 : 1;
    const QString code = action == u"header"_s ? u"B"_s : u"A"_s;
    GridDriver::clickCell(grid, row, "名称");
    if (editing) {
        GridDriver::doubleClickCell(grid, row, "名称");
        QTest::keyClicks(QApplication::focusWidget(), "2");
    }
    if (action == u"header"_s) {
        GridDriver::clickHeader(grid, "金额");
    } else {
        DBConn().exec("delete from T where Code='B'");
        if (action == u"requery"_s)
            grid->requery();
        else
            grid->setRecordset(DBConn().queryEditable("select * from T order by ID", "T", "ID"));
    }
    QCoreApplication::processEvents();
    QCOMPARE(grid->value("代码").toString(), code);
    QCOMPARE(grid->currentColumn(), grid->columnIndex("名称"));
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));   // no editor open on another cell
    QTest::keyClicks(grid->view(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(grid->writeRow(), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows("select Code from T order by ID"),
             action == u"header"_s ? (QStringList{"B", "A", "C"}) : (QStringList{"A", "C"}));
    QCOMPARE(TestDb::rows("select Name from T where Code=?", {code}), QStringList{"9"});
    QVERIFY(Messages::shown().isEmpty());
}

// A row still pending after a refusal, then the window closed, the list requeried or sorted: the refusal
// is told again, and the manager goes back to the row (nothing dropped, the window stays) or drops it
void TstDataGrid::pendingRefusalToldBeforeItGoes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("goBack");
    for (const char *action : {"close", "requery", "header"})
        for (bool back : {true, false})
            QTest::addRow("%s, %s", action, back ? "back to the row" : "dropped") << QString::fromLatin1(action) << back;
}

void TstDataGrid::pendingRefusalToldBeforeItGoes()
{
    QFETCH(QString, action);
    QFETCH(bool, goBack);
    auto window = std::make_unique<FunctionWindow>("付款");
    grid = window->addGrid();
    grid->setColumns({GridColumn("代码", "Code"), GridColumn("名称", "Name")});
    grid->setRecordset(DBConn().queryEditable("select * from T order by ID", "T", "ID"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList stored = TestDb::rows("select Code, Name from T order by ID");
    typeInto(0, "代码", "A");
    clickRow(1, 1);
    QCOMPARE(Messages::shown().size(), 1);   // B's code A refused: the row stays
    const QString refusal = Messages::shown().first().text;
    typeInto(0, "名称", "银行卡");
    Messages::clear();
    Messages::script({goBack ? Messages::AnsYes : Messages::AnsNo});
    if (action == u"close"_s)
        window->close();
    else if (action == u"requery"_s)
        grid->requery();
    else
        GridDriver::clickHeader(grid, "名称");
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().icon, Messages::Question);
    QVERIFY2(Messages::shown().first().text.startsWith(refusal + u"\n\n"_s), qPrintable(Messages::shown().first().text));
    QVERIFY(Messages::shown().first().text.contains(u"这一行的修改还没有保存"_s));
    QCOMPARE(TestDb::rows("select Code, Name from T order by ID"), stored);
    if (goBack) {
        QVERIFY(window->isVisible());
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->text("代码"), QString("A"));
        QCOMPARE(grid->text("名称"), QString("银行卡"));
        QVERIFY(grid->recordset().hasDirtyRows());
    } else {
        QCOMPARE(window->isVisible(), action != u"close"_s);
        QVERIFY(!grid->recordset().hasDirtyRows());
    }
    if (window->isVisible())
        grid->takeBackRow();
}

// A wrong value on the new-record line ended by a header click: the refused line goes with the sort and
// is never written (it was written as a row of nothing when the sort reset the list)
void TstDataGrid::refusedNewLineGoesWithASort()
{
    openGrid();
    grid->setAllowAdd(true);
    grid->onBeforeCellUpdate([](GridCellUpdate &e) {
        bool number = false;
        e.newValue.toString().toDouble(&number);
        if (e.caption == u"金额"_s && !number) {
            Messages::info(nullptr, u"金额应为数字，请重输！"_s);
            e.cancel = true;
        }
    });
    GridDriver::doubleClickCell(grid, 3, "金额");
    QTest::keyClicks(QApplication::focusWidget(), "x");
    GridDriver::clickHeader(grid, "代码");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Messages::lastText(), u"金额应为数字，请重输！"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(grid->rowCount(), 3);
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select count(*) from T"), QStringList{"3"});
}

void TstDataGrid::valueListsShowTextKeepValue()
{
    openGrid();
    grid->setCurrentRow(0);
    QCOMPARE(grid->text("类别"), QString("非现金"));
    QCOMPARE(grid->value("类别").toInt(), 1);
    QCOMPARE(grid->value("Kind").toInt(), 1);   // by field name as well
    // refilled at run time; translation off shows the stored value
    grid->setValueItems("类别", {{1, "卡"}});
    QCOMPARE(grid->text("类别"), QString("卡"));
    grid->setValueItems("类别", {{1, "卡"}}, false);
    QCOMPARE(grid->text("类别"), QString("1"));
    grid->clearValueItems("类别");
    QCOMPARE(grid->textAt(1, "类别"), QString("0"));
    QVERIFY_THROWS_EXCEPTION(DbError, grid->value("没有"));
}

void TstDataGrid::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stamp") << QVariant("2026-01-02 03:04:05") << "yyyy-MM-dd hh:mm:ss" << "2026-01-02 03:04:05";
    QTest::newRow("short") << QVariant("2026-01-02 13:04:05") << "MM-dd HH:mm" << "01-02 13:04";
    QTest::newRow("date only") << QVariant("2026-01-02") << "yyyy-MM-dd" << "2026-01-02";
    QTest::newRow("two decimals") << QVariant(2.5) << "0.00" << "2.50";
    QTest::newRow("grouping") << QVariant(12345.678) << "#,##0.00" << "12,345.68";
    QTest::newRow("percent") << QVariant(0.125) << "0.0%" << "12.5%";
    QTest::newRow("no negative zero") << QVariant(-0.001) << "0.00" << "0.00";
    QTest::newRow("plain real") << QVariant(0.30000000000000004) << "" << "0.3";
    QTest::newRow("null") << QVariant() << "0.00" << "";
    QTest::newRow("not a date") << QVariant("abc") << "yyyy-MM-dd" << "abc";
    QTest::newRow("no such day") << QVariant("2026-02-30 03:04:05") << "yyyy-MM-dd" << "2026-02-30 03:04:05";
    QTest::newRow("a day's stamp") << QVariant("2026-01-02") << "yyyy-MM-dd hh:mm" << "2026-01-02 00:00";
    QTest::newRow("no such month") << QVariant("2026-13-02") << "yyyy-MM-dd" << "2026-13-02";
    QTest::newRow("no such hour") << QVariant("2026-01-02 24:04:05") << "MM-dd" << "2026-01-02 24:04:05";
}

void TstDataGrid::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(GridFormat::apply(value, format), shown);
}

// a stored list of codes shows the names of its codes; one code without a name leaves it as stored
void TstDataGrid::codeListsShowNames_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one code") << QVariant("A") << "现金";
    QTest::newRow("a list") << QVariant("A,D") << "现金,银行卡";
    QTest::newRow("blanks around") << QVariant("A, D") << "现金,银行卡";
    QTest::newRow("a code without a name") << QVariant("A,X") << "A,X";
    QTest::newRow("none") << QVariant() << "";
}

void TstDataGrid::codeListsShowNames()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    const GridColumn col = GridColumn("付款方式", "PaymentList").values({{"A", "现金"}, {"D", "银行卡"}});
    QCOMPARE(col.displayText(stored), shown);
}

void TstDataGrid::typedCellWritesOnRowLeave()
{
    openGrid();
    int afterCalls = 0;
    grid->onAfterCellUpdate([&](GridCellUpdate &e) {
        ++afterCalls;
        QCOMPARE(e.caption, QString("名称"));
    });
    g().LoginUserCode = "op1";
    grid->setAutoStamp(true);
    typeInto(0, "名称", "新名");
    QCOMPARE(afterCalls, 1);
    QCOMPARE(grid->text("名称"), QString("新名"));
    QCOMPARE(grid->text("操作员"), QString("op1"));
    QVERIFY(!grid->text("操作时间").isEmpty());
    // not yet written
    QCOMPARE(DBConn().scalar("select Name from T where Code='B'").toString(), QString("乙"));
    clickRow(1, 1);
    QCOMPARE(DBConn().scalar("select Name from T where Code='B'").toString(), QString("新名"));
    QCOMPARE(DBConn().scalar("select UserCode from T where Code='B'").toString(), QString("op1"));
    QCOMPARE(grid->currentRow(), 1);
}

void TstDataGrid::beforeCellUpdateCancels()
{
    openGrid();
    QString seenNew;
    grid->onBeforeCellUpdate([&](GridCellUpdate &e) {
        seenNew = grid->text("名称");   // the cell reads as typed inside the event
        QCOMPARE(e.oldValue.toString(), QString("乙"));
        if (e.newValue.toString().isEmpty() || e.newValue.toString() == "坏") {
            Messages::info(grid, "名称不能为空！");
            e.cancel = true;
        } else {
            grid->setValue("代码", "B2");   // a dependent column
        }
    });
    typeInto(0, "名称", "坏");
    QCOMPARE(seenNew, QString("坏"));
    QCOMPARE(Messages::lastText(), QString("名称不能为空！"));
    QCOMPARE(grid->text("名称"), QString("乙"));
    QVERIFY(!grid->recordset().isRowDirty(0));
    typeInto(0, "名称", "好");
    QCOMPARE(grid->text("代码"), QString("B2"));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select Name from T where Code='B2'").toString(), QString("好"));
}

void TstDataGrid::beforeCellEditRefuses()
{
    openGrid();
    grid->onBeforeCellEdit([](GridCellEdit &e) { e.cancel = e.caption == "代码"; });
    QVERIFY(!GridDriver::typeInto(grid, 0, "代码", "X"));
    for (QLineEdit *e : grid->view()->findChildren<QLineEdit *>())
        QVERIFY(!e->isVisible());
    // locked columns take no typing at all
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, grid->columnIndex("操作员"))) & Qt::ItemIsEditable));
}

void TstDataGrid::failedWriteIsReportedRowStays()
{
    openGrid();
    QString seen;
    grid->onDataError([&](GridDataError &e) { seen = e.text; });
    typeInto(0, "代码", "A");   // duplicate of row 2: the unique index refuses it
    clickRow(2, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().icon, Messages::Critical);
    QVERIFY2(Messages::lastText().contains("已有相同的记录"), qPrintable(Messages::lastText()));
    // the window's handler reads the refusal in the words the box says it in
    QCOMPARE(seen, Messages::lastText());
    QCOMPARE(DbWords::said(seen), seen);
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(grid->recordset().isRowDirty(0));
    QCOMPARE(grid->text("代码"), QString("A"));
    // corrected, the row is written on leaving
    typeInto(0, "代码", "D");
    clickRow(2, 1);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(DBConn().scalar("select count(*) from T where Code='D'").toInt(), 1);
}

// Escape on a row whose write was refused takes the row back: a changed row shows what was read, a new
// row goes; a row with nothing unwritten leaves Escape to the window
void TstDataGrid::escapeTakesBackARefusedRow()
{
    openGrid();
    grid->setAllowAdd(true);
    const QStringList stored = TestDb::rows("select Code, Name from T order by ID");
    typeInto(0, "代码", "A");
    clickRow(2, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(grid->currentRow(), 0);
    QCoreApplication::processEvents();   // the cell marked is the refused row's, not the one clicked
    QCOMPARE(grid->view()->selectionModel()->selectedIndexes(), QModelIndexList{grid->model()->index(0, 1)});
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(grid->text("代码"), QString("B"));
    QVERIFY(!grid->recordset().hasDirtyRows());
    Messages::clear();
    clickRow(2, 1);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(grid->currentRow(), 2);

    typeInto(3, "代码", "a");
    typeInto(3, "名称", "戊");
    clickRow(0, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(grid->currentRow(), 3);
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(grid->rowCount(), 3);
    QVERIFY(!grid->recordset().hasDirtyRows());
    Messages::clear();
    clickRow(0, 1);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(TestDb::rows("select Code, Name from T order by ID"), stored);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    esc.ignore();
    QCoreApplication::sendEvent(grid->view(), &esc);
    QVERIFY(!esc.isAccepted());
    QCOMPARE(grid->rowCount(), 3);
}

void TstDataGrid::newRowLineAddsRecord()
{
    openGrid();
    grid->setAllowAdd(true);
    QCOMPARE(grid->model()->rowCount(), 4);   // three rows and the new-row line
    QCOMPARE(grid->model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), QString("*"));
    typeInto(3, "代码", "E");
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->currentRow(), 3);
    typeInto(3, "名称", "戊");
    clickRow(0, 1);
    QCOMPARE(DBConn().scalar("select Name from T where Code='E'").toString(), QString("戊"));
    QVERIFY(grid->valueAt(3, "ID").toInt() > 3);   // identity read back
    // a refused first cell leaves no record behind
    grid->onBeforeCellUpdate([](GridCellUpdate &e) { e.cancel = true; });
    typeInto(4, "代码", "F");
    QCOMPARE(grid->rowCount(), 4);
    clickRow(0, 1);
    QCOMPARE(DBConn().scalar("select count(*) from T").toInt(), 4);
}

void TstDataGrid::deleteAsksThroughBeforeDelete()
{
    openGrid();
    grid->setAllowDelete(true);
    grid->onBeforeDelete([&](GridDelete &e) { e.cancel = !Messages::question(grid, "是否要删除该记录？"); });
    clickRow(1, 1);
    Messages::script({Messages::AnsNo});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from T").toInt(), 3);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from T where Code='A'").toInt(), 0);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->text("代码"), QString("C"));
    QCOMPARE(Messages::shown().first().icon, Messages::Question);
}

void TstDataGrid::deleteRecheckHoldsWriteLock()
{
    // another station tries to add a detail row while the delete looks for one: it must wait
    openGrid();
    DBConn().exec("create table D (ID integer primary key, SourceID int)");
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otherStation");
    other.setDatabaseName(db->path());
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    QVERIFY(other.open());
    grid->setAllowDelete(true);
    bool otherWrote = true;
    grid->onBeforeDelete([&](GridDelete &e) {
        const QVariant id = grid->value("编号");
        e.recheck = [&, id] {
            otherWrote = QSqlQuery(other).exec(QString("insert into D (SourceID) values (%1)").arg(id.toInt()));
            return DBConn().scalar("select count(*) from D where SourceID=?", {id}).toInt() > 0 ? QString("有明细，不能删除")
                                                                                                  : QString();
        };
    });
    clickRow(1, 1);
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QVERIFY(!otherWrote);
    QCOMPARE(DBConn().scalar("select count(*) from T").toInt(), 2);
    QVERIFY(!DBConn().inTransaction());
    // the lock ends with the delete
    QVERIFY(QSqlQuery(other).exec("insert into D (SourceID) values (1)"));
    QCOMPARE(DBConn().scalar("select count(*) from D").toInt(), 1);

    // a refused recheck keeps the row and shows its text
    grid->onBeforeDelete([&](GridDelete &e) { e.recheck = [] { return QString("有明细，不能删除"); }; });
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from T").toInt(), 2);
    QCOMPARE(Messages::lastText(), QString("有明细，不能删除"));
    QVERIFY(!DBConn().inTransaction());
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("otherStation");
}

void TstDataGrid::checkBoxAndDropDownStoreValues()
{
    openGrid();
    const int flag = grid->columnIndex("启用");
    clickRow(0, flag);
    QCOMPARE(grid->value("启用").toInt(), 1);   // the click on the cell ticks it
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, flag).center());
    QCOMPARE(grid->value("启用").toInt(), 0);
    QCOMPARE(grid->model()->data(grid->model()->index(0, flag), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    const int kind = grid->columnIndex("类别");
    clickRow(0, kind);
    GridDriver::doubleClickCell(grid, 0, "类别");
    QComboBox *cb = nullptr;
    for (QComboBox *e : grid->view()->findChildren<QComboBox *>())
        if (e->isVisible())
            cb = e;
    QVERIFY(cb);
    QCOMPARE(cb->currentText(), QString("非现金"));
    QCOMPARE(cb->accessibleName(), QString("类别"));
    cb->setCurrentIndex(0);
    QTest::keyClick(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(grid->value("类别").toInt(), 0);
    QCOMPARE(grid->text("类别"), QString("现金"));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select Kind from T where Code='B'").toInt(), 0);
}

void TstDataGrid::tickOnRowNotCurrent_data()
{
    QTest::addColumn<QString>("leftCode");   // typed into row 0 before the ticks
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("both ticks kept") << QString() << QStringList{"B 0", "A 0", "C 1"} << QString();
    // the row left refuses its write: it stays current and the box is not ticked
    QTest::newRow("row left refused") << "A" << QStringList{"B 0", "A 1", "C 0"} << "已有相同的记录";
}

void TstDataGrid::tickOnRowNotCurrent()
{
    QFETCH(QString, leftCode);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    auto *win = new FunctionWindow("勾选");
    std::unique_ptr<FunctionWindow> owner(win);
    const auto forget = qScopeGuard([this] { grid = nullptr; });   // the window owns it
    grid = win->addGrid();
    grid->setColumns({GridColumn("代码", "Code"), GridColumn("启用", "Flag").checkBox()});
    grid->setRecordset(DBConn().queryEditable("select * from T order by ID", "T", "ID"));
    win->resize(500, 300);
    QVERIFY(expose(win));
    GridDriver::clickCell(grid, 0, "代码");
    if (!leftCode.isEmpty())
        typeInto(0, "代码", leftCode);
    // 'A' (row 1) is ticked: a click unticks it; 'C' (row 2) is unticked: a click ticks it
    GridDriver::clickCell(grid, 1, "启用");
    GridDriver::clickCell(grid, 2, "启用");
    if (message.isEmpty()) {
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(grid->model()->data(grid->model()->index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    } else {
        QCOMPARE(grid->currentRow(), 0);
        QVERIFY2(Messages::lastText().contains(message), qPrintable(Messages::lastText()));
        grid->recordset().discardChanges();   // the operator gives up the refused code
    }
    win->close();
    QCOMPARE(TestDb::rows("select Code, Flag from T order by ID"), stored);
}

void TstDataGrid::columnSetupRunsOncePerColumns()
{
    grid = new DataGrid;
    grid->resize(500, 200);
    grid->setColumns({GridColumn("代码", "Code"), GridColumn("类别", "Kind")});
    QComboBox choice;   // a condition box the handler fills, as windows do
    int setups = 0;
    grid->onColumnSetup([&] {
        ++setups;
        choice.addItem(QString("类别%1").arg(choice.count()));
        grid->setValueItems("类别", {{0, "现金"}, {1, "非现金"}});
    });
    // declared columns are set up as the grid first shows, before any rows
    QVERIFY(expose(grid));
    QCOMPARE(setups, 1);
    QCOMPARE(grid->column("类别").valueItems.size(), 2);
    choice.setCurrentIndex(0);
    grid->setRecordset(DBConn().query("select * from T order by ID"));
    grid->setRecordset(DBConn().query("select * from T where Kind=1"));
    QCOMPARE(setups, 1);
    QCOMPARE(choice.count(), 1);
    QCOMPARE(grid->textAt(0, "类别"), QString("非现金"));
    // columns declared anew are set up anew
    grid->setColumns({GridColumn("代码", "Code"), GridColumn("类别", "Kind")});
    grid->setRecordset(DBConn().query("select * from T"));
    QCOMPARE(setups, 2);

    // a grid whose columns come from its rows: again only when other fields come
    DataGrid fields;
    int fieldSetups = 0;
    fields.onColumnSetup([&] { ++fieldSetups; });
    fields.setRecordset(DBConn().query("select Code, Name from T"));
    fields.setRecordset(DBConn().query("select Code, Name from T where Kind=1"));
    QCOMPARE(fieldSetups, 1);
    fields.setRecordset(DBConn().query("select Code, Kind from T"));
    QCOMPARE(fieldSetups, 2);

    // a handler that builds its list from the rows shown asks to run at every load
    int loads = 0;
    fields.onColumnSetup([&] { ++loads; }, DataGrid::SetupRuns::EveryLoad);
    fields.setRecordset(DBConn().query("select Code, Kind from T"));
    fields.setRecordset(DBConn().query("select Code, Kind from T"));
    QCOMPARE(loads, 2);
}

void TstDataGrid::wheelLeavesUnfocusedPickers_data()
{
    QTest::addColumn<bool>("dateEdit");
    QTest::newRow("drop-down") << false;
    QTest::newRow("date picker") << true;
}

void TstDataGrid::wheelLeavesUnfocusedPickers()
{
    QFETCH(bool, dateEdit);
    QScrollArea area;
    auto *form = new QWidget;
    form->setFixedSize(300, 2000);
    auto *other = new QLineEdit(form);
    QWidget *picker;
    if (dateEdit) {
        auto *d = new QDateTimeEdit(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), form);
        d->setCurrentSection(QDateTimeEdit::YearSection);
        picker = d;
    } else {
        auto *cb = new QComboBox(form);
        cb->addItems({"一", "二", "三"});
        picker = cb;
    }
    picker->move(10, 60);
    area.setWidget(form);
    area.resize(320, 300);
    QVERIFY(expose(&area));
    auto shown = [&] {
        return dateEdit ? static_cast<QDateTimeEdit *>(picker)->dateTime().toString("yyyy-MM-dd")
                        : static_cast<QComboBox *>(picker)->currentText();
    };
    const QString before = shown();
    auto wheel = [&] {
        const QPointF at = picker->rect().center();
        QWheelEvent e(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &e);
    };
    other->setFocus();
    wheel();
    QCOMPARE(shown(), before);   // the value under the pointer stays
    QVERIFY(area.verticalScrollBar()->value() > 0);   // the form scrolled
    // the picker with the focus turns as usual
    picker->setFocus();
    wheel();
    QVERIFY(shown() != before);
}

void TstDataGrid::headerClickTogglesSort()
{
    openGrid();
    auto clickHeader = [&](const QString &caption) { GridDriver::clickHeader(grid, caption); };
    clickHeader("代码");
    QCOMPARE(grid->sortOrder(), QString("Asc"));
    QCOMPARE(grid->textAt(0, "代码"), QString("A"));
    clickHeader("代码");
    QCOMPARE(grid->sortOrder(), QString("Desc"));
    QCOMPARE(grid->textAt(0, "代码"), QString("C"));
    clickHeader("金额");
    QCOMPARE(grid->sortField(), QString("Amount"));
    QCOMPARE(grid->sortOrder(), QString("Asc"));
    QCOMPARE(grid->textAt(0, "金额"), QString("-1.00"));
    // a window's own handler replaces the toggle
    int clicked = -1;
    grid->onHeaderClick([&](int c) { clicked = c; });
    clickHeader("名称");
    QCOMPARE(clicked, grid->columnIndex("名称"));
    QCOMPARE(grid->sortField(), QString("Amount"));
}

void TstDataGrid::flagsCaptionFootersStyles()
{
    openGrid();
    grid->setCaption("明细");
    grid->setFootersVisible(true);
    grid->setFooter("金额", "11.50");
    QVERIFY(grid->footersVisible());
    QCOMPARE(grid->column("金额").footerText, QString("11.50"));
    QCOMPARE(grid->view()->accessibleName(), QString("明细"));
    QVERIFY(grid->view()->isColumnHidden(grid->columnIndex("编号")));
    grid->setAllowChange(false);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, grid->columnIndex("名称"))) & Qt::ItemIsEditable));
    grid->onRowStyle([&](int row, GridStyle &s) {
        if (grid->valueAt(row, "Amount").toDouble() < 0)
            s.foreground = Qt::red;
    });
    grid->onCellStyle([&](int, int col, GridStyle &s) {
        if (col == grid->columnIndex("代码"))
            s.bold = true;
    });
    const auto *m = grid->model();
    QCOMPARE(m->data(m->index(2, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!m->data(m->index(0, 2), Qt::ForegroundRole).isValid());
    QVERIFY(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
    int setups = 0;
    grid->onColumnSetup([&] { ++setups; grid->setValueItems("类别", {{0, "甲类"}}); });
    grid->setRecordset(DBConn().query("select * from T order by ID"));
    QCOMPARE(setups, 1);
    QCOMPARE(grid->textAt(1, "类别"), QString("甲类"));
}

void TstDataGrid::largeListShowsAtOnce()
{
    std::vector<ColumnData> cols(2);
    for (int r = 0; r < 200000; ++r) {
        cols[0].appendInt(r);
        cols[1].appendText(QString::number(r % 977));
    }
    grid = new DataGrid;
    grid->setRecordset(Recordset::fromColumns({"N", "S"}, std::move(cols)));
    grid->resize(400, 300);
    grid->show();
    QCOMPARE(grid->rowCount(), 200000);
    grid->setCurrentRow(199999);
    QCOMPARE(grid->value("N").toInt(), 199999);
    grid->toggleSort(1);
    QCOMPARE(grid->textAt(0, "S"), QString("0"));
}

// cells of text alone, drawn by the grid (again on a repaint), match the style's own drawing: plain, cut
// short, right-aligned figures, selected, empty, in a disabled grid
void TstDataGrid::plainCellsDrawAsTheStyleDraws()
{
    DBConn().exec("insert into T (Code, Name, Amount, UserCode) values ('LONGCODE1','长长长长长长长长长长长长名称名称',"
                  "123456.75,'')");
    openGrid();
    QTableView *v = grid->view();
    v->horizontalHeader()->resizeSection(2, 60);
    v->selectionModel()->clearCurrentIndex();
    v->selectionModel()->clearSelection();
    v->selectRow(1);
    v->selectionModel()->clearCurrentIndex();
    v->clearFocus();
    const int rows = grid->rowCount();
    QCOMPARE(rows, 4);
    const auto cells = [&] {
        QList<QImage> shots;
        const QImage all = v->viewport()->grab().toImage();
        for (int r = 0; r < rows; ++r)
            for (int c : {1, 2, 5, 6, 7})
                shots << all.copy(v->visualRect(v->model()->index(r, c)));
        return shots;
    };
    for (const bool enabled : {true, false}) {
        grid->setEnabled(enabled);
        QAbstractItemDelegate *own = v->itemDelegate();
        cells();
        const QList<QImage> drawn = cells();   // the texts laid out before, drawn again
        auto *styles = new QStyledItemDelegate(v);
        v->setItemDelegate(styles);
        const QList<QImage> expected = cells();
        v->setItemDelegate(own);
        delete styles;
        QCOMPARE(drawn.size(), expected.size());
        for (int i = 0; i < drawn.size(); ++i)
            QVERIFY2(drawn[i] == expected[i], qPrintable(u"enabled %1, cell %2"_s.arg(enabled).arg(i)));
    }
}

// a query's rows widen the columns the empty first list left narrow (codes, times, a declared
// width too); a width the manager dragged stays through later loads
void TstDataGrid::widthsFitEveryLoad()
{
    DBConn().exec("create table B (ID integer primary key, BillCode varchar(20), RecvTime varchar(20), Memo varchar(40))");
    grid = new DataGrid;
    grid->resize(900, 300);
    grid->setColumns({GridColumn("流水号", "BillCode"), GridColumn("结帐时间", "RecvTime").width(67),
                      GridColumn("备注", "Memo")});
    const QString sql = "select * from B order by ID";
    grid->setRecordset(DBConn().query(sql));
    QVERIFY(expose(grid));
    DBConn().exec("insert into B (BillCode, RecvTime, Memo) values ('110020261101000123', '2025-03-10 10:20:00', 'x'), "
                  "('11', '2025-03-10 10:21:00', ?)", {QString(200, QChar(u'长'))});
    grid->setRecordset(DBConn().query(sql));
    QTableView *v = grid->view();
    const QFontMetrics fm = v->fontMetrics();
    QVERIFY(v->columnWidth(0) > fm.horizontalAdvance("110020261101000123"));
    QVERIFY(v->columnWidth(1) > fm.horizontalAdvance("2025-03-10 10:20:00"));
    QVERIFY(v->columnWidth(2) <= qMax(320, v->width() / 3));   // a long text takes at most a third

    // the manager drags the first column's right edge narrower
    QHeaderView *h = v->horizontalHeader();
    const int edge = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, h->height() / 2));
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge - 40, h->height() / 2), h->viewport()->mapToGlobal(QPointF(edge - 40, h->height() / 2)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(h->viewport(), &drag);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge - 40, h->height() / 2));
    const int own = v->columnWidth(0);
    QVERIFY(own < fm.horizontalAdvance("110020261101000123"));
    grid->setRecordset(DBConn().query(sql));
    QCOMPARE(v->columnWidth(0), own);
    QVERIFY(v->columnWidth(1) > fm.horizontalAdvance("2025-03-10 10:20:00"));
}

void TstDataGrid::widestValueOfALongListFits_data()
{
    // 30,000 rows of a common value and, once, deep in the list, the value shown widest
    QTest::addColumn<QVariant>("common");
    QTest::addColumn<QVariant>("widest");
    QTest::addColumn<QString>("format");
    QTest::newRow("chinese text") << QVariant(u"abcdefghijklmnop"_s) << QVariant(u"按摩中心贵宾九"_s) << QString();
    QTest::newRow("fixed decimals") << QVariant(123.4567) << QVariant(12345.0) << u"0.00"_s;
    QTest::newRow("grouped") << QVariant(99999.5) << QVariant(-1000000.0) << u"#,##0.00"_s;
    QTest::newRow("percent") << QVariant(0.5) << QVariant(10.0) << u"0%"_s;
    QTest::newRow("free decimals") << QVariant(100.0) << QVariant(1.2345) << QString();
    QTest::newRow("rounds up a digit") << QVariant(8888.88) << QVariant(9999.996) << u"0.00"_s;
    QTest::newRow("whole numbers") << QVariant(qint64(88888)) << QVariant(qint64(-1000000)) << u"#,##0"_s;
    QTest::newRow("null shown as text") << QVariant(u"12"_s) << QVariant() << QString();
    QTest::newRow("translated") << QVariant(qint64(1)) << QVariant(qint64(2)) << QString();
    QTest::newRow("stamp") << QVariant(u"2026-11-01 10:00:00"_s) << QVariant(u"not a stamp, shown as stored"_s)
                           << u"MM-dd hh:mm"_s;
}

void TstDataGrid::widestValueOfALongListFits()
{
    QFETCH(QVariant, common);
    QFETCH(QVariant, widest);
    QFETCH(QString, format);
    Recordset rs = Recordset::withFields({u"V"_s});
    for (int r = 0; r < 30000; ++r)
        rs.appendRow({r == 21358 ? widest : common});
    grid = new DataGrid;
    grid->resize(3000, 300);
    GridColumn col(u"值"_s, u"V"_s);
    col.format(format).showNullAs(u"（未填写的值）"_s);
    grid->setColumns({col});
    if (QByteArray(QTest::currentDataTag()) == "translated")
        grid->setValueItems(u"V"_s, {{1, u"甲"_s}, {2, u"很长的一个名称"_s}, {3, u"从未出现的更长更长的名称"_s}});
    grid->setRecordset(rs);
    QVERIFY(expose(grid));
    QTableView *v = grid->view();
    const QString shown = v->model()->data(v->model()->index(21358, 0)).toString();
    QVERIFY(shown != v->model()->data(v->model()->index(0, 0)).toString());
    QVERIFY2(v->columnWidth(0) > v->fontMetrics().horizontalAdvance(shown),
             qPrintable(u"%1 in %2 px"_s.arg(shown).arg(v->columnWidth(0))));
    // a translated column is as wide as the texts it shows, not as texts no row shows
    if (QByteArray(QTest::currentDataTag()) == "translated")
        QVERIFY(v->columnWidth(0) < v->fontMetrics().horizontalAdvance(u"从未出现的更长更长的名称"_s));
}

// a sorted and filtered view: the widest row shown counts, a wider row the filter hides does not
void TstDataGrid::widthFollowsTheShownRows()
{
    Recordset rs = Recordset::withFields({u"K"_s, u"V"_s});
    for (int r = 0; r < 3000; ++r)
        rs.appendRow({r % 7, r == 2500 ? u"按摩中心贵宾九号"_s : r == 700 ? u"被筛掉的更长更长更长的名称"_s : u"ab"_s});
    rs.setSort(u"K Desc"_s);
    rs.setFilter(u"K<>0"_s);
    grid = new DataGrid;
    grid->resize(3000, 300);
    grid->setColumns({GridColumn(u"值"_s, u"V"_s)});
    grid->setRecordset(rs);
    QVERIFY(expose(grid));
    QTableView *v = grid->view();
    QVERIFY(v->columnWidth(0) > v->fontMetrics().horizontalAdvance(u"按摩中心贵宾九号"_s));
    QVERIFY(v->columnWidth(0) < v->fontMetrics().horizontalAdvance(u"被筛掉的更长更长更长的名称"_s));
}

// Rows whose figures no money column holds: the one message names the first ten, and how many there
// are where it names only some
void TstDataGrid::unshownFiguresCounted_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("three") << 3;
    QTest::newRow("ten") << 10;
    QTest::newRow("thirty") << 30;
}

void TstDataGrid::unshownFiguresCounted()
{
    QFETCH(int, rows);
    {
        const Database::EmbeddedOnly otherProgram;
        for (int i = 0; i < rows; ++i)
            DBConn().exec(u"insert into T (Code, Amount) values (?, 1e16)"_s, {u"P%1"_s.arg(i, 2, 10, QChar(u'0'))});
    }
    openGrid();
    // the rows read again and their total: told together
    Messages::clear();
    grid->setRecordset(DBConn().queryEditable(u"select * from T order by ID"_s, u"T"_s, u"ID"_s));
    grid->setFooter(u"金额"_s, MoneyRange::unshown());
    MoneyRange::tellNow();
    QCOMPARE(Messages::shown().size(), 1);
    // the rows, then the total, whose rows behind it are those named already
    const QString told = Messages::lastText();
    QVERIFY2(told.endsWith(u"\n金额合计"_s), qPrintable(told));
    const QStringList lines = told.section(u"\n金额合计"_s, 0, 0).split(u'\n').mid(1);
    QCOMPARE(lines.size(), std::min(rows, 10) + (rows > 10 ? 1 : 0));
    QVERIFY2(lines.first().endsWith(u" 的金额"_s), qPrintable(lines.first()));
    if (rows > 10)
        QCOMPARE(lines.last(), u"……等共 %1 行的金额"_s.arg(rows));
}

void TstDataGrid::exportReadsTheGrid()
{
    openGrid();
    grid->setAllowAdd(true);   // the new-row line is not exported
    const QString path = QDir(db->dir()).filePath("grid.csv");
    QString error;
    QVERIFY2(exportDelimited(grid->view(), path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QString("代码,名称,类别,启用,金额,时间,操作员,操作时间"));
    QCOMPARE(lines.at(1), QString("B,乙,非现金,,2.50,01-02 03:04,,"));   // a tick not ticked: nothing
}

void TstDataGrid::realMessageBoxInsideAnEdit_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<bool>("newRow");
    QTest::newRow("plain, row") << 0 << false;
    QTest::newRow("plain, new-row line") << 0 << true;
    QTest::newRow("frozen, new-row line") << 3 << true;
}

// A real message box from the update handler, answered by its own key: its event loop runs inside
// the editor's key and focus events. The edit is decided once, the editor is not touched after it
// went, and the grid goes on taking keys.
void TstDataGrid::realMessageBoxInsideAnEdit()
{
    QFETCH(int, frozen);
    QFETCH(bool, newRow);
    openGrid();
    grid->setAllowAdd(true);
    grid->setFrozenColumns(frozen);
    grid->activateWindow();
    int asked = 0;
    grid->onBeforeCellUpdate([&](GridCellUpdate &e) {
        if (e.caption != "名称")
            return;
        ++asked;
        Messages::info(grid, "名称不能为空！", "t");
        e.cancel = true;
    });
    Messages::setScripted(false);
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();
    const int row = newRow ? grid->rowCount() : 0;
    GridDriver::clickCell(grid, row, "名称");
    GridDriver::keys(grid->window(), "ab");
    GridDriver::key(grid->window(), Qt::Key_Return);
    // the box answered (late on a busy machine), then what its answer queued
    QTRY_VERIFY_WITH_TIMEOUT(asked > 0 && !QApplication::activeModalWidget(), NeverEnds::ms());
    QTest::qWait(200);
    answer.stop();
    Messages::setScripted(true);
    QCOMPARE(asked, 1);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->textAt(0, "名称"), QString("乙"));
    // the grid goes on: a code typed into the first row
    GridDriver::clickCell(grid, 0, "代码");
    GridDriver::keys(grid->window(), "Z");
    GridDriver::key(grid->window(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select count(*) from T where Code='Z'").toInt(), 1);
}

// A grid that writes its row as each cell is taken: the write's refusal shows a real box inside the edit;
// once it is answered the cursor is in the grid, so the operator's Escape takes the refused line back
void TstDataGrid::escapeAfterARefusalInsideAnEdit()
{
    openGrid();
    grid->activateWindow();
    grid->onAfterCellUpdate([&](GridCellUpdate &) { grid->writeRow(); });
    Messages::setScripted(false);
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();
    GridDriver::clickCell(grid, 0, "代码");
    GridDriver::keys(grid->window(), "A");   // the code of row 2: the unique index refuses it
    GridDriver::key(grid->window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && grid->recordset().isRowDirty(0), NeverEnds::ms());
    QTest::qWait(200);
    answer.stop();
    Messages::setScripted(true);
    // where the window's focus goes as it is active again
    QVERIFY2(grid->isAncestorOf(grid->window()->focusWidget()), qPrintable(QDebug::toString(grid->window()->focusWidget())));
    GridDriver::key(grid->window(), Qt::Key_Escape);
    QCOMPARE(grid->textAt(0, "代码"), QString("B"));
    QVERIFY(!grid->recordset().hasDirtyRows());
}

void TstDataGrid::wrongValueOnTheNewLine_data()
{
    QTest::addColumn<int>("answer");   // 0: a click on its button, else the key
    QTest::addColumn<int>("ending");   // the key that ends the cell; 0: a click on the row above
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("said");
    const QString rate = "兑换率应为数字，请重输！";
    QTest::newRow("click, tab") << 0 << int(Qt::Key_Tab) << "兑换率" << rate;
    QTest::newRow("return, tab") << int(Qt::Key_Return) << int(Qt::Key_Tab) << "兑换率" << rate;
    QTest::newRow("space, tab") << int(Qt::Key_Space) << int(Qt::Key_Tab) << "兑换率" << rate;
    QTest::newRow("escape, tab") << int(Qt::Key_Escape) << int(Qt::Key_Tab) << "兑换率" << rate;
    QTest::newRow("click, return") << 0 << int(Qt::Key_Return) << "兑换率" << rate;
    QTest::newRow("return, row above") << int(Qt::Key_Return) << 0 << "兑换率" << rate;
    // a date that is none, in a grid that stamps each edit: no box before, and a row of stamps alone written
    QTest::newRow("date, tab") << 0 << int(Qt::Key_Tab) << "修改时间" << "修改时间不是有效的日期，请重输！";
    QTest::newRow("date, row above") << int(Qt::Key_Return) << 0 << "修改时间" << "修改时间不是有效的日期，请重输！";
}

// A letter typed into a number cell of the new-record line, refused by a real box however it is answered
// and whatever ended the cell: the program goes on, the cursor is back in the line's cell, what is typed
// next goes there (and is refused again), and Escape leaves no row behind
void TstDataGrid::wrongValueOnTheNewLine()
{
    QFETCH(int, answer);
    QFETCH(int, ending);
    QFETCH(QString, caption);
    QFETCH(QString, said);
    DBConn().exec("insert into PayMents (PayMentCode, PayMentName, ExchangeRate) values ('A','现金',1)");
    grid = new DataGrid;
    grid->resize(700, 300);
    grid->setColumns({GridColumn("代码", "PayMentCode"), GridColumn("名称", "PayMentName"), GridColumn("兑换率", "ExchangeRate"),
                      GridColumn("操作员", "UserCode"), GridColumn("修改时间", "ModiTime")});
    grid->setAllowAdd(true);
    grid->setAutoStamp(true);
    grid->setRecordset(DBConn().queryEditable("select * from PayMents order by PayMentCode", "PayMents", "PayMentCode"));
    QVERIFY(expose(grid));
    grid->activateWindow();
    Messages::setScripted(false);
    QStringList shown;
    QTimer answerBox;
    answerBox.setInterval(20);
    connect(&answerBox, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        for (QLabel *l : box->findChildren<QLabel *>())
            if (l->text().contains(caption))
                shown << l->text();
        if (answer == 0) {
            for (QPushButton *b : box->findChildren<QPushButton *>())
                if (b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        } else {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(answer));
        }
    });
    answerBox.start();
    const auto boxDone = [&](int boxes) {
        return QTest::qWaitFor([&] { return shown.size() >= boxes && !QApplication::activeModalWidget(); }, NeverEnds::ms());
    };
    const int column = grid->columnIndex(caption);
    GridDriver::clickCell(grid, 1, caption);
    GridDriver::keys(grid->window(), "x");
    if (ending)
        GridDriver::key(grid->window(), Qt::Key(ending));
    else
        GridDriver::clickCell(grid, 0, "名称");
    QVERIFY(boxDone(1));
    QTest::qWait(100);
    QCOMPARE(grid->view()->currentIndex(), grid->model()->index(1, column));
    GridDriver::keys(grid->window(), "q");
    GridDriver::key(grid->window(), Qt::Key_Return);
    QVERIFY(boxDone(2));
    QTest::qWait(100);
    GridDriver::key(grid->window(), Qt::Key_Escape);
    GridDriver::key(grid->window(), Qt::Key_Escape);
    answerBox.stop();
    Messages::setScripted(true);
    QCOMPARE(shown, QStringList(2, said));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->textAt(0, "名称"), QString("现金"));
    QCOMPARE(DBConn().scalar("select count(*) from PayMents").toInt(), 1);
}

// A click on the row just above the new-record line of a list scrolled to its end, while the line's
// first cell is being typed: the record the typing makes leaves the rows under the click where they were,
// so the click leaves the line (whose write is refused here: the code is held) rather than landing on it
void TstDataGrid::clickAboveTheNewLineAtTheBottom_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("frozen");
    for (int frozen : {0, 2})
        for (int h = 150; h < 180; h += 5)
            QTest::newRow(qPrintable(u"%1 px, %2 frozen"_s.arg(h).arg(frozen))) << h << frozen;
}

void TstDataGrid::clickAboveTheNewLineAtTheBottom()
{
    QFETCH(int, height);
    QFETCH(int, frozen);
    for (int i = 0; i < 40; ++i)
        DBConn().exec("insert into T (Code, Name) values (?, '丁')", {QString::asprintf("K%02d", i)});
    openGrid();
    grid->resize(700, height);
    grid->setAllowAdd(true);
    grid->setFrozenColumns(frozen);
    const int line = grid->rowCount();
    GridDriver::clickCell(grid, line, "代码");
    GridDriver::keys(grid->window(), "A");
    GridDriver::clickCell(grid, line - 1, "代码");
    QCoreApplication::processEvents();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(grid->currentRow(), line);
    QVERIFY(grid->recordset().isRowNew(line));
    QCOMPARE(grid->rowCount(), line + 1);
    QCOMPARE(grid->textAt(line - 1, "代码"), QString("K39"));
}

// the left part of a split list is as tall as the right part's rows, however the list is resized: taller,
// its bottom rows lay past the list's edge where no scrolling brought them
void TstDataGrid::leftPartFollowsTheHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("shorter") << 160;
    QTest::newRow("taller") << 420;
}

void TstDataGrid::leftPartFollowsTheHeight()
{
    QFETCH(int, height);
    for (int i = 0; i < 40; ++i)
        DBConn().exec("insert into T (Code, Name) values (?, '丁')", {QString::asprintf("K%02d", i)});
    openGrid();
    grid->setAllowAdd(true);
    grid->setFrozenColumns(2);
    QCoreApplication::processEvents();
    grid->resize(700, height);
    QCoreApplication::processEvents();
    QTableView *left = grid->viewOf(grid->columnIndex("代码")), *right = grid->viewOf(grid->columnIndex("名称"));
    QVERIFY(left != right);
    QCOMPARE(left->viewport()->height(), right->viewport()->height());
    // the new line scrolled to is in view in both parts
    const int line = grid->rowCount();
    left->scrollTo(grid->model()->index(line, grid->columnIndex("代码")));
    QCoreApplication::processEvents();
    for (QTableView *v : {left, right}) {
        const QRect cell = v->visualRect(grid->model()->index(line, grid->columnIndex(v == left ? "代码" : "名称")));
        QVERIFY2(v->viewport()->rect().contains(cell.center()) && grid->rect().contains(grid->mapFromGlobal(v->viewport()->mapToGlobal(cell.center()))),
                 qPrintable(u"%1 part"_s.arg(v == left ? u"left"_s : u"right"_s)));
    }
}

QB_TEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
