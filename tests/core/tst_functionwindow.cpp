#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/ui/WindowFramework.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QtTest>

// A sample list window built the way the system's windows are: declaration plus its own rules.
class frmSample : public FunctionWindow {
public:
    DataGrid *grid;
    PickListPanel *pick;

    frmSample() : FunctionWindow(u"测试窗口"_s)
    {
        addTool("Edit", "修 改", [this] {
            EditNavigation::showEditor(grid, "frmSampleEdit", "Edit", "修改", false, Windows::FormParamOK);
        });
        addTool("Del", "删 除", [this] { grid->deleteCurrentRow(); });
        addToolSeparator();
        addTool("Quit", "退 出", [this] { close(); });
        grid = addGrid();
        grid->setColumns({
            GridColumn("代码", "Code"),
            GridColumn("名称", "Name"),
            GridColumn("适用角色", "RoleList").locked().button(),
            GridColumn("操作员", "UserCode").locked(),
            GridColumn("操作时间", "ModiTime").locked(),
        });
        grid->setAllowDelete(true);
        grid->setAutoStamp(true);
        grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
            if (e.caption == "名称" && e.newValue.toString().trimmed().isEmpty()) {
                info("名称不能为空！");
                e.cancel = true;
            }
        });
        grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(deleteQuestion()); });
        pick = new PickListPanel(this);
        pick->addList("适用角色", u',', true);
        grid->onCellButton([this](int col) {
            if (grid->column(col).caption != "适用角色")
                return;
            pick->fill(0, "select Code, Name from SampleRole order by Code", "Code", "Name");
            pick->open(grid, "适用角色", PickListPanel::OverGrid);
        });
        setRecordCounter(grid, RecordCounter::Prefixed);
        setFitToMainWindow();
        grid->setRecordset(DBConn().queryEditable("select * from Sample order by Code", "Sample", "ID"));
    }
};

// Its edit window: moves through the list's copy and saves the name.
class frmSampleEdit : public FunctionWindow {
public:
    EditNavigator nav{"ID"};
    QLineEdit *name;
    QLabel *pos;

    frmSampleEdit() : FunctionWindow(g().FormParam2.toString())
    {
        for (const char *k : {"First", "Previous", "Next", "Last"})
            addTool(k, k, [this, k] {
                nav.navigate(k);
                show_();
            });
        addTool("Save", "保 存", [this] {
            DBConn().exec("update Sample set Name=? where ID=?", {name->text(), g().EditRecordID});
            g().FormParam = "OK";
        });
        addTool("Quit", "退 出", [this] { close(); });
        name = addQueryField("名称", new QLineEdit);
        pos = new QLabel(this);
        body()->addWidget(pos);
        show_();
    }
    void show_()
    {
        name->setText(nav.isNewRecord() ? QString() : nav.value("Name").toString());
        pos->setText(QString("%1/%2").arg(g().EditRecordPos).arg(g().EditRecordCount.toInt()));
    }
};

class TstFunctionWindow : public QObject, public WindowTest<frmSample> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void editRowStampsAndWritesOnLeave();
    void refusedCellKeepsValue();
    void headerClicksSortAscThenDesc();
    void accessibleTree();
    void recordCounter_data();
    void recordCounter();
    void emptyListCountsZero();
    void pickListWritesCodeList();
    void pickListEmptySelectionStillStamps();
    void pickListForms_data();
    void pickListForms();
    void editWindowNavigatesWithinEnds();
    void dialogOkReloadsList();
    void deleteAsksQuestion();
    void toolbarDispatch_data();
    void toolbarDispatch();
    void fitsOverMainWindow();
    void opensOverTheWindowItWasOpenedFrom();
    void editPanelDisablesWindow();
    void accessibleNames();
    void checkoutDetailNeedsId();

private:
    void openSample() { open(); }
    void clickCell(int row, const QString &caption);
    void typeInto(int row, const QString &caption, const QString &text);
    void press(FunctionWindow *fw, const QString &key);
};

void TstFunctionWindow::initTestCase()
{
    Windows::registerWindow("frmSample", [] { return new frmSample; });
    Windows::registerWindow("frmSampleEdit", [] { return new frmSampleEdit; });
}

void TstFunctionWindow::init()
{
    WindowTest::init(u"op7"_s);
    windowSize = {800, 500};
    DBConn().exec("create table Sample (ID integer primary key, Code varchar(10), Name varchar(20), "
                  "RoleList varchar(100), UserCode varchar(20), ModiTime datetime)");
    DBConn().exec("create table SampleRole (Code varchar(10), Name varchar(20))");
    DBConn().exec("insert into SampleRole values ('A','前台'),('B','收银'),('C','经理')");
    DBConn().exec("insert into Sample (Code, Name, RoleList) values ('01','甲',',C,'),('02','乙',''),('03','丙',null),"
                  "('04','丁',null)");
}

void TstFunctionWindow::cleanup()
{
    WindowTest::cleanup();
}

void TstFunctionWindow::press(FunctionWindow *fw, const QString &key)
{
    QToolButton *b = fw->toolButton(key);
    QVERIFY2(b, qPrintable(key));
    QTest::mouseClick(b, Qt::LeftButton);
}

void TstFunctionWindow::clickCell(int row, const QString &caption)
{
    GridDriver::clickCell(w->grid, row, caption);
}

void TstFunctionWindow::typeInto(int row, const QString &caption, const QString &text)
{
    QVERIFY(GridDriver::typeInto(w->grid, row, caption, text));
}

void TstFunctionWindow::editRowStampsAndWritesOnLeave()
{
    openSample();
    typeInto(1, "名称", "新乙");
    QCOMPARE(w->grid->text("操作员"), QString("op7"));
    QCOMPARE(DBConn().scalar("select Name from Sample where Code='02'").toString(), QString("乙"));
    clickCell(2, "名称");
    QCOMPARE(DBConn().scalar("select Name from Sample where Code='02'").toString(), QString("新乙"));
    QCOMPARE(DBConn().scalar("select UserCode from Sample where Code='02'").toString(), QString("op7"));
    const QString stamp = DBConn().scalar("select ModiTime from Sample where Code='02'").toString();
    QVERIFY(QDateTime::fromString(stamp, "yyyy-MM-dd hh:mm:ss").isValid());
    QCOMPARE(w->counterLabel()->text(), QString("记录: 3/4"));
}

void TstFunctionWindow::refusedCellKeepsValue()
{
    openSample();
    typeInto(0, "名称", "  ");
    QCOMPARE(Messages::lastText(), QString("名称不能为空！"));
    QCOMPARE(Messages::shown().last().title, QString("测试窗口"));
    QCOMPARE(Messages::shown().last().icon, Messages::Information);
    QCOMPARE(w->grid->text("名称"), QString("甲"));
    clickCell(2, "名称");
    QCOMPARE(DBConn().scalar("select Name from Sample where Code='01'").toString(), QString("甲"));
    QVERIFY(DBConn().scalar("select UserCode from Sample where Code='01'").isNull());   // nothing stamped
}

void TstFunctionWindow::headerClicksSortAscThenDesc()
{
    openSample();
    auto clickHeader = [&](const QString &caption) { GridDriver::clickHeader(w->grid, caption); };
    clickHeader("名称");
    QCOMPARE(w->grid->sortOrder(), QString("Asc"));
    QCOMPARE(w->grid->textAt(0, "名称"), QString("丙"));   // pinyin: bing, ding, jia, yi
    clickHeader("名称");
    QCOMPARE(w->grid->sortOrder(), QString("Desc"));
    QCOMPARE(w->grid->textAt(0, "名称"), QString("乙"));
    clickHeader("代码");
    QCOMPARE(w->grid->sortOrder(), QString("Asc"));
    QCOMPARE(w->grid->textAt(0, "代码"), QString("01"));
    QCOMPARE(w->counterLabel()->text(), QString("记录: 1/4"));
}

void TstFunctionWindow::recordCounter_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 3 << 10 << int(RecordCounter::Plain) << "3/10";
    QTest::newRow("plain empty") << 0 << 0 << int(RecordCounter::Plain) << "0/0";
    QTest::newRow("prefixed") << 1 << 2 << int(RecordCounter::Prefixed) << "记录: 1/2";
    QTest::newRow("prefixed empty") << 0 << 0 << int(RecordCounter::Prefixed) << "记录: 0/0";
    QTest::newRow("current") << 2 << 5 << int(RecordCounter::CurrentPrefix) << "当前记录:2/5";
    QTest::newRow("current empty alone") << 0 << 0 << int(RecordCounter::CurrentPrefix) << "0/0";
    QTest::newRow("no current row") << 0 << 5 << int(RecordCounter::Plain) << "0/5";
}

void TstFunctionWindow::recordCounter()
{
    QFETCH(int, pos);
    QFETCH(int, count);
    QFETCH(int, style);
    QFETCH(QString, text);
    QCOMPARE(RecordCounter::text(pos, count, RecordCounter::Style(style)), text);
}

void TstFunctionWindow::emptyListCountsZero()
{
    DBConn().exec("delete from Sample");
    openSample();
    QCOMPARE(w->counterLabel()->text(), QString("记录: 0/0"));
    QCOMPARE(w->grid->currentRow(), -1);
}

void TstFunctionWindow::pickListWritesCodeList()
{
    openSample();
    GridDriver::clickCellButton(w->grid, 0, "适用角色");
    const int col = w->grid->columnIndex("适用角色");
    QVERIFY(w->pick->isVisible());
    QVERIFY(!w->grid->isEnabled());
    QVERIFY(!w->toolBar()->isEnabled());
    // placed at the grid's left + a third of its width, its top + a quarter of its height
    const QPoint gridPos = w->grid->mapTo(w, QPoint(0, 0));
    QCOMPARE(w->pick->pos(), QPoint(gridPos.x() + w->pick->width() / 3, gridPos.y() + w->pick->height() / 4));
    QListWidget *list = w->pick->list(0);
    QCOMPARE(list->count(), 3);
    QCOMPARE(w->pick->selectedCodes(0), QStringList({"C"}));   // the cell's codes are selected
    QCheckBox *all = w->pick->selectAllBox(0);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    QCOMPARE(w->pick->selectedCodes(0).size(), 3);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    QVERIFY(w->pick->selectedCodes(0).isEmpty());
    for (int i : {0, 1})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    QTest::mouseClick(w->pick->okButton(), Qt::LeftButton);
    QVERIFY(!w->pick->isVisible());
    QVERIFY(w->grid->isEnabled());
    QVERIFY(w->toolBar()->isEnabled());
    QCOMPARE(DBConn().scalar("select RoleList from Sample where Code='01'").toString(), QString(",A,B,"));
    QCOMPARE(DBConn().scalar("select UserCode from Sample where Code='01'").toString(), QString("op7"));
    // cancel writes nothing
    clickCell(1, "适用角色");
    w->grid->pressCellButton(col);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QTest::mouseClick(w->pick->cancelButton(), Qt::LeftButton);
    QVERIFY(w->grid->isEnabled());
    QCOMPARE(DBConn().scalar("select RoleList from Sample where Code='02'").toString(), QString(""));
}

void TstFunctionWindow::pickListEmptySelectionStillStamps()
{
    openSample();
    clickCell(0, "适用角色");
    w->grid->pressCellButton(w->grid->columnIndex("适用角色"));
    QListWidget *list = w->pick->list(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());   // unselect C
    QTest::mouseClick(w->pick->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select RoleList from Sample where Code='01'").toString(), QString(""));
    QVERIFY(!DBConn().scalar("select RoleList from Sample where Code='01'").isNull());
    QCOMPARE(DBConn().scalar("select UserCode from Sample where Code='01'").toString(), QString("op7"));
}

void TstFunctionWindow::pickListForms_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("written");
    QTest::newRow("commas") << "" << QStringList{"A", "B"} << QStringList{} << ",A,B,";
    QTest::newRow("slashes only") << "" << QStringList{} << QStringList{"C", "D"} << "/C/D/";
    QTest::newRow("rule both") << "" << QStringList{"A", "B"} << QStringList{"C", "D"} << ",A,B,/C/D/";
    QTest::newRow("nothing") << "" << QStringList{} << QStringList{} << "";
}

void TstFunctionWindow::pickListForms()
{
    QFETCH(QString, start);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, written);
    QCOMPARE(PickListPanel::appendCodes(PickListPanel::appendCodes(start, first, u','), second, u'/'), written);
    QCOMPARE(PickListPanel::splitCodes(written.section(u'/', 0, 0), u','), first);
    QVERIFY(!PickListPanel::listHas(",AB,", "A", u','));
    QVERIFY(PickListPanel::listHas("/01/03/", "03", u'/'));
}

void TstFunctionWindow::editWindowNavigatesWithinEnds()
{
    openSample();
    clickCell(2, "名称");   // 03, third of four
    QStringList seen;
    QTimer::singleShot(0, this, [&] {
        auto *e = static_cast<frmSampleEdit *>(Windows::instance("frmSampleEdit"));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QString("修改"));
        seen << e->pos->text() + e->name->text();
        for (const char *k : {"Next", "Next", "Next", "Previous", "First", "Previous", "Last"}) {
            press(e, k);
            seen << e->pos->text() + e->name->text();
        }
        e->close();
    });
    press(w, "Edit");
    QCOMPARE(seen, QStringList({"3/4丙", "4/4丁", "4/4丁", "4/4丁", "3/4丙", "1/4甲", "1/4甲", "4/4丁"}));
    QCOMPARE(g().FormParam.toString(), QString("Edit"));   // no reply: the list is not reloaded
    QCOMPARE(w->grid->currentRow(), 2);

    // a new record (id 0) stands after the last row: First and Last do nothing, Previous goes to the last
    g().EditRecordset = w->grid->recordset().clone();
    g().EditRecordID = 0;
    EditNavigator nav("ID");
    QVERIFY(nav.isNewRecord());
    QVERIFY(!nav.first());
    QVERIFY(nav.isNewRecord());
    QVERIFY(nav.previous());
    QCOMPARE(nav.value("Code").toString(), QString("04"));
}

void TstFunctionWindow::dialogOkReloadsList()
{
    openSample();
    clickCell(1, "名称");
    QTimer::singleShot(0, this, [&] {
        auto *e = static_cast<frmSampleEdit *>(Windows::instance("frmSampleEdit"));
        press(e, "Next");
        e->name->setText("改丙");
        press(e, "Save");
        press(e, "Quit");
    });
    press(w, "Edit");
    QCOMPARE(g().FormParam.toString(), QString("OK"));
    QCOMPARE(w->grid->text("名称"), QString("改丙"));   // reloaded, the row last edited is current
    QCOMPARE(w->grid->currentRow(), 2);

    // no reply: no reload (the database changed behind the list)
    DBConn().exec("update Sample set Name='外改' where Code='01'");
    Windows::setInterceptor([](const QString &cls, Windows::Mode mode) {
        return cls == "frmSampleEdit" && mode == Windows::Modal;
    });
    press(w, "Edit");
    QCOMPARE(w->grid->textAt(0, "名称"), QString("甲"));
    // the interceptor answers "OK": reloaded
    Windows::setInterceptor([](const QString &, Windows::Mode) {
        g().FormParam = "OK";
        return true;
    });
    press(w, "Edit");
    QCOMPARE(w->grid->textAt(0, "名称"), QString("外改"));
    QCOMPARE(Windows::replied(Windows::NoReply), true);
}

void TstFunctionWindow::deleteAsksQuestion()
{
    openSample();
    clickCell(3, "名称");
    Messages::script({Messages::AnsNo});
    press(w, "Del");
    QCOMPARE(Messages::lastText(), QString("是否要删除该记录？"));
    QCOMPARE(Messages::shown().last().icon, Messages::Question);
    QCOMPARE(DBConn().scalar("select count(*) from Sample").toInt(), 4);
    Messages::script({Messages::AnsYes});
    press(w, "Del");
    QCOMPARE(DBConn().scalar("select count(*) from Sample").toInt(), 3);
    QCOMPARE(w->counterLabel()->text(), QString("记录: 3/3"));
}

void TstFunctionWindow::toolbarDispatch_data()
{
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("ran");
    QTest::newRow("exact") << int(FunctionWindow::ExactKey) << "Query" << "query";
    QTest::newRow("exact other case ignored") << int(FunctionWindow::ExactKey) << "query" << "";
    QTest::newRow("unknown key ignored") << int(FunctionWindow::ExactKey) << "Other" << "";
    QTest::newRow("lower case") << int(FunctionWindow::LowerCaseKey) << "Quit" << "quit";
    QTest::newRow("lower case too") << int(FunctionWindow::LowerCaseKey) << "query" << "query";
    QTest::newRow("by position, separator counted") << int(FunctionWindow::ByPosition) << "Quit" << "pos4";
    QTest::newRow("by position first") << int(FunctionWindow::ByPosition) << "Query" << "pos1";
}

void TstFunctionWindow::toolbarDispatch()
{
    QFETCH(int, match);
    QFETCH(QString, clicked);
    QFETCH(QString, ran);
    FunctionWindow fw("工具");
    fw.setToolMatch(FunctionWindow::ToolMatch(match));
    QString got;
    fw.addTool("Query", "查 询");
    fw.addTool("query", "查询2");
    fw.addToolSeparator();
    fw.addTool("Quit", "退 出");
    fw.addTool("Other", "其他");
    if (match == FunctionWindow::ByPosition) {
        fw.onToolAt(1, [&] { got = "pos1"; });
        fw.onToolAt(4, [&] { got = "pos4"; });
    } else {
        fw.onTool(match == FunctionWindow::ExactKey ? "Query" : "query", [&] { got = "query"; });
        fw.onTool(match == FunctionWindow::ExactKey ? "Quit" : "quit", [&] { got = "quit"; });
    }
    fw.show();
    press(&fw, clicked);
    QCOMPARE(got, ran);
}

// opened from a window's button while another window is the active one: over the window it came from
void TstFunctionWindow::opensOverTheWindowItWasOpenedFrom()
{
    FunctionWindow owner("参数设置");
    auto *button = new QPushButton("合并规则");
    owner.body()->addWidget(button);
    owner.setGeometry(420, 300, 300, 200);
    QVERIFY(expose(&owner));
    FunctionWindow other("其他");
    other.setGeometry(10, 10, 200, 150);
    QVERIFY(expose(&other));
    other.activateWindow();
    g().FormParam2 = QString("合并班次规则");
    auto *opened = Windows::open("frmSampleEdit", Windows::NonModal, button);
    QVERIFY(opened && expose(opened));
    QVERIFY2((opened->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 4,
             qPrintable(QString("%1,%2 over %3,%4").arg(opened->frameGeometry().center().x()).arg(opened->frameGeometry().center().y())
                            .arg(owner.frameGeometry().center().x()).arg(owner.frameGeometry().center().y())));
    Windows::unloadAll();
}

void TstFunctionWindow::fitsOverMainWindow()
{
    QMainWindow main;
    auto *client = new QWidget;
    main.setCentralWidget(client);
    main.setGeometry(50, 40, 700, 500);
    QVERIFY(expose(&main));
    g().MainForm = &main;
    openSample();
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    // below the offset to the client area's bottom edge, its frame wholly inside
    const QRect clientArea(origin, client->size());
    QCOMPARE(w->frameGeometry(), clientArea.adjusted(0, 700 / 15, 0, 0));
    // maximised: the whole client area, kept there by a resize
    w->showMaximized();
    QTest::qWait(20);
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->frameGeometry(), clientArea);
    w->resize(300, 200);
    QCOMPARE(w->frameGeometry(), clientArea);
    w->setFitToMainWindow();   // its own placement again
    QTest::qWait(20);
    w->resize(300, 200);
    QCOMPARE(w->pos(), QPoint(origin.x(), origin.y() + 700 / 15));
    // the variant without state test and a left offset
    w->setFitToMainWindow(false, 700, 300);
    w->resize(310, 200);
    QCOMPARE(w->pos().x(), origin.x() + 20);
    // a main window larger than the screen: the window stays on the screen
    main.setGeometry(0, 0, 1600, 1200);
    w->resize(300, 200);
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    g().MainForm = nullptr;
}

void TstFunctionWindow::editPanelDisablesWindow()
{
    openSample();
    EditPanel *p = w->addEditPanel("保 存", "取 消");
    auto *code = p->addField("工号", new QLineEdit);
    bool accept = false;
    p->onOpen([&](bool adding) { code->setText(adding ? QString() : w->grid->text("代码")); });
    p->onAccept([&] { return accept; });
    p->open(false);
    QVERIFY(p->isVisible());
    QCOMPARE(code->text(), QString("01"));
    QVERIFY(!w->toolBar()->isEnabled());
    QVERIFY(!w->grid->isEnabled());
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(p->isVisible());   // refused: stays
    accept = true;
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(w->toolBar()->isEnabled());
    QVERIFY(w->grid->isEnabled());
    QCOMPARE(code->accessibleName(), QString("工号"));
}

void TstFunctionWindow::accessibleNames()
{
    openSample();
    QCOMPARE(w->toolButton("Edit")->accessibleName(), QString("修 改"));
    QCOMPARE(w->pick->list(0)->accessibleName(), QString("适用角色"));
    QCOMPARE(w->pick->okButton()->accessibleName(), QString("确 定"));
    QCOMPARE(w->pick->selectAllBox(0)->accessibleName(), QString("全选"));
    QCOMPARE(w->accessibleName(), QString("测试窗口"));
}


void TstFunctionWindow::checkoutDetailNeedsId()
{
    QStringList opened;
    QVariant param;
    Windows::setInterceptor([&](const QString &cls, Windows::Mode mode) {
        opened << cls;
        param = g().FormParam;
        return mode == Windows::Modal;
    });
    FunctionWindow fw("查询");
    QVERIFY(!fw.showCheckoutDetail(QVariant()));
    QVERIFY(!fw.showCheckoutDetail(""));
    QVERIFY(!fw.showCheckoutDetail(0));
    QVERIFY(!fw.showCheckoutDetail(QStringLiteral("0")));
    QVERIFY(opened.isEmpty());
    QVERIFY(fw.showCheckoutDetail(1234));
    QCOMPARE(opened, QStringList{"frmBillDetail"});
    QCOMPARE(param.toInt(), 1234);
}

// What a screen reader finds: the window as a window (a dialog with the modal state while modal),
// no hidden panel, the counter's position, the grid by name, the new-row line named.
void TstFunctionWindow::accessibleTree()
{
    openSample();
    QAccessibleInterface *win = QAccessible::queryAccessibleInterface(w);
    QVERIFY(win);
    QCOMPARE(win->role(), QAccessible::Window);
    QVERIFY(!win->state().modal);
    auto childObjects = [win] {
        QList<QObject *> out;
        for (int i = 0; i < win->childCount(); ++i)
            out << win->child(i)->object();
        return out;
    };
    QVERIFY(!childObjects().contains(w->pick));
    GridDriver::clickCellButton(w->grid, 0, "适用角色");
    QVERIFY(w->pick->isVisible());
    QVERIFY(childObjects().contains(w->pick));
    QTest::mouseClick(w->pick->cancelButton(), Qt::LeftButton);
    QVERIFY(!childObjects().contains(w->pick));

    QCOMPARE(w->counterLabel()->accessibleName(), w->counterLabel()->text());
    QVERIFY(w->counterLabel()->accessibleName().contains("1/4"));
    QCOMPARE(w->grid->view()->accessibleName(), QString("测试窗口"));
    w->grid->setAllowAdd(true);
    const int line = w->grid->rowCount();
    QCOMPARE(w->grid->model()->headerData(line, Qt::Vertical, Qt::AccessibleTextRole).toString(), QString("新记录行"));
    QVERIFY(w->grid->model()->index(line, 1).data(Qt::AccessibleTextRole).toString().startsWith("新记录行"));

    w->setWindowModality(Qt::ApplicationModal);
    QCOMPARE(win->role(), QAccessible::Dialog);
    QVERIFY(win->state().modal);
    w->setWindowModality(Qt::NonModal);

    // a message box tells its icon's kind
    Messages::setScripted(false);
    QString kind;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            kind = box->accessibleDescription();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start();
    Messages::warning(w, "注意", "t");
    answer.stop();
    Messages::setScripted(true);
    QCOMPARE(kind, QString("警告"));
}

QB_TEST_MAIN(TstFunctionWindow)
#include "tst_functionwindow.moc"

using namespace Qt::StringLiterals;
